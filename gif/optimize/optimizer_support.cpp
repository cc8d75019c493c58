#include "gif/optimize/optimizer_support.h"

#include "gif/gif_image.h"

namespace tabulon {

TGIFGraphicControlExtension& EnsureGraphicControl(TGIFSubImage& frame) {
    if (frame.GraphicControl == nullptr) frame.Extensions.Add(new TGIFGraphicControlExtension(&frame));
    return *GraphicControlOf(frame);
}

}  // namespace tabulon
