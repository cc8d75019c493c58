// Drawing an image on a canvas: one frame directly, an animation through a painter; stopping
// and freeing painters.
#include <thread>

#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "platform/core/canvas.h"
#include "platform/core/thread_sync.h"

namespace tabulon {

namespace {
// Lets painters' main-thread calls run while the main thread waits for them.
void ServePainters() {
    if (!platform::CheckSynchronize()) std::this_thread::yield();
}
}  // namespace

void TGIFImage::Draw(platform::TCanvas& canvas, const platform::TRect& rect) {
    if (drawGuard_ || Empty()) return;
    drawGuard_ = true;
    struct Release {
        bool& guard;
        ~Release() { guard = false; }
    } release{drawGuard_};
    ReapPainters();
    if (Frames->Count() == 1 || (PaintOptions & poAnimate) == 0) {
        DrawStill(canvas, rect);
        return;
    }
    const bool direct = (PaintOptions & poDirectDraw) != 0;
    TGIFPainter* painter = nullptr;
    {
        auto lock = Painters.LockList();
        const bool sameTarget = CurrentPainter != nullptr && CurrentPainter->TargetCanvas == &canvas &&
                                CurrentPainter->TargetRect == rect;
        if (bitmap_ && !direct && (sameTarget || CurrentPainter == nullptr)) {
            DrawBitmap(canvas, rect);
            return;
        }
        if (sameTarget) return;
        if (TGIFPainter* current = CurrentPainter) {
            current->Stop();
            while (!current->Finished()) ServePainters();
        }
        if (direct) {
            painter = TGIFPainter::Start(*this, PaintOptions, rect, canvas);
        } else {
            auto bitmap = std::make_unique<platform::TBitmap>(Width(), Height(), platform::TPixelFormat::pf32bit);
            platform::StretchBlt(*bitmap, platform::Rect(0, 0, Width(), Height()), canvas.Bitmap(), rect,
                                 platform::cmSrcCopy, false);
            bitmap->OnChange = [this](platform::TGraphic&) { NotifyChanged(); };
            bitmap_ = std::move(bitmap);
            painter = TGIFPainter::Start(*this, PaintOptions, platform::Rect(0, 0, Width(), Height()),
                                         bitmap_->Canvas());
        }
        if (painter != nullptr && !painter->Finished()) {
            painter->TargetCanvas = &canvas;
            painter->TargetRect = rect;
            CurrentPainter = painter;
        }
    }
    if (painter != nullptr && !direct) {
        while (!painter->FirstFrameShown()) ServePainters();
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
    for (;;) {
        {
            auto lock = Painters.LockList();
            if (Painters.Items().empty()) break;
            for (TGIFPainter* p : Painters.Items()) p->Stop();
        }
        ServePainters();
    }
    ReapPainters();
}

void TGIFImage::ReapPainters() {
    std::vector<std::unique_ptr<TGIFPainter>> ended;
    {
        auto lock = Painters.LockList();
        for (auto& p : painterStore_)
            if (p->Finished()) ended.push_back(std::move(p));
        std::erase(painterStore_, nullptr);
    }
    std::exception_ptr first;
    for (auto& p : ended) {
        try {
            p->WaitAndRaise();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void TGIFImage::DetachPainters() {
    for (TGIFPainter* p : Painters.Items()) p->Image = nullptr;
    Painters.Items().clear();
    CurrentPainter = nullptr;
}

std::unique_lock<std::recursive_mutex> TGIFImage::StopAndLockPainters() {
    StopDraw();
    return Painters.LockList();
}

}  // namespace tabulon
