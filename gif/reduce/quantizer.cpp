/*
 * Reduces a picture to a limited palette with an octree of colours. Each pixel is added to a leaf,
 * and whenever there are too many leaves the deepest interior nodes are merged into leaves
 * themselves. The palette is then the mean colour of each remaining leaf. Interior nodes are owned
 * by the tree and also linked in one list per level, which is how a merge finds its node without a
 * search of the tree.
 */
#include "gif/reduce/quantizer.h"

#include <algorithm>

#include "gif/reduce/palettes.h"

namespace tabulon {

// A limit of at least 1 can be met by merging up to the root. A depth of at most 8 matches the
// eight bits of a channel.
TColorQuantizer::TColorQuantizer(int colorLimit, int treeDepth)
    : LeafLimit(std::max(colorLimit, 1)), TreeDepth(std::clamp(treeDepth, 1, 8)) {}

void TColorQuantizer::AddPicture(TDIB& reader) {
    const int width = reader.Bitmap.Width(), height = reader.Bitmap.Height();
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = reader.RowAddress(y);
        for (int x = 0; x < width; ++x, p += 3) AddColor(p[2], p[1], p[0]);
    }
}

void TColorQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue) {
    InsertColor(red, green, blue);
    // A merge of a node with a single child frees no leaf, so one merge may not be enough.
    while (LeafTotal > LeafLimit)
        if (!MergeDeepestNode()) break;
}

void TColorQuantizer::InsertColor(uint8_t red, uint8_t green, uint8_t blue) {
    std::unique_ptr<TOctreeNode>* slot = &Root;
    for (int level = 0;; ++level) {
        if (!*slot) {
            *slot = std::make_unique<TOctreeNode>();
            TOctreeNode& created = **slot;
            if (level == TreeDepth) {
                created.Terminal = true;
                ++LeafTotal;
            } else {
                // Leaves are not put in these lists, so a merge can delete them without leaving a
                // dangling pointer behind.
                created.NextReducible = ReducibleLists[size_t(level)];
                ReducibleLists[size_t(level)] = &created;
            }
        }
        TOctreeNode& node = **slot;
        if (node.Terminal) {
            ++node.PixelHits;
            node.RedTotal += red;
            node.GreenTotal += green;
            node.BlueTotal += blue;
            return;
        }
        const int m = 128 >> level;
        // One bit of each channel picks the child. For (200, 100, 50), level 0 tests 128 and gives
        // 4; level 1 tests 64 and gives 4 + 2 = 6.
        const int child = ((red & m) ? 4 : 0) | ((green & m) ? 2 : 0) | ((blue & m) ? 1 : 0);
        slot = &node.Children[size_t(child)];
    }
}

bool TColorQuantizer::MergeDeepestNode() {
    int i = TreeDepth - 1;
    while (i > 0 && !ReducibleLists[size_t(i)]) --i;
    // The head is the node most recently created at this level. The deeper lists are empty, so its
    // children are all leaves and their totals cover everything below it.
    TOctreeNode* node = ReducibleLists[size_t(i)];
    if (!node) return false;
    ReducibleLists[size_t(i)] = node->NextReducible;
    node->NextReducible = nullptr;
    int children = 0;
    for (auto& child : node->Children) {
        if (!child) continue;
        node->PixelHits += child->PixelHits;
        node->RedTotal += child->RedTotal;
        node->GreenTotal += child->GreenTotal;
        node->BlueTotal += child->BlueTotal;
        child.reset();
        ++children;
    }
    node->Terminal = true;
    // The children go and the node itself becomes a leaf: merging three children lowers the total
    // by 2.
    LeafTotal -= children - 1;
    return true;
}

std::vector<TRGBQuad> TColorQuantizer::WritePalette() const {
    std::vector<TRGBQuad> out;
    out.reserve(size_t(LeafTotal));
    auto walk = [&out](const TOctreeNode* node, auto&& self) -> void {
        if (node->Terminal) {
            TRGBQuad q;
            // Integer division drops the fraction: red values 10 and 13 give 23 / 2 = 11.
            if (node->PixelHits) {
                q.Red = uint8_t(node->RedTotal / node->PixelHits);
                q.Green = uint8_t(node->GreenTotal / node->PixelHits);
                q.Blue = uint8_t(node->BlueTotal / node->PixelHits);
            }
            out.push_back(q);
            return;
        }
        for (const auto& child : node->Children)
            if (child) self(child.get(), self);
    };
    if (Root) walk(Root.get(), walk);
    return out;
}

// Expects a reader with 24-bit rows, as AddPicture steps three bytes per pixel. Entries the
// quantizer does not fill keep their initial value, so the palette size does not depend on the
// picture.
platform::HPALETTE BuildQuantizedPalette(TDIB& reader, int colors, int depth, bool keepSystemColors) {
    colors = std::clamp(colors, 1, 256);
    int first = 0;
    std::vector<platform::TPaletteEntry> entries(static_cast<size_t>(colors));
    if (keepSystemColors) {
        entries.assign(256, {});
        std::vector<platform::TPaletteEntry> system(20);
        platform::GetPaletteEntries(StockPalette(), 0, 20, system.data());
        std::copy(system.begin(), system.begin() + 10, entries.begin());
        std::copy(system.begin() + 10, system.end(), entries.begin() + 246);
        first = 10;
        // The requested number is replaced here: 10 system colours, 236 learned ones from entry 10
        // to 245, and 10 more system colours from 246 make 256.
        colors = 236;
    }
    TColorQuantizer quantizer(colors, depth);
    quantizer.AddPicture(reader);
    const std::vector<TRGBQuad> quads = quantizer.WritePalette();
    const size_t count = std::min(quads.size(), size_t(colors));
    for (size_t i = 0; i < count; ++i)
        entries[size_t(first) + i] = {quads[i].Red, quads[i].Green, quads[i].Blue, 0};
    return platform::CreatePalette(std::move(entries));
}

platform::HPALETTE QuantizePicture(platform::TBitmap& bitmap, int colors, int depth, bool keepSystemColors) {
    TDIBReader reader(bitmap, platform::TPixelFormat::pf24bit);
    return BuildQuantizedPalette(reader, colors, depth, keepSystemColors);
}

}  // namespace tabulon
