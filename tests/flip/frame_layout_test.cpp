// The bands of a frame, and frame composition in every pixel format.
#include <gtest/gtest.h>

#include <vector>

#include "flip/flip_frame.h"

using namespace platform;
using namespace tabulon;

namespace {

// Which source row each target row shows after the bands are drawn in order
// (-1: not drawn); shrunk bands are marked by their source's first row.
struct RowOrigin {
    // Only has meaning once Row is 0 or more, because an undrawn row also carries this default.
    TFrameSource Source = TFrameSource::Text;
    int Row = -1;
};

// Replays the bands in list order, so a later band overwrites an earlier one where they overlap.
// Every band must lie within the h rows, as the target rows are indexed directly.
std::vector<RowOrigin> Origins(const TFrameLayout& l, int h) {
    std::vector<RowOrigin> rows(static_cast<size_t>(h));
    for (int i = 0; i < l.Count; ++i) {
        const TFrameBand& b = l.Bands[size_t(i)];
        for (int r = 0; r < b.Rows; ++r)
            rows[size_t(b.Top + r)] = {b.Source, b.Rows == b.SourceRows ? b.SourceTop + r : b.SourceTop};
    }
    return rows;
}

// Works out the expected source of each row from the phase and flap height alone. With h = 90 and
// a flap 30 high, a falling frame has text in rows 0-14, the old flap in 15-44 and the old lower
// half in 45-89; a rising one has text in 0-44, the new flap in 45-74 and the old half in 75-89.
TEST(FrameLayout, FullFramesCoverEveryRowOfBothHalvesButTheEdgeOnLowerHalf) {
    for (int f : {1, 2, 5, 10, 14, 15})
        for (int h : {1, 2, 7, 17, 90, 91})
            for (int k = 0; k <= f; ++k) {
                const TFrameLayout l = FrameLayout(k, f, h, true);
                const int half = h / 2, d = l.Geometry.FlapHeight;
                const std::vector<RowOrigin> rows = Origins(l, h);
                for (int y = 0; y < h; ++y) {
                    const RowOrigin& o = rows[size_t(y)];
                    SCOPED_TRACE(testing::Message() << "f=" << f << " h=" << h << " k=" << k << " y=" << y);
                    // An odd height leaves its last row outside both halves: h = 91 gives half =
                    // 45, so row 90 stays undrawn. With h = 1 that is the whole picture.
                    if (y >= 2 * half || (l.Geometry.Phase == TFlapPhase::EdgeOn && y >= half)) {
                        EXPECT_EQ(o.Row, -1);  // never written
                    } else if (y < half - d || (y < half && l.Geometry.Phase != TFlapPhase::Falling)) {
                        EXPECT_EQ(o.Source, TFrameSource::Text);
                        EXPECT_EQ(o.Row, y);
                    } else if (y < half) {  // the old upper flap, foreshortened
                        EXPECT_EQ(o.Source, TFrameSource::Previous);
                        // Origins gives a shrunk band's rows only its first source row, so exact
                        // rows can be checked only at full flap height.
                        if (d == half) {
                            EXPECT_EQ(o.Row, y);
                        }
                    } else if (l.Geometry.Phase == TFlapPhase::Rising && y < half + d) {  // the new lower flap
                        EXPECT_EQ(o.Source, TFrameSource::Text);
                        if (d == half) {
                            EXPECT_EQ(o.Row, y);
                        }
                    } else {  // the old lower half
                        EXPECT_EQ(o.Source, TFrameSource::Previous);
                        EXPECT_EQ(o.Row, y);
                    }
                }
            }
}

TEST(FrameLayout, IncrementalFramesLeaveOutOnlyTheOldLowerHalf) {
    for (int k = 0; k <= 14; ++k) {
        const TFrameLayout full = FrameLayout(k, 14, 90, true), part = FrameLayout(k, 14, 90, false);
        int j = 0;
        for (int i = 0; i < full.Count; ++i) {
            const TFrameBand& b = full.Bands[size_t(i)];
            // 45 is half of 90. The old upper flap also comes from Previous but starts above that
            // row, so it must stay in the incremental frame.
            if (b.Source == TFrameSource::Previous && b.Top >= 45) continue;
            ASSERT_LT(j, part.Count) << k;
            EXPECT_EQ(part.Bands[size_t(j)].Source, b.Source) << k;
            EXPECT_EQ(part.Bands[size_t(j)].Top, b.Top) << k;
            EXPECT_EQ(part.Bands[size_t(j)].Rows, b.Rows) << k;
            ++j;
        }
        // Catches surplus bands at the end of the incremental layout, which the loop never
        // reaches.
        EXPECT_EQ(j, part.Count) << k;
    }
}

// A picture whose rows differ: row y has colour (y * 7, 255 - y, x-independent).
TBitmap Striped(int w, int h, TPixelFormat pf, int seed) {
    // Blue does vary with x, as seed * 5 + x, so shifted columns show up too. Seed 3 at x = 2, y =
    // 10 gives (73, 225, 17).
    TBitmap b(w, h, TPixelFormat::pf32bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB((y * 7 + seed) & 255, (255 - y * 3) & 255, (seed * 5 + x) & 255));
    // Converting after drawing gives both formats the same source colours.
    b.SetPixelFormat(pf);
    return b;
}

TEST(ComposeFrame, TwentyFourBitPicturesComposeLikeThirtyTwoBitOnes) {
    constexpr int w = 9, h = 41, f = 9;
    const TBitmap text32 = Striped(w, h, TPixelFormat::pf32bit, 3), prev32 = Striped(w, h, TPixelFormat::pf32bit, 101);
    const TBitmap text24 = Striped(w, h, TPixelFormat::pf24bit, 3), prev24 = Striped(w, h, TPixelFormat::pf24bit, 101);
    for (bool full : {true, false})
        for (int k = 0; k <= f; ++k) {
            // New targets for each k mean that rows a frame leaves undrawn are compared in their
            // initial state, not with remains of the frame before.
            TBitmap out32(w, h, TPixelFormat::pf32bit), out24(w, h, TPixelFormat::pf24bit);
            ComposeFrame(out32, text32, prev32, k, f, w, h, full);
            ComposeFrame(out24, text24, prev24, k, f, w, h, full);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(out24.Pixel(x, y), out32.Pixel(x, y)) << "k=" << k << " full=" << full << " " << x << "," << y;
        }
}

}  // namespace
