#pragma once
// Options of TGIFImage::OptimizeFrames.
#include <cstdint>

namespace tabulon {

enum class TGIFOptimizeOption : uint8_t {
    CropFrames = 1,          // trim transparent borders, delete frames left empty
    MergeFrames = 2,         // unchanged pixels become transparent
    CleanUpFrames = 4,       // drop unused transparency, needless disposal, extensions and frames
    SortColorMaps = 8,       // colour tables sorted by use
    ReduceFrameColors = 16,  // no colour work; refused with a custom palette
    ShrinkFrames = 32,       // transparent or own colour per pixel, whichever encodes smaller
};

// A set of optimisation options; empty by default.
class TGIFOptimizeOptions {
public:
    constexpr TGIFOptimizeOptions() = default;
    constexpr TGIFOptimizeOptions(TGIFOptimizeOption option) : bits_(static_cast<uint8_t>(option)) {}

    constexpr bool Has(TGIFOptimizeOption option) const { return (bits_ & static_cast<uint8_t>(option)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }

    constexpr TGIFOptimizeOptions& operator|=(TGIFOptimizeOptions other) {
        bits_ = static_cast<uint8_t>(bits_ | other.bits_);
        return *this;
    }
    friend constexpr TGIFOptimizeOptions operator|(TGIFOptimizeOptions a, TGIFOptimizeOptions b) { return a |= b; }
    friend constexpr bool operator==(TGIFOptimizeOptions, TGIFOptimizeOptions) = default;

private:
    uint8_t bits_ = 0;
};

constexpr TGIFOptimizeOptions operator|(TGIFOptimizeOption a, TGIFOptimizeOption b) {
    return TGIFOptimizeOptions(a) | b;
}

}  // namespace tabulon
