#pragma once
// Drawing surface of a TBitmap: brush, pen, font, fills, lines, text and
// block copies with raster operations.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics.h"

class QFont;
class QPainter;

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
    QFont ToQFont() const;
    bool operator==(const TFont&) const = default;
};

// Raster operations of block copies.
using TCopyMode = uint32_t;
constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
                    cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6,
                    cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049, cmPatPaint = 0x00FB0A09,
                    cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020, cmSrcErase = 0x00440328,
                    cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062;

// Text drawing flags.
enum : unsigned {
    DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8, DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800
};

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
    void Rectangle(const TRect& r);
    void MoveTo(int x, int y) { PenPos = {x, y}; }
    void LineTo(int x, int y);
    TColor Pixel(int x, int y) const { return target_.Pixel(x, y); }
    void SetPixel(int x, int y, TColor c) { target_.SetPixel(x, y, c); }

    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    // Draws text into r with the DT_ flags; with DT_CALCRECT only measures and
    // sets r's right and bottom. Returns the height of the text.
    int DrawText(const std::string& text, TRect& r, unsigned flags);

    // Copies srcRect of source into dest with CopyMode; a size change stretches
    // with the default stretch mode (dropped rows and columns AND-combined).
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& srcRect);
    void Draw(int x, int y, TGraphic& graphic);
    void StretchDraw(const TRect& dest, TGraphic& graphic);
    // Runs f with a QPainter on the target's pixels.
    void Paint(const std::function<void(QPainter&)>& f);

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

}  // namespace platform
