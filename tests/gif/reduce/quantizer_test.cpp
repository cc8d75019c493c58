/*
 * Checks the octree that reduces a picture's colours, the palettes made from it and the fixed
 * palettes. Pixels go into a TColorQuantizer one at a time or as a whole picture; it merges leaves
 * whenever their number passes the limit, and WritePalette then gives one averaged colour for each
 * leaf in tree order. QuantizePicture wraps these steps and lays the result out in a palette of a
 * fixed size, with room for the system colours if asked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gif/reduce/palettes.h"
#include "gif/reduce/quantizer.h"
#include "common/reduce_test_util.h"

using namespace tabulon;
using platform::RGB;
using platform::TBitmap;
using platform::TPaletteEntry;
using platform::TPixelFormat;

namespace {

// A picture one pixel high with the given colours from left to right, so a test controls exactly
// which colours are counted and in what order.
TBitmap Strip(const std::vector<platform::TColor>& colours) {
    return test_util::MakePicture(int(colours.size()), 1, TPixelFormat::pf32bit,
                                    [&](int x, int) { return colours[size_t(x)]; });
}

TEST(Octree, FewerColoursThanTheLimitComeOutExactlyInTreeOrder) {
    TColorQuantizer q(256, 8);
    for (int i = 0; i < 3; ++i) q.AddColor(255, 0, 0);
    q.AddColor(0, 0, 255);
    q.AddColor(0, 255, 0);
    // Three equal reds share one leaf. TRGBQuad puts blue first, so {255, 0, 0, 0} below is blue,
    // although it was added after red.
    EXPECT_EQ(q.LeafTotal, 3);
    // Blue is child 1 of the root, green child 2, red child 4.
    EXPECT_EQ(q.WritePalette(), (std::vector<TRGBQuad>{{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}));
}

TEST(Octree, OneColourOneEntry) {
    TBitmap picture = test_util::MakePicture(6, 5, TPixelFormat::pf24bit, [](int, int) { return RGB(12, 200, 77); });
    TDIBReader reader(picture, TPixelFormat::pf24bit);
    TColorQuantizer q(256, 8);
    q.AddPicture(reader);
    EXPECT_EQ(q.LeafTotal, 1);
    EXPECT_EQ(q.WritePalette(), (std::vector<TRGBQuad>{{77, 200, 12, 0}}));
}

// The first two colours differ only in the lowest bit of each channel, so they share a path down
// to the last level. Merged, they average to 21 / 2 = 10, 41 / 2 = 20 and 61 / 2 = 30, rounded
// down.
TEST(Octree, NewestDeepestNodeMergesFirst) {
    TColorQuantizer q(2, 8);
    q.AddColor(10, 20, 30);
    q.AddColor(11, 21, 31);  // parts at level 7
    q.AddColor(200, 200, 200);
    // White's own level-7 node merges first (one child: still three leaves), then the shared one.
    EXPECT_EQ(q.LeafTotal, 2);
    EXPECT_EQ(q.WritePalette(), (std::vector<TRGBQuad>{{30, 20, 10, 0}, {200, 200, 200, 0}}));
    q.AddColor(13, 23, 33);  // reaches the merged leaf
    EXPECT_EQ(q.LeafTotal, 2);
    // Three pixels now share the entry: 34 / 3 = 11, 64 / 3 = 21 and 94 / 3 = 31.
    EXPECT_EQ(q.WritePalette(), (std::vector<TRGBQuad>{{31, 21, 11, 0}, {200, 200, 200, 0}}));
}

// Colours in different children of the root have only the root in common. The third colour makes
// three leaves, and the only merge that lowers this number is the root's own, which leaves one
// leaf and not two.
TEST(Octree, TwoColoursAllowedMergingClimbsToTheRoot) {
    TColorQuantizer q(2, 8);
    // One colour in each of the root's eight children.
    for (int child = 0; child < 8; ++child)
        q.AddColor(uint8_t(child & 4 ? 200 : 40), uint8_t(child & 2 ? 200 : 40), uint8_t(child & 1 ? 200 : 40));
    EXPECT_EQ(q.LeafTotal, 1);
    ASSERT_TRUE(q.Root);
    EXPECT_TRUE(q.Root->Terminal);
    EXPECT_EQ(q.Root->PixelHits, 8u);
    // Each channel holds four times 200 and four times 40: 960 / 8 = 120. The black pixel below
    // makes it 960 / 9 = 106.
    EXPECT_EQ(q.WritePalette(), (std::vector<TRGBQuad>{{120, 120, 120, 0}}));
    q.AddColor(0, 0, 0);  // later pixels are added to the root
    EXPECT_EQ(q.WritePalette(), (std::vector<TRGBQuad>{{106, 106, 106, 0}}));
}

TEST(Octree, LeavesNeverExceedTheLimitAfterAPixel) {
    for (int limit : {2, 4, 16, 236, 256}) {
        SCOPED_TRACE(limit);
        TColorQuantizer q(limit, 8);
        for (int i = 0; i < 5000; ++i) {
            // The casts keep the low eight bits, so the three channels run through their values at
            // different speeds and give many distinct colours without a random generator.
            q.AddColor(uint8_t(i * 37), uint8_t(i * 101 >> 2), uint8_t(i * 13 + (i >> 8)));
            // The limit has to hold after every pixel and not just at the end. ASSERT stops at the
            // first breach instead of reporting thousands.
            ASSERT_LE(q.LeafTotal, limit);
        }
        EXPECT_EQ(int(q.WritePalette().size()), q.LeafTotal);
    }
}

TEST(QuantizedPalette, EntriesAfterTheLastLeafAreBlack) {
    TBitmap picture = Strip({RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0)});
    const platform::HPALETTE p = QuantizePicture(picture, 16, 8, false);
    // The caller's own bitmap is converted: Strip made it with 32 bits per pixel.
    EXPECT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(p->Entries.size(), 16u);
    EXPECT_EQ(p->Entries[0], (TPaletteEntry{0, 0, 255, 0}));
    EXPECT_EQ(p->Entries[1], (TPaletteEntry{255, 0, 0, 0}));
    for (size_t i = 2; i < 16; ++i) EXPECT_EQ(p->Entries[i], (TPaletteEntry{0, 0, 0, 0})) << i;
}

// The twenty stock colours are split: ten at entries 0 to 9 and ten at 246 to 255. The 236 entries
// between them belong to the picture, starting at 10, and those it does not fill stay black.
TEST(QuantizedPalette, SystemColoursAtBothEndsWhateverThePicture) {
    const std::vector<TPaletteEntry> stock = StockPalette()->Entries;
    ASSERT_EQ(stock.size(), 20u);
    for (platform::TColor c : {RGB(1, 2, 3), RGB(250, 128, 7)}) {
        TBitmap picture = Strip({c, RGB(90, 90, 90)});
        const platform::HPALETTE p = QuantizePicture(picture, 256, 8, true);
        ASSERT_EQ(p->Entries.size(), 256u);
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(p->Entries[i], stock[i]) << i;
            EXPECT_EQ(p->Entries[246 + i], stock[10 + i]) << i;
        }
        EXPECT_EQ(p->Entries[12], (TPaletteEntry{0, 0, 0, 0}));
        EXPECT_EQ(p->Entries[245], (TPaletteEntry{0, 0, 0, 0}));
        // Tree order: the darker colour's top bits are all 0 except for 250,128,7.
        const bool dark = platform::GetRValue(c) < 128;
        // 1,2,3 and 90,90,90 both start in child 0 of the root and part one level down, where 90
        // has its bit set, so 1,2,3 comes first. 250,128,7 lies in child 6 and follows 90,90,90.
        EXPECT_EQ(platform::PaletteEntryColor(p->Entries[dark ? 10 : 11]), c);
        EXPECT_EQ(platform::PaletteEntryColor(p->Entries[dark ? 11 : 10]), RGB(90, 90, 90));
    }
}

// The grey and monochrome palettes carry 4 in the last field of their entries, while the stock
// palette carries 0 there; comparing whole entries covers this field too.
TEST(FixedPalettes, EntriesAndFlags) {
    const platform::HPALETTE grey = MakeGrayPalette();
    ASSERT_EQ(grey->Entries.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(grey->Entries[size_t(i)], (TPaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 4}));
    EXPECT_EQ(MakeMonochromePalette()->Entries, (std::vector<TPaletteEntry>{{0, 0, 0, 4}, {255, 255, 255, 4}}));
    EXPECT_EQ(MakeGray4Palette()->Entries,
              (std::vector<TPaletteEntry>{{0, 0, 0, 4}, {128, 128, 128, 4}, {192, 192, 192, 4}, {255, 255, 255, 4}}));
    const platform::HPALETTE halftone = MakeHalftonePalette();
    ASSERT_EQ(halftone->Entries.size(), 256u);
    EXPECT_NE(halftone, MakeHalftonePalette());  // a new one each time
    EXPECT_EQ(StockPalette(), StockPalette());   // shared
    EXPECT_EQ(StockPalette()->Entries.front(), (TPaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(StockPalette()->Entries.back(), (TPaletteEntry{255, 255, 255, 0}));
}

}  // namespace
