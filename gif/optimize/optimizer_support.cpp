/*
 * Gives a frame a graphic control when it lacks one, and judges from disposals and the first
 * non-empty frame's rectangle whether background shows.
 */
#include "gif/optimize/optimizer_support.h"

#include "gif/gif_image.h"

namespace tabulon {

TGIFGraphicControlExtension& EnsureGraphicControl(TGIFSubImage& frame) {
    if (frame.GraphicControl == nullptr) frame.Extensions.Add(new TGIFGraphicControlExtension(&frame));
    return *GraphicControlOf(frame);
}

bool BackgroundShows(TGIFImage& image) {
    auto& frames = *image.Frames;
    const TGIFSubImage* first = nullptr;
    for (int i = 0; i < frames.Count(); ++i) {
        const TGIFSubImage& f = *frames[i];
        if (DisposalOf(f) == TGIFDisposal::RestoreBackground) return true;
        if (first == nullptr && !f.Empty()) first = &f;
    }
    // Without a non-empty frame everything is background. On a 100 x 80 screen, a first frame of
    // 100 x 79 at 0, 0 leaves one row uncovered.
    return first == nullptr || first->Left() > 0 || first->Top() > 0 ||
           first->Left() + first->Width() < image.Header->LogicalWidth ||
           first->Top() + first->Height() < image.Header->LogicalHeight;
}

}  // namespace tabulon
