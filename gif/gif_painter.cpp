/*
 * Plays a GIF's frames onto a canvas, pausing after each one and undoing it as its disposal method
 * asks. Start lists a new painter with the image and enters Execute on a thread or directly;
 * Execute wraps Run, then detaches the painter and sets finished_ last. Run hands image access and
 * handlers to platform::Synchronize and sleeps in Pause. The flags and the kept exception are
 * shared under mutex_, while previousDisposal_, previousArea_ and saved_ carry the state from one
 * PaintFrame to the next.
 */
#include "gif/gif_painter.h"

#include <algorithm>
#include <chrono>

#include "gif/extensions.h"
#include "platform/core/canvas.h"
#include "platform/core/event_loop.h"
#include "platform/core/thread_priority.h"
#include "platform/core/thread_sync.h"

namespace tabulon {

using Clock = std::chrono::steady_clock;

TGIFPainter::TGIFPainter(TGIFImage& image, platform::TCanvas& canvas, const platform::TRect& rect, uint16_t options)
    : Image(&image), Canvas(canvas), Rect(rect), DrawOptions(options) {}

TGIFPainter::~TGIFPainter() = default;

// With a delay of 10, full speed and an overrun of 30 ms the wait is 120 - 15 = 105 ms; at 200
// percent it is 52.
int TGIFPainter::FrameWait(int delay, bool threaded, int speedPercent, int overrunMs) {
    if (delay == 0) delay = 10;
    delay = std::max(delay, 3);
    if (!threaded) delay = std::min(delay, 1000);
    if (speedPercent < 1) return threaded ? -1 : 12000;
    // Held at 0 because a negative result would make a threaded Pause wait until woken.
    const int ms = std::max(delay * 12 - overrunMs / 2, 0);
    return static_cast<int>(int64_t(ms) * 100 / speedPercent);
}

TGIFPainter* TGIFPainter::Start(TGIFImage& image, uint16_t options, const platform::TRect& rect,
                                platform::TCanvas& canvas) {
    if (image.Empty() || rect.Width() <= 0 || rect.Height() <= 0) return nullptr;
    // A single frame needs no thread: it runs here, and without poAnimate Run ends after one pass.
    if (image.Frames->Count() == 1) options = static_cast<uint16_t>(options & ~(poThreaded | poAnimate));
    auto owner = std::make_unique<TGIFPainter>(image, canvas, rect, options);
    TGIFPainter* painter = owner.get();
    painter->OnStartPaint = image.OnStartPaint;
    painter->OnLoop = image.OnLoop;
    painter->OnPaint = image.OnPaint;
    painter->OnAfterPaint = image.OnAfterPaint;
    painter->OnEndPaint = image.OnEndPaint;
    {
        // The held test and the insertion share one lock, so a hold cannot slip in between. The
        // lock ends before the painter runs, since Unregister takes it too.
        auto lock = image.Painters.Lock();
        if (image.Painters.Held()) return nullptr;
        image.Painters.Items().push_back(std::move(owner));
    }
    if (painter->Threaded()) {
        const bool idle = image.PainterPriority == 0;
        painter->thread_ = std::jthread([painter, idle](std::stop_token stop) {
            // Of the priority levels only the lowest, idle, means anything under the default
            // time-sharing policy.
            if (idle) platform::SetIdlePriority();
            painter->Execute(stop);
        });
    } else {
        // Returns only when the painting is over; an exception is kept in error_ and does not
        // reach Start's caller.
        painter->Execute(painter->ownStop_.get_token());
    }
    return painter;
}

// Needs no Wake: the waits in Pause take the stop token and return on the request.
void TGIFPainter::Stop() {
    if (Threaded())
        thread_.request_stop();
    else
        ownStop_.request_stop();
}

void TGIFPainter::Wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays set until a threaded Pause consumes it, so a wake that comes before the sleep is
        // not lost. Unthreaded pauses ignore it.
        woken_ = true;
    }
    wake_.notify_all();
}

bool TGIFPainter::Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

bool TGIFPainter::FirstFrameShown() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counting finished_ keeps a waiter from hanging when the painter ends without drawing.
    return firstShown_ || finished_;
}

void TGIFPainter::WaitAndRaise() {
    if (thread_.joinable()) thread_.join();
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap empties error_, so a second call raises nothing.
        std::swap(error, error_);
    }
    if (error) std::rethrow_exception(error);
}

void TGIFPainter::Signal(bool& flag) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Run signals after every frame; only the first change of the flag notifies.
        if (flag) return;
        flag = true;
    }
    platform::NotifySynchronize();
}

void TGIFPainter::Execute(std::stop_token stop) {
    try {
        Run(stop);
    } catch (...) {
        // An exception leaving the thread function would terminate the program, so it is stored
        // for WaitAndRaise.
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = std::current_exception();
    }
    try {
        // A failure here is dropped so that finished_ is still signalled.
        Unregister();
    } catch (...) {
    }
    Signal(finished_);
}

// Cuts the links between image and painter, but leaves the painter in the image's list.
void TGIFPainter::Unregister() {
    platform::Synchronize([this] {
        if (Image == nullptr) return;
        auto lock = Image->Painters.Lock();
        if (Image->CurrentPainter == this) Image->CurrentPainter = nullptr;
        Image = nullptr;
    });
    saved_.reset();
}

void TGIFPainter::Notify(const TGIFPainterEvent& handler) {
    if (handler) platform::Synchronize([&] { handler(this); });
}

void TGIFPainter::Pause(int ms, std::stop_token stop) {
    if (Threaded()) {
        std::unique_lock<std::mutex> lock(mutex_);
        auto woken = [this] { return woken_; };
        if (ms < 0)
            wake_.wait(lock, stop, woken);
        else
            wake_.wait_for(lock, stop, std::chrono::milliseconds(ms), woken);
        // Uses up the wake, so the next pause sleeps its full time.
        woken_ = false;
        return;
    }
    // Sleeps in slices of at most 100 ms with events processed between them: 250 ms becomes about
    // 100, 100 and 50. The mutex is not held during ProcessEvents, whose handlers may call Wake or
    // Finished.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (auto now = Clock::now(); now < end && !stop.stop_requested(); now = Clock::now()) {
        platform::ProcessEvents();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, stop, std::min(left, std::chrono::milliseconds(100)), [] { return false; });
    }
}

void TGIFPainter::Run(std::stop_token stop) {
    Notify(OnStartPaint);
    // Without a loop extension one pass is played. A count of 3 replaces passes during the first
    // pass and gives three in all; 0 is endless only when threaded.
    int passes = 1, loopStart = 0, overrun = 0;
    bool loopSeen = false, endless = false, firstPass = true;
    const bool alwaysLoop = Threaded() && (DrawOptions & poLoopForever) != 0;
    while (!stop.stop_requested()) {
        int count = 0;
        // Counted anew for each pass, as the image may have changed or been detached meanwhile.
        platform::Synchronize([&] { count = Image != nullptr ? Image->Frames->Count() : 0; });
        if (count == 0) break;
        // Later passes start at the frame that carried the loop extension, not at frame 0.
        for (int i = firstPass ? 0 : loopStart; i < count && !stop.stop_requested(); ++i) {
            int delay = 0, loops = 0, speed = 100;
            bool found = false;
            platform::Synchronize([&] {
                PaintFrame(i, delay, found, loops);
                if (Image != nullptr) speed = Image->SpeedPercent;
            });
            Signal(firstShown_);
            if (found && !loopSeen) {
                loopSeen = true;
                loopStart = i;
                passes = loops;
                endless = Threaded() && loops == 0;
            }
            const int wait = FrameWait(delay, Threaded(), speed, overrun);
            const auto started = Clock::now();
            Pause(wait, stop);
            const int took = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
            // Only lateness of the pause counts, not drawing time: a wait of 120 ms that took 150
            // leaves 30. A pause cut short leaves 0.
            overrun = wait >= 0 ? std::max(took - wait, 0) : 0;
        }
        if (stop.stop_requested()) break;
        --passes;
        if ((DrawOptions & poAnimate) == 0 || (DrawOptions & poLoop) == 0) break;
        if (passes <= 0 && !endless && !alwaysLoop) break;
        firstPass = false;
        Notify(OnLoop);
    }
    // Also reached after a stop, but not when a step throws.
    Notify(OnEndPaint);
}

namespace {
platform::TColor BackgroundColor(TGIFImage& image) {
    if (image.BackdropColor != platform::clNone) return image.BackdropColor;
    TGIFColorMap& global = image.Header->ColorMap;
    // The index is clamped to the table: index 12 with 4 entries takes entry 3.
    if (global.Count() > 0) return global[std::min<int>(image.Header->BackgroundIndex, global.Count() - 1)].Color();
    return platform::ColorToRGB(platform::clWindow);
}
}  // namespace

void TGIFPainter::PaintFrame(int i, int& delay, bool& loopFound, int& loopCount) {
    // The image may have been detached or lost frames since Run counted them.
    if (Image == nullptr || i >= Image->Frames->Count()) {
        Stop();
        return;
    }
    TGIFImage& image = *Image;
    ActiveImage = i;
    if (OnPaint) OnPaint(this);
    platform::TBitmap& target = Canvas.Bitmap();
    // The previous frame is undone only now, so it stays visible for its whole delay; at a loop
    // this undoes the last frame of the pass before.
    if (previousDisposal_ == TGIFDisposal::RestoreBackground) {
        Canvas.Brush.Color = BackgroundColor(image);
        Canvas.Brush.Style = platform::TBrushStyle::bsSolid;
        Canvas.FillRect(previousArea_);
    } else if (previousDisposal_ == TGIFDisposal::RestorePrevious && saved_) {
        platform::StretchBlt(target, previousArea_, *saved_, platform::Rect(0, 0, saved_->Width(), saved_->Height()),
                             platform::cmSrcCopy, false);
    }
    TGIFSubImage& frame = *(*image.Frames)[i];
    const platform::TRect area = frame.TargetRect(Rect);
    const TGIFDisposal disposal =
        frame.GraphicControl != nullptr ? frame.GraphicControl->Disposal() : TGIFDisposal::None;
    // Must come after the undo above and before DrawFrame, so that the copy holds the picture
    // without this frame.
    if (disposal == TGIFDisposal::RestorePrevious && area.Width() > 0 && area.Height() > 0) {
        saved_ = std::make_unique<platform::TBitmap>(area.Width(), area.Height(), platform::TPixelFormat::pf32bit);
        platform::StretchBlt(*saved_, platform::Rect(0, 0, area.Width(), area.Height()), target, area,
                             platform::cmSrcCopy, false);
    }
    frame.DrawFrame(Canvas, Rect, (DrawOptions & poTile) != 0, (DrawOptions & poTransparent) != 0);
    previousDisposal_ = disposal;
    previousArea_ = area;
    // No graphic control gives 0, which FrameWait turns into 10.
    delay = frame.GraphicControl != nullptr ? frame.GraphicControl->Delay() : 0;
    for (int e = 0; e < frame.Extensions.Count(); ++e) {
        if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(frame.Extensions[e])) {
            loopFound = true;
            loopCount = loop->LoopCount;
            break;
        }
    }
    if (OnAfterPaint) OnAfterPaint(this);
}

}  // namespace tabulon
