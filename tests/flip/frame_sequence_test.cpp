// The frames of a flip, checked row by row on plain-colour and striped pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flip_probe.h"

using namespace platform;
using namespace tabulon;
using test_util::Probe;
using test_util::RowColour;
using test_util::SamePixels;

namespace {

// The two colours differ in all three channels, so a row from the wrong picture cannot compare
// equal. A plain colour ANDed with itself stays the same, so a shrunk flap keeps its exact colour.
constexpr TColor kOld = RGB(200, 30, 40);   // the previous picture
constexpr TColor kNew = RGB(20, 150, 210);  // the new text picture

// A label whose previous picture is `prev` and whose text picture is `next`,
// both plain, with frame 0 in its frame buffer.
void MakePlainFlip(Probe& label, int w, int h, int frames, TColor prev, TColor next) {
    label.hideText = true;
    label.SetAutoAnimate(false);
    label.SetHingeSize(0);
    label.SetFrames(frames);
    label.SetBounds(0, 0, w, h);
    label.ResizeImages();
    label.SetColor(prev);
    label.SetCurrentFrame(frames);
    label.Update();  // the text picture becomes prev, and frame F makes it the previous picture
    // Back to frame 0 before the new colour is painted. If frame F were still current, the next
    // Update would make `next` the previous picture as well, and no flip would be left to test.
    label.SetCurrentFrame(0);
    label.SetColor(next);
    label.Update();  // the text picture becomes next; frame 0 is drawn
}

// A picture whose row r clears its own bit, so an AND of rows tells which rows took part.
TBitmap StripedPicture(int w, int h, int shift) {
    TBitmap b(w, h, TPixelFormat::pf32bit);
    for (int y = 0; y < h; ++y) {
        // Row y clears bit (y + shift) % 24: with shift 11, row 14 clears bit 1 and becomes
        // 0xFFFFFD. The pattern repeats after 24 rows, so rows ANDed together must lie closer than
        // that to be told apart.
        const TColor c = TColor(0xFFFFFF & ~(1u << ((y + shift) % 24)));
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, c);
    }
    return b;
}

// Reference of the vertical shrink, worked in floating point: target row j of n
// ANDs the source rows whose centres fall inside it; that always includes the
// source row nearest to the target row's centre.
TColor ShrunkRow(const std::vector<TColor>& rows, int m, int n, int j) {
    // Shrinking 45 rows to 28, target row 0 takes source rows 0 and 1, whose centres map to 0.31
    // and 0.93, while target row 1 takes row 2 alone, at 1.56. With n above m some target rows
    // would get no source row, and the nearestIn check would fail.
    const int nearest = int(std::floor((j + 0.5) * m / n));
    bool nearestIn = false;
    uint32_t v = 0xFFFFFFFFu;
    for (int r = 0; r < m; ++r) {
        if (int(std::floor((r + 0.5) * n / m)) != j) continue;
        v &= uint32_t(rows[size_t(r)]);
        nearestIn |= r == nearest;
    }
    EXPECT_TRUE(nearestIn) << "row " << j << " of " << n << " from " << m;
    return TColor(v & 0xFFFFFF);
}

std::vector<TColor> Rows(const TBitmap& b) {
    std::vector<TColor> rows;
    for (int y = 0; y < b.Height(); ++y) rows.push_back(TColor(RowColour(b, y)));
    return rows;
}

}  // namespace

TEST(FlipGeometry, FourteenFramesOnNinetyRows) {
    // The heights match 45 * |cos(pi * k / 14)| rounded to the nearest row: k = 1 gives 43.87 and
    // so 44, k = 5 gives 19.52 and so 20. The -1 at the edge-on frame is a filler that is not
    // compared.
    const int expected[15] = {45, 44, 41, 35, 28, 20, 10, -1, 10, 20, 28, 35, 41, 44, 45};
    for (int k = 0; k <= 14; ++k) {
        SCOPED_TRACE(k);
        const TFrameGeometry g = FrameGeometry(k, 14, 90);
        const TFlapPhase phase = k < 7 ? TFlapPhase::Falling : k == 7 ? TFlapPhase::EdgeOn : TFlapPhase::Rising;
        EXPECT_EQ(g.Phase, phase);
        if (k != 7) {
            EXPECT_EQ(g.FlapHeight, expected[k]);
        }
    }
    EXPECT_DOUBLE_EQ(FrameGeometry(0, 14, 90).Theta, 0.0);
    EXPECT_NEAR(FrameGeometry(14, 14, 90).Theta, M_PI, 1e-15);
}

TEST(FlipGeometry, EdgeOnOnlyAtTheMiddleOfAnEvenCountAndFullFlapsAtBothEnds) {
    for (int f = 1; f <= 60; ++f) {
        for (int h : {0, 1, 2, 17, 90, 91, 300}) {
            for (int k = 0; k <= f; ++k) {
                const TFrameGeometry g = FrameGeometry(k, f, h);
                EXPECT_EQ(g.Phase == TFlapPhase::EdgeOn, 2 * k == f) << f << " " << h << " " << k;
                EXPECT_EQ(g.Phase == TFlapPhase::Falling, 2 * k < f) << f << " " << h << " " << k;
                EXPECT_GE(g.FlapHeight, 0);
                // Heights 0 and 1 have a half of 0 rows, so the two bounds together force an empty
                // flap there in all frames.
                EXPECT_LE(g.FlapHeight, h / 2);
            }
            EXPECT_EQ(FrameGeometry(0, f, h).FlapHeight, h / 2);
            EXPECT_EQ(FrameGeometry(f, f, h).FlapHeight, h / 2);
        }
    }
}

TEST(FlipFrames, EveryRowOfEveryFrameOfFourteenOnNinety) {
    Probe label;
    MakePlainFlip(label, 120, 90, 14, kOld, kNew);
    const int half = 45;
    const int flap[15] = {45, 44, 41, 35, 28, 20, 10, -1, 10, 20, 28, 35, 41, 44, 45};
    for (int k = 0; k <= 14; ++k) {
        SCOPED_TRACE(k);
        // Frames are drawn in rising order because frame 7 leaves the lower half as frame 6 left
        // it, and because drawing frame 14 overwrites the previous picture that the earlier frames
        // need.
        label.DrawFrame(k, true);
        const std::vector<TColor> rows = Rows(label.FrameBuffer());
        for (int y = 0; y < 90; ++y) {
            TColor want;
            if (k < 7) {
                // While falling, the uncovered rows above the flap are new: at k = 3 the flap is
                // 35 rows high, so rows 0 to 9 are new and the rest old.
                want = y < half - flap[k] ? kNew : kOld;
            } else if (k == 7) {
                want = y < half ? kNew : kOld;  // lower half left from frame 6
            } else {
                want = y < half + flap[k] ? kNew : kOld;
            }
            ASSERT_EQ(rows[size_t(y)], want) << "row " << y;
        }
        EXPECT_TRUE(SamePixels(label.Surface(), label.FrameBuffer()));
    }
}

TEST(FlipFrames, FrameZeroIsThePreviousAndTheLastFrameTheNewPicture) {
    for (int frames : {1, 2, 10, 14, 15}) {
        SCOPED_TRACE(frames);
        Probe label;
        MakePlainFlip(label, 40, 30, frames, kOld, kNew);
        label.DrawFrame(0, true);
        EXPECT_TRUE(SamePixels(label.FrameBuffer(), label.PreviousImage()));
        // Read before the last frame is drawn, because that frame replaces the previous picture.
        EXPECT_EQ(RowColour(label.PreviousImage(), 0), kOld);
        label.DrawFrame(frames, true);
        EXPECT_TRUE(SamePixels(label.FrameBuffer(), label.TextImage()));
        EXPECT_TRUE(SamePixels(label.PreviousImage(), label.TextImage()));
        EXPECT_EQ(RowColour(label.PreviousImage(), 29), kNew);
    }
}

TEST(FlipFrames, EdgeOnFrameWritesOnlyTheUpperHalf) {
    for (bool full : {true, false}) {
        Probe label;
        MakePlainFlip(label, 50, 40, 10, kOld, kNew);
        label.DrawFrame(6, true);  // a rising frame leaves part of the new flap below the hinge
        // Kept as an object of its own, because the next DrawFrame writes into the buffer that
        // FrameBuffer() gives access to. Rows 20 to 25 hold the new flap here, as 20 * |cos(0.6 *
        // pi)| rounds to 6.
        const TBitmap before = label.FrameBuffer();
        label.DrawFrame(5, full);
        const TBitmap& after = label.FrameBuffer();
        for (int y = 0; y < 20; ++y) EXPECT_EQ(RowColour(after, y), kNew) << y;
        for (int y = 20; y < 40; ++y) EXPECT_EQ(RowColour(after, y), RowColour(before, y)) << y;
        EXPECT_EQ(RowColour(after, 20), kNew);  // the flap of frame 6 is still there
    }
}

TEST(FlipFrames, OddFrameCountsHaveNoEdgeOnFrame) {
    for (int frames : {3, 9, 15}) {
        SCOPED_TRACE(frames);
        Probe label;
        MakePlainFlip(label, 30, 60, frames, kOld, kNew);
        for (int k = 0; k <= frames; ++k) EXPECT_NE(FrameGeometry(k, frames, 60).Phase, TFlapPhase::EdgeOn);
        const int firstRising = frames / 2 + 1;
        ASSERT_EQ(FrameGeometry(firstRising, frames, 60).Phase, TFlapPhase::Rising);
        ASSERT_EQ(FrameGeometry(firstRising - 1, frames, 60).Phase, TFlapPhase::Falling);
        // Partial frames build on the one before, so they are drawn in order. Frame 7 of 15 still
        // shows about three old rows above the hinge; without an edge-on frame to clear them, the
        // first rising frame has to.
        for (int k = 0; k < firstRising; ++k) label.DrawFrame(k, false);
        label.DrawFrame(firstRising, false);
        for (int y = 0; y < 30; ++y) EXPECT_EQ(RowColour(label.FrameBuffer(), y), kNew) << y;
    }
}

TEST(FlipFrames, OddHeightLeavesTheBottomRowUnwritten) {
    Probe label;
    MakePlainFlip(label, 33, 91, 14, kOld, kNew);
    // Both halves are 91 / 2 = 45 rows, which covers rows 0 to 89. Row 90 belongs to neither and
    // keeps the white that the resize gave it.
    EXPECT_EQ(RowColour(label.FrameBuffer(), 90), clWhite);
    for (bool full : {true, false}) {
        for (int k = 0; k <= 14; ++k) {
            label.DrawFrame(k, full);
            EXPECT_EQ(RowColour(label.FrameBuffer(), 90), clWhite) << k;
            EXPECT_NE(RowColour(label.FrameBuffer(), 89), clWhite) << k;
        }
    }
    // The text picture itself does reach the bottom row.
    EXPECT_EQ(RowColour(label.TextImage(), 90), kNew);
}

TEST(FlipFrames, ShrunkFlapsAndDroppedRows) {
    const int w = 16, h = 90, half = 45, frames = 14;
    Probe label;
    label.hideText = true;
    label.SetAutoAnimate(false);
    label.SetHingeSize(0);
    label.SetFrames(frames);
    label.SetBounds(0, 0, w, h);
    label.ResizeImages();
    // With shifts 0 and 11, old and new rows of the same index never clear the same bit, so a
    // mix-up of the two pictures shows on any row.
    const TBitmap oldPicture = StripedPicture(w, h, 0), newPicture = StripedPicture(w, h, 11);
    label.SetPicture(&oldPicture);
    label.SetCurrentFrame(frames);
    label.Update();
    label.SetCurrentFrame(0);
    label.SetPicture(&newPicture);
    label.Update();
    const std::vector<TColor> oldRows = Rows(oldPicture), newRows = Rows(newPicture);
    ASSERT_EQ(Rows(label.PreviousImage()), oldRows);
    ASSERT_EQ(Rows(label.TextImage()), newRows);
    // The falling flap is the upper half of the previous picture, the rising flap the lower half
    // of the new one; both are squeezed from 45 rows to FlapHeight.
    const std::vector<TColor> oldUpper(oldRows.begin(), oldRows.begin() + half);
    const std::vector<TColor> newLower(newRows.begin() + half, newRows.end());
    for (int k = 0; k <= frames; ++k) {
        SCOPED_TRACE(k);
        label.DrawFrame(k, true);
        const TFrameGeometry g = FrameGeometry(k, frames, h);
        const std::vector<TColor> rows = Rows(label.FrameBuffer());
        if (g.Phase == TFlapPhase::Falling) {
            for (int y = 0; y < half - g.FlapHeight; ++y) EXPECT_EQ(rows[size_t(y)], newRows[size_t(y)]);
            for (int j = 0; j < g.FlapHeight; ++j)
                EXPECT_EQ(rows[size_t(half - g.FlapHeight + j)], ShrunkRow(oldUpper, half, g.FlapHeight, j)) << j;
            for (int y = half; y < h; ++y) EXPECT_EQ(rows[size_t(y)], oldRows[size_t(y)]);
        } else if (g.Phase == TFlapPhase::Rising) {
            for (int y = 0; y < half; ++y) EXPECT_EQ(rows[size_t(y)], newRows[size_t(y)]);
            for (int j = 0; j < g.FlapHeight; ++j)
                EXPECT_EQ(rows[size_t(half + j)], ShrunkRow(newLower, half, g.FlapHeight, j)) << j;
            for (int y = half + g.FlapHeight; y < h; ++y) EXPECT_EQ(rows[size_t(y)], oldRows[size_t(y)]);
        }
    }
    // Some flap really dropped rows: frame 5 (20 rows from 45) ANDs rows 43 and 44
    // into its last row; the previous picture is the new one by now.
    label.DrawFrame(5, true);
    // Row 44 is row 19 of the 20-row flap. Source rows 43 and 44 clear bits 6 and 7, so the
    // expected colour is 0xFFFF3F.
    EXPECT_EQ(RowColour(label.FrameBuffer(), half - 1), TColor(newRows[44] & newRows[43] & 0xFFFFFF));
    EXPECT_NE(newRows[44], newRows[43]);
}

TEST(FlipFrames, StretchedPictureShrinksByTheSameRule) {
    const int w = 20, h = 60, rows = 137;
    Probe label;
    label.hideText = true;
    label.SetAutoAnimate(false);
    label.SetHingeSize(0);
    label.SetBounds(0, 0, w, h);
    label.ResizeImages();
    const TBitmap picture = StripedPicture(w, rows, 5);
    label.SetPicture(&picture);
    // Stretch itself asks for no repaint; the one pending from SetPicture does the work, so
    // Stretch must be set before the Update. The width already fits, so just the 137 rows are
    // squeezed into 60: target row 0 ANDs source rows 0 and 1, row 1 ANDs rows 2 to 4.
    label.SetStretch(true);
    label.Update();
    const std::vector<TColor> source = Rows(picture);
    for (int y = 0; y < h; ++y) EXPECT_EQ(RowColour(label.TextImage(), y), ShrunkRow(source, rows, h, y)) << y;
}

TEST(FlipFrames, TimerFramesEqualFullFramesWhenShownInOrder) {
    Probe timed, full;
    for (Probe* p : {&timed, &full}) {
        p->hideText = true;
        p->SetHingeSize(0);
        p->SetFrames(12);
        p->SetBounds(0, 0, 24, 41);
        const TBitmap picture = StripedPicture(24, 41, 0);
        p->SetPicture(&picture);
        p->SetAutoAnimate(false);
        p->ResizeImages();
        p->SetCurrentFrame(12);
        p->Update();
        p->SetCurrentFrame(0);
        p->Update();
    }
    timed.SetAutoAnimate(true);
    const TBitmap next = StripedPicture(24, 41, 9);
    for (Probe* p : {&timed, &full}) {
        p->SetPicture(&next);
        p->SetCaption("next");
        p->Update();
    }
    ASSERT_TRUE(timed.FlipTimer().Enabled());
    for (int k = 0; k <= 12; ++k) {
        // The first tick shows frame 0, so tick k + 1 is compared with frame k. A partial frame
        // that left a stale row behind would differ from the full one here.
        timed.TimerTick();
        full.DrawFrame(k, true);
        EXPECT_TRUE(SamePixels(timed.Surface(), full.Surface())) << k;
    }
}
