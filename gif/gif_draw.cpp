// Drawing an image on a canvas, and stopping its painters.
#include "gif/gif_image.h"
#include "platform/canvas.h"

namespace tabulon {

void TGIFImage::Draw(platform::TCanvas& canvas, const platform::TRect& rect) {
    if (drawGuard_ || Empty()) return;
    drawGuard_ = true;
    struct Release {
        bool& guard;
        ~Release() { guard = false; }
    } release{drawGuard_};
    DrawStill(canvas, rect);
}

void TGIFImage::DrawStill(platform::TCanvas& canvas, const platform::TRect& rect) {
    (*Frames)[0]->DrawFrame(canvas, rect, (PaintOptions & poTile) != 0, (PaintOptions & poTransparent) != 0);
}

void TGIFImage::StopDraw() {}

void TGIFImage::DetachPainters() {}

std::unique_lock<std::recursive_mutex> TGIFImage::StopAndLockPainters() {
    StopDraw();
    return Painters.LockList();
}

}  // namespace tabulon
