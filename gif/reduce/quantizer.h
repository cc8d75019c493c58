#pragma once
// Octree colour quantizer: a palette of at most a given number of colours made from a picture.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/reduce/dib.h"
#include "platform/core/graphics.h"

namespace tabulon {

class TOctreeNode {
public:
    bool Terminal = false;
    uint32_t PixelHits = 0;
    // Sums of the components; 64 bits so that one leaf may hold any number of pixels.
    uint64_t RedTotal = 0, GreenTotal = 0, BlueTotal = 0;
    TOctreeNode* NextReducible = nullptr;
    // Index: red bit * 4 + green bit * 2 + blue bit, the bit (7 - level) of each component.
    std::array<std::unique_ptr<TOctreeNode>, 8> Children;
};

// One colour of a written palette, in device-independent order.
struct TRGBQuad {
    uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
    bool operator==(const TRGBQuad&) const = default;
};

class TColorQuantizer {
public:
    TColorQuantizer(int colorLimit, int treeDepth);

    // Every pixel of a 24-bit picture, rows from the top, pixels from the left.
    void AddPicture(TDIB& reader);
    // One pixel, then merges while there are more leaves than allowed.
    void AddColor(uint8_t red, uint8_t green, uint8_t blue);
    // The leaves' mean colours, depth first with children in index order.
    std::vector<TRGBQuad> WritePalette() const;

    std::unique_ptr<TOctreeNode> Root;
    int LeafTotal = 0;
    std::array<TOctreeNode*, 8> ReducibleLists{};  // non-terminal nodes per level, newest first
    int LeafLimit;
    int TreeDepth;  // nodes created at this level are leaves

private:
    void InsertColor(uint8_t red, uint8_t green, uint8_t blue);
    bool MergeDeepestNode();
};

// A palette of `colors` entries (at most 256): the picture's quantized colours, black after the
// last leaf. With keepSystemColors it has 256 entries: the 20 static colours at 0..9 and
// 246..255 and 236 quantized colours from entry 10.
platform::HPALETTE BuildQuantizedPalette(TDIB& reader, int colors, int depth, bool keepSystemColors);
// Converts the bitmap to 24 bits per pixel in place and quantizes it.
platform::HPALETTE QuantizePicture(platform::TBitmap& bitmap, int colors, int depth, bool keepSystemColors);

}  // namespace tabulon
