#pragma once
// Colour values, palettes, bitmaps and the abstract graphic of the
// class-library stand-in. Pixel rows are stored top-down with rows padded to
// 32 bits, in the byte layouts of device-independent bitmaps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TStream;
class TCanvas;
class TBitmap;

// ---- colours ----
// Low byte red, then green, then blue; a non-zero high byte marks a system colour.
using TColor = int32_t;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) { return TColor(r | (g << 8) | (b << 16)); }
constexpr uint8_t GetRValue(TColor c) { return uint8_t(c); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t(c >> 16); }

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;
// System colours: the high byte set, the low byte the system colour index.
constexpr TColor clSystemColor = TColor(0x80000000u);
constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                 clActiveCaption = clSystemColor | 2, clWindow = clSystemColor | 5,
                 clWindowText = clSystemColor | 8, clHighlight = clSystemColor | 13,
                 clHighlightText = clSystemColor | 14, clBtnFace = clSystemColor | 15,
                 clBtnShadow = clSystemColor | 16, clGrayText = clSystemColor | 17,
                 clBtnText = clSystemColor | 18, clBtnHighlight = clSystemColor | 20,
                 cl3DDkShadow = clSystemColor | 21, cl3DLight = clSystemColor | 22,
                 clInfoText = clSystemColor | 23, clInfoBk = clSystemColor | 24;
// Resolves a system colour to its plain RGB value (classic desktop scheme).
TColor ColorToRGB(TColor color);

// ---- palettes ----
struct TPaletteEntry {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
    bool operator==(const TPaletteEntry&) const = default;
};

// A palette object of up to 256 entries, shared by handle.
struct TLogPalette {
    std::vector<TPaletteEntry> Entries;
};
using HPALETTE = std::shared_ptr<TLogPalette>;

HPALETTE CreatePalette(std::vector<TPaletteEntry> entries);
// Copies entries [start, start + count) into out; returns how many were copied.
int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* out);
// Index of the entry nearest to the colour (squared RGB distance, first wins).
int GetNearestPaletteIndex(const HPALETTE& palette, TColor color);
// The 20-colour stock palette (16 VGA colours and 4 reserved).
HPALETTE DefaultPalette();
// A 256-entry halftone palette: the 20 stock colours and a 6x6x6 cube.
HPALETTE CreateHalftonePalette();
TColor PaletteEntryColor(const TPaletteEntry& e);

// The display the programs draw on. Tests may simulate a palette display.
struct TScreen {
    int BitsPerPixel = 32;       // device colour depth
    int PixelsPerInch = 96;
    bool PaletteDevice() const { return BitsPerPixel <= 8; }
};
TScreen& Screen();

// ---- geometry ----
struct TPoint {
    int X = 0, Y = 0;
};
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};
constexpr TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }

// ---- graphics ----
enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
int BitsOf(TPixelFormat pf);  // pfDevice gives the screen's depth storage (32)
// Bytes of one pixel row of that width and format, padded to 32 bits.
int64_t ScanLineBytes(int width, TPixelFormat pf);

enum class TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TProgressStage stage, int percent, bool redraw, const TRect& r,
                                          const std::string& message)>;

// Abstract picture: draw, size, palette, streams, change notification.
class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
    virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    virtual HPALETTE Palette() const { return nullptr; }
    virtual bool Transparent() const { return false; }
    // The decoded pixels of a graphic that holds them as a bitmap; none otherwise.
    virtual const TBitmap* DecodedBitmap() const { return nullptr; }
    // Where a graphic's transparent pixels are found when it becomes a frame: nowhere, in its
    // AND mask (icons), or by drawing it over black and over white (vector pictures).
    enum class TMaskSource { None, AndMask, Drawing };
    virtual TMaskSource MaskSource() const { return TMaskSource::None; }
    // The AND mask of a graphic whose MaskSource is AndMask: set where it is transparent.
    virtual TBitmap AndMask() const;
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);

    std::function<void(TGraphic&)> OnChange;
    TProgressEvent OnProgress;

protected:
    void Changed() {
        if (OnChange) OnChange(*this);
    }
    void Progress(TProgressStage stage, int percent, bool redraw, const TRect& r, const std::string& msg) {
        if (OnProgress) OnProgress(stage, percent, redraw, r, msg);
    }
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat pf = TPixelFormat::pfDevice);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    // Takes the pixels and colour table; the source is left empty.
    TBitmap(TBitmap&& other) noexcept;
    TBitmap& operator=(TBitmap&& other);
    ~TBitmap() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    // Keeps the top-left content that still fits; new pixels are black.
    void SetSize(int w, int h);

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels in place (paletted targets take the nearest entry).
    void SetPixelFormat(TPixelFormat pf);
    int BitsPerPixel() const;
    int BytesPerScanLine() const { return stride_; }

    // Row y, counted from the top.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;

    // Colour table of a paletted bitmap (1, 4 and 8 bits).
    const std::vector<TPaletteEntry>& ColorTable() const { return colorTable_.Entries(); }
    void SetColorTable(std::vector<TPaletteEntry> table);
    HPALETTE Palette() const override;
    void SetPalette(const HPALETTE& palette);

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    TCanvas& Canvas();
    void Draw(TCanvas& canvas, const TRect& rect) override;
    void Assign(const TBitmap& source);
    // Replaces the pixels by rows laid out as ScanLine addresses them (top-down, each
    // ScanLineBytes(w, pf) long) and, for paletted formats, their colour table.
    void AdoptPixels(int w, int h, TPixelFormat pf, std::vector<uint8_t> bits, std::vector<TPaletteEntry> table);
    void Dormant() {}
    void FreeImage() {}

    bool Monochrome() const { return format_ == TPixelFormat::pf1bit; }
    bool Transparent() const override { return transparent_; }
    void SetTransparent(bool t) { transparent_ = t; }
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor c) { transparentColor_ = c; }
    // A 1-bit mask: 1 (white) where the pixel equals colour, else 0 (black).
    TBitmap CreateMask(TColor color) const;

    // BMP reading and writing (1, 4, 8, 16, 24, 32 bits; RLE4/RLE8 read).
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    // Called before the pixels change; may throw to refuse the change.
    std::function<void()> OnChanging;
    // Pixel writers outside the bitmap bracket their writes with these two.
    void NotifyChanging();
    void NotifyChanged() { Changed(); }
    // New zero pixels of w x h in format pf, without notification; a paletted format keeps its
    // colour table when it fits.
    void Reallocate(int w, int h, TPixelFormat pf);

private:
    friend class TCanvas;
    friend class TPixelWriter;
    void TakeFrom(TBitmap& other);

    // The colour table, with the nearest entries of the colours written to the bitmap so far
    // (NearestIndex, remembered per colour); any change of the table forgets them.
    class TColorTable {
    public:
        TColorTable() = default;
        TColorTable(const TColorTable& other) : entries_(other.entries_) {}
        TColorTable(TColorTable&&) noexcept = default;
        TColorTable& operator=(const TColorTable& other) { return *this = other.entries_; }
        TColorTable& operator=(TColorTable&&) noexcept = default;
        TColorTable& operator=(std::vector<TPaletteEntry> entries);

        const std::vector<TPaletteEntry>& Entries() const { return entries_; }
        size_t size() const { return entries_.size(); }
        bool empty() const { return entries_.empty(); }
        const TPaletteEntry& operator[](size_t i) const { return entries_[i]; }
        void clear() { *this = std::vector<TPaletteEntry>(); }
        // The index of the entry nearest to a colour value (0x00BBGGRR).
        uint8_t Nearest(uint32_t color);

    private:
        std::vector<TPaletteEntry> entries_;
        std::vector<uint32_t> keys_;  // colour per slot, empty until the first lookup
        std::vector<uint8_t> indices_;
    };

    int width_ = 0, height_ = 0, stride_ = 0;
    TPixelFormat format_ = TPixelFormat::pfDevice;
    std::vector<uint8_t> bits_;
    TColorTable colorTable_;
    bool transparent_ = false;
    TColor transparentColor_ = clDefault;
    std::unique_ptr<TCanvas> canvas_;
};

// Nearest colour-table index by squared RGB distance, first entry on ties.
int NearestIndex(const std::vector<TPaletteEntry>& table, uint8_t r, uint8_t g, uint8_t b);

// Copies count 32-bit pixels (blue, green, red, unused bytes) as 24-bit ones.
void CopyPixels32To24(const uint8_t* in, uint8_t* out, int count);

// Reads pixels [x0, x0 + count) of row y as colour values (0x00BBGGRR).
void ReadPixels(const TBitmap& bitmap, int y, int x0, int count, uint32_t* out);

// Writes rows of colour values in a bitmap's own format, paletted formats taking the nearest
// entry (remembered per colour by the bitmap). Sends no change notification: callers bracket a
// whole operation with NotifyChanging and NotifyChanged.
class TPixelWriter {
public:
    explicit TPixelWriter(TBitmap& bitmap) : bitmap_(bitmap) {}
    void Write(int y, int x0, int count, const uint32_t* colors);

private:
    TBitmap& bitmap_;
};

}  // namespace platform
