// Drawing images and the animation painter: still frames, delays, speed, passes, events,
// kept exceptions, and stopping running painters before the image changes.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "common/gif_test_util.h"
#include "gif/extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "platform/core/canvas.h"
#include "platform/core/thread_sync.h"

using namespace tabulon;
using platform::RGB;
using platform::TBitmap;
using platform::TPixelFormat;

namespace {

// An image of n 2 x 2 frames, frame i filled with colour i of a global table, each with a
// graphic control of the given delay; a looping block on frame loopFrame when loopCount >= 0.
std::unique_ptr<TGIFImage> Animation(int n, int delay, int loopCount = -1, int loopFrame = 0) {
    auto image = std::make_unique<TGIFImage>();
    // The tests recognise frames by colour: index 0 shows as RGB(0, 255, 0), 1 as RGB(1, 254, 7)
    // and 2 as RGB(2, 253, 14). The frame number doubles as the colour index, so n has to stay
    // within this table.
    test_util::SetColors(image->Header->ColorMap, 8);
    for (int i = 0; i < n; ++i) {
        TGIFSubImage* f = test_util::AddFrame(*image, 0, 0, 2, 2);
        f->Pixels.assign(4, uint8_t(i));
        // A loopCount of -1 leaves the image without a looping block, which differs from 0, where
        // the block is there and holds the count 0. Negative counts therefore never reach the cast
        // to uint16_t.
        if (loopCount >= 0 && i == loopFrame) {
            auto* loop = new TGIFAppExtNSLoop(f);
            loop->LoopCount = uint16_t(loopCount);
            f->Extensions.Add(loop);
        }
        auto* gce = new TGIFGraphicControlExtension(f);
        gce->SetDelay(delay);
        f->Extensions.Add(gce);
    }
    return image;
}

// One FrameWait call with no overrun: speed is a percentage and expected is in milliseconds, apart
// from the -1 for speed 0 on a thread.
struct WaitCase {
    int delay;
    bool threaded;
    int speed;
    int expected;
};

// At speed 100 one delay unit makes 12 ms, so 10 gives 120. Delay 0 waits as long as 10, and
// delays 1 and 2 as long as 3, which is 36 ms. Speed divides the wait: 120 * 100 / 200 = 60, and
// 120 * 100 / 50 = 240. Without a thread the wait stops at 12000, where 5000 units would make
// 60000, and speed 0 gives that same limit.
TEST(GifPainter, FrameWaitRules) {
    const WaitCase cases[] = {
        {0, true, 100, 120},    {10, true, 100, 120},   {1, true, 100, 36},     {2, false, 100, 36},
        {5000, false, 100, 12000}, {5000, true, 100, 60000}, {10, true, 200, 60}, {10, true, 50, 240},
        {10, true, 0, -1},      {10, false, 0, 12000},
    };
    for (const WaitCase& c : cases)
        EXPECT_EQ(TGIFPainter::FrameWait(c.delay, c.threaded, c.speed, 0), c.expected)
            << c.delay << " " << c.threaded << " " << c.speed;
    // 120 - 40 / 2 = 100.
    EXPECT_EQ(TGIFPainter::FrameWait(10, true, 100, 40), 100);  // half the overrun comes off
}

// The frame is 2 x 2 and the rectangle 4 x 4, so pixel (3, 3) has the frame's colour only if the
// frame is stretched to the rectangle.
TEST(GifPainter, OneFrameIsDrawnDirectlyWithoutAPainter) {
    auto image = Animation(1, 10);
    TBitmap target(4, 4, TPixelFormat::pf32bit);
    int starts = 0;
    image->OnStartPaint = [&](TGIFPainter*) { ++starts; };
    image->Draw(target.Canvas(), platform::Rect(0, 0, 4, 4));
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(image->Painters.Count(), 0);
    EXPECT_EQ(target.Pixel(3, 3), RGB(0, 255, 0));
}

// loopCount and loopFrame are passed on to Animation; loops is the expected number of OnLoop
// calls, which counts jumps back and not passes.
struct PassCase {
    int loopCount;
    int loopFrame;
    std::vector<int> frames;  // the frames drawn, in order
    int loops;
};

// Without poThreaded, Draw returns only after the last pass, so the counters are final when they
// are checked. With count 3 on frame 1, frame 0 plays once and frames 1 and 2 play three times: 1
// + 3 * 2 = 7 frames with two jumps back.
TEST(GifPainter, UnthreadedPainterPlaysItsPasses) {
    const PassCase cases[] = {
        {-1, 0, {0, 1, 2}, 0},
        {0, 0, {0, 1, 2}, 0},  // endless only on a thread
        {3, 1, {0, 1, 2, 1, 2, 1, 2}, 2},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.loopCount);
        auto image = Animation(3, 1, c.loopCount, c.loopFrame);
        image->PaintOptions = uint16_t(image->PaintOptions & ~poThreaded);
        std::vector<int> drawn;
        int loops = 0, starts = 0, ends = 0, before = 0;
        image->OnStartPaint = [&](TGIFPainter*) { ++starts; };
        image->OnPaint = [&](TGIFPainter*) { ++before; };
        image->OnAfterPaint = [&](TGIFPainter* p) { drawn.push_back(p->ActiveImage); };
        image->OnLoop = [&](TGIFPainter*) { ++loops; };
        image->OnEndPaint = [&](TGIFPainter*) { ++ends; };
        TBitmap target(2, 2, TPixelFormat::pf32bit);
        // The bound checked below includes the wait after the last frame: at least 108 ms for 3
        // frames and 252 ms for 7.
        const auto t0 = std::chrono::steady_clock::now();
        image->Draw(target.Canvas(), platform::Rect(0, 0, 2, 2));
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_EQ(drawn, c.frames);
        EXPECT_EQ(before, int(c.frames.size()));
        EXPECT_EQ(loops, c.loops);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(image->Painters.Count(), 0);
        // Delay 1 is raised to 3: at least 36 ms a frame (a lower bound only).
        EXPECT_GE(took, std::chrono::milliseconds(36 * int(c.frames.size())));
        EXPECT_EQ(target.Pixel(0, 0), RGB(2, 253, 14));  // the last frame stays
    }
}

// Waits, serving the painters' main-thread calls, until the condition holds.
template <class F>
bool Await(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // serving any call.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Sleeps only when no call was waiting; after a served call the condition is tested again
        // at once.
        if (!platform::CheckSynchronize()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(GifPainter, ThreadedPainterLoopsUntilClearStopsIt) {
    auto image = Animation(3, 3, 0);
    std::vector<int> drawn;
    int ends = 0;
    // drawn has no lock, so this relies on the handler running in the thread that serves the
    // painter's calls, here the test's own inside Draw, Await and Clear.
    image->OnAfterPaint = [&](TGIFPainter* p) { drawn.push_back(p->ActiveImage); };
    image->OnEndPaint = [&](TGIFPainter*) { ++ends; };
    TBitmap target(6, 6, TPixelFormat::pf32bit);
    image->Draw(target.Canvas(), platform::Rect(0, 0, 6, 6));
    ASSERT_FALSE(drawn.empty());  // Draw returns once the first frame is visible
    EXPECT_EQ(target.Pixel(5, 5), RGB(0, 255, 0));
    EXPECT_EQ(image->Painters.Count(), 1);
    TGIFPainter* first = image->CurrentPainter;
    ASSERT_NE(first, nullptr);
    // The same target keeps the painter.
    image->Draw(target.Canvas(), platform::Rect(0, 0, 6, 6));
    EXPECT_EQ(image->CurrentPainter, first);
    ASSERT_TRUE(Await([&] { return drawn.size() >= 7; }));  // past the end: it loops
    // Only the first seven entries are compared, as more frames may have been drawn by the time
    // Await returns.
    EXPECT_EQ((std::vector<int>(drawn.begin(), drawn.begin() + 7)), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    // The painter would loop for ever, and the handlers and the canvas refer to locals that are
    // destroyed before image, so it has to be stopped inside the test.
    image->Clear();
    EXPECT_EQ(image->Painters.Count(), 0);
    EXPECT_EQ(image->CurrentPainter, nullptr);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(image->Empty());
}

TEST(GifPainter, AnotherRectangleReplacesThePainter) {
    // Delay 50 is 600 ms a frame and the loop is endless, so the first painter is still active
    // when the second Draw comes with a new rectangle.
    auto image = Animation(2, 50, 0);
    TBitmap target(8, 8, TPixelFormat::pf32bit);
    int starts = 0;
    image->OnStartPaint = [&](TGIFPainter*) { ++starts; };
    image->Draw(target.Canvas(), platform::Rect(0, 0, 4, 4));
    image->Draw(target.Canvas(), platform::Rect(0, 0, 8, 8));
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(image->Painters.Count(), 1);
    auto hold = image->StopAndLockPainters();
    EXPECT_EQ(image->Painters.Count(), 0);
    EXPECT_EQ(image->CurrentPainter, nullptr);
}

TEST(GifPainter, NoPainterStartsWhilePaintersAreHeld) {
    auto image = Animation(2, 50, 0);
    image->PaintOptions = uint16_t(image->PaintOptions | poDirectDraw);
    TBitmap target(4, 4, TPixelFormat::pf32bit);
    int starts = 0;
    image->OnStartPaint = [&](TGIFPainter*) { ++starts; };
    {
        // The hold lasts as long as this object. Draw still returns normally meanwhile, and the
        // closing brace releases the hold, so that the next Draw can start a painter.
        auto hold = image->StopAndLockPainters();
        image->Draw(target.Canvas(), platform::Rect(0, 0, 4, 4));
        EXPECT_EQ(starts, 0);
        EXPECT_EQ(image->Painters.Count(), 0);
        EXPECT_EQ(image->CurrentPainter, nullptr);
    }
    image->Draw(target.Canvas(), platform::Rect(0, 0, 4, 4));
    EXPECT_EQ(image->Painters.Count(), 1);
    EXPECT_NE(image->CurrentPainter, nullptr);
    image->StopDraw();
    EXPECT_EQ(starts, 1);
}

TEST(GifPainter, StopWakesAPainterSleepingInALongDelay) {
    auto image = Animation(2, 65535, 0);
    // 65535 * 12 ms * 100 / 1 is 78,642,000 ms, nearly 22 hours.
    image->SpeedPercent = 1;  // close to a day before frame 1
    std::vector<int> drawn;
    int ends = 0;
    image->OnAfterPaint = [&](TGIFPainter* p) { drawn.push_back(p->ActiveImage); };
    image->OnEndPaint = [&](TGIFPainter*) { ++ends; };
    TBitmap target(2, 2, TPixelFormat::pf32bit);
    image->Draw(target.Canvas(), platform::Rect(0, 0, 2, 2));
    ASSERT_EQ(image->Painters.Count(), 1);
    // Taken before the stopper starts, because StopDraw resets CurrentPainter.
    TGIFPainter* painter = image->CurrentPainter;
    ASSERT_NE(painter, nullptr);
    // StopDraw runs on a thread of its own (serving the painter's calls there), so that a
    // painter that sleeps on fails the test instead of hanging it.
    std::promise<void> stopped;
    std::future<void> done = stopped.get_future();
    std::thread stopper([&] {
        image->StopDraw();
        stopped.set_value();
    });
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "StopDraw did not wake the sleeping painter";
        painter->Wake();  // lets it end all the same
    }
    // The join has to come before the checks: the handlers may have run in the stopper thread, and
    // drawn and ends are plain variables.
    stopper.join();
    // Waking ends the painter without drawing frame 1.
    EXPECT_EQ(drawn, std::vector<int>{0});
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(image->Painters.Count(), 0);
    EXPECT_EQ(image->CurrentPainter, nullptr);
}

TEST(GifPainter, ExceptionInThePainterIsRaisedWhenItIsFreed) {
    auto image = Animation(2, 3);
    image->OnPaint = [](TGIFPainter*) { throw std::runtime_error("paint failed"); };
    TBitmap target(2, 2, TPixelFormat::pf32bit);
    // Draw waits for the first frame, finds the painter ended and frees it.
    try {
        image->Draw(target.Canvas(), platform::Rect(0, 0, 2, 2));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "paint failed");
    }
    EXPECT_EQ(image->Painters.Count(), 0);
    // Clear must not raise the exception a second time, since Draw has already delivered it.
    image->OnPaint = nullptr;
    EXPECT_NO_THROW(image->Clear());
}

TEST(GifPainter, DisposalRestoresBackgroundOrPreviousPicture) {
    struct Case {
        int disposal;
        platform::TColor left;  // the left pixel after frame 1 (which only covers the right half)
    };
    // The disposal belongs to frame 0 and takes effect before frame 1 is drawn. 1 keeps frame 0's
    // colour, 2 fills with BackdropColor, and 3 brings back what the canvas held before frame 0.
    // The three colours differ, so no result can pass for another.
    for (const Case& c : {Case{1, RGB(0, 255, 0)}, Case{2, RGB(9, 9, 9)}, Case{3, RGB(200, 0, 0)}}) {
        SCOPED_TRACE(c.disposal);
        TGIFImage image;
        test_util::SetColors(image.Header->ColorMap, 4);
        image.BackdropColor = RGB(9, 9, 9);
        image.PaintOptions = uint16_t(image.PaintOptions & ~poThreaded);
        TGIFSubImage* a = test_util::AddFrame(image, 0, 0, 2, 1);
        a->Pixels = {0, 0};
        auto* gce = new TGIFGraphicControlExtension(a);
        gce->SetDelay(3);
        gce->SetDisposal(TGIFDisposal(c.disposal));
        a->Extensions.Add(gce);
        TGIFSubImage* b = test_util::AddFrame(image, 1, 0, 1, 1);
        b->Pixels = {1};
        TBitmap target(2, 1, TPixelFormat::pf32bit);
        // Disposal 3 needs a known picture on the canvas before Draw; this fill is what it
        // restores.
        target.Canvas().Brush.Color = RGB(200, 0, 0);
        target.Canvas().FillRect(platform::Rect(0, 0, 2, 1));
        image.Draw(target.Canvas(), platform::Rect(0, 0, 2, 1));
        EXPECT_EQ(target.Pixel(0, 0), c.left);
        EXPECT_EQ(target.Pixel(1, 0), RGB(1, 254, 7));
    }
}

}  // namespace
