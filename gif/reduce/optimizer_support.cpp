/*
 * Adds graphic controls and colours to a GIF model and reorders colour maps by how often their
 * entries are used. Map edits call Changed once entries and count are settled, and sorting also
 * has the stored indices remapped to follow the moved colours.
 */
#include "gif/reduce/optimizer_support.h"

#include "gif/gif_exception.h"
#include "gif/gif_image.h"

#include <utility>

namespace tabulon {

TGIFGraphicControlExtension& EnsureGraphicControl(TGIFSubImage& frame) {
    if (frame.GraphicControl == nullptr) frame.Extensions.Add(new TGIFGraphicControlExtension(&frame));
    // Dereferenced unchecked, so creating or adding the extension has to set frame.GraphicControl.
    return *GraphicControlOf(frame);
}

int AppendColorTo(TGIFColorMap& map, TGIFColor color) {
    // Checked before any change, so a full map is left as it was when this throws.
    if (map.Count() >= 256) throw GIFException("Color table overflow");
    const int index = map.Count();
    map.SetCount(index + 1);
    map[index] = color;
    map.Sorted = false;
    map.Changed();
    return index;
}

bool SortColorMapByUse(TGIFColorMap& map) {
    if (map.Count() < 2) return false;
    // A global map whose image has no frames has no pixels to rank its colours by, so it is left
    // alone.
    if (auto* global = dynamic_cast<TGIFGlobalColorMap*>(&map);
        global != nullptr && global->Header != nullptr && global->Header->Image != nullptr &&
        global->Header->Image->Frames->Count() == 0)
        return false;
    map.Sorted = true;
    TColorHistogram h;
    map.CountUsage(h);
    // Quicksort by count, largest first.
    auto sort = [&h](auto& self, int l, int r) -> void {
        int i;
        do {
            const int pivot = h[static_cast<size_t>((l + r) / 2)].Count;
            i = l;
            int j = r;
            do {
                while (h[static_cast<size_t>(i)].Count > pivot) ++i;
                while (h[static_cast<size_t>(j)].Count < pivot) --j;
                if (i <= j) {
                    std::swap(h[static_cast<size_t>(i)], h[static_cast<size_t>(j)]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            // Recurses into the left part only; the outer loop goes on with the right part.
            if (l < j) self(self, l, j);
            l = i;
        } while (i < r);
    };
    const int count = map.Count();
    sort(sort, 0, count - 1);
    bool moved = false;
    for (int i = 0; i < count && !moved; ++i) moved = h[static_cast<size_t>(i)].Index != i;
    if (!moved) return true;
    TColorRemap remap{};
    TGIFColor colors[256];
    int kept = count;
    for (int i = 0; i < count; ++i) {
        const TUsageCount& u = h[static_cast<size_t>(i)];
        // Maps old index to new. If the sorted order is old 2, 0, 1 with counts 9, 5, 0, then
        // remap[2] = 0, remap[0] = 1, remap[1] = 2, and kept becomes 2, cutting off the unused
        // tail.
        remap[static_cast<size_t>(u.Index)] = static_cast<uint8_t>(i);
        // Gathered in a copy first, since writing straight into the map would overwrite colours
        // still to be moved.
        colors[i] = map[u.Index];
        if (u.Count == 0 && kept == count) kept = i;
    }
    map.RemapIndices(remap);
    for (int i = 0; i < count; ++i) map[i] = colors[i];
    map.SetCount(kept);
    map.Changed();
    return true;
}

// Frames cache no drawn pictures yet.
void DiscardFrameCaches(TGIFSubImage&) {}

// Images run no painters yet.
TPainterGuard::TPainterGuard(TGIFImage& image) : image_(image) {}
TPainterGuard::~TPainterGuard() = default;

}  // namespace tabulon
