/*
 * Builds icon files byte by byte in memory and checks how TIcon loads, chooses, draws, refuses and
 * saves them. A DibLayout describes a picture through callbacks, Entry turns it into an encoded
 * image with matching sizes, MakeIco puts the directory in front, and Load hands the bytes to the
 * icon. The drawing tests then paint onto a canvas of one known colour and compare pixels exactly,
 * so an untouched pixel can be told from a painted one. The rules for choosing an entry are also
 * tested directly on lists of sizes and depths, without any file.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <functional>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/picture.h"
#include "platform/core/streams.h"
#include "platform/gui/icon.h"

using namespace platform;

namespace {

// Writes the low 16 bits, low byte first, as the icon and bitmap headers store numbers; higher
// bits are dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
// Overwrites four bytes in place, low byte first, without growing the vector, so at + 4 must not
// exceed its size. The damage tests use it to change one header field of a finished file.
void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// One DIB entry: pixel(x, y) gives a palette index (1 to 8 bits) or 0xAARRGGBB
// (24 and 32 bits); masked(x, y) sets the AND-mask bit.
struct DibLayout {
    int width, height, bits;
    // Leave this empty above 8 bits: MakeDib would still write the colours but declare a count of
    // 0, and a reader would take them for pixels.
    std::vector<TColor> table;
    std::function<uint32_t(int, int)> pixel;
    // May be null, which leaves the whole mask clear; pixel has no such default and must be set
    // before MakeDib runs.
    std::function<bool(int, int)> masked;
};

// Lays out a 40-byte header, the palette, the colour rows and then the mask rows, both sets of
// rows from the bottom up.
std::vector<uint8_t> MakeDib(const DibLayout& s) {
    std::vector<uint8_t> v;
    Put32(v, 40);
    Put32(v, uint32_t(s.width));
    // An icon's header counts the colour rows and the mask rows together, so a picture 8 rows high
    // is stored with height 16.
    Put32(v, uint32_t(2 * s.height));
    Put16(v, 1);
    Put16(v, uint32_t(s.bits));
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, 0);
    // The palette length is written out because it may be shorter than the depth allows: 16
    // colours at 8 bits, for example. A reader that assumed 256 would look for the pixels too far
    // on.
    Put32(v, s.bits <= 8 ? uint32_t(s.table.size()) : 0);
    Put32(v, 0);
    for (TColor c : s.table) v.insert(v.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    // Rows are padded to whole 4-byte units: 12 pixels at 4 bits are 48 bits, and (48 + 31) / 32 *
    // 4 gives 8 bytes.
    const size_t stride = (size_t(s.width) * size_t(s.bits) + 31) / 32 * 4;
    for (int y = s.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < s.width; ++x) {
            const uint32_t p = s.pixel(x, y);
            switch (s.bits) {
                // The leftmost pixel goes into the highest bit of its byte; at 4 bits, likewise,
                // an even x takes the upper half.
                case 1: row[size_t(x) / 8] |= uint8_t((p & 1) << (7 - x % 8)); break;
                case 4: row[size_t(x) / 2] |= uint8_t((p & 15) << (x % 2 ? 0 : 4)); break;
                case 8: row[size_t(x)] = uint8_t(p); break;
                default:
                    // Low byte first turns 0xAARRGGBB into blue, green, red and, at 32 bits only,
                    // alpha.
                    for (int i = 0; i < s.bits / 8; ++i) row[size_t(x) * size_t(s.bits / 8) + size_t(i)] = uint8_t(p >> (8 * i));
            }
        }
        v.insert(v.end(), row.begin(), row.end());
    }
    // The mask has one bit per pixel whatever the colour depth, so it needs a row length of its
    // own: 12 pixels take 4 bytes.
    const size_t maskStride = (size_t(s.width) + 31) / 32 * 4;
    for (int y = s.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < s.width; ++x)
            if (s.masked && s.masked(x, y)) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

// The sizes and depth here go into the directory only. They may differ from what the image bytes
// say, which the PNG entries make use of.
struct IcoEntry {
    int width, height, bits;
    std::vector<uint8_t> image;
};

std::vector<uint8_t> MakeIco(const std::vector<IcoEntry>& entries) {
    std::vector<uint8_t> v;
    Put16(v, 0);
    Put16(v, 1);
    Put16(v, uint32_t(entries.size()));
    // Image data begin after the 6-byte file header and 16 bytes for each directory entry, so with
    // one entry the first image starts at byte 22. The offset then advances by each image's size,
    // in the same order in which the images are appended below.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const IcoEntry& e : entries) {
        // The directory has one byte for each side; a side of 256 wraps to 0, which is how the
        // format writes 256.
        v.push_back(uint8_t(e.width));
        v.push_back(uint8_t(e.height));
        // The colour count fits the byte below 8 bits, 16 at 4 bits for example; from 8 bits up it
        // is written as 0.
        v.push_back(e.bits < 8 ? uint8_t(1 << e.bits) : 0);
        v.push_back(0);
        Put16(v, 1);
        Put16(v, uint32_t(e.bits));
        Put32(v, uint32_t(e.image.size()));
        Put32(v, offset);
        offset += uint32_t(e.image.size());
    }
    for (const IcoEntry& e : entries) v.insert(v.end(), e.image.begin(), e.image.end());
    return v;
}

IcoEntry Entry(const DibLayout& s) { return {s.width, s.height, s.bits, MakeDib(s)}; }

// The buffer writes straight into the byte array, which is copied out as an ordinary vector to
// serve as an entry's image.
std::vector<uint8_t> PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A canvas of one colour.
TBitmap Filled(int w, int h, TColor c, TPixelFormat pf = TPixelFormat::pf32bit) {
    TBitmap b(w, h, pf);
    b.Canvas().Brush.Color = c;
    b.Canvas().FillRect(Rect(0, 0, w, h));
    return b;
}

// The stream ends with this function, so drawing the returned icon cannot go back to it. A refused
// file leaves through the exception.
TIcon Load(const std::vector<uint8_t>& bytes) {
    TIcon icon;
    TMemoryStream m(bytes);
    icon.LoadFromStream(m);
    return icon;
}

// The order matters, as the tests name colours by index: 0 is black, 9 red, 10 lime, 11 yellow and
// 12 blue.
const std::vector<TColor> kVga16 = {clBlack, clMaroon, clGreen,  clOlive, clNavy, clPurple, clTeal,    clGray,
                                    clSilver, clRed,   clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};

}  // namespace

// Every depth decodes the same picture: colour stripes, the last column masked
// black (transparent), the last row masked white (inverting).
class IconDepth : public ::testing::TestWithParam<int> {};

TEST_P(IconDepth, DrawsColoursThroughTheMask) {
    const int bits = GetParam();
    // One bit leaves room for two colours only, so that depth gets black and white stripes.
    const std::vector<TColor> stripes = bits == 1 ? std::vector<TColor>{clBlack, clWhite}
                                                  : std::vector<TColor>{clRed, clLime, clBlue, clYellow, clWhite};
    const int w = 12, h = 10;
    // The column is tested before the row, so the corner (11, 9), which belongs to both, is black
    // and masked. The expected values below keep the same order.
    auto colour = [&](int x, int y) -> TColor {
        if (x == w - 1) return clBlack;
        if (y == h - 1) return clWhite;
        return stripes[size_t(x) % stripes.size()];
    };
    // The pixel callback is null here and filled in below, once the depth is known. The callbacks
    // refer to locals of this test, which is fine as Entry calls them before it returns.
    DibLayout s{w, h, bits, {}, nullptr, [&](int x, int y) { return x == w - 1 || y == h - 1; }};
    if (bits <= 8) {
        s.table = bits == 1 ? std::vector<TColor>{clBlack, clWhite} : kVga16;
        s.pixel = [&](int x, int y) {
            // Looks the wanted colour up in the palette. The final 0 is not reached, as the
            // stripes, black and white are in the table used.
            const TColor c = colour(x, y);
            for (size_t i = 0; i < s.table.size(); ++i)
                if (s.table[i] == c) return uint32_t(i);
            return 0u;
        };
    } else {
        s.pixel = [&](int x, int y) {
            const TColor c = colour(x, y);
            // TColor keeps red in its low byte and the file wants blue there, so the channels are
            // put together anew. The alpha byte stays 0 throughout, and at 32 bits the icon is
            // then still expected to be drawn through its mask.
            return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        };
    }
    const TIcon icon = Load(MakeIco({Entry(s)}));
    EXPECT_EQ(icon.Width(), w);
    EXPECT_EQ(icon.Height(), h);
    EXPECT_EQ(icon.BitCount(), bits);

    for (TPixelFormat pf : {TPixelFormat::pf32bit, TPixelFormat::pf24bit}) {
        SCOPED_TRACE(BitsOf(pf));
        // The canvas is one pixel larger on each side and the icon is drawn at (1, 1), so the
        // corners checked at the end would show painting outside the icon.
        TBitmap canvas = Filled(w + 2, h + 2, clNavy, pf);
        TIcon copy = icon;
        canvas.Canvas().Draw(1, 1, copy);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A masked pixel is combined with the canvas by XOR: black changes nothing, and
                // white turns navy, 0x800000, into 0x7FFFFF.
                TColor expected = colour(x, y);
                if (x == w - 1) expected = clNavy;                  // masked black: untouched
                else if (y == h - 1) expected = clNavy ^ clWhite;   // masked white: inverted
                ASSERT_EQ(canvas.Pixel(x + 1, y + 1), expected) << x << "," << y;
            }
        EXPECT_EQ(canvas.Pixel(0, 0), clNavy);
        EXPECT_EQ(canvas.Pixel(w + 1, h + 1), clNavy);
    }
}

INSTANTIATE_TEST_SUITE_P(Bits, IconDepth, ::testing::Values(1, 4, 8, 24, 32));

TEST(Icon, AlphaChannelIsBlendedAndMaskIgnored) {
    // Alpha 0, 128 and 255 in three columns; the mask is set everywhere but
    // a 32-bit entry with alpha is drawn by its alpha.
    DibLayout s{3, 2, 32, {}, [](int x, int) { return (x == 0 ? 0u : x == 1 ? 0x80000000u : 0xFF000000u) | 0xFF0000u; },
              [](int, int) { return true; }};
    TIcon icon = Load(MakeIco({Entry(s)}));
    TBitmap canvas = Filled(3, 2, clBlue);
    canvas.Canvas().Draw(0, 0, icon);
    EXPECT_EQ(canvas.Pixel(0, 0), clBlue);
    // Red at alpha 128 over blue gives 255 * 128 / 255 = 128 red and leaves 255 * 127 / 255 = 127
    // blue.
    EXPECT_EQ(canvas.Pixel(1, 0), RGB(128, 0, 127));
    EXPECT_EQ(canvas.Pixel(2, 1), clRed);
    const QImage image = icon.ToImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 128);
    EXPECT_EQ(image.pixel(2, 0), 0xFFFF0000u);
}

TEST(Icon, PngEntryIsDecodedWithItsAlpha) {
    QImage png(40, 20, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x) png.setPixel(x, y, 0xFF00FF00u);
    std::vector<uint8_t> bytes = PngBytes(png);
    // The image is a whole PNG as saved, with neither a bitmap header nor mask rows; its
    // transparency comes from its alpha channel.
    TIcon icon = Load(MakeIco({{40, 20, 32, bytes}}));
    EXPECT_EQ(icon.Width(), 40);
    EXPECT_EQ(icon.Height(), 20);
    TBitmap canvas = Filled(40, 20, clBlack);
    canvas.Canvas().Draw(0, 0, icon);
    EXPECT_EQ(canvas.Pixel(5, 5), clBlack);
    EXPECT_EQ(canvas.Pixel(30, 5), clLime);
}

TEST(Icon, StretchesIntoTheRectangle) {
    // 16 x 16, left half red, right half blue with its top quarter masked: into 254 x 254 as the preview draws a small icon.
    DibLayout s{16, 16, 4, kVga16, [](int x, int y) { return x < 8 ? 9u : y < 8 ? 0u : 12u; },
              [](int x, int y) { return x >= 8 && y < 8; }};
    TIcon icon = Load(MakeIco({Entry(s)}));
    TBitmap preview = Filled(254, 280, clBlack);
    preview.Canvas().StretchDraw(Rect(0, 0, 254, 254), icon);
    // One icon pixel covers 254 / 16 = 15.875 canvas pixels, so the colours meet at 8 * 15.875 =
    // 127: column 126 is the last red one and 127 the first blue one. The masked block covers
    // columns 127 to 253 and rows 0 to 126, where the black canvas stays.
    EXPECT_EQ(preview.Pixel(0, 0), clRed);
    EXPECT_EQ(preview.Pixel(126, 253), clRed);
    EXPECT_EQ(preview.Pixel(127, 253), clBlue);
    EXPECT_EQ(preview.Pixel(200, 100), clBlack);  // masked
    EXPECT_EQ(preview.Pixel(253, 253), clBlue);
    EXPECT_EQ(preview.Pixel(100, 254), clBlack);  // below the rectangle
}

// The value chosen is an index into entries. The same struct serves both choosing functions, the
// one for loading and the one for drawing.
struct ChoiceCase {
    const char* name;
    std::vector<TIcon::TEntryInfo> entries;
    int chosen;
};

TEST(Icon, ChoosesTheEntryClosestTo32WithMostColours) {
    // Distance decides first: 30 is 2 away from 32 and wins with 1 bit over 48, which is 16 away
    // with 32 bits. Where 24 and 40 are both 8 away the larger is taken, and a full tie keeps the
    // first.
    const ChoiceCase cases[] = {
        {"only one", {{16, 16, 4}}, 0},
        {"closest size", {{16, 16, 32}, {48, 48, 32}, {32, 32, 4}, {256, 256, 32}}, 2},
        {"most colours at 32", {{32, 32, 4}, {32, 32, 32}, {32, 32, 8}}, 1},
        {"equal distance: larger", {{24, 24, 8}, {40, 40, 8}}, 1},
        {"equal everything: first", {{32, 32, 8}, {32, 32, 8}}, 0},
        {"size before colours", {{48, 48, 32}, {30, 30, 1}}, 1},
    };
    for (const ChoiceCase& c : cases) EXPECT_EQ(TIcon::ChooseEntry(c.entries), c.chosen) << c.name;

    // In a file the entries' own headers count.
    auto plain = [](int size, int bits) {
        // The palette is filled to its full 2^bits colours, so the file is well formed at 4 and 8
        // bits; deeper entries have none.
        return Entry({size, size, bits, bits <= 8 ? std::vector<TColor>(size_t(1) << bits, clGray) : std::vector<TColor>{},
                      [](int, int) { return 0u; }, nullptr});
    };
    TIcon icon = Load(MakeIco({plain(16, 32), plain(32, 4), plain(32, 8), plain(48, 32)}));
    EXPECT_EQ(icon.EntryCount(), 4);
    EXPECT_EQ(icon.EntryIndex(), 2);
    EXPECT_EQ(icon.BitCount(), 8);
    EXPECT_EQ(icon.Width(), 32);
}

// Each drawing takes the entry nearest its size: a 32 x 32 entry is not stretched to a preview
// when the file has a larger one.
TEST(Icon, DrawsTheEntryNearestTheSizeDrawnAt) {
    // The palette index gives the whole entry one colour, so the colour found on the canvas tells
    // which entry was drawn.
    auto flat = [](int size, uint32_t index) {
        return Entry({size, size, 8, kVga16, [index](int, int) { return index; }, nullptr});
    };
    QImage big(256, 256, QImage::Format_ARGB32);
    big.fill(0xFFFFFF00u);
    // Entries 0 to 3: 48 blue, 16 red, 256 yellow (PNG), 32 lime.
    const TIcon icon = Load(MakeIco({flat(48, 12), flat(16, 9), {0, 0, 32, PngBytes(big)}, flat(32, 10)}));
    EXPECT_EQ(icon.EntryIndex(), 3);
    EXPECT_EQ(icon.Width(), 32);
    // Some distances per side: 20 is 4 from 16 and 12 from 32; 160 is 96 from 256 and 112 from 48.
    // For 254 x 127 both sides count: 2 + 129 = 131 from 256 x 256 against 206 + 79 = 285 from 48
    // x 48.
    const struct {
        int width, height;
        int entry;
        TColor colour;
    } cases[] = {
        {16, 16, 1, clRed},    {20, 20, 1, clRed},       {28, 28, 3, clLime},   {32, 32, 3, clLime},
        {40, 40, 0, clBlue},  // as near to 32 as to 48: the larger
        {100, 100, 0, clBlue}, {160, 160, 2, clYellow}, {254, 254, 2, clYellow}, {254, 127, 2, clYellow},
        {12, 12, 1, clRed},
    };
    TIcon drawn = icon;  // a copy draws from its own bytes
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TBitmap canvas = Filled(c.width, c.height, clBlack);
        canvas.Canvas().StretchDraw(Rect(0, 0, c.width, c.height), drawn);
        EXPECT_EQ(drawn.DrawnEntryIndex(), c.entry);
        EXPECT_EQ(canvas.Pixel(c.width / 2, c.height / 2), c.colour);
        EXPECT_EQ(canvas.Pixel(c.width - 1, c.height - 1), c.colour);
    }
    // Drawing with other entries must not change the size reported, which stays that of the entry
    // chosen at loading.
    EXPECT_EQ(drawn.Width(), 32);

    // Measured from 48 x 48, a 64 x 16 entry is 16 + 32 = 48 away and a 40 x 40 one 8 + 8 = 16. In
    // the last case all three are equally far and the 32-bit entry wins.
    const ChoiceCase nearest[] = {
        {"exact size", {{16, 16, 8}, {48, 48, 8}, {32, 32, 8}}, 1},
        {"sides added", {{64, 16, 8}, {40, 40, 8}}, 1},
        {"equal distance: most colours", {{40, 40, 4}, {56, 56, 4}, {56, 56, 32}}, 2},
    };
    for (const ChoiceCase& c : nearest) EXPECT_EQ(TIcon::NearestEntry(c.entries, 48, 48), c.chosen) << c.name;
}

// An entry that turns out damaged when first drawn leaves the drawing to the entry that loaded.
TEST(Icon, ADamagedEntryDrawsTheLoadedOne) {
    // Starts like a PNG but stops without any picture data. As an entry listed at 16 x 16 it is
    // the exact match for the drawing below, while loading prefers the 32 x 32 entry and so
    // succeeds.
    const std::vector<uint8_t> damaged = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                          0,    0,   0,   16,  0,    0,    0,    16,   8, 6, 0, 0, 0, 1, 2, 3};
    TIcon icon = Load(MakeIco({Entry({32, 32, 8, kVga16, [](int, int) { return 10u; }, nullptr}), {16, 16, 32, damaged}}));
    TBitmap canvas = Filled(16, 16, clBlack);
    canvas.Canvas().StretchDraw(Rect(0, 0, 16, 16), icon);
    EXPECT_EQ(icon.DrawnEntryIndex(), 0);
    EXPECT_EQ(canvas.Pixel(8, 8), clLime);
}

TEST(Icon, DamagedFilesAreRefused) {
    const DibLayout s{8, 8, 8, kVga16, [](int x, int) { return uint32_t(x); }, [](int, int) { return false; }};
    const std::vector<uint8_t> good = MakeIco({Entry(s)});
    // The unchanged file has to load, or the refusals below would prove nothing about the single
    // changes.
    ASSERT_NO_THROW(Load(good));
    // Copies the good file and applies one change, so a case differs from it in that field alone.
    auto with = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
        std::vector<uint8_t> v = good;
        change(v);
        return v;
    };
    // The bitmap header starts here, behind the file header and one directory entry. Within it the
    // width is at 4, the height at 8, the depth at 14 and the compression at 16.
    const size_t dib = 6 + 16;
    // In the directory, byte 2 holds the file type, 4 the entry count, 14 the image size and 18
    // its offset. The good file has 222 bytes: 22, a header of 40, a palette of 64, pixels of 64
    // and a mask of 32. Cutting 40 therefore takes the whole mask and one row of pixels.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"cursor type", with([](auto& v) { v[2] = 2; })},
        {"no entries", with([](auto& v) { v[4] = 0; })},
        {"directory cut short", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"offset past the end", with([](auto& v) { Set32(v, 18, 0xFFFFFFF0u); })},
        {"size past the end", with([](auto& v) { Set32(v, 14, uint32_t(v.size())); })},
        {"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 40)},
        {"height beyond the data", with([&](auto& v) { Set32(v, dib + 8, 2 * 4000); })},
        {"huge width", with([&](auto& v) { Set32(v, dib + 4, 0x7FFFFFFF); })},
        {"negative width", with([&](auto& v) { Set32(v, dib + 4, 0xFFFFFFF8u); })},
        {"unknown depth", with([&](auto& v) { v[dib + 14] = 7; })},
        {"compressed", with([&](auto& v) { Set32(v, dib + 16, 1); })},
        {"header larger than the entry", with([&](auto& v) { Set32(v, dib, 100000); })},
        {"damaged PNG", MakeIco({{16, 16, 32, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                               0, 0, 0, 16, 0, 0, 0, 16, 8, 6, 0, 0, 0, 1, 2, 3}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The icon already holds a good picture, so the checks show that a failed load also
        // discards the old one.
        TIcon icon = Load(good);
        TMemoryStream m(c.bytes);
        EXPECT_THROW(icon.LoadFromStream(m), EInvalidGraphic);
        EXPECT_TRUE(icon.Empty());
        TBitmap canvas = Filled(4, 4, clWhite);
        // Drawing an empty icon must neither throw nor paint.
        canvas.Canvas().StretchDraw(Rect(0, 0, 4, 4), icon);
        EXPECT_EQ(canvas.Pixel(1, 1), clWhite);
    }
}

TEST(Icon, LoadsThroughThePictureLoaderAndSavesItsBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DibLayout s{16, 16, 8, kVga16, [](int, int) { return 9u; }, [](int, int) { return false; }};
    const std::vector<uint8_t> bytes = MakeIco({Entry(s)});
    // The extension is in capitals, so the loader has to match it without regard to case.
    const std::string path = dir.path().toStdString() + "/Program.ICO";
    WriteFileAtomically(path, bytes.data(), int64_t(bytes.size()));
    TPicture picture;
    picture.LoadFromFile(path);
    ASSERT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 16);
    TMemoryStream saved;
    picture.Graphic()->SaveToStream(saved);
    // The whole file must come back unchanged, directory included, rather than a newly encoded
    // icon.
    EXPECT_EQ(saved.Bytes(), bytes);
}
