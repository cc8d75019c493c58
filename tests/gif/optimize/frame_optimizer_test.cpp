// Merging, cropping and cleaning up frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <tuple>

#include "gif/gif_encoder.h"
#include "gif/gif_exception.h"
#include "gif/lzw_plain_sizes.h"
#include "gif/optimize/frame_optimizer.h"
#include "gif/optimize/frame_shrinker.h"
#include "gif/optimize/lzw_size_model.h"
#include "gif/optimize/optimizer_support.h"
#include "common/gif_test_util.h"
#include "optimizer_fixture.h"

using namespace tabulon;
using enum tabulon::TGIFOptimizeOption;
using test_util::DelayOf;
using test_util::Frame;
using test_util::SetTable;

namespace {

constexpr TGIFOptimizeOptions kMergeCrop = MergeFrames | CropFrames;

// An image over a 4-colour global table.
struct Image4 {
    TGIFImage image;
    Image4() { SetTable(image.Header->ColorMap, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}); }
    TGIFSubImage& operator[](int i) { return *(*image.Frames)[i]; }
    int Count() const { return image.Frames->Count(); }
};

// A repeated picture becomes transparent, is deleted, and its time goes to the frame before,
// transparent or not, with or without a graphic control.
TEST(FrameOptimizer, RepeatedFrameIsDeletedAndItsDelayKept) {
    const struct {
        const char* name;
        int firstDelay;  // -1: frame 0 has no graphic control
        bool repeatAfterSecond;
    } cases[] = {{"after frame 0", 10, false}, {"after frame 0 without control", -1, false},
                 {"after an opaque frame 1", 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image4 im;
        Frame(im.image, 0, 0, 2, {1, 2, 3, 1}, c.firstDelay);
        if (c.repeatAfterSecond) Frame(im.image, 0, 0, 2, {0, 3, 2, 0}, 20);  // no pixel in common
        const std::vector<uint8_t> repeated = c.repeatAfterSecond ? std::vector<uint8_t>{0, 3, 2, 0}
                                                                  : std::vector<uint8_t>{1, 2, 3, 1};
        Frame(im.image, 0, 0, 2, repeated, 7);
        Frame(im.image, 0, 0, 2, {3, 3, 3, 3}, 5);
        const int framesBefore = im.Count();
        im.image.OptimizeFrames(kMergeCrop);
        ASSERT_EQ(im.Count(), framesBefore - 1);
        const int before = c.repeatAfterSecond ? 20 : std::max(c.firstDelay, 0);
        EXPECT_EQ(DelayOf(im[framesBefore - 3]), before + 7);
        EXPECT_EQ(DelayOf(im[framesBefore - 2]), 5);
        EXPECT_FALSE(im[framesBefore - 3].Transparent);
    }
}

TEST(FrameOptimizer, DelayHandedToATransparentFrameBefore) {
    Image4 im;
    Frame(im.image, 0, 0, 2, {1, 1, 1, 1}, 10);
    Frame(im.image, 0, 0, 2, {1, 2, 1, 1}, 4);  // becomes transparent but for one pixel
    Frame(im.image, 0, 0, 2, {1, 2, 1, 1}, 6);
    im.image.OptimizeFrames(kMergeCrop);
    ASSERT_EQ(im.Count(), 2);
    EXPECT_TRUE(im[1].Transparent);
    EXPECT_EQ(DelayOf(im[1]), 10);
    EXPECT_EQ(im[1].Left(), 1);
    EXPECT_EQ(im[1].Width(), 1);
    EXPECT_EQ(im[1].Height(), 1);
}

TEST(FrameOptimizer, MergeLeavesFrameZeroAndFullTablesAlone) {
    {
        Image4 im;
        Frame(im.image, 0, 0, 2, {1, 1, 1, 1}, 10);
        Frame(im.image, 0, 0, 2, {1, 1, 1, 1}, 10);
        im[1].ClearUnchangedPixels(&im[0]);
        im.image.OptimizeFrames(MergeFrames);
        EXPECT_EQ(im[0].Pixels, (std::vector<uint8_t>{1, 1, 1, 1}));
        EXPECT_FALSE(im[0].Transparent);
    }
    {
        TGIFImage image;
        std::vector<uint32_t> colors(256);
        for (int i = 0; i < 256; ++i) colors[size_t(i)] = uint32_t(i) * 0x010101;
        SetTable(image.Header->ColorMap, colors);
        Frame(image, 0, 0, 2, {5, 6, 7, 8});
        TGIFSubImage* f1 = Frame(image, 0, 0, 2, {5, 6, 9, 8}, 3);
        image.OptimizeFrames(kMergeCrop);
        EXPECT_EQ(f1->Pixels, (std::vector<uint8_t>{5, 6, 9, 8}));
        EXPECT_FALSE(f1->Transparent);
        EXPECT_FALSE(f1->HasRoomForColor());
        EXPECT_EQ(image.Header->ColorMap.Count(), 256);
    }
}

// With the previous frame restoring what lay beneath it, merge compares with the frame before that.
TEST(FrameOptimizer, MergeSkipsFramesRestoringThePrevious) {
    Image4 im;
    Frame(im.image, 0, 0, 2, {1, 1, 1, 1}, 10, 1);
    Frame(im.image, 0, 0, 2, {2, 2, 2, 2}, 10, 3);
    Frame(im.image, 0, 0, 2, {1, 2, 2, 1}, 10, 1);
    im.image.OptimizeFrames(MergeFrames);
    ASSERT_TRUE(im[2].Transparent);
    const int t = im[2].GraphicControl->TransparentColorIndex();
    EXPECT_EQ(t, 4);  // black appended to the global table
    EXPECT_EQ(im[2].Pixels, (std::vector<uint8_t>{uint8_t(t), 2, 2, uint8_t(t)}));
    EXPECT_EQ(im[1].Pixels, (std::vector<uint8_t>{2, 2, 2, 2}));
}

// A transparent index beyond the table, which no pixel uses (as read from another encoder's
// file), gives way to one that can be written: the merged image saves and shows the same.
TEST(FrameOptimizer, MergeReplacesATransparentIndexBeyondTheTable) {
    Image4 im;
    Frame(im.image, 0, 0, 2, {1, 1, 1, 1}, 10);
    TGIFSubImage* f1 = Frame(im.image, 0, 0, 2, {1, 2, 1, 3}, 10);
    EnsureGraphicControl(*f1).SetTransparent(true);
    test_util::Bytes before = test_util::Save(im.image);
    // The second graphic control's index: 4, one past the table.
    size_t at = 0;
    for (int seen = 0; seen < 2; ++at)
        if (before[at] == 0x21 && before[at + 1] == 0xF9) ++seen;
    before[at - 1 + 6] = 4;
    TGIFImage image;
    platform::TBytesStream in(before.data(), int64_t(before.size()));
    image.LoadFromStream(in);
    ASSERT_EQ(TransparentIndexOf(*(*image.Frames)[1]), 4);
    image.OptimizeFrames(MergeFrames);
    const TGIFSubImage& merged = *(*image.Frames)[1];
    const int t = TransparentIndexOf(merged);
    EXPECT_LT(t, image.Header->ColorMap.Count());
    EXPECT_EQ(merged.Pixels, (std::vector<uint8_t>{uint8_t(t), 2, uint8_t(t), 3}));
    const test_util::Bytes after = test_util::Save(image);
    EXPECT_EQ(test_util::DecodeWithGiflib(after).Coalesced(), test_util::DecodeWithGiflib(before).Coalesced());
}

// Cropping a frame that reaches beyond the logical screen would grow the screen: it is left whole.
TEST(FrameOptimizer, CropLeavesFramesBeyondTheScreenWhole) {
    Image4 im;
    Frame(im.image, 0, 0, 2, {1, 1, 1, 1}, 10);
    im.image.Header->LogicalWidth = 2;
    im.image.Header->LogicalHeight = 2;
    TGIFSubImage* beyond = Frame(im.image, 0, 0, 2, {1, 1, 1, 1}, 10);
    beyond->SetFrameRect(1, 1, 3, 2);
    beyond->Pixels = {0, 2, 2, 0, 2, 2};
    TGIFGraphicControlExtension& gce = EnsureGraphicControl(*beyond);
    gce.SetTransparent(true);
    gce.SetTransparentColorIndex(0);
    im.image.Header->LogicalWidth = 2;
    im.image.Header->LogicalHeight = 2;
    im.image.OptimizeFrames(CropFrames);
    EXPECT_EQ(im.image.Header->LogicalWidth, 2);
    EXPECT_EQ(im.image.Header->LogicalHeight, 2);
    EXPECT_EQ(beyond->Left(), 1);
    EXPECT_EQ(beyond->Width(), 3);
}

TEST(FrameOptimizer, PickTransparentIndex) {
    {
        // A local table gets black appended.
        Image4 im;
        TGIFSubImage* f = Frame(im.image, 0, 0, 1, {0});
        SetTable(f->ColorMap, {0x123456, 0x654321});
        EXPECT_EQ(f->PickTransparentIndex(), 2);
        EXPECT_EQ(f->ColorMap.Count(), 3);
    }
    {
        // Another frame's transparent slot of the global table, unless this frame shows that colour.
        Image4 im;
        Frame(im.image, 0, 0, 1, {3}, 0, 0, 2);
        TGIFSubImage* shows = Frame(im.image, 0, 0, 2, {2, 0});
        TGIFSubImage* free = Frame(im.image, 0, 0, 2, {1, 0});
        EXPECT_EQ(free->PickTransparentIndex(), 2);
        EXPECT_EQ(im.image.Header->ColorMap.Count(), 4);
        EXPECT_EQ(shows->PickTransparentIndex(), 4);
        EXPECT_EQ(im.image.Header->ColorMap.Count(), 5);
    }
    {
        // Another frame's transparent index past the table is no slot: pixels could not take it.
        Image4 im;
        TGIFSubImage* marked = Frame(im.image, 0, 0, 1, {3});
        EnsureGraphicControl(*marked).SetTransparent(true);
        marked->GraphicControl->TransparentIndex = 200;
        TGIFSubImage* free = Frame(im.image, 0, 0, 2, {1, 0});
        EXPECT_EQ(free->PickTransparentIndex(), 4);
    }
}

// Only disposal 2 and 3 take a frame off the screen; the reserved values 4 to 7 leave it in
// place like 1, so the next frame merges against it.
TEST(FrameOptimizer, MergeTreatsReservedDisposalAsLeaveInPlace) {
    for (const int disposal : {1, 4, 5, 6, 7}) {
        SCOPED_TRACE(disposal);
        Image4 im;
        Frame(im.image, 0, 0, 2, {1, 1, 2, 2}, 10, disposal);
        Frame(im.image, 0, 0, 2, {1, 3, 2, 3}, 10, 1);
        im.image.OptimizeFrames(MergeFrames);
        const int t = TransparentIndexOf(im[1]);
        ASSERT_GE(t, 0);
        EXPECT_EQ(im[1].Pixels, (std::vector<uint8_t>{uint8_t(t), 3, uint8_t(t), 3}));
    }
}

// A 256-entry table leaves no room for a transparent colour: plain merge does nothing,
// while with reuse the frame takes an index that none of its changed pixels shows.
TEST(FrameOptimizer, MergeOverAFullTableReusesAnIndex) {
    for (const bool reuse : {false, true}) {
        SCOPED_TRACE(reuse);
        TGIFImage image;
        test_util::SetColors(image.Header->ColorMap, 256);
        std::vector<uint8_t> all(256);
        for (int i = 0; i < 256; ++i) all[size_t(i)] = uint8_t(i);
        TGIFSubImage* f0 = Frame(image, 0, 0, 16, all, 5, 1);
        std::vector<uint8_t> changed = all;
        changed[17] = 0;
        changed[18] = 1;
        TGIFSubImage* f1 = Frame(image, 0, 0, 16, changed, 5, 1);
        f1->ClearUnchangedPixels(f0, reuse);
        EXPECT_EQ(image.Header->ColorMap.Count(), 256);
        if (!reuse) {
            EXPECT_FALSE(f1->Transparent);
            EXPECT_EQ(f1->Pixels, changed);
            continue;
        }
        const int t = TransparentIndexOf(*f1);
        ASSERT_GE(t, 2);  // 0 and 1 are shown
        for (int i = 0; i < 256; ++i) EXPECT_EQ(f1->Pixels[size_t(i)], i == 17 ? 0 : i == 18 ? 1 : t) << i;
    }
}

// With --smallest a frame repeating the one before over a full table vanishes, its time going
// to the frame before.
TEST(FrameOptimizer, SmallestDropsARepeatOverAFullTable) {
    TGIFImage image;
    test_util::SetColors(image.Header->ColorMap, 256);
    std::vector<uint8_t> all(1024);
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint8_t(i * 7 / 4);
    Frame(image, 0, 0, 32, all, 5, 1);
    std::vector<uint8_t> changed = all;
    std::fill_n(changed.begin() + 300, 6, uint8_t(9));
    Frame(image, 0, 0, 32, changed, 5, 1);
    Frame(image, 0, 0, 32, changed, 7, 1);
    image.OptimizeFrames(MergeFrames | CropFrames | ShrinkFrames);
    ASSERT_EQ(image.Frames->Count(), 2);
    TGIFSubImage& second = *(*image.Frames)[1];
    EXPECT_EQ(second.Width() * second.Height(), 6);
    EXPECT_EQ(DelayOf(second), 12);
}

// A frame restored to the background clears its whole rectangle: plain crop leaves it
// whole, --smallest trims its border where the screen beneath shows background anyway.
TEST(FrameOptimizer, SmallestCropsFramesRestoredToTheBackgroundOverBackground) {
    const struct {
        const char* Name;
        bool OpaqueFirst;  // a first frame drawing the whole screen and staying
        TGIFOptimizeOptions Options;
        int SpriteWidth;  // of the first sprite after cropping
    } kCases[] = {
        {"over background, --smallest", false, CropFrames | ShrinkFrames, 2},
        {"over background, plain crop", false, CropFrames, 4},
        {"over a picture, --smallest", true, CropFrames | ShrinkFrames, 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        Image4 im;
        if (c.OpaqueFirst) Frame(im.image, 0, 0, 4, std::vector<uint8_t>(16, 3), 5, 1);
        for (const uint8_t v : {1, 2}) {
            std::vector<uint8_t> sprite(16, 0);
            sprite[5] = sprite[6] = sprite[9] = sprite[10] = v;
            Frame(im.image, 0, 0, 4, sprite, 5, 2, 0);
        }
        const auto before = test_util::DecodeWithGiflib(test_util::Save(im.image)).Coalesced();
        im.image.OptimizeFrames(c.Options);
        EXPECT_EQ(im[c.OpaqueFirst ? 1 : 0].Width(), c.SpriteWidth);
        EXPECT_EQ(test_util::DecodeWithGiflib(test_util::Save(im.image)).Coalesced(), before);
    }
}

// A frame restored to the background or to the previous picture stays in place under
// --smallest when the next frame draws over all the restoring changes, so the next one carries
// only what it adds; a sprite that moves on keeps its disposal. Plain merging never changes a
// disposal.
TEST(FrameOptimizer, SmallestKeepsInPlaceFramesTheNextCovers) {
    const struct {
        const char* Name;
        int Disposal;  // of the first frame as written
        bool Moves;    // the second sprite lies elsewhere, else it grows from the first
        TGIFOptimizeOptions Options;
        int FirstDisposal;  // after optimising
        int SecondWidth;
    } kCases[] = {
        {"growing, --smallest", 2, false, kMergeCrop | ShrinkFrames, 0, 2},
        {"growing, plain merge", 2, false, kMergeCrop, 2, 4},
        {"moving, --smallest", 2, true, kMergeCrop | ShrinkFrames, 2, 2},
        {"growing, restoring the previous, --smallest", 3, false, kMergeCrop | ShrinkFrames, 0, 2},
        {"moving, restoring the previous, --smallest", 3, true, kMergeCrop | ShrinkFrames, 3, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        Image4 im;
        // A bar of colour 1 over the undrawn screen: two columns that are restored, then four (or
        // two elsewhere) that stay.
        std::vector<uint8_t> first(32, 0), second(32, 0);
        for (int y = 0; y < 4; ++y) {
            first[size_t(y) * 8 + 1] = first[size_t(y) * 8 + 2] = 1;
            for (int x = c.Moves ? 5 : 1; x < (c.Moves ? 7 : 5); ++x) second[size_t(y) * 8 + x] = 1;
        }
        Frame(im.image, 0, 0, 8, first, 5, c.Disposal, 0);
        Frame(im.image, 0, 0, 8, second, 5, 1, 0);
        const auto before = test_util::DecodeWithGiflib(test_util::Save(im.image)).Coalesced();
        im.image.OptimizeFrames(c.Options);
        ASSERT_EQ(im.Count(), 2);
        EXPECT_EQ(int(DisposalOf(im[0])), c.FirstDisposal);
        EXPECT_EQ(im[1].Width(), c.SecondWidth);
        EXPECT_EQ(test_util::DecodeWithGiflib(test_util::Save(im.image)).Coalesced(), before);
    }
}

// Interlacing only costs bytes: --smallest writes every frame without it.
TEST(FrameOptimizer, SmallestDropsInterlace) {
    Image4 im;
    Frame(im.image, 0, 0, 2, {1, 2, 3, 0}, 5, 1)->SetInterlaced(true);
    im.image.OptimizeFrames(ShrinkFrames);
    EXPECT_FALSE(im[0].Interlaced());
}

// Pixels are never given a transparent index past the frame's table, which the file could not
// hold: a frame marked that way without such pixels keeps its pixels under --smallest.
TEST(FrameShrinker, LeavesFramesWithATransparentIndexPastTheTable) {
    Image4 im;
    const test_util::Bytes noise = test_util::RandomPixels(64 * 16, 4, 7);
    Frame(im.image, 0, 0, 64, noise, 10, 1);
    test_util::Bytes changed = noise;
    std::fill_n(changed.begin() + 100, 20, uint8_t(3));
    TGIFSubImage* f1 = Frame(im.image, 0, 0, 64, changed, 10, 1);
    EnsureGraphicControl(*f1).SetTransparent(true);
    f1->GraphicControl->TransparentIndex = 200;
    const std::vector<uint8_t> pixels = f1->Pixels;
    ShrinkFrameEncodings(im.image, nullptr);
    EXPECT_EQ(f1->Pixels, pixels);
    EXPECT_NO_THROW(test_util::Save(im.image));
}

// A frame whose transparent pixels form its border loses the border and moves; on screen its
// pixels stay where they were.
TEST(FrameOptimizer, CropMovesTheFrameNotItsPixels) {
    Image4 im;
    Frame(im.image, 0, 0, 5, std::vector<uint8_t>(20, 1), 10);
    Frame(im.image, 1, 0, 4, {3, 3, 3, 3,  //
                              3, 2, 0, 3,  //
                              3, 3, 2, 3,  //
                              3, 3, 3, 3},
          10, 0, 3);
    im.image.OptimizeFrames(CropFrames);
    ASSERT_EQ(im.Count(), 2);
    EXPECT_EQ(std::make_tuple(im[1].Left(), im[1].Top(), im[1].Width(), im[1].Height()), std::make_tuple(2, 1, 2, 2));
    EXPECT_EQ(im[1].Pixels, (std::vector<uint8_t>{2, 0, 3, 2}));
    // Frame 0 is not transparent and keeps its size.
    EXPECT_EQ(im[0].Width(), 5);
}

TEST(FrameOptimizer, EntirelyTransparentFramesThatMustStay) {
    const struct {
        const char* name;
        int frame0Disposal;
        bool secondFrame;
    } cases[] = {{"frame 0", 1, false}, {"after a frame restoring the previous picture", 3, true},
                 {"after a frame restoring the background", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image4 im;
        if (c.secondFrame) Frame(im.image, 0, 0, 2, {1, 1, 1, 1}, 10, c.frame0Disposal);
        TGIFSubImage* f = Frame(im.image, 0, 0, 2, {2, 2, 2, 2}, 9, 1, 2);
        if (!c.secondFrame) f->Extensions.Add(new TGIFAppExtNSLoop(f));
        const int count = im.Count();
        im.image.OptimizeFrames(CropFrames);
        ASSERT_EQ(im.Count(), count);
        EXPECT_EQ(f->Width() * f->Height(), 1);
        EXPECT_EQ(DelayOf(*f), 9);
        EXPECT_EQ(f->Extensions.Count(), c.secondFrame ? 1 : 2);
    }
}

// A frame restored to the background clears its whole rectangle, so its border stays.
TEST(FrameOptimizer, CropKeepsFramesRestoredToTheBackground) {
    Image4 im;
    Frame(im.image, 0, 0, 3, std::vector<uint8_t>(9, 1), 10);
    TGIFSubImage* f = Frame(im.image, 0, 0, 3, {3, 3, 3, 3, 2, 3, 3, 3, 3}, 10, 2, 3);
    im.image.OptimizeFrames(CropFrames);
    EXPECT_EQ(f->Width(), 3);
    EXPECT_EQ(f->Height(), 3);
}

TEST(FrameOptimizer, CleanUpExtensions) {
    {
        Image4 im;
        TGIFSubImage* f0 = Frame(im.image, 0, 0, 1, {1}, 10);
        TGIFSubImage* f1 = Frame(im.image, 0, 0, 1, {2}, 0);
        f0->Extensions.Add(new TGIFAppExtNSLoop(f0));
        f1->Extensions.Add(new TGIFAppExtNSLoop(f1));
        auto* comment = new TGIFCommentExtension(f0);
        comment->Lines = {"made here"};
        f0->Extensions.Add(comment);
        im.image.OptimizeFrames(CleanUpFrames);
        ASSERT_EQ(im.Count(), 2);
        ASSERT_EQ(f0->Extensions.Count(), 2);  // graphic control (delay 10) and the looping block
        EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(f0->Extensions[1]), nullptr);
        EXPECT_EQ(f1->Extensions.Count(), 0);  // delay 0: its graphic control goes too
        EXPECT_EQ(f1->GraphicControl, nullptr);
    }
    {
        // One frame: the looping block and a plain graphic control go, whatever its delay and disposal.
        Image4 im;
        TGIFSubImage* f0 = Frame(im.image, 0, 0, 1, {1}, 50, 2);
        f0->Extensions.Add(new TGIFAppExtNSLoop(f0));
        im.image.OptimizeFrames(CleanUpFrames);
        ASSERT_EQ(im.Count(), 1);
        EXPECT_EQ(f0->Extensions.Count(), 0);
    }
}

TEST(FrameOptimizer, CleanUpTransparencyAndDisposal) {
    const struct {
        const char* name;
        int nextLeft, nextWidth, nextDisposal;
        int expected;
    } cases[] = {{"covered", 0, 3, 1, 0},
                 {"covered by a frame restoring the previous", 0, 3, 3, 2},
                 {"partly covered", 1, 2, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image4 im;
        TGIFSubImage* f0 = Frame(im.image, 0, 0, 3, {1, 1, 1}, 10, 2, 3);  // transparent, index 3 unused
        Frame(im.image, c.nextLeft, 0, c.nextWidth, std::vector<uint8_t>(size_t(c.nextWidth), 2), 10, c.nextDisposal);
        im.image.OptimizeFrames(CleanUpFrames);
        EXPECT_FALSE(f0->Transparent);
        EXPECT_EQ(int(f0->GraphicControl->Disposal()), c.expected);
    }
}

TEST(FrameOptimizer, InvalidReductionMethod) {
    Image4 im;
    Frame(im.image, 0, 0, 1, {1}, 10);
    try {
        im.image.OptimizeFrames(ReduceFrameColors, TColorReduction::CustomPalette);
        FAIL() << "no exception";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), "Invalid reduction method");
    }
    EXPECT_NO_THROW(im.image.OptimizeFrames(ReduceFrameColors | CleanUpFrames, TColorReduction::CustomPalette));
    EXPECT_NO_THROW(im.image.OptimizeFrames(ReduceFrameColors, TColorReduction::Quantize));
}

TEST(FrameOptimizer, Progress) {
    std::vector<std::tuple<platform::TProgressStage, int, std::string>> seen;
    auto record = [&](platform::TProgressStage s, int p, bool, const platform::TRect&, const std::string& m) {
        seen.emplace_back(s, p, m);
    };
    {
        TGIFImage empty;
        empty.OnProgress = record;
        empty.OptimizeFrames(kMergeCrop);
        EXPECT_TRUE(seen.empty());
    }
    Image4 im;
    im.image.OnProgress = record;
    Frame(im.image, 0, 0, 2, {1, 2, 3, 0}, 10);
    Frame(im.image, 0, 0, 2, {1, 1, 1, 1}, 10);
    im.image.OptimizeFrames(MergeFrames);
    using S = platform::TProgressStage;
    // 12 steps: 4 for the clean-up left out, then merge's one frame: 5 x 100 / 12.
    EXPECT_EQ(seen, (std::vector<std::tuple<S, int, std::string>>{
                        {S::psStarting, 0, "Optimizing..."}, {S::psRunning, 42, "Optimizing..."}, {S::psEnding, 100, "Optimizing..."}}));
    seen.clear();
    EXPECT_THROW(im.image.OptimizeFrames(ReduceFrameColors, TColorReduction::CustomPalette), GIFException);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_tuple(S::psEnding, 0, std::string("Optimizing...")));
}

TEST(FrameOptimizer, SortColorMaps) {
    Image4 im;
    TGIFSubImage* f = Frame(im.image, 0, 0, 4, {3, 3, 1, 3});
    im.image.OptimizeFrames(SortColorMaps);
    EXPECT_TRUE(im.image.Header->ColorMap.Sorted);
    EXPECT_EQ(test_util::Colors(*f), (std::vector<uint32_t>{0x0000FF, 0x0000FF, 0xFF0000, 0x0000FF}));
    EXPECT_EQ(f->Pixels, (std::vector<uint8_t>{0, 0, 1, 0}));
}

// The choosers answer, for every pixel, one of its two values.
TEST(FrameShrinker, ChoicesStayWithinEachPixelsOptions) {
    std::vector<uint8_t> a = test_util::RandomPixels(5000, 4, 1), b = test_util::RandomPixels(5000, 4, 2), out;
    for (size_t i = 0; i < a.size(); i += 3) b[i] = a[i];
    TStringChooser strings;
    for (const bool preferB : {false, true}) {
        std::vector<uint8_t> runs;
        ChooseFewestChanges(a, b, preferB, runs);
        ASSERT_EQ(runs.size(), a.size());
        for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(runs[i] == a[i] || runs[i] == b[i]) << i;
        for (const bool lookahead : {false, true}) {
            const size_t size = strings.Choose(a, b, runs, 2, lookahead, out);
            ASSERT_EQ(out.size(), a.size());
            for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(out[i] == a[i] || out[i] == b[i]) << i;
            // A bound above the size gives the same choices; a lower one is answered.
            std::vector<uint8_t> bounded;
            EXPECT_EQ(strings.Choose(a, b, runs, 2, lookahead, bounded, size + 1), size);
            EXPECT_EQ(bounded, out);
            EXPECT_EQ(strings.Choose(a, b, runs, 2, lookahead, bounded, size / 2), size / 2);
        }
    }
}

// The size the chooser answers is the LZW coder's size of the values it chose, with and without
// lookahead, where options vary and where long runs of one value without a choice (which the
// chooser follows along the table's strings of that value) lie between stretches of choices.
TEST(FrameShrinker, ChosenSizeIsTheCodersSizeOfTheChoices) {
    std::mt19937 rng(3);
    const size_t n = 60000;
    std::vector<uint8_t> a = test_util::RandomPixels(n, 4, 7), b = test_util::RandomPixels(n, 4, 8);
    std::vector<uint8_t> runsA = a, runsB = b;
    for (size_t k = 0; k < n;) {
        const size_t end = std::min(n, k + 1 + rng() % 300);
        const uint8_t v = uint8_t(rng() % 4);
        if (rng() % 3 != 0)
            for (; k < end; ++k) runsA[k] = runsB[k] = v;
        k = end;
    }
    const struct {
        const char* name;
        const std::vector<uint8_t>&a, &b;
    } cases[] = {{"options vary", a, b}, {"runs between choices", runsA, runsB}};
    TStringChooser strings;
    for (const auto& c : cases)
        for (const bool lookahead : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (lookahead ? ", lookahead" : ""));
            std::vector<uint8_t> out;
            const size_t size = strings.Choose(c.a, c.b, c.a, 2, lookahead, out);
            platform::TMemoryStream s;
            CreateEncoder(TGIFCoder::LZW)->Encode(s, 2, int(n), 1, false, out.data(), 4);
            EXPECT_EQ(size, size_t(s.Size()));
            for (size_t i = 0; i < n; ++i) ASSERT_TRUE(out[i] == c.a[i] || out[i] == c.b[i]) << i;
        }
}

TEST(FrameShrinker, FewestChanges) {
    const struct {
        std::vector<uint8_t> a, b;
        bool preferB;
        std::vector<uint8_t> expected;
    } cases[] = {
        {{1, 0, 1, 0, 1}, {1, 1, 1, 1, 1}, false, {1, 1, 1, 1, 1}},
        {{5, 5, 2, 2}, {3, 3, 3, 7}, false, {5, 5, 2, 2}},
        {{4, 9, 9, 4}, {9, 4, 4, 9}, false, {4, 4, 4, 4}},
        {{4, 9, 9, 4}, {9, 4, 4, 9}, true, {9, 9, 9, 9}},
        {{2, 2, 6}, {2, 6, 6}, false, {2, 2, 6}},
        {{2, 2, 6}, {2, 6, 6}, true, {2, 6, 6}},
        {{}, {}, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out, preferA, preferB;
        ChooseFewestChanges(c.a, c.b, c.preferB, out);
        EXPECT_EQ(out, c.expected);
        ChooseFewestChanges(c.a, c.b, preferA, preferB);
        EXPECT_EQ(c.preferB ? preferB : preferA, c.expected);
    }
    // Both preferences at once answer what each does alone.
    const std::vector<uint8_t> a = test_util::RandomPixels(3000, 3, 4), b = test_util::RandomPixels(3000, 3, 5);
    std::vector<uint8_t> alone[2], both[2];
    for (const bool preferB : {false, true}) ChooseFewestChanges(a, b, preferB, alone[preferB]);
    ChooseFewestChanges(a, b, both[0], both[1]);
    EXPECT_EQ(both[0], alone[0]);
    EXPECT_EQ(both[1], alone[1]);
    EXPECT_NE(alone[0], alone[1]);
}

// Fewest changes by the plain dynamic programme, every pixel one step: a value repeating the one
// before costs nothing, a different one costs 1, and ties go to the preferred side.
std::vector<uint8_t> FewestChangesByEveryStep(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                              bool preferB) {
    const size_t n = a.size();
    const std::vector<uint8_t>* side[2] = {&a, &b};
    std::vector<std::array<int, 2>> from(n);
    std::array<size_t, 2> cost = {0, a[0] == b[0] ? 1u : 0u};
    for (size_t k = 1; k < n; ++k) {
        std::array<size_t, 2> next;
        for (int s = 0; s < 2; ++s) {
            const uint8_t v = (*side[s])[k];
            const size_t via0 = cost[0] + (a[k - 1] != v), via1 = cost[1] + (b[k - 1] != v);
            from[k][s] = via1 < via0 || (preferB && via1 == via0) ? 1 : 0;
            next[s] = std::min(via0, via1);
        }
        cost = next;
    }
    std::vector<uint8_t> out(n);
    int s = cost[1] < cost[0] || (preferB && cost[1] == cost[0]) ? 1 : 0;
    for (size_t k = n; k-- > 0;) {
        out[k] = (*side[s])[k];
        if (k > 0) s = from[k][s];
    }
    return out;
}

// Stretches where both options agree, where each option holds one value (a run of two values
// that differ or agree), and where they vary, in random lengths and order, give what the plain
// programme gives: with varying stretches alone (few runs) and with runs among them.
TEST(FrameShrinker, FewestChangesOverStretches) {
    enum Stretch { Agreeing, BothRuns, Varying };
    const std::vector<Stretch> mixes[] = {{Varying}, {Agreeing, Varying}, {Agreeing, BothRuns, Varying}, {BothRuns}};
    std::mt19937 rng(9);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const std::vector<Stretch>& mix = mixes[trial % std::size(mixes)];
        std::vector<uint8_t> a = test_util::RandomPixels(2000, 3, unsigned(trial)), b = a;
        for (size_t k = 0; k < a.size();) {
            const size_t end = std::min(a.size(), k + 1 + rng() % 40);
            const Stretch kind = mix[rng() % mix.size()];
            const uint8_t va = uint8_t(rng() % 3), vb = uint8_t(rng() % 3);
            for (; k < end; ++k) {
                if (kind == BothRuns) a[k] = va, b[k] = vb;
                if (kind == Varying) b[k] = uint8_t(rng() % 3);
            }
        }
        std::vector<uint8_t> preferA, preferB;
        ChooseFewestChanges(a, b, preferA, preferB);
        EXPECT_EQ(preferA, FewestChangesByEveryStep(a, b, false));
        EXPECT_EQ(preferB, FewestChangesByEveryStep(a, b, true));
    }
}

}  // namespace

// The chooser's sizes are those of the LZW coder's output, clears and width changes included.
TEST(FrameShrinker, ChooserSizeIsTheCodersSize) {
    TStringChooser strings;
    const struct {
        size_t n;
        int colors, bits;
    } cases[] = {{1, 2, 2}, {7, 4, 2}, {300, 2, 2}, {5000, 16, 4}, {70000, 3, 2}, {70000, 256, 8}, {200000, 8, 3}};
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            std::vector<uint8_t> p = test_util::RandomPixels(c.n, c.colors, seed), out;
            if (seed == 2)  // long runs
                for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t((i / 97) % unsigned(c.colors));
            platform::TMemoryStream s;
            CreateEncoder(TGIFCoder::LZW)->Encode(s, c.bits, int(c.n), 1, false, p.data(), 1 << c.bits);
            const std::vector<uint8_t> same = p;  // one option per pixel, through the choosing path
            const int minCodeSize = std::max(c.bits, 2);
            const size_t size = size_t(s.Size());
            for (const bool measureOnly : {true, false}) {
                EXPECT_EQ(strings.Choose(p, measureOnly ? p : same, p, minCodeSize, false, out), size)
                    << c.n << " pixels of " << c.colors << " colours, seed " << seed;
                EXPECT_EQ(out, p);
            }
            // Side by side with another sequence, each keeps its own size.
            std::vector<uint8_t> reversed(p.rbegin(), p.rend());
            const size_t reversedSize = strings.Measure(reversed, minCodeSize);
            EXPECT_EQ(strings.Measure(p, reversed, minCodeSize), std::make_pair(size, reversedSize));
            EXPECT_EQ(strings.Measure(reversed, p, minCodeSize), std::make_pair(reversedSize, size));
            // A bound above the size changes nothing; one at or below it is answered.
            EXPECT_EQ(strings.Measure(p, minCodeSize, size + 1), size);
            EXPECT_EQ(strings.Measure(p, minCodeSize, size), size);
            EXPECT_EQ(strings.Measure(p, minCodeSize, size / 2 + 1), size / 2 + 1);
        }
    }
}

// Frames whose pixels the chooser picks carry the plain coder's size of them to the smallest
// coder, on one thread or several; the picture stays the same.
TEST(FrameShrinker, ChosenFramesNoteTheirPlainSize) {
    for (const int frames : {3, 80}) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        TGIFImage image;
        test_util::SetColors(image.Header->ColorMap, 16);
        std::vector<uint8_t> picture = test_util::RandomPixels(64 * 64, 16, 7);
        for (int i = 0; i < frames; ++i) {
            // A band of the picture changes; the rest repeats, so merging makes it transparent.
            for (size_t p = size_t(i % 8) * 512; p < size_t(i % 8) * 512 + 700 && p < picture.size(); ++p)
                picture[p] = uint8_t((picture[p] + 1 + p % 3) % 16);
            Frame(image, 0, 0, 64, picture, 3);
        }
        const auto before = test_util::DecodeWithGiflib(test_util::Save(image)).Coalesced();
        image.OptimizeFrames(MergeFrames | ShrinkFrames);
        int noted = 0;
        for (int i = 1; i < image.Frames->Count(); ++i) {
            TGIFSubImage& f = *(*image.Frames)[i];
            if (TransparentIndexOf(f) < 0) continue;
            const int bits = image.Depth();
            platform::TMemoryStream s;
            CreateEncoder(TGIFCoder::LZW)->Encode(s, bits, f.Width(), f.Height(), false, f.Pixels.data(), 1 << bits);
            EXPECT_EQ(NotedPlainLZWSize(f.Pixels.data(), f.Pixels.size(), std::max(bits, 2)), size_t(s.Size()))
                << "frame " << i;
            ++noted;
        }
        EXPECT_EQ(noted, frames - 1);
        EXPECT_EQ(test_util::DecodeWithGiflib(test_util::Save(image)).Coalesced(), before);
    }
}
