#pragma once
// Small model operations the optimisers share.
#include <cstdint>

#include "gif/color_map.h"
#include "gif/extensions.h"
#include "gif/gif_items.h"

namespace tabulon {

inline TGIFGraphicControlExtension* GraphicControlOf(const TGIFSubImage& frame) {
    return frame.GraphicControl;
}

inline int DisposalOf(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* gce = GraphicControlOf(frame);
    return gce != nullptr ? gce->Disposal() : 0;
}

inline int TransparentIndexOf(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* gce = GraphicControlOf(frame);
    return frame.Transparent && gce != nullptr ? gce->TransparentColorIndex() : -1;
}

// The frame's graphic control, appended to its extensions when it has none.
TGIFGraphicControlExtension& EnsureGraphicControl(TGIFSubImage& frame);

}  // namespace tabulon
