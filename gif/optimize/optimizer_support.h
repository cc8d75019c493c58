#pragma once
// Small model operations the optimisers share.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gif/color_map.h"
#include "gif/extensions.h"
#include "gif/gif_items.h"
#include "gif/pixel_runs.h"

namespace tabulon {

class TGIFImage;

inline TGIFGraphicControlExtension* GraphicControlOf(const TGIFSubImage& frame) {
    return frame.GraphicControl;
}

inline TGIFDisposal DisposalOf(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* gce = GraphicControlOf(frame);
    return gce != nullptr ? gce->Disposal() : TGIFDisposal::None;
}

inline int TransparentIndexOf(const TGIFSubImage& frame) {
    const TGIFGraphicControlExtension* gce = GraphicControlOf(frame);
    return frame.Transparent && gce != nullptr ? gce->TransparentColorIndex() : -1;
}

// A colour as one number (red in the low byte), for comparing and hashing colours.
inline uint32_t KeyOf(const TGIFColor& c) { return uint32_t(c.Color()); }
// The colour of a key.
inline TGIFColor ColorOfKey(uint32_t key) { return {uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16)}; }

// The frame's graphic control, appended to its extensions when it has none.
TGIFGraphicControlExtension& EnsureGraphicControl(TGIFSubImage& frame);

// Whether viewers show the background colour: a frame is restored to it, or the first frame
// leaves part of the logical screen uncovered.
bool BackgroundShows(TGIFImage& image);

// Replaces every pixel value v by map[v], a run of eight at once where it can.
inline void RemapPixels(std::vector<uint8_t>& pixels, const uint8_t (&map)[256]) {
    uint8_t* p = pixels.data();
    const size_t n = pixels.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if (EightEqual(p + i)) {
            const uint64_t w = kEachPixel * map[p[i]];
            std::memcpy(p + i, &w, 8);
        } else {
            for (size_t j = i; j < i + 8; ++j) p[j] = map[p[j]];
        }
    }
    for (; i < n; ++i) p[i] = map[p[i]];
}

}  // namespace tabulon
