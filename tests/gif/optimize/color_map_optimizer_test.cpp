// One global colour table for all frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "gif/optimize/color_map_optimizer.h"
#include "optimizer_fixture.h"

using namespace tabulon;
using test_util::Colors;
using test_util::Frame;
using test_util::SetTable;

namespace {

// Uses of each global entry over the frames' pixels (transparent ones left out).
std::vector<int> GlobalUses(TGIFImage& image) {
    // The pixels are read as indices into the global table, so the counts hold only once no frame
    // has a table of its own. The at() below throws for an index past the end, which fails the
    // test.
    std::vector<int> uses(size_t(image.Header->ColorMap.Count()), 0);
    for (int i = 0; i < image.Frames->Count(); ++i) {
        TGIFSubImage& f = *(*image.Frames)[i];
        const int t = f.Transparent ? f.GraphicControl->TransparentColorIndex() : -1;
        for (uint8_t p : f.Pixels)
            if (p != t) ++uses.at(p);
    }
    return uses;
}

// The factor 0x010203 is odd, so up to 256 colours stay distinct even in their low 24 bits, which
// the exact table sizes expected below depend on. Equal offsets give equal tables.
std::vector<uint32_t> Distinct(int n, int offset) {
    std::vector<uint32_t> c;
    for (int i = 0; i < n; ++i) c.push_back(uint32_t((i + offset) * 0x010203 + 0x100000));
    return c;
}

// Both frames bring the same 216 colours in their own tables, so the global table must hold 216
// colours and not 432. Totals run from 216 uses for colour 215 down to 5 for colour 0, which has 1
// in frame 0 and 4 in frame 1.
TEST(ColorMapOptimizer, KeepsTheUsedColoursMostUsedFirst) {
    for (const bool transparentFrame : {false, true}) {
        SCOPED_TRACE(transparentFrame);
        TGIFImage image;
        // 216 colours over two frames, colour i used i + 1 times; frame 1 repeats frame 0's first colours.
        std::vector<uint8_t> a, b;
        for (int i = 0; i < 216; ++i) a.insert(a.end(), size_t(i + 1), uint8_t(i));
        for (int i = 0; i < 20; ++i) b.push_back(uint8_t(i % 5));
        b.push_back(200);  // the transparent index of frame 1
        TGIFSubImage* f0 = Frame(image, 0, 0, 1, a);
        SetTable(f0->ColorMap, Distinct(216, 0));
        // With -1 the last pixel is one more use of colour 200; with 200 it is transparent and
        // needs an entry besides the 216 colours.
        TGIFSubImage* f1 = Frame(image, 0, 0, 1, b, 5, 0, transparentFrame ? 200 : -1);
        SetTable(f1->ColorMap, Distinct(216, 0));
        const auto colorsBefore0 = Colors(*f0), colorsBefore1 = Colors(*f1);
        image.BuildGlobalColorMap();
        const TGIFColorMap& g = image.Header->ColorMap;
        EXPECT_EQ(g.Count(), transparentFrame ? 217 : 216);
        EXPECT_TRUE(g.Sorted);
        EXPECT_EQ(f0->ColorMap.Count(), 0);
        EXPECT_EQ(f1->ColorMap.Count(), 0);
        const std::vector<int> uses = GlobalUses(image);
        // The range stops at 216 because a transparent entry, if there is one, lies behind the
        // colours and GlobalUses leaves it at zero.
        EXPECT_TRUE(std::is_sorted(uses.begin(), uses.begin() + 216, std::greater<>()));
        EXPECT_EQ(Colors(*f0), colorsBefore0);
        if (transparentFrame) {
            EXPECT_EQ(f1->GraphicControl->TransparentColorIndex(), 216);
            EXPECT_EQ(g[216].Red + g[216].Green + g[216].Blue, 0);
        }
        EXPECT_EQ(Colors(*f1), colorsBefore1);
    }
}

// Within frame 0 Y leads X by 5 uses to 3, but X has 3 + 3 = 6 over both frames and must come
// first. Uses are summed by colour and not by index: X is entry 0 in one table and entry 1 in the
// other.
TEST(ColorMapOptimizer, SumsDuplicatesAndDropsUnusedColours) {
    TGIFImage image;
    // Colour X is used 3 + 3 times in two tables, Y 5 times in one, Z never.
    const uint32_t X = 0x112233, Y = 0x445566, Z = 0x778899;
    TGIFSubImage* f0 = Frame(image, 0, 0, 4, {0, 0, 0, 1, 1, 1, 1, 1});
    SetTable(f0->ColorMap, {X, Y, Z});
    TGIFSubImage* f1 = Frame(image, 0, 0, 3, {1, 1, 1});
    SetTable(f1->ColorMap, {Z, X});
    image.BuildGlobalColorMap();
    const TGIFColorMap& g = image.Header->ColorMap;
    ASSERT_EQ(g.Count(), 2);
    EXPECT_EQ(test_util::ColorOf(*f0, 0), X);
    EXPECT_EQ(test_util::ColorOf(*f0, 1), Y);
    EXPECT_EQ(f0->Pixels, (std::vector<uint8_t>{0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(f1->Pixels, (std::vector<uint8_t>{0, 0, 0}));
}

// 256 used colours and a transparent one: the frame showing the least used colour, pure green,
// keeps its own table and transparent index, so no pixel changes colour; the others use the
// global table. Answers the frames left so.
TEST(ColorMapOptimizer, FramesWhoseColoursDoNotFitKeepTheirOwnTable) {
    TGIFImage image;
    std::vector<uint32_t> greys;
    std::vector<uint8_t> a;
    // 254 greys with two uses each, plus red and green from the other frames, make 256 colours;
    // the transparent pixel of frame 1 would need a 257th entry.
    for (int v = 0; v < 254; ++v) {
        greys.push_back(uint32_t(v) * 0x010101);
        a.insert(a.end(), 2, uint8_t(v));
    }
    TGIFSubImage* f0 = Frame(image, 0, 0, 2, a);
    SetTable(f0->ColorMap, greys);
    // Green is shown once, here only, while red has three uses over the frames and each grey at
    // least two, so green is the colour to give way.
    TGIFSubImage* f1 = Frame(image, 0, 0, 3, {0, 2, 1}, 5, 0, 2);
    SetTable(f1->ColorMap, {0xFF0000, 0x00FF00, 0x000000});
    TGIFSubImage* f2 = Frame(image, 0, 0, 2, {1, 2});
    // Green stands in this table but no pixel shows it, so it does not keep the frame from using
    // the global table.
    SetTable(f2->ColorMap, {0x00FF00, 0xFF0000, 0x808080});
    TGIFSubImage* f3 = Frame(image, 0, 0, 2, {1, 0});
    SetTable(f3->ColorMap, {0x101010, 0xFF0000});
    std::vector<std::vector<uint32_t>> before;
    for (TGIFSubImage* f : {f0, f1, f2, f3}) before.push_back(Colors(*f));
    EXPECT_EQ(image.BuildGlobalColorMap(), 1);
    EXPECT_EQ(f0->ColorMap.Count(), 0);
    EXPECT_EQ(f1->ColorMap.Count(), 3);
    EXPECT_EQ(f2->ColorMap.Count(), 0);
    EXPECT_EQ(f3->ColorMap.Count(), 0);
    EXPECT_EQ(f1->GraphicControl->TransparentColorIndex(), 2);
    int k = 0;
    for (TGIFSubImage* f : {f0, f1, f2, f3}) EXPECT_EQ(Colors(*f), before[size_t(k++)]) << k;
}

// The background index follows its colour when the global table is rebuilt or sorted; a
// background colour no pixel uses stays while viewers show it.
TEST(ColorMapOptimizer, BackgroundKeepsItsColour) {
    const uint32_t kBackground = 0x0000FF;
    for (const bool rebuild : {true, false}) {
        for (const bool shows : {true, false}) {
            SCOPED_TRACE(testing::Message() << "rebuild " << rebuild << " shows " << shows);
            TGIFImage image;
            // The frames use green 5 times, red twice and black once, but blue never: by use alone
            // the table would shrink to three entries.
            SetTable(image.Header->ColorMap, {0x000000, 0xFF0000, 0x00FF00, kBackground});
            image.Header->BackgroundIndex = 3;
            // Disposal 2 restores the frame's area to the background, which is what brings that
            // colour on screen; with 1 on both frames it stays unseen.
            Frame(image, 0, 0, 2, {1, 1, 2, 2}, 5, shows ? 2 : 1);
            Frame(image, 0, 0, 2, {2, 2, 2, 0}, 5, 1);
            if (rebuild)
                image.BuildGlobalColorMap();
            else
                image.OptimizeFrames(TGIFOptimizeOption::SortColorMaps);
            const TGIFColorMap& g = image.Header->ColorMap;
            if (shows) {
                ASSERT_LT(image.Header->BackgroundIndex, g.Count());
                EXPECT_EQ(g[image.Header->BackgroundIndex].Color(), platform::RGB(0, 0, 255));
            } else {
                EXPECT_EQ(g.Count(), 3);
            }
        }
    }
}

TEST(ColorMapOptimizer, TransparencyWithoutTransparentPixels) {
    TGIFImage image;
    // Frame 0 names index 3 transparent but shows none; 256 colours then all fit.
    std::vector<uint8_t> a(256);
    // Each index but 3 occurs, 4 twice, which leaves 255 colours. A transparent entry would still
    // fit as the 256th, so the count checked below tells whether one was added.
    for (int i = 0; i < 256; ++i) a[size_t(i)] = uint8_t(i == 3 ? 4 : i);
    TGIFSubImage* f0 = Frame(image, 0, 0, 16, a, 0, 0, 3);
    SetTable(f0->ColorMap, Distinct(256, 0));
    TGIFSubImage* f1 = Frame(image, 0, 0, 1, {4});
    SetTable(f1->ColorMap, Distinct(8, 0));
    image.BuildGlobalColorMap();
    EXPECT_FALSE(f0->Transparent);
    EXPECT_FALSE(f0->GraphicControl->Transparent());
    EXPECT_EQ(f0->GraphicControl->TransparentColorIndex(), 0);
    EXPECT_EQ(image.Header->ColorMap.Count(), 255);  // 255 distinct colours in use, no transparent slot
}

// The upper limit: 256 colours fill the table exactly, as no frame asks for a transparent entry.
// Each is used once, so use sets no order among them and the test compares colours instead of
// indices.
TEST(ColorMapOptimizer, FullTableWithoutTransparency) {
    TGIFImage image;
    std::vector<uint8_t> a(256);
    for (int i = 0; i < 256; ++i) a[size_t(i)] = uint8_t(i);
    TGIFSubImage* f0 = Frame(image, 0, 0, 16, a);
    SetTable(f0->ColorMap, Distinct(256, 0));
    const auto before = Colors(*f0);
    image.BuildGlobalColorMap();
    EXPECT_EQ(image.Header->ColorMap.Count(), 256);
    EXPECT_EQ(Colors(*f0), before);
}

TEST(ColorMapOptimizer, OldGlobalColoursUnusedByAnyFrameAreDropped) {
    TGIFImage image;
    SetTable(image.Header->ColorMap, {0xABCDEF, 0x123456});
    // This frame has its own table, so its pixels are no use of the old global entries, although
    // the index values 0 and 1 exist in both.
    TGIFSubImage* f0 = Frame(image, 0, 0, 2, {1, 0});
    SetTable(f0->ColorMap, {0x010101, 0x020202});
    image.BuildGlobalColorMap();
    const TGIFColorMap& g = image.Header->ColorMap;
    ASSERT_EQ(g.Count(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_NE(test_util::ColorOf(*f0, i), 0xABCDEFu);
}

// Neither frame has its own table, so uses are counted over the global one. Index 7 is repaired to
// 0 with a single warning, and that pixel is the only use of black, which keeps the table at three
// entries. 0x222222 has 2 + 1 = 3 uses and moves from entry 2 to 0.
TEST(ColorMapOptimizer, FramesOverTheGlobalTableAndRepairedIndices) {
    TGIFImage image;
    SetTable(image.Header->ColorMap, {0x000000, 0x111111, 0x222222});
    std::vector<std::string> warnings;
    image.OnGIFWarning = [&](TGIFObject*, int, const std::string& m) { warnings.push_back(m); };
    TGIFSubImage* f0 = Frame(image, 0, 0, 3, {2, 2, 7});  // 7 is beyond the table
    TGIFSubImage* f1 = Frame(image, 0, 0, 2, {1, 2});
    image.BuildGlobalColorMap();
    EXPECT_EQ(warnings, std::vector<std::string>{"Color not in color table"});
    ASSERT_EQ(image.Header->ColorMap.Count(), 3);
    EXPECT_EQ(test_util::Colors(*f0), (std::vector<uint32_t>{0x222222, 0x222222, 0x000000}));
    EXPECT_EQ(test_util::Colors(*f1), (std::vector<uint32_t>{0x111111, 0x222222}));
    EXPECT_EQ(f0->Pixels[0], 0);  // the most used colour comes first
}

TEST(ColorMapOptimizer, HistogramDropUnusedOrdersByUse) {
    TGIFImage image;
    TGIFSubImage* f = Frame(image, 0, 0, 6, {2, 2, 2, 0, 2, 0});
    SetTable(f->ColorMap, {1, 2, 3, 4});
    THistogram h(f->ColorMap);
    EXPECT_FALSE(h.CountFrame(*f));
    EXPECT_EQ(h.DropUnused(), 2);
    // EntryList ranks the entries left by use, OldIndex telling their place in the table: index 2
    // has four pixels, index 0 two. UsageEntries stays in table order and marks the dropped
    // entries with -1.
    EXPECT_EQ(h.EntryList[0]->OldIndex, 2);
    EXPECT_EQ(h.EntryList[0]->Uses, 4);
    EXPECT_EQ(h.EntryList[1]->OldIndex, 0);
    EXPECT_EQ(h.UsageEntries[1].Uses, -1);
    EXPECT_EQ(h.UsageEntries[3].Uses, -1);
}

}  // namespace
