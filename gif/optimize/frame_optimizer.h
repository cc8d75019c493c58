#pragma once
// Options of TGIFImage::OptimizeFrames.
#include <cstdint>

namespace tabulon {

enum TGIFOptimizeOption : uint8_t {
    CropFrames = 1,         // trim transparent borders, delete frames left empty
    MergeFrames = 2,        // unchanged pixels become transparent
    CleanUpFrames = 4,      // drop unused transparency, needless disposal, extensions and frames
    SortColorMaps = 8,      // colour tables sorted by use
    ReduceFrameColors = 16, // no colour work; refused with a custom palette
    ShrinkFrames = 32,      // transparent or own colour per pixel, whichever encodes smaller
};

}  // namespace tabulon
