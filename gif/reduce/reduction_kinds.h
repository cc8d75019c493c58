#pragma once
// The colour reductions and dither kinds of the reduction driver.
#include <cstdint>

namespace tabulon {

// Reduction methods.
enum class TColorReduction : uint8_t {
    None = 0,  // a 24-bit copy
    System20 = 1,
    Halftone256 = 2,
    SystemGray4 = 3,
    Monochrome = 4,
    GrayScale = 5,
    Web216 = 6,
    Quantize = 7,
    QuantizeSystem = 8,
    CustomPalette = 9,
};

// Dither kinds.
enum class TDitherKind : uint8_t {
    None = 0,
    FloydSteinberg = 1,
    Stucki = 2,
    Sierra = 3,
    Jarvis = 4,
    StevensonArce = 5,
    Burkes = 6,
};

}  // namespace tabulon
