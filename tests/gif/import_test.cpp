// Frames made from pictures: paletted sources taken over, others reduced to the web palette,
// true-colour imports with their own colour map, masks, vector pictures and progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/error_of.h"
#include "common/reduce_test_util.h"
#include "common/reduce_test_util.h"
#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/reduce/reduce.h"
#include "platform/core/exceptions.h"
#include "platform/gui/svg_image.h"

using namespace tabulon;
using platform::RGB;
using platform::TBitmap;
using platform::TPixelFormat;
using test_util::ErrorOf;
using test_util::MakePicture;

namespace {

platform::TColor MapColor(TGIFColorMap& map, int i) { return RGB(map[i].Red, map[i].Green, map[i].Blue); }

struct PalettedCase {
    TPixelFormat format;
    int colors;
};

// The pixel at (x, y) is given entry (x * 3 + y) % colors, and the frame must hold that same
// number, so neither the table nor the indices may be reordered when there is no transparent
// colour.
TEST(BitmapImport, PalettedSourcesKeepTheirColoursEntryForEntry) {
    for (const PalettedCase& c : {PalettedCase{TPixelFormat::pf1bit, 2}, PalettedCase{TPixelFormat::pf4bit, 16},
                                  PalettedCase{TPixelFormat::pf8bit, 7}}) {
        SCOPED_TRACE(c.colors);
        TBitmap b(9, 3, c.format);
        std::vector<platform::TPaletteEntry> table;
        // Blue is the entry's own number, so no two entries are equal and setting a pixel by
        // colour can mean one entry only. Entry 15 is (65, 195, 15), so no channel wraps.
        for (int i = 0; i < c.colors; ++i) table.push_back({uint8_t(200 - i * 9), uint8_t(i * 13), uint8_t(i), 0});
        b.SetColorTable(table);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) b.SetPixel(x, y, platform::PaletteEntryColor(table[size_t((x * 3 + y) % c.colors)]));
        TGIFImage image;
        const int index = image.Add(b);
        TGIFSubImage& f = *(*image.Frames)[index];
        EXPECT_EQ(b.PixelFormat(), c.format);
        ASSERT_EQ(f.ColorMap.Count(), c.colors);
        for (int i = 0; i < c.colors; ++i) EXPECT_EQ(MapColor(f.ColorMap, i), platform::PaletteEntryColor(table[size_t(i)]));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) EXPECT_EQ(f.PixelAt(x, y), (x * 3 + y) % c.colors);
        ASSERT_NE(f.Bitmap, nullptr);
    }
}

// With the default reduction, colours go to a 6 x 6 x 6 cube numbered red * 36 + green * 6 + blue.
// The highest index is 5 * 36 + 5 * 6 + 5 = 215, which is why entries 216 to 255 are expected to
// be black filler.
TEST(BitmapImport, TrueColourSourcesBecomeWebIndicesWithA256EntryMap) {
    for (TPixelFormat pf : {TPixelFormat::pf32bit, TPixelFormat::pf16bit, TPixelFormat::pf24bit}) {
        TBitmap b = MakePicture(40, 35, pf, [](int x, int y) { return RGB(uint8_t(x * 6), uint8_t(y * 7), uint8_t(x * y)); });
        // Adding the picture converts the source itself to 24 bits, so the expected indices are
        // worked out from this copy, which still has the colours as the source format stored them.
        TBitmap before = b;
        TGIFImage image;
        TGIFSubImage& f = *(*image.Frames)[image.Add(b)];
        EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
        ASSERT_EQ(f.ColorMap.Count(), 256);
        for (int i = 216; i < 256; ++i) EXPECT_EQ(MapColor(f.ColorMap, i), platform::clBlack) << i;
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 40; ++x) {
                const platform::TColor c = before.Pixel(x, y);
                // Each channel steps up 3 below a multiple of 51: 47 gives 50 / 51 = 0, 48 gives
                // 51 / 51 = 1, and 255 gives 258 / 51 = 5.
                const int expected = (platform::GetRValue(c) + 3) / 51 * 36 + (platform::GetGValue(c) + 3) / 51 * 6 +
                                     (platform::GetBValue(c) + 3) / 51;
                ASSERT_EQ(f.PixelAt(x, y), expected) << x << "," << y;
            }
    }
}

// Without reduction the frame's map is built from the picture's own colours, so 256 distinct ones
// just fit. One more must raise the error, end the progress at 0 instead of 100 and leave no frame
// in the image.
TEST(BitmapImport, TrueColourImportHoldsAt256ColoursAndOverflowsAt257) {
    for (int colors : {256, 257}) {
        SCOPED_TRACE(colors);
        // Column x has the colour (x & 255, x >> 8, 7) in both rows, so the number of columns is
        // the number of colours. Column 256 is (0, 1, 7), which differs from column 0 by its green
        // alone.
        TBitmap b = MakePicture(colors, 2, TPixelFormat::pf24bit, [](int x, int y) {
            return RGB(uint8_t(x), uint8_t(x >> 8), uint8_t(y == 0 ? 7 : 7));
        });
        TGIFImage image;
        image.ReductionMethod = TColorReduction::None;
        std::vector<int> endings;
        image.OnProgress = [&](platform::TProgressStage s, int p, bool, const platform::TRect&, const std::string& m) {
            EXPECT_EQ(m, "Converting...");
            if (s == platform::TProgressStage::psEnding) endings.push_back(p);
        };
        if (colors == 257) {
            EXPECT_EQ(ErrorOf([&] { image.Add(b); }), "Color table overflow");
            EXPECT_EQ(endings, std::vector<int>{0});
            EXPECT_TRUE(image.Empty());
            continue;
        }
        TGIFSubImage& f = *(*image.Frames)[image.Add(b)];
        EXPECT_EQ(endings, std::vector<int>{100});
        ASSERT_EQ(f.ColorMap.Count(), 256);
        // Steps of 17 end exactly on 255, so the first and the last colour are both looked at.
        for (int x = 0; x < 256; x += 17) EXPECT_EQ(MapColor(f.ColorMap, f.PixelAt(x, 1)), RGB(uint8_t(x), 0, 7));
    }
}

TEST(BitmapImport, ProgressEvery32RowsAndNoneForAnEmptySource) {
    TGIFImage image;
    std::vector<std::pair<int, int>> events;
    image.OnProgress = [&](platform::TProgressStage s, int p, bool, const platform::TRect& r, const std::string&) {
        EXPECT_EQ(r, platform::TRect{});
        events.emplace_back(int(s), p);
    };
    // Assigning an empty bitmap straight to a frame must leave the frame empty and send no event,
    // not even a start and an end.
    TBitmap empty;
    TGIFSubImage frame(&image);
    frame.Assign(empty);
    EXPECT_TRUE(frame.Empty());
    EXPECT_TRUE(events.empty());
    TBitmap tall(3, 70, TPixelFormat::pf8bit);
    image.Add(tall);
    // Between the start and the end come rows 0, 32 and 64 of 70, as rounded percentages: 3200 /
    // 70 = 45.7 gives 46, and 6400 / 70 = 91.4 gives 91.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {1, 46}, {1, 91}, {2, 100}};
    EXPECT_EQ(events, expected);
}

// An 8-bit picture of colours 0..colors-1 with the given transparent colour.
TBitmap TransparentSource(int colors, platform::TColor transparent, int w = 16, int h = 16) {
    TBitmap b(w, h, TPixelFormat::pf8bit);
    std::vector<platform::TPaletteEntry> table;
    // Entry i is (i, 255 - i, 9), so RGB(3, 252, 9) names entry 3, while a colour such as (100,
    // 100, 100) matches none.
    for (int i = 0; i < colors; ++i) table.push_back({uint8_t(i), uint8_t(255 - i), 9, 0});
    b.SetColorTable(table);
    // The count runs on from row to row, so pixel number i in reading order has entry i % colors.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = uint8_t((y * w + x) % colors);
    b.SetTransparent(true);
    b.SetTransparentColor(transparent);
    return b;
}

// Pixels of the transparent colour, those with i % 5 == 3, move to an entry added after the five
// existing ones. The other pixels are checked by the colour they look up, not by index, so the
// test does not depend on the order of the map.
TEST(ImportMask, TransparentColourGetsANewBlackEntry) {
    TBitmap b = TransparentSource(5, RGB(3, 252, 9));
    TGIFImage image;
    TGIFSubImage& f = *(*image.Frames)[image.Add(b)];
    ASSERT_EQ(f.ColorMap.Count(), 6);
    EXPECT_EQ(MapColor(f.ColorMap, 5), platform::clBlack);
    ASSERT_NE(f.GraphicControl, nullptr);
    EXPECT_TRUE(f.Transparent);
    EXPECT_EQ(f.GraphicControl->TransparentColorIndex(), 5);
    for (int i = 0; i < 256; ++i) {
        const bool masked = i % 5 == 3;
        EXPECT_EQ(f.Pixels[size_t(i)] == 5, masked) << i;
        if (!masked) {
            EXPECT_EQ(MapColor(f.ColorMap, f.Pixels[size_t(i)]), RGB(uint8_t(i % 5), uint8_t(255 - i % 5), 9));
        }
    }
}

// Two ways to end up without a mask: the transparent colour occurs nowhere in the picture, or all
// 256 entries are taken and there is no room for another. The map must then keep its size, and no
// extension may be left on the frame.
TEST(ImportMask, NoSetPixelOrAFullTableGivesNoTransparency) {
    struct Case {
        int colors;
        platform::TColor transparent;
        int count;
    };
    for (const Case& c : {Case{5, RGB(100, 100, 100), 5}, Case{256, RGB(3, 252, 9), 256}}) {
        SCOPED_TRACE(c.colors);
        TBitmap b = TransparentSource(c.colors, c.transparent);
        TGIFImage image;
        TGIFSubImage& f = *(*image.Frames)[image.Add(b)];
        EXPECT_EQ(f.ColorMap.Count(), c.count);
        // Counts the pixels per map index. Sorted when read backwards means that the counts never
        // rise with the index, and ties are allowed: 256 pixels over 5 colours give 52, 51, 51,
        // 51, 51.
        std::vector<int> uses(size_t(f.ColorMap.Count()), 0);
        for (uint8_t p : f.Pixels) ++uses[p];
        EXPECT_TRUE(std::is_sorted(uses.rbegin(), uses.rend()));  // ordered by use
        EXPECT_EQ(f.GraphicControl, nullptr);
        EXPECT_EQ(f.Extensions.Count(), 0);
    }
}

// The rectangle lies on whole pixels, columns 2 to 5 and rows 2 to 4, so its edges need no blended
// colours: 12 pixels must be pure red and the other 68 must have the transparent index.
TEST(BitmapImport, VectorPictureIsTransparentWhereTheBackgroundShows) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='8'>"
        "<rect x='2' y='2' width='4' height='3' fill='#ff0000'/></svg>";
    platform::TSvgImage picture;
    picture.LoadFromBytes(reinterpret_cast<const uint8_t*>(svg.data()), svg.size());
    TGIFImage image;
    TGIFSubImage& f = *(*image.Frames)[image.Add(picture)];
    ASSERT_EQ(f.Width(), 10);
    ASSERT_EQ(f.Height(), 8);
    ASSERT_NE(f.GraphicControl, nullptr);
    const int t = f.GraphicControl->TransparentColorIndex();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 5;
            EXPECT_EQ(f.PixelAt(x, y) == t, !inside) << x << "," << y;
            if (inside) {
                EXPECT_EQ(MapColor(f.ColorMap, f.PixelAt(x, y)), RGB(255, 0, 0));
            }
        }
}

// The source has a masked colour so that the frame owns a graphic control, which the copy must
// duplicate and not share.
TEST(BitmapImport, FrameFromFrameIsADeepCopy) {
    TBitmap b = TransparentSource(5, RGB(3, 252, 9));
    TGIFImage image;
    TGIFSubImage& f = *(*image.Frames)[image.Add(b)];
    TGIFSubImage copy(&image);
    copy.Assign(&f);
    EXPECT_EQ(copy.Pixels, f.Pixels);
    ASSERT_NE(copy.GraphicControl, nullptr);
    EXPECT_NE(copy.GraphicControl, f.GraphicControl);
    EXPECT_TRUE(copy.Transparent);
    // Writes to the copy's pixels, map and graphic control would show up in the first frame if any
    // of them were shared. The source's reds run from 0 to 4 and the added entry is black, so a 77
    // there could only come from the copy.
    copy.Pixels[0] = 1;
    copy.ColorMap[0].Red = 77;
    copy.GraphicControl->SetDelay(9);
    EXPECT_NE(f.Pixels[0], 1);
    EXPECT_NE(f.ColorMap[0].Red, 77);
    EXPECT_EQ(f.GraphicControl->Delay(), 0);
    ASSERT_NE(copy.Bitmap, nullptr);
    EXPECT_NE(copy.Bitmap.get(), f.Bitmap.get());
}

}  // namespace
