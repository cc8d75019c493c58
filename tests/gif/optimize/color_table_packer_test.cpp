// Colour tables cut down to the colours the frames show.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gif/optimize/color_table_packer.h"
#include "gif/optimize/optimizer_support.h"
#include "optimizer_fixture.h"

using namespace tabulon;
using test_util::Colors;
using test_util::Frame;
using test_util::SetTable;

namespace {

// Colours a + i * step for i < n.
std::vector<uint32_t> Range(int n, uint32_t a, uint32_t step) {
    std::vector<uint32_t> c;
    for (int i = 0; i < n; ++i) c.push_back(a + uint32_t(i) * step);
    return c;
}

std::vector<std::vector<uint32_t>> AllColors(TGIFImage& image) {
    std::vector<std::vector<uint32_t>> out;
    for (int i = 0; i < image.Frames->Count(); ++i) out.push_back(Colors(*(*image.Frames)[i]));
    return out;
}

// One image to pack and the table sizes expected of it. A local count of 0 means that the frame
// uses the global table.
struct PackCase {
    const char* Name;
    std::function<void(TGIFImage&)> Make;
    int GlobalCount;               // entries of the global table after packing
    std::vector<int> LocalCounts;  // entries of each frame's own table after packing
};

const PackCase kCases[] = {
    {"padded local tables fold into one global table",
     [](TGIFImage& image) {
         // Frame 0 shows entries 0, 1 and 2 and frame 1 adds 5 from an equal table; entry 7 of
         // frame 2 comes from another range of colours, so 4 + 1 = 5 are left.
         SetTable(Frame(image, 0, 0, 2, {0, 1, 2, 2})->ColorMap, Range(256, 0x100000, 3));
         SetTable(Frame(image, 0, 0, 2, {5, 1, 0, 0})->ColorMap, Range(256, 0x100000, 3));
         SetTable(Frame(image, 0, 0, 2, {7, 7, 7, 7})->ColorMap, Range(256, 0x200000, 5));
     },
     5, {0, 0, 0}},
    {"a table repeating the global one is dropped, unused global colours too",
     [](TGIFImage& image) {
         SetTable(image.Header->ColorMap, Range(64, 0x010101, 1));
         Frame(image, 0, 0, 2, {0, 1, 1, 0});
         SetTable(Frame(image, 0, 0, 2, {1, 0, 3, 3})->ColorMap, Range(64, 0x010101, 1));
     },
     3, {0, 0}},
    {"transparent pixels take an entry the frame does not show",
     [](TGIFImage& image) {
         SetTable(image.Header->ColorMap, Range(16, 0x000100, 1));
         Frame(image, 0, 0, 2, {0, 1, 2, 3});
         // This frame shows only entries 0 and 1, so its transparent pixels can take the place of
         // 2 or 3, which only frame 0 shows, and the table needs no fifth entry.
         Frame(image, 0, 0, 2, {0, 9, 9, 1}, 5, 1, 9);
     },
     4, {0, 0}},
    {"a spare entry when a transparent frame shows every colour",
     [](TGIFImage& image) {
         SetTable(image.Header->ColorMap, Range(16, 0x000100, 1));
         Frame(image, 0, 0, 2, {0, 1, 2, 3});
         // Here the frame itself shows all four colours, so none can double as transparent and the
         // table grows to 5.
         Frame(image, 0, 0, 3, {0, 1, 2, 3, 15, 15}, 5, 1, 15);
     },
     5, {0, 0}},
    {"transparency no pixel uses is dropped, not given an entry",
     [](TGIFImage& image) {
         SetTable(image.Header->ColorMap, Range(16, 0x000100, 1));
         Frame(image, 0, 0, 2, {0, 1, 2, 3}, 5, 1, 200);
     },
     4, {0}},
    {"more colours than one table: tables fold into the global one while they fit, the others keep their colours and a spare",
     [](TGIFImage& image) {
         std::vector<uint8_t> all(256);
         for (int i = 0; i < 256; ++i) all[size_t(i)] = uint8_t(i);
         // These 256 colours fill the global table. The next frame shows 11 others and a
         // transparent pixel, so it keeps a table of 11 + 1 = 12; the last one shows two colours
         // of this range and folds in.
         SetTable(Frame(image, 0, 0, 16, all)->ColorMap, Range(256, 0x000001, 1));
         std::vector<uint8_t> some = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255};
         SetTable(Frame(image, 0, 0, 4, some, 5, 1, 255)->ColorMap, Range(256, 0x010000, 1));
         SetTable(Frame(image, 0, 0, 2, {4, 4, 5, 5})->ColorMap, Range(256, 0x000001, 1));
     },
     256, {0, 12, 0}},
};

class PackColorTablesTest : public ::testing::TestWithParam<int> {};

// Packing may renumber entries, so the test compares the colours shown before and after, then the
// table sizes. The parameter is an index into kCases.
TEST_P(PackColorTablesTest, KeepsWhatEveryFrameShows) {
    const PackCase& c = kCases[GetParam()];
    SCOPED_TRACE(c.Name);
    TGIFImage image;
    c.Make(image);
    const auto before = AllColors(image);
    PackColorTables(image);
    EXPECT_EQ(AllColors(image), before);
    EXPECT_EQ(image.Header->ColorMap.Count(), c.GlobalCount);
    // Stops the test here if the counts do not match the frames, as the loop below indexes
    // LocalCounts by frame.
    ASSERT_EQ(size_t(image.Frames->Count()), c.LocalCounts.size());
    for (int i = 0; i < image.Frames->Count(); ++i) {
        TGIFSubImage& f = *(*image.Frames)[i];
        EXPECT_EQ(f.ColorMap.Count(), c.LocalCounts[size_t(i)]) << "frame " << i;
        // A negative index stands for no transparency and passes. Any other must lie within the
        // table the frame uses, its own or the global one, just like the pixels.
        const int t = TransparentIndexOf(f);
        EXPECT_LT(t, f.EffectiveColorMap().Count()) << "frame " << i;
        for (uint8_t p : f.Pixels) EXPECT_LT(p, f.EffectiveColorMap().Count()) << "frame " << i;
    }
}

// The end of the range is exclusive and taken from the array, so a row added to kCases runs
// without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, PackColorTablesTest, ::testing::Range(0, int(std::size(kCases))));

// The background colour stays in the global table, under its new index, while viewers show it.
TEST(PackColorTables, KeepsTheBackgroundColourWhereItShows) {
    for (const bool shows : {true, false}) {
        SCOPED_TRACE(shows);
        TGIFImage image;
        SetTable(image.Header->ColorMap, Range(8, 0x000100, 1));
        image.Header->BackgroundIndex = 6;
        // The frames show entries 1, 2 and 3, never the background's 6. Disposal 2 clears frame 0
        // to the background, so its colour 0x000106 then needs a fourth entry.
        Frame(image, 0, 0, 2, {1, 2, 2, 1}, 5, shows ? 2 : 1);
        Frame(image, 0, 0, 2, {3, 3, 3, 3}, 5, 1);
        PackColorTables(image);
        const TGIFColorMap& g = image.Header->ColorMap;
        EXPECT_EQ(g.Count(), shows ? 4 : 3);
        if (shows) {
            ASSERT_LT(image.Header->BackgroundIndex, g.Count());
            // Frame 0 has no table of its own, so the lookup through it reads the global table at
            // the new background index.
            EXPECT_EQ(test_util::ColorOf(*(*image.Frames)[0], image.Header->BackgroundIndex), 0x000106u);
        }
    }
}

}  // namespace
