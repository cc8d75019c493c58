/*
 * Implements colour resolution, palettes and a bitmap that keeps its pixels in memory in one of
 * several row layouts. A small codec per pixel format translates between stored bytes and plain
 * colour values, and WithCodec picks it for single pixels and whole rows alike. Format conversion
 * and masks work row by row through such colour values. Writes to paletted formats ask the
 * bitmap's colour table for the nearest entry, which it caches until the table is assigned again.
 * Operations such as SetSize and AdoptPixels announce the change first, since that handler may
 * throw, and report it when the new state is complete.
 */
#include "platform/core/graphics.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

namespace platform {

// ---- colours ----

TColor ColorToRGB(TColor color) {
    if ((color & 0xFF000000) == 0) return color;
    // Other high bytes are simply masked off, so clDefault resolves to black and clNone to white.
    if ((uint32_t(color) & 0xFF000000u) != 0x80000000u) return color & 0xFFFFFF;
    // Classic desktop scheme, by system colour index.
    static constexpr std::array<TColor, 25> scheme = {
        RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225)};
    const size_t index = size_t(color & 0xFF);
    // Indices past the 25 listed colours fall back to black; clBtnFace, index 15, gives 192, 192,
    // 192.
    return index < scheme.size() ? scheme[index] : clBlack;
}

TColor PaletteEntryColor(const TPaletteEntry& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

// ---- palettes ----

HPALETTE CreatePalette(std::vector<TPaletteEntry> entries) {
    // Entries beyond 256 are dropped without an error.
    if (entries.size() > 256) entries.resize(256);
    auto p = std::make_shared<TLogPalette>();
    p->Entries = std::move(entries);
    return p;
}

int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* out) {
    if (!palette || start < 0) return 0;
    // With 20 entries, start 15 and count 10 this is 5; a start past the end gives 0. The inner
    // max keeps the upper bound from falling below the lower one, which std::clamp requires.
    const int n = std::clamp(int(palette->Entries.size()) - start, 0, std::max(count, 0));
    // A null out is allowed and just returns the count.
    if (out)
        for (int i = 0; i < n; ++i) out[i] = palette->Entries[size_t(start + i)];
    return n;
}

// Returns 0 for an empty table too, so callers that must tell the difference check first, as
// GetNearestPaletteIndex does. The largest distance is 3 * 255 * 255 = 195075, well within an int.
int NearestIndex(const std::vector<TPaletteEntry>& table, uint8_t r, uint8_t g, uint8_t b) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < table.size(); ++i) {
        const int dr = table[i].peRed - r, dg = table[i].peGreen - g, db = table[i].peBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index among equal entries.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
            if (d == 0) break;
        }
    }
    return best;
}

int GetNearestPaletteIndex(const HPALETTE& palette, TColor color) {
    if (!palette || palette->Entries.empty()) return -1;
    color = ColorToRGB(color);
    return NearestIndex(palette->Entries, GetRValue(color), GetGValue(color), GetBValue(color));
}

namespace {
// The order matters: HalftoneEntries puts the first ten at the bottom of its table and the last
// ten at the top.
std::vector<TPaletteEntry> StockEntries() {
    static constexpr uint8_t rgb[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    std::vector<TPaletteEntry> e;
    for (auto& c : rgb) e.push_back({c[0], c[1], c[2], 0});
    return e;
}

// The position in this list is the pixel value of a 4-bit bitmap with the default table. Unlike in
// the stock list, the darker grey (128) comes at 7 and the lighter (192) at 8.
std::vector<TPaletteEntry> VgaEntries() {
    static constexpr uint8_t rgb[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                           {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                           {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                           {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::vector<TPaletteEntry> e;
    for (auto& c : rgb) e.push_back({c[0], c[1], c[2], 0});
    return e;
}

// Builds 10 + 216 = 226 entries, fills up with black to 246 and ends with ten stock colours at
// 256. The black filler does not disturb nearest-colour searches, because entry 0 is black already
// and the first match wins.
std::vector<TPaletteEntry> HalftoneEntries() {
    std::vector<TPaletteEntry> e = StockEntries();
    std::vector<TPaletteEntry> cube;
    // Six levels in steps of 51 reach from 0 to 255. The cube colour r, g, b lands at 10 + 36r +
    // 6g + b, so pure red (5, 0, 0) is entry 190.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) cube.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0});
    // 10 stock colours first, the cube, then the last 10 stock colours.
    std::vector<TPaletteEntry> out(e.begin(), e.begin() + 10);
    out.insert(out.end(), cube.begin(), cube.end());
    while (out.size() < 246) out.push_back({0, 0, 0, 0});
    out.insert(out.end(), e.begin() + 10, e.end());
    return out;
}

// Gives 2, 16 or 256 entries for the paletted formats and none for the others.
std::vector<TPaletteEntry> DefaultTable(TPixelFormat pf) {
    switch (pf) {
        case TPixelFormat::pf1bit: return {{0, 0, 0, 0}, {255, 255, 255, 0}};
        case TPixelFormat::pf4bit: return VgaEntries();
        case TPixelFormat::pf8bit: return HalftoneEntries();
        default: return {};
    }
}
}  // namespace

HPALETTE DefaultPalette() {
    // Built on the first call and shared: a caller that edits the entries through its handle
    // changes them for all holders.
    static HPALETTE p = CreatePalette(StockEntries());
    return p;
}

// Each call makes a new palette, so callers may edit theirs independently.
HPALETTE CreateHalftonePalette() { return CreatePalette(HalftoneEntries()); }

// One object for the whole process; a changed depth or resolution is seen by whoever asks next.
TScreen& Screen() {
    static TScreen screen;
    return screen;
}

// ---- graphic ----

TBitmap TGraphic::AndMask() const { return TBitmap(); }

void TGraphic::LoadFromFile(const std::string& fileName) {
    TFileStream f(fileName, fmOpenRead);
    LoadFromStream(f);
}

void TGraphic::SaveToFile(const std::string& fileName) {
    // The picture is written to memory first, so an exception from SaveToStream comes before the
    // file is touched.
    TMemoryStream m;
    SaveToStream(m);
    m.SaveToFile(fileName);
}

// ---- bitmap ----

int BitsOf(TPixelFormat pf) {
    switch (pf) {
        case TPixelFormat::pf1bit: return 1;
        case TPixelFormat::pf4bit: return 4;
        case TPixelFormat::pf8bit: return 8;
        // 15-bit pixels occupy two bytes, with one bit unused.
        case TPixelFormat::pf15bit:
        case TPixelFormat::pf16bit: return 16;
        case TPixelFormat::pf24bit: return 24;
        default: return 32;
    }
}

// Rounds up to whole 32-bit units: 3 pixels of 24 bits are 72 bits and take 12 bytes. The 64-bit
// product keeps large widths from overflowing.
int64_t ScanLineBytes(int width, TPixelFormat pf) { return ((int64_t(width) * BitsOf(pf) + 31) / 32) * 4; }

namespace {
// One codec per pixel format: Get reads pixel x of a row as a colour value (0x00BBGGRR), Put
// writes one. Paletted formats read through table(index) and write index(colour).
struct TCodec1 {
    template <class Table>
    static uint32_t Get(const uint8_t* row, int x, const Table& table) {
        // The leftmost pixel is the highest bit of its byte.
        return table((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
    template <class Index>
    static void Put(uint8_t* row, int x, uint32_t c, Index& index) {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = index(c) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
    }
};

// Two pixels share a byte, the even one in the high half.
struct TCodec4 {
    template <class Table>
    static uint32_t Get(const uint8_t* row, int x, const Table& table) {
        return table((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4);
    }
    template <class Index>
    static void Put(uint8_t* row, int x, uint32_t c, Index& index) {
        uint8_t& p = row[x >> 1];
        const uint8_t v = index(c);
        // Keeps the neighbour's half. The index has to be below 16, or it would spill into that
        // half.
        p = (x & 1) ? uint8_t((p & 0xF0) | v) : uint8_t((p & 0x0F) | (v << 4));
    }
};

struct TCodec8 {
    template <class Table>
    static uint32_t Get(const uint8_t* row, int x, const Table& table) {
        return table(row[x]);
    }
    template <class Index>
    static void Put(uint8_t* row, int x, uint32_t c, Index& index) {
        row[x] = index(c);
    }
};

// Five bits per channel, red highest, low byte first. Put drops the low three bits of each
// channel, so a colour may read back slightly changed.
struct TCodec15 {
    template <class Table>
    static uint32_t Get(const uint8_t* row, int x, const Table&) {
        const int v = row[2 * x] | (row[2 * x + 1] << 8);
        // Repeats the top bits in the freed low ones so that the full range is reached: 31 becomes
        // 255 and 16 becomes 132.
        auto e = [](int c) { return uint8_t((c << 3) | (c >> 2)); };
        return uint32_t(RGB(e((v >> 10) & 31), e((v >> 5) & 31), e(v & 31)));
    }
    template <class Index>
    static void Put(uint8_t* row, int x, uint32_t c, Index&) {
        const int v = ((GetRValue(TColor(c)) >> 3) << 10) | ((GetGValue(TColor(c)) >> 3) << 5) | (GetBValue(TColor(c)) >> 3);
        row[2 * x] = uint8_t(v);
        row[2 * x + 1] = uint8_t(v >> 8);
    }
};

// Like TCodec15, but green has six bits and red moves up by one, which is why the two 16-bit
// layouts can't be exchanged byte for byte.
struct TCodec16 {
    template <class Table>
    static uint32_t Get(const uint8_t* row, int x, const Table&) {
        const int v = row[2 * x] | (row[2 * x + 1] << 8);
        return uint32_t(RGB(uint8_t((((v >> 11) & 31) << 3) | ((v >> 13) & 7)),
                            uint8_t((((v >> 5) & 63) << 2) | ((v >> 9) & 3)), uint8_t(((v & 31) << 3) | ((v >> 2) & 7))));
    }
    template <class Index>
    static void Put(uint8_t* row, int x, uint32_t c, Index&) {
        const int v = ((GetRValue(TColor(c)) >> 3) << 11) | ((GetGValue(TColor(c)) >> 2) << 5) | (GetBValue(TColor(c)) >> 3);
        row[2 * x] = uint8_t(v);
        row[2 * x + 1] = uint8_t(v >> 8);
    }
};

// Bytes lie in the order blue, green, red, the reverse of the colour value's own low-to-high
// order.
struct TCodec24 {
    template <class Table>
    static uint32_t Get(const uint8_t* row, int x, const Table&) {
        row += 3 * x;
        return uint32_t(RGB(row[2], row[1], row[0]));
    }
    template <class Index>
    static void Put(uint8_t* row, int x, uint32_t c, Index&) {
        row += 3 * x;
        row[0] = GetBValue(TColor(c));
        row[1] = GetGValue(TColor(c));
        row[2] = GetRValue(TColor(c));
    }
};

struct TCodec32 {
    template <class Table>
    static uint32_t Get(const uint8_t* row, int x, const Table&) {
        row += 4 * x;
        return uint32_t(RGB(row[2], row[1], row[0]));
    }
    template <class Index>
    static void Put(uint8_t* row, int x, uint32_t c, Index&) {
        row += 4 * x;
        row[0] = GetBValue(TColor(c));
        row[1] = GetGValue(TColor(c));
        row[2] = GetRValue(TColor(c));
        // The fourth byte carries no alpha here: Get ignores it and Put clears it.
        row[3] = 0;
    }
};

// Calls f with the codec of a pixel format (pfDevice and pfCustom are stored as 32 bits).
template <class F>
decltype(auto) WithCodec(TPixelFormat pf, F&& f) {
    // The format is tested once per call, so loops placed inside f run without a switch per pixel.
    // As the return type is deduced, f must return the same type for each codec.
    switch (pf) {
        case TPixelFormat::pf1bit: return f(TCodec1{});
        case TPixelFormat::pf4bit: return f(TCodec4{});
        case TPixelFormat::pf8bit: return f(TCodec8{});
        case TPixelFormat::pf15bit: return f(TCodec15{});
        case TPixelFormat::pf16bit: return f(TCodec16{});
        case TPixelFormat::pf24bit: return f(TCodec24{});
        default: return f(TCodec32{});
    }
}
}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat pf) { Reallocate(width, height, pf); }

// The base is built fresh, so the change and progress handlers are not copied, and neither is the
// canvas.
TBitmap::TBitmap(const TBitmap& other) : TGraphic() { Assign(other); }

TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) Assign(other);
    return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept : TGraphic() { TakeFrom(other); }

TBitmap& TBitmap::operator=(TBitmap&& other) {
    if (this != &other) {
        // This handler may throw, which is why the assignment isn't noexcept; the source still has
        // its pixels then.
        NotifyChanging();
        TakeFrom(other);
        Changed();
    }
    return *this;
}

TBitmap::~TBitmap() = default;

// Leaves the source as a consistent empty bitmap; the explicit clears are needed because a
// moved-from vector has no guaranteed content. Handlers and canvas stay where they are, since a
// canvas is bound to the bitmap that made it.
void TBitmap::TakeFrom(TBitmap& other) {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    format_ = std::exchange(other.format_, TPixelFormat::pfDevice);
    bits_ = std::move(other.bits_);
    other.bits_.clear();
    colorTable_ = std::move(other.colorTable_);
    other.colorTable_.clear();
    transparent_ = other.transparent_;
    transparentColor_ = other.transparentColor_;
}

void TBitmap::AdoptPixels(int w, int h, TPixelFormat pf, std::vector<uint8_t> bits, std::vector<TPaletteEntry> table) {
    // The byte count must match exactly, row padding included: 3 x 2 pixels of 24 bits need 24
    // bytes. A mismatch throws before any notice is sent or any field changes.
    if (w < 0 || h < 0 || int64_t(bits.size()) != ScanLineBytes(w, pf) * h) throw EInvalidGraphic(texts::InvalidImage);
    NotifyChanging();
    width_ = w;
    height_ = h;
    format_ = pf;
    stride_ = int(ScanLineBytes(w, pf));
    bits_ = std::move(bits);
    if (BitsOf(pf) <= 8)
        colorTable_ = std::move(table);
    else
        colorTable_.clear();
    Changed();
}

// Copies the transparency settings along with the pixels, but not the source's handlers.
void TBitmap::Assign(const TBitmap& source) {
    NotifyChanging();
    width_ = source.width_;
    height_ = source.height_;
    stride_ = source.stride_;
    format_ = source.format_;
    bits_ = source.bits_;
    colorTable_ = source.colorTable_;
    transparent_ = source.transparent_;
    transparentColor_ = source.transparentColor_;
    Changed();
}

int TBitmap::BitsPerPixel() const { return BitsOf(format_); }

void TBitmap::NotifyChanging() {
    if (OnChanging) OnChanging();
}

// Both size checks come before the first field is set, so a refused size leaves the bitmap as it
// was. The contents are lost otherwise; callers that need them put them aside first, as SetSize
// and SetPixelFormat do.
void TBitmap::Reallocate(int w, int h, TPixelFormat pf) {
    if (w < 0 || h < 0) throw EInvalidGraphic(texts::InvalidImage);
    const int64_t stride = ScanLineBytes(w, pf);
    const int64_t bytes = stride * h;
    if (bytes > (int64_t(1) << 32)) throw EOutOfResources(texts::OutOfResources);
    width_ = w;
    height_ = h;
    format_ = pf;
    stride_ = int(stride);
    bits_.assign(size_t(bytes), 0);
    if (BitsOf(pf) <= 8) {
        // A smaller table is kept, such as 16 entries in an 8-bit bitmap; an empty or too large
        // one gives way to the default.
        if (colorTable_.empty() || colorTable_.size() > (size_t(1) << BitsOf(pf))) colorTable_ = DefaultTable(pf);
    } else {
        colorTable_.clear();
    }
}

void TBitmap::SetSize(int w, int h) {
    if (w == width_ && h == height_) return;
    NotifyChanging();
    // The copy has no handlers, so it raises no notices of its own.
    TBitmap old(*this);
    Reallocate(w, h, format_);
    const int rows = std::min(h, old.height_);
    // Both bitmaps have the same format, so equal leading bytes hold the same pixels; the smaller
    // stride stays within both rows.
    const int bytes = std::min(stride_, old.stride_);
    for (int y = 0; y < rows; ++y) std::memcpy(ScanLine(y), old.ScanLine(y), size_t(bytes));
    Changed();
}

// Does no range check: y must be from 0 to height - 1. The pointer becomes invalid when the pixels
// are reallocated or replaced.
uint8_t* TBitmap::ScanLine(int y) { return bits_.data() + size_t(y) * size_t(stride_); }
const uint8_t* TBitmap::ScanLine(int y) const { return bits_.data() + size_t(y) * size_t(stride_); }

void TBitmap::SetColorTable(std::vector<TPaletteEntry> table) {
    NotifyChanging();
    // A 4-bit bitmap takes at most 16 entries. The stored indices stay as they are, so pixels
    // change colour with the table.
    const size_t limit = BitsPerPixel() <= 8 ? size_t(1) << BitsPerPixel() : 256;
    if (table.size() > limit) table.resize(limit);
    colorTable_ = std::move(table);
    Changed();
}

// Returns a copy of the table; editing it does not affect the bitmap.
HPALETTE TBitmap::Palette() const {
    if (colorTable_.empty()) return nullptr;
    return CreatePalette(colorTable_.Entries());
}

void TBitmap::SetPalette(const HPALETTE& palette) {
    if (!palette) return;
    if (BitsPerPixel() > 8) {
        // True-colour bitmaps keep the palette only for display.
        colorTable_ = palette->Entries;
        return;
    }
    SetColorTable(palette->Entries);
}

TColor TBitmap::Pixel(int x, int y) const {
    // -1 can't be mistaken for a pixel, whose high byte is zero.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    const uint8_t* row = ScanLine(y);
    auto fromTable = [&](int i) {
        return size_t(i) < colorTable_.size() ? uint32_t(PaletteEntryColor(colorTable_[size_t(i)])) : 0u;
    };
    return TColor(WithCodec(format_, [&](auto codec) { return codec.Get(row, x, fromTable); }));
}

void TBitmap::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    NotifyChanging();
    // System colours are resolved first, since the codecs look at the low 24 bits.
    const uint32_t c = uint32_t(ColorToRGB(color));
    uint8_t* row = ScanLine(y);
    auto index = [this](uint32_t v) { return colorTable_.Nearest(v); };
    WithCodec(format_, [&](auto codec) { codec.Put(row, x, c, index); });
}

void TBitmap::SetPixelFormat(TPixelFormat pf) {
    if (pf == format_ || pf == TPixelFormat::pfCustom) return;
    NotifyChanging();
    // The old pixels move aside rather than being copied.
    TBitmap old;
    old.width_ = width_;
    old.height_ = height_;
    old.stride_ = stride_;
    old.format_ = format_;
    old.bits_ = std::move(bits_);
    // Copied rather than moved, because Reallocate looks at the current table to decide whether to
    // keep it.
    old.colorTable_ = colorTable_;
    // A paletted target of another depth starts from its default table: going from 8 to 4 bits
    // maps the pixels to the 16 VGA colours.
    if (BitsOf(pf) <= 8 && BitsOf(pf) != BitsOf(format_)) colorTable_.clear();
    Reallocate(width_, height_, pf);
    // Equal depth means equal layout except for the 15- and 16-bit formats, which both use two
    // bytes but split the bits differently.
    if (BitsOf(pf) == BitsOf(old.format_) && pf != TPixelFormat::pf15bit && old.format_ != TPixelFormat::pf15bit &&
        pf != TPixelFormat::pf16bit && old.format_ != TPixelFormat::pf16bit) {
        bits_ = std::move(old.bits_);  // pfDevice and pf32bit share a layout
    } else if (BitsOf(old.format_) == 32 && pf == TPixelFormat::pf24bit) {
        for (int y = 0; y < height_; ++y) CopyPixels32To24(old.ScanLine(y), ScanLine(y), width_);
    } else {
        // The general route decodes each row with the old format and table and encodes it with the
        // new ones. The writer uses the table Reallocate has just settled, so it has to come after
        // that call.
        std::vector<uint32_t> row(static_cast<size_t>(width_));
        TPixelWriter writer(*this);
        for (int y = 0; y < height_; ++y) {
            ReadPixels(old, y, 0, width_, row.data());
            writer.Write(y, 0, width_, row.data());
        }
    }
    Changed();
}

TBitmap TBitmap::CreateMask(TColor color) const {
    // Compared with the colour as it reads back, not as it was set: 130 stored in a 15-bit bitmap
    // reads as 132 and matches a key of 132.
    const uint32_t key = uint32_t(ColorToRGB(color) & 0xFFFFFF);
    TBitmap mask(width_, height_, TPixelFormat::pf1bit);
    std::vector<uint32_t> colors(static_cast<size_t>(width_));
    for (int y = 0; y < height_; ++y) {
        ReadPixels(*this, y, 0, width_, colors.data());
        uint8_t* row = mask.ScanLine(y);
        for (int x = 0; x < width_; ++x)
            if (colors[size_t(x)] == key) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return mask;
}

TCanvas& TBitmap::Canvas() {
    // Made on first use and owned by the bitmap, so the reference lasts as long as the bitmap
    // does.
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
    // Colour bitmaps are stretched by deleting lines; monochrome ones AND them.
    StretchBlt(canvas.Bitmap(), rect, *this, Rect(0, 0, width_, height_), canvas.CopyMode, Monochrome());
}

// ---- row access ----

void CopyPixels32To24(const uint8_t* in, uint8_t* out, int count) {
    for (int x = 0; x < count; ++x, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
}

// Checks no bounds: the pixels must lie within the row and out must have room for count values.
// The palette is expanded on each call, so one call per row costs far less than one per pixel.
void ReadPixels(const TBitmap& b, int y, int x0, int count, uint32_t* out) {
    const uint8_t* row = b.ScanLine(y);
    // The colours of a paletted format's indices, entries beyond the table black.
    uint32_t colors[256];
    if (b.BitsPerPixel() <= 8) {
        const auto& entries = b.ColorTable();
        // Fills a colour for each index the depth can express, 2, 16 or 256, so the lookup needs
        // no test. True-colour codecs leave the array unread.
        const size_t n = size_t(1) << b.BitsPerPixel();
        for (size_t i = 0; i < n; ++i) colors[i] = i < entries.size() ? uint32_t(PaletteEntryColor(entries[i])) : 0u;
    }
    auto fromTable = [&colors](int i) { return colors[i]; };
    WithCodec(b.PixelFormat(), [&](auto codec) {
        for (int i = 0; i < count; ++i) out[i] = codec.Get(row, x0 + i, fromTable);
    });
}

// Dropping the cached lookups here is essential: they name positions in the old table.
TBitmap::TColorTable& TBitmap::TColorTable::operator=(std::vector<TPaletteEntry> entries) {
    entries_ = std::move(entries);
    keys_.clear();
    indices_.clear();
    return *this;
}

// A cache of 4096 slots in front of NearestIndex, since neighbouring pixels often repeat a colour.
// Two colours that share a slot just replace each other, which costs time but not correctness.
uint8_t TBitmap::TColorTable::Nearest(uint32_t color) {
    if (keys_.empty()) {
        // The fill value marks a free slot; colour values have a zero high byte and so can't equal
        // it.
        keys_.assign(4096, 0xFFFFFFFFu);
        indices_.assign(4096, 0);
    }
    // The product wraps at 32 bits and its top 12 bits select one of the 4096 slots: colour 1 goes
    // to slot 2531.
    const size_t slot = (color * 2654435761u) >> 20;
    if (keys_[slot] != color) {
        keys_[slot] = color;
        indices_[slot] = uint8_t(NearestIndex(entries_, uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16)));
    }
    return indices_[slot];
}

// The range must lie within the row, as nothing is checked. With paletted formats, threads must
// not write the same bitmap at once even in different rows, because the lookups update its shared
// cache.
void TPixelWriter::Write(int y, int x0, int count, const uint32_t* colors) {
    uint8_t* row = bitmap_.ScanLine(y);
    auto index = [this](uint32_t c) { return bitmap_.colorTable_.Nearest(c); };
    WithCodec(bitmap_.PixelFormat(), [&](auto codec) {
        for (int i = 0; i < count; ++i) codec.Put(row, x0 + i, colors[i], index);
    });
}

}  // namespace platform
