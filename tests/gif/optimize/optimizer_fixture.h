#pragma once
// Small images for the optimiser tests: frames of given pixels over given colour tables.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/gif_test_util.h"
#include "gif/extensions.h"
#include "gif/gif_image.h"

namespace test_util {

inline void SetTable(tabulon::TGIFColorMap& map, const std::vector<uint32_t>& colors) {
    std::vector<uint8_t> rgb;
    for (uint32_t c : colors) rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    map.LoadFromRGBTriples(rgb.data(), int(colors.size()));
}

// A frame of the given pixels (rows of width w), optionally with a graphic control.
inline tabulon::TGIFSubImage* Frame(tabulon::TGIFImage& image, int left, int top, int w, std::vector<uint8_t> pixels,
                                    int delay = -1, int disposal = 0, int transparent = -1) {
    tabulon::TGIFSubImage* f = AddFrame(image, left, top, w, int(pixels.size()) / w);
    f->Pixels = std::move(pixels);
    if (delay >= 0 || transparent >= 0 || disposal != 0) {
        tabulon::TGIFGraphicControlExtension* gce = AddControl(f, delay < 0 ? 0 : delay, disposal);
        if (transparent >= 0) {
            gce->SetTransparent(true);
            gce->SetTransparentColorIndex(transparent);
        }
    }
    return f;
}

inline int DelayOf(const tabulon::TGIFSubImage& f) { return f.GraphicControl != nullptr ? f.GraphicControl->Delay() : 0; }

inline uint32_t ColorOf(tabulon::TGIFSubImage& f, int index) {
    const tabulon::TGIFColor& c = f.EffectiveColorMap()[index];
    return uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
}

// The colours of a frame's pixels, 0xFF000000 for transparent ones.
inline std::vector<uint32_t> Colors(tabulon::TGIFSubImage& f) {
    std::vector<uint32_t> out;
    const int t = f.Transparent ? f.GraphicControl->TransparentColorIndex() : -1;
    for (uint8_t p : f.Pixels) out.push_back(p == t ? 0xFF000000 : ColorOf(f, p));
    return out;
}

}  // namespace test_util
