#pragma once
// Drawing surface of a TBitmap: brush, pen, font, fills and block copies with raster
// operations. Text and lines drawn through the toolkit are in platform/canvas_text.h and
// platform/canvas_paint.h.
#include <cstdint>
#include <string>

#include "platform/core/graphics.h"

namespace platform {

enum class TBrushStyle { bsSolid, bsClear };
struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

enum class TPenStyle { psSolid, psDash, psDot, psClear };
struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    std::string Name = "MS Sans Serif";
    // Negative: character height in pixels; positive: cell height.
    int Height = -11;
    TColor Color = clWindowText;
    unsigned Style = 0;
    int Escapement = 0;  // tenths of a degree, counter-clockwise
    bool Antialias = true;
    int Size() const;  // points at the screen's pixels per inch
    void SetSize(int points);
    bool operator==(const TFont&) const = default;
};

// Raster operations of block copies.
using TCopyMode = uint32_t;
constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
                    cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6,
                    cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049, cmPatPaint = 0x00FB0A09,
                    cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020, cmSrcErase = 0x00440328,
                    cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062;

class TCanvas {
public:
    explicit TCanvas(TBitmap& target) : target_(target) {}
    TBitmap& Bitmap() { return target_; }

    TBrush Brush;
    TPen Pen;
    TFont Font;
    TCopyMode CopyMode = cmSrcCopy;
    TPoint PenPos;

    void FillRect(const TRect& r);
    void MoveTo(int x, int y) { PenPos = {x, y}; }
    TColor Pixel(int x, int y) const { return target_.Pixel(x, y); }
    void SetPixel(int x, int y, TColor c) { target_.SetPixel(x, y, c); }

    // Copies srcRect of source into dest with CopyMode; a size change stretches
    // with the default stretch mode (dropped rows and columns AND-combined).
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& srcRect);
    void Draw(int x, int y, TGraphic& graphic);
    void StretchDraw(const TRect& dest, TGraphic& graphic);

private:
    TBitmap& target_;
};

// Source lines [first, last) that make up target line i of n drawn from m
// lines. Shrinking keeps the source line nearest to the target line's centre
// and ANDs into it the other lines whose centres fall inside that target line;
// growing repeats the nearest line.
void StretchSourceSpan(int i, int n, int m, int& first, int& last);

// Stretches srcRect of src onto dst's rectangle with the raster operation.
// Shrinking keeps the nearest source line for each target line and, with
// andCombine (the default stretch mode), ANDs the dropped lines into it;
// without it the dropped lines are deleted. Growing repeats lines.
void StretchBlt(TBitmap& dst, const TRect& dest, const TBitmap& src, const TRect& srcRect, TCopyMode rop,
                bool andCombine = true);

// Stretches src onto dst's rectangle, leaving the target pixels where the 1-bit mask
// (stretched likewise) is set.
void MaskedStretchBlt(TBitmap& dst, const TRect& dest, const TBitmap& src, const TBitmap& mask);

// The largest rectangle at (0, 0) inside W x H with the sides of a w x h
// picture in proportion (each side truncated from the exact product).
TRect FitInside(int w, int h, int W, int H);

}  // namespace platform
