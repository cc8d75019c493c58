// Optimised animations show the same pictures for the same time as the originals, as giflib
// decodes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "gif/optimize/frame_optimizer.h"
#include "common/crafted_animations.h"
#include "common/gif_display.h"
#include "common/gif_test_util.h"
#include "maker/cli/optimize_switches.h"
#include "common/sample_animations.h"

using namespace tabulon;
using enum tabulon::TGIFOptimizeOption;
using test_util::Bytes;

namespace {

struct Animation {
    const char* Name;
    // Fills an empty image. It is called anew for each use, so optimising one image cannot affect
    // the one it is compared with.
    std::function<void(TGIFImage&)> Make;
    // Entries that leave this out are still checked for their display, but not for a smaller size
    // after merging.
    bool MergeShrinks = false;  // merge and crop alone make the file smaller
};

const Animation kAnimations[] = {
    {"flip_start_look", [](TGIFImage& i) { test_util::MakeFlipAnimation(i, 240, 48, 2, 6, 0); }, true},
    {"flip_light_look", [](TGIFImage& i) { test_util::MakeFlipAnimation(i, 200, 40, 3, 4, 1); }, true},
    {"sliding_text", [](TGIFImage& i) { test_util::MakeSlidingText(i, 160, 32, 14, 9); }, true},
    {"noise_patches", [](TGIFImage& i) { test_util::MakeNoisePatches(i, 64, 48, 24, 7); }, true},
    {"disposal_2_and_3", [](TGIFImage& i) { test_util::MakeDisposalAnimation(i, 64, 48, 28, 11); }, true},
    {"disposal_2_and_3_other", [](TGIFImage& i) { test_util::MakeDisposalAnimation(i, 40, 30, 40, 5); }, true},
    {"transparent_index_past_table", test_util::MakeIndexPastTable},
    {"unused_index_255", test_util::MakeUnusedIndex255},
    {"colours_300", test_util::Make300Colors},
    {"full_table_no_free_index", test_util::MakeFullTable},
    {"padded_local_tables", test_util::MakePaddedLocalTables},
    {"reserved_disposal", test_util::MakeReservedDisposal},
    {"restored_frames", test_util::MakeRestoredFrames},
};

// One set of arguments for RunOptimizers, plus the name used in the test's name.
struct Switches {
    const char* Name;
    bool Palette;
    TGIFOptimizeOptions Options;
    TGIFCoder Coder;
};

// The size test at the end takes entries 0 and 1 by position. They must stay first and differ only
// in ShrinkFrames.
const Switches kSwitches[] = {
    {"palette_merge_crop", true, MergeFrames | CropFrames, TGIFCoder::LZW},
    {"palette_merge_crop_smallest", true, MergeFrames | CropFrames | ShrinkFrames, TGIFCoder::LZW},
    {"merge_crop_without_palette", false, MergeFrames | CropFrames, TGIFCoder::LZW},
    {"everything", true, MergeFrames | CropFrames | CleanUpFrames | SortColorMaps | ShrinkFrames, TGIFCoder::LZW},
    {"clean_up_sort_merge", false, MergeFrames | CleanUpFrames | SortColorMaps, TGIFCoder::LZW},
    {"smallest_run_lengths", true, MergeFrames | CropFrames | ShrinkFrames, TGIFCoder::RLE},
    {"smallest_alone", true, ShrinkFrames, TGIFCoder::LZW},
    {"merge_crop_smallest_without_palette", false, MergeFrames | CropFrames | ShrinkFrames, TGIFCoder::LZW},
    {"sort_merge", false, SortColorMaps | MergeFrames, TGIFCoder::LZW},
    {"sort_merge_smallest", false, SortColorMaps | MergeFrames | ShrinkFrames, TGIFCoder::LZW},
};

// The animation as written to a file.
Bytes Original(const Animation& a) {
    TGIFImage image;
    a.Make(image);
    return test_util::Save(image);
}

// The file read back, optimised and written again.
Bytes Optimized(const Animation& a, const Switches& s) {
    // Goes through saved bytes, so the optimisers work on an image as loaded from a file, the way
    // the program does, and not on the one built in memory.
    TGIFImage image;
    platform::TMemoryStream in(Original(a));
    image.LoadFromStream(in);
    RunOptimizers(image, TOptimizeSwitches{s.Palette, s.Options, s.Coder}, std::cerr);
    return test_util::Save(image);
}

// The parameters are positions in kAnimations and kSwitches.
class OptimizedDisplay : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(OptimizedDisplay, ShowsTheSamePicturesForTheSameTime) {
    const Animation& a = kAnimations[std::get<0>(GetParam())];
    const Switches& s = kSwitches[std::get<1>(GetParam())];
    TGIFImage original;
    a.Make(original);
    // Counted on the image as built, as the upper limit for the optimised file.
    const int frames = original.Frames->Count();
    const Bytes input = test_util::Save(original);
    const test_util::Display before = test_util::Show(input);
    const Bytes optimized = Optimized(a, s);
    const test_util::Display after = test_util::Show(optimized);
    // If either file failed to decode, comparing the displays would say nothing about the
    // optimisers.
    ASSERT_TRUE(before.Ok && after.Ok);
    EXPECT_EQ(test_util::DisplayDifference(before, after), "");
    EXPECT_EQ(before.TotalDelay(), after.TotalDelay());
    // Merging may remove frames, but no switch may add any. The time of a removed frame must be
    // kept elsewhere, which the equal total delay checks.
    EXPECT_LE(after.Frames, frames);
    // Viewers fill areas the first frame leaves uncovered, and frames restored to the
    // background, with the background colour.
    const test_util::Decoded in = test_util::DecodeWithGiflib(input), out = test_util::DecodeWithGiflib(optimized);
    const test_util::DecodedFrame& first = in.Frames.at(0);
    // True when the first frame leaves part of the screen bare, or some frame has disposal 2,
    // restore to background. Otherwise the background never shows and the optimisers are free to
    // change it.
    const bool backgroundShows =
        first.Left > 0 || first.Top > 0 || first.Width < in.Width || first.Height < in.Height ||
        std::any_of(in.Frames.begin(), in.Frames.end(), [](const auto& f) { return f.Disposal == 2; });
    // Without a global table in the input, the background index refers to no colour, so there is
    // nothing to preserve.
    if (in.GlobalTable && backgroundShows) {
        EXPECT_EQ(in.Background, out.Background);
    }
}

// Runs every animation with every switch set, 13 x 10 = 130 tests. The ranges come from the array
// sizes, so a new entry in either array is included without a change here.
INSTANTIATE_TEST_SUITE_P(Generated, OptimizedDisplay,
                         ::testing::Combine(::testing::Range(0, int(std::size(kAnimations))),
                                            ::testing::Range(0, int(std::size(kSwitches)))),
                         [](const auto& info) {
                             // Gives names such as "sliding_text__sort_merge". GoogleTest accepts
                             // only letters, digits and underscores and needs each name to be
                             // unique, so both arrays' names must keep to that.
                             return std::string(kAnimations[std::get<0>(info.param)].Name) + "__" +
                                    kSwitches[std::get<1>(info.param)].Name;
                         });

// Choosing transparent pixels per frame never makes a file larger, and merging shrinks these.
TEST(OptimizedSize, SmallestNeverLargerThanMergeAndCrop) {
    for (const Animation& a : kAnimations) {
        // Entry 0 merges and crops with a shared palette; entry 1 does the same with ShrinkFrames
        // added.
        const Bytes plain = Optimized(a, kSwitches[0]);
        const Bytes smallest = Optimized(a, kSwitches[1]);
        TGIFImage original;
        a.Make(original);
        EXPECT_LE(smallest.size(), plain.size()) << a.Name;
        if (a.MergeShrinks) {
            // Strictly smaller than the unoptimised file, so merging that does nothing fails here.
            EXPECT_LT(plain.size(), test_util::Save(original).size()) << a.Name;
        }
    }
}

}  // namespace
