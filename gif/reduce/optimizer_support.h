#pragma once
// Small model operations the optimisers share.
#include <cstdint>

#include "gif/color_map.h"
#include "gif/extensions.h"
#include "gif/gif_items.h"

namespace tabulon {

inline TGIFGraphicControlExtension* GraphicControlOf(const TGIFSubImage& frame) {
    return static_cast<TGIFGraphicControlExtension*>(frame.GraphicControl);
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

// Appends a colour; "Color table overflow" when the table is full.
int AppendColorTo(TGIFColorMap& map, TGIFColor color);

// Sorts the table by decreasing use, dropping unused entries from its end; answers whether
// the table was marked sorted.
bool SortColorMapByUse(TGIFColorMap& map);

// Drops what was drawn from the frame's pixels and colours.
void DiscardFrameCaches(TGIFSubImage& frame);

// Stops the image's painters and holds its painter list for the lifetime of the guard.
class TPainterGuard {
public:
    explicit TPainterGuard(TGIFImage& image);
    ~TPainterGuard();
    TPainterGuard(const TPainterGuard&) = delete;
    TPainterGuard& operator=(const TPainterGuard&) = delete;

private:
    TGIFImage& image_;
};

}  // namespace tabulon
