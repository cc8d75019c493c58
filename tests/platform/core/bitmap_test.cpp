/*
 * Checks bitmaps through their public calls: saving and loading, stretching, filling, format
 * changes, moving, taking over raw rows, and the bytes behind each pixel format. Several tests
 * compare two routes to the same data, such as SetPixel against TPixelWriter or Pixel against
 * ReadPixels, so a change to one route must keep the other in step. In paletted formats a colour
 * passes through the nearest table entry, so the tests set the table before they write pixels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

using namespace platform;

// At 13 pixels a row ends inside a byte in the 1 and 4 bit formats and off a four-byte boundary in
// the 8 and 24 bit ones, so the padding of rows is exercised too.
TEST(Bitmap, BmpRoundTripKeepsPixelsForEveryFormat) {
    for (TPixelFormat pf : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit,
                            TPixelFormat::pf32bit}) {
        SCOPED_TRACE(BitsOf(pf));
        TBitmap b(13, 7, pf);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) b.SetPixel(x, y, (x + y) % 2 ? clWhite : clBlack);
        // Red may not exist in a small colour table, so the loaded picture is compared with what b
        // gives back, not with red itself.
        b.SetPixel(3, 2, clRed);
        TMemoryStream m;
        b.SaveToStream(m);
        // Saving leaves the position at the end; loading must start at the beginning.
        m.SetPosition(0);
        TBitmap c;
        c.LoadFromStream(m);
        ASSERT_EQ(c.Width(), 13);
        ASSERT_EQ(c.Height(), 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) EXPECT_EQ(c.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
    }
}

// The first stream has the right signature but ends inside the header; the second is long enough
// but has the wrong signature.
TEST(Bitmap, TruncatedOrForeignDataIsRefused) {
    TMemoryStream m(std::vector<uint8_t>{'B', 'M', 0, 0});
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(m), EInvalidGraphic);
    TMemoryStream text(std::vector<uint8_t>(64, 'x'));
    EXPECT_THROW(b.LoadFromStream(text), EInvalidGraphic);
}

TEST(Bitmap, HeaderPromisingAHugePictureIsRefusedBeforeAllocating) {
    TBitmap small(4, 4, TPixelFormat::pf8bit);
    TMemoryStream m;
    small.SaveToStream(m);
    std::vector<uint8_t> bytes = m.Bytes();
    // Both fields are little-endian, so the bytes 60 EA make 0xEA60, or 60000. The upper bytes are
    // already zero from the 4 x 4 picture, and the pixel data stays that small.
    for (int i : {18, 22}) {  // width and height: 60000 x 60000
        bytes[size_t(i)] = 0x60;
        bytes[size_t(i) + 1] = 0xEA;
    }
    TMemoryStream huge(bytes);
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(huge), EInvalidGraphic);
}

TEST(Bitmap, ShrinkingAndsDroppedRowsAndGrowingRepeats) {
    TBitmap src(1, 4, TPixelFormat::pf24bit);
    src.SetPixel(0, 0, RGB(0xF0, 0xFF, 0xFF));
    src.SetPixel(0, 1, RGB(0xFF, 0x0F, 0xFF));
    src.SetPixel(0, 2, RGB(0x11, 0x22, 0x33));
    src.SetPixel(0, 3, RGB(0x33, 0x22, 0x11));
    // Block copies use the default stretch mode: dropped rows are ANDed in.
    TBitmap half(1, 2, TPixelFormat::pf24bit);
    // Rows 0 and 1 merge into one: F0 & FF = F0, FF & 0F = 0F, FF & FF = FF. Rows 2 and 3 likewise
    // give 11, 22, 11.
    half.Canvas().CopyRect(Rect(0, 0, 1, 2), src.Canvas(), Rect(0, 0, 1, 4));
    EXPECT_EQ(half.Pixel(0, 0), RGB(0xF0, 0x0F, 0xFF));
    EXPECT_EQ(half.Pixel(0, 1), RGB(0x11, 0x22, 0x11));
    // Drawing a colour bitmap deletes the dropped rows, keeping the nearest.
    TBitmap drawn(1, 2, TPixelFormat::pf24bit);
    // Of each pair the second row survives unchanged, so the results are rows 1 and 3.
    drawn.Canvas().StretchDraw(Rect(0, 0, 1, 2), src);
    EXPECT_EQ(drawn.Pixel(0, 0), src.Pixel(0, 1));
    EXPECT_EQ(drawn.Pixel(0, 1), src.Pixel(0, 3));
    TBitmap twice(1, 8, TPixelFormat::pf24bit);
    twice.Canvas().StretchDraw(Rect(0, 0, 1, 8), src);
    // Doubling the height shows each source row twice: y 0 and 1 read row 0, y 6 and 7 read row 3.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(twice.Pixel(0, y), src.Pixel(0, y / 2));
}

TEST(Bitmap, FillAndPixelFormatConversion) {
    TBitmap b(5, 5, TPixelFormat::pf32bit);
    b.Canvas().Brush.Color = clBlack;
    b.Canvas().FillRect(Rect(0, 0, 5, 5));
    b.Canvas().Brush.Color = clRed;
    // The right and bottom edges are exclusive: this fills x and y 1 to 2, so (3, 3) stays black.
    b.Canvas().FillRect(Rect(1, 1, 3, 3));
    // Going from 32 to 4 bits needs a colour table; black and red must both come through exactly.
    b.SetPixelFormat(TPixelFormat::pf4bit);
    EXPECT_EQ(b.Pixel(0, 0), clBlack);
    EXPECT_EQ(b.Pixel(1, 1), clRed);
    EXPECT_EQ(b.Pixel(2, 2), clRed);
    EXPECT_EQ(b.Pixel(3, 3), clBlack);
}

TEST(Bitmap, MoveTakesPixelsAndTellsTheTarget) {
    TBitmap source(5, 3, TPixelFormat::pf8bit);
    source.SetColorTable({{1, 2, 3, 0}, {9, 8, 7, 0}});
    // Writes a table index straight into the last pixel, which then reads as the second entry, (9,
    // 8, 7).
    source.ScanLine(2)[4] = 1;
    TBitmap target(2, 2, TPixelFormat::pf24bit);
    int changes = 0;
    // The handler belongs to the target object and must survive the assignment, being called once
    // although size, format and pixels all change.
    target.OnChange = [&](TGraphic&) { ++changes; };
    target = std::move(source);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(target.Width(), 5);
    ASSERT_EQ(target.Height(), 3);
    EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(target.Pixel(4, 2), RGB(9, 8, 7));
    // A moved-from bitmap has a defined state here: it is empty, and later code may ask it so.
    EXPECT_TRUE(source.Empty());
    TBitmap constructed(std::move(target));
    EXPECT_EQ(constructed.Pixel(4, 2), RGB(9, 8, 7));
    EXPECT_TRUE(target.Empty());
}

TEST(Bitmap, AdoptedRowsAreTheScanLines) {
    struct Case {
        TPixelFormat pf;
        int width;
        size_t tableSize;
    };
    for (const Case& c : {Case{TPixelFormat::pf8bit, 3, 2}, Case{TPixelFormat::pf24bit, 3, 0}}) {
        SCOPED_TRACE(BitsOf(c.pf));
        const int64_t stride = ScanLineBytes(c.width, c.pf);
        std::vector<uint8_t> rows(size_t(stride * 2));
        // The values alternate between 0 and 1, so each is a valid index into the two-entry table
        // when the rows are read as 8 bit pixels.
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i % 2);
        TBitmap b(1, 1, TPixelFormat::pf32bit);
        b.AdoptPixels(c.width, 2, c.pf, rows, {{10, 20, 30, 0}, {40, 50, 60, 0}});
        EXPECT_EQ(b.Width(), c.width);
        EXPECT_EQ(b.BytesPerScanLine(), stride);
        // The table is passed in both cases but kept only for the paletted format; 24 bit pixels
        // hold their colours themselves.
        EXPECT_EQ(b.ColorTable().size(), c.tableSize);
        // The second row is compared over its full stride, padding included, since adopted bytes
        // must not be rearranged.
        EXPECT_EQ(std::vector<uint8_t>(b.ScanLine(1), b.ScanLine(1) + stride),
                  std::vector<uint8_t>(rows.begin() + stride, rows.end()));
        // Three rows are claimed but the buffer holds two, so the size must be checked before the
        // pixels are taken.
        EXPECT_THROW(b.AdoptPixels(c.width, 3, c.pf, rows, {}), EInvalidGraphic);
    }
}

TEST(Bitmap, EveryPixelFormatStoresAndReadsItsLayout) {
    // Colour (200, 100, 50) at x = 1 between black ones, paletted formats with the table
    // {black, (200, 100, 50), white}: the bytes of the row as the format lays them out, and
    // the colour read back.
    struct Case {
        TPixelFormat pf;
        std::vector<uint8_t> bytes;  // the row's first bytes
        TColor read;
    };
    // Worked out for 15 bits: 200, 100, 50 shifted right by 3 give 25, 12, 6, and 25 * 1024 + 12 *
    // 32 + 6 = 0x6586, stored low byte first. Scaled back to 8 bits they read 206, 99, 49. With 16
    // bits green keeps six bits, so it reads 101. In the 1 bit format the leftmost pixel is the
    // top bit, making x = 1 0x40; in the 4 bit one it is the high half of the byte.
    const Case cases[] = {
        {TPixelFormat::pf1bit, {0x40}, RGB(200, 100, 50)},  // the first two entries
        {TPixelFormat::pf4bit, {0x01}, RGB(200, 100, 50)},
        {TPixelFormat::pf8bit, {0, 1}, RGB(200, 100, 50)},
        {TPixelFormat::pf15bit, {0, 0, 0x86, 0x65}, RGB(206, 99, 49)},
        {TPixelFormat::pf16bit, {0, 0, 0x26, 0xCB}, RGB(206, 101, 49)},
        {TPixelFormat::pf24bit, {0, 0, 0, 50, 100, 200}, RGB(200, 100, 50)},
        {TPixelFormat::pf32bit, {0, 0, 0, 0, 50, 100, 200, 0}, RGB(200, 100, 50)},
        {TPixelFormat::pfDevice, {0, 0, 0, 0, 50, 100, 200, 0}, RGB(200, 100, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.pf));
        const std::vector<TPaletteEntry> table = {{0, 0, 0, 0}, {200, 100, 50, 0}, {255, 255, 255, 0}};
        // The same picture is made twice, in one bitmap pixel by pixel and in the other as a whole
        // row.
        TBitmap set(3, 1, c.pf), written(3, 1, c.pf);
        if (BitsOf(c.pf) <= 8) {
            set.SetColorTable(table);
            written.SetColorTable(table);
        }
        set.SetPixel(0, 0, clBlack);
        set.SetPixel(2, 0, clBlack);
        set.SetPixel(1, 0, RGB(200, 100, 50));
        EXPECT_EQ(std::vector<uint8_t>(set.ScanLine(0), set.ScanLine(0) + c.bytes.size()), c.bytes);
        EXPECT_EQ(set.Pixel(1, 0), c.read);
        EXPECT_EQ(set.Pixel(0, 0), clBlack);
        // The row paths share the layout: a written row holds the same bytes, and a read row
        // the colours Pixel gives.
        const uint32_t colors[] = {0, uint32_t(RGB(200, 100, 50)), 0};
        TPixelWriter(written).Write(0, 0, 3, colors);
        // The whole row is compared, so the unused bits and padding must agree too.
        EXPECT_EQ(std::vector<uint8_t>(written.ScanLine(0), written.ScanLine(0) + written.BytesPerScanLine()),
                  std::vector<uint8_t>(set.ScanLine(0), set.ScanLine(0) + set.BytesPerScanLine()));
        // Starting at x = 1 rather than 0 tests reading from inside a byte in the 1 and 4 bit
        // formats.
        uint32_t read[2] = {};
        ReadPixels(set, 0, 1, 2, read);
        EXPECT_EQ(read[0], uint32_t(c.read));
        EXPECT_EQ(read[1], 0u);
    }
}

TEST(Bitmap, PalettedPixelsTakeTheFirstNearestEntryOfTheCurrentTable) {
    // (15, 15, 15) lies as near to entry 1 as to 2, and entry 3 repeats entry 1.
    const std::vector<TPaletteEntry> table = {{0, 0, 0, 0}, {10, 10, 10, 0}, {20, 20, 20, 0}, {10, 10, 10, 0}};
    // The reversed table is 10, 20, 10, 0, which gives each of the colours asked for a different
    // index than before, so an answer left over from the old table shows.
    const std::vector<TPaletteEntry> reversed(table.rbegin(), table.rend());
    struct Case {
        const char* change;
        std::function<void(TBitmap&)> apply;  // gives the bitmap the reversed table
    };
    const Case cases[] = {
        {"SetColorTable", [&](TBitmap& b) { b.SetColorTable(reversed); }},
        {"SetPalette", [&](TBitmap& b) { b.SetPalette(CreatePalette(reversed)); }},
        {"Assign",
         [&](TBitmap& b) {
             TBitmap other(4, 1, TPixelFormat::pf8bit);
             other.SetColorTable(reversed);
             b.Assign(other);
         }},
        {"move",
         [&](TBitmap& b) {
             TBitmap other(4, 1, TPixelFormat::pf8bit);
             other.SetColorTable(reversed);
             b = std::move(other);
         }},
        {"LoadFromStream",
         [&](TBitmap& b) {
             TBitmap other(4, 1, TPixelFormat::pf8bit);
             other.SetColorTable(reversed);
             TMemoryStream m;
             other.SaveToStream(m);
             m.SetPosition(0);
             b.LoadFromStream(m);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        TBitmap b(4, 1, TPixelFormat::pf8bit);
        b.SetColorTable(table);
        b.SetPixel(0, 0, RGB(15, 15, 15));
        b.SetPixel(1, 0, RGB(10, 10, 10));
        b.SetPixel(2, 0, RGB(16, 16, 16));
        b.SetPixel(3, 0, RGB(15, 15, 15));  // asked again
        // 15 is 5 away from both 10 and 20, and the lower index 1 wins; 10 matches entries 1 and
        // 3, and again the first is taken; 16 is nearer to 20, entry 2.
        EXPECT_EQ(std::vector<uint8_t>(b.ScanLine(0), b.ScanLine(0) + 4), (std::vector<uint8_t>{1, 1, 2, 1}));
        // Indices found for the old table are not used for the new one.
        c.apply(b);
        // Confirms that the change took effect. A longer table is allowed, and the size is tested
        // before entry 3 is read.
        ASSERT_TRUE(b.ColorTable().size() >= 4 && b.ColorTable()[3] == reversed[3]);
        b.SetPixel(0, 0, RGB(15, 15, 15));
        b.SetPixel(1, 0, RGB(10, 10, 10));
        const uint32_t row[] = {uint32_t(RGB(16, 16, 16)), uint32_t(RGB(15, 15, 15))};
        // Two pixels go through SetPixel and two through the row writer, so both ways of finding
        // an index must notice the new table. The expected row is 0, 0, 1, 0: 15 and 10 now find
        // entry 0 first, and 16 finds 20 at entry 1.
        TPixelWriter(b).Write(0, 2, 2, row);
        EXPECT_EQ(std::vector<uint8_t>(b.ScanLine(0), b.ScanLine(0) + 4), (std::vector<uint8_t>{0, 0, 1, 0}));
    }
}
