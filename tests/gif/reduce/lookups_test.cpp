/*
 * Checks how the lookups turn a colour into an index: a cached nearest-entry search over a
 * palette, and weighted sums for grey and monochrome. FindColor returns the index and writes the
 * chosen colour, not the requested one, to its last three arguments.
 */
#include <gtest/gtest.h>

#include "gif/reduce/color_lookup.h"

using namespace tabulon;
using platform::TPaletteEntry;

namespace {

TEST(FastLookup, DuplicateColoursGiveTheLowerIndex) {
    TFastColorLookup lookup(platform::CreatePalette({{9, 9, 9, 0}, {200, 10, 10, 0}, {1, 2, 3, 0}, {200, 10, 10, 0}}));
    EXPECT_EQ(lookup.ColorCount, 4);
    uint8_t r, g, b;
    EXPECT_EQ(lookup.FindColor(200, 10, 10, r, g, b), 1);
    EXPECT_EQ(lookup.FindColor(198, 12, 9, r, g, b), 1);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 10);
    EXPECT_EQ(b, 10);
}

TEST(FastLookup, SearchesBySumOfDifferencesLowestIndexOnTies) {
    TFastColorLookup lookup(platform::CreatePalette({{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}}));
    uint8_t r, g, b;
    EXPECT_EQ(lookup.FindColor(50, 50, 0, r, g, b), 0);  // 100 to entries 0, 1 and 2
    // Entry 1 wins with 40 + 50 = 90, against 110 for entries 0 and 2.
    EXPECT_EQ(lookup.FindColor(60, 50, 0, r, g, b), 1);
    EXPECT_EQ(lookup.FindColor(10, 70, 20, r, g, b), 2);
    EXPECT_EQ(lookup.FindColor(30, 0, 90, r, g, b), 3);
}

TEST(FastLookup, TheFirstMissDecidesTheKey) {
    TFastColorLookup lookup(platform::CreatePalette({{255, 0, 0, 0}, {248, 0, 0, 0}, {0, 0, 255, 0}}));
    uint8_t r, g, b;
    EXPECT_EQ(lookup.ColorCache[size_t(TFastColorLookup::Key(255, 0, 0))], 0);  // entries 0 and 1 share a key
    // Entry 1 is nearer, 2 + 2 + 3 = 7 against 10, but the shared key was filled at construction
    // with the lower index.
    EXPECT_EQ(lookup.FindColor(250, 2, 3, r, g, b), 0);
    const int key = TFastColorLookup::Key(10, 10, 250);
    EXPECT_EQ(lookup.ColorCache[size_t(key)], -1);
    EXPECT_EQ(lookup.FindColor(10, 10, 250, r, g, b), 2);
    EXPECT_EQ(lookup.ColorCache[size_t(key)], 2);
    // A later colour with that key gets the cached answer, even where entry 0 is nearer.
    lookup.PaletteColors[0] = {15, 15, 250, 0};
    // Entry 0 is now 6 away and entry 2 is 29 away. Changing PaletteColors does not clear the
    // cache, so the old answer stands.
    EXPECT_EQ(lookup.FindColor(14, 14, 254, r, g, b), 2);
}

TEST(FastLookup, NoPaletteNoColours) {
    TFastColorLookup none(nullptr);
    EXPECT_EQ(none.ColorCount, 0);
    std::vector<TPaletteEntry> many(300, TPaletteEntry{1, 2, 3, 0});
    auto big = std::make_shared<platform::TLogPalette>();
    big->Entries = many;
    // The count stops at 256, which keeps indices within a byte even for a palette of 300 entries.
    EXPECT_EQ(TFastColorLookup(big).ColorCount, 256);
}

TEST(GreyAndMonochromeLookups, WeightsAndThreshold) {
    struct Case {
        uint8_t r, g, b;
        int grey, mono;
    };
    // The weights are 77, 150 and 29 out of 256, rounded down: blue gives 29 * 255 / 256 = 28.
    // Greys 127 and 128 lie on either side of the monochrome threshold.
    const Case cases[] = {
        {255, 255, 255, 255, 1}, {0, 0, 255, 28, 0}, {128, 128, 128, 128, 1},
        {127, 127, 127, 127, 0}, {0, 0, 0, 0, 0},    {255, 0, 0, 76, 0},
        {0, 255, 0, 149, 1},
    };
    TGrayScaleLookup grey;
    TMonochromeLookup mono;
    EXPECT_EQ(grey.ColorCount, 256);
    EXPECT_EQ(mono.ColorCount, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        uint8_t r, g, b;
        EXPECT_EQ(grey.FindColor(c.r, c.g, c.b, r, g, b), c.grey);
        EXPECT_EQ(r, c.grey);
        EXPECT_EQ(b, c.grey);
        EXPECT_EQ(mono.FindColor(c.r, c.g, c.b, r, g, b), c.mono);
        EXPECT_EQ(g, c.mono ? 255 : 0);
    }
}

}  // namespace
