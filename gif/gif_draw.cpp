// Drawing an image on a canvas: one frame directly, an animation through a painter; stopping
// and freeing painters.
#include <algorithm>

#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "platform/core/canvas.h"
#include "platform/core/scope_exit.h"
#include "platform/core/thread_sync.h"

namespace tabulon {

// Draws an image either as a still first frame or as an animation run by a painter, and ends
// painters again. Unless drawing directly, the painter works on bitmap_, and Draw copies that
// buffer to the canvas. The painter list is shared state reached under its lock. Ending goes in
// two steps: StopDraw asks the painters to stop and waits, then ReapPainters frees them and passes
// on their errors.
TGIFPainterList::TGIFPainterList() = default;
// Defined where the painter type is complete, as destroying the owned painters requires.
TGIFPainterList::~TGIFPainterList() = default;

int TGIFPainterList::Count() {
    auto lock = Lock();
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](auto& p) { return p->Image != nullptr; }));
}

// Holds are counted, so several can overlap; Draw starts no new painter until the last one is
// gone.
TGIFPainterList::THold::THold(TGIFPainterList& list) : list_(&list) {
    auto lock = list_->Lock();
    ++list_->holds_;
}

TGIFPainterList::THold::~THold() {
    if (list_ == nullptr) return;
    auto lock = list_->Lock();
    --list_->holds_;
}

void TGIFImage::Draw(platform::TCanvas& canvas, const platform::TRect& rect) {
    // Drawing can run handlers that ask to draw again; the guard makes such a nested call return
    // at once.
    if (drawGuard_ || Empty()) return;
    drawGuard_ = true;
    auto release = platform::OnScopeExit([this] { drawGuard_ = false; });
    ReapPainters();
    if (Frames->Count() == 1 || (PaintOptions & poAnimate) == 0) {
        DrawStill(canvas, rect);
        return;
    }
    const bool direct = (PaintOptions & poDirectDraw) != 0;
    const bool sameTarget =
        CurrentPainter != nullptr && CurrentPainter->TargetCanvas == &canvas && CurrentPainter->TargetRect == rect;
    // The buffer already shows the animation for this target, or what was left when no painter is
    // current, so copying it is enough and nothing restarts.
    if (bitmap_ && !direct && (sameTarget || CurrentPainter == nullptr)) {
        DrawBitmap(canvas, rect);
        return;
    }
    if (sameTarget) return;
    {
        auto lock = Painters.Lock();
        if (Painters.Held()) return;
    }
    if (TGIFPainter* current = CurrentPainter) {
        current->Stop();
        // Waits for the old painter to end, since it may still be drawing on the bitmap_ that is
        // replaced below.
        platform::ServeUntil([current] { return current->Finished(); });
    }
    TGIFPainter* painter = nullptr;
    if (direct) {
        painter = TGIFPainter::Start(*this, PaintOptions, rect, canvas);
    } else {
        auto bitmap = std::make_unique<platform::TBitmap>(Width(), Height(), platform::TPixelFormat::pf32bit);
        // Starts the buffer from what the canvas shows in rect, so that background remains behind
        // the frames. OnChange is attached only afterwards, so this copy notifies nobody.
        platform::StretchBlt(*bitmap, platform::Rect(0, 0, Width(), Height()), canvas.Bitmap(), rect,
                             platform::cmSrcCopy, false);
        bitmap->OnChange = [this](platform::TGraphic&) { NotifyChanged(); };
        bitmap_ = std::move(bitmap);
        painter = TGIFPainter::Start(*this, PaintOptions, platform::Rect(0, 0, Width(), Height()), bitmap_->Canvas());
    }
    // A painter that has already ended must not become current, as ReapPainters below frees it.
    if (painter != nullptr && !painter->Finished()) {
        painter->TargetCanvas = &canvas;
        painter->TargetRect = rect;
        CurrentPainter = painter;
    }
    if (painter != nullptr && !direct) {
        platform::ServeUntil([painter] { return painter->FirstFrameShown(); });
        DrawBitmap(canvas, rect);
    }
    ReapPainters();
}

void TGIFImage::DrawStill(platform::TCanvas& canvas, const platform::TRect& rect) {
    (*Frames)[0]->DrawFrame(canvas, rect, (PaintOptions & poTile) != 0, (PaintOptions & poTransparent) != 0);
}

void TGIFImage::DrawBitmap(platform::TCanvas& canvas, const platform::TRect& rect) {
    if (!bitmap_) return;
    const platform::TRect all = platform::Rect(0, 0, bitmap_->Width(), bitmap_->Height());
    if ((PaintOptions & poTile) == 0) {
        platform::StretchBlt(canvas.Bitmap(), rect, *bitmap_, all, platform::cmSrcCopy, false);
        return;
    }
    for (int y = rect.Top; y < rect.Bottom; y += all.Bottom)
        for (int x = rect.Left; x < rect.Right; x += all.Right)
            platform::StretchBlt(canvas.Bitmap(), platform::Rect(x, y, x + all.Right, y + all.Bottom), *bitmap_, all,
                                 platform::cmSrcCopy, false);
}

void TGIFImage::StopDraw() {
    // Painters started meanwhile by a handler are stopped too.
    platform::ServeUntil([this] {
        auto lock = Painters.Lock();
        bool ended = true;
        for (auto& p : Painters.Items()) {
            // Stop is called on every painter in each round, before the results are combined, so
            // one slow painter does not delay the others. An empty list counts as ended.
            p->Stop();
            ended = ended && p->Finished();
        }
        return ended;
    });
    ReapPainters();
}

void TGIFImage::ReapPainters() {
    // Ended painters are moved out under the lock and waited for after its release, so
    // WaitAndRaise does not run with the list locked.
    std::vector<std::unique_ptr<TGIFPainter>> ended;
    {
        auto lock = Painters.Lock();
        auto& items = Painters.Items();
        for (auto& p : items)
            if (p->Finished()) ended.push_back(std::move(p));
        std::erase(items, nullptr);
    }
    std::exception_ptr first;
    for (auto& p : ended) {
        try {
            p->WaitAndRaise();
        } catch (...) {
            // Only the first error is kept, and it is rethrown once every ended painter has been
            // waited for.
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

TGIFPainterList::THold TGIFImage::StopAndLockPainters() {
    // The hold comes before the stop, so Draw cannot start a painter in between; if StopDraw
    // throws, the hold is released.
    TGIFPainterList::THold hold(Painters);
    StopDraw();
    return hold;
}

}  // namespace tabulon
