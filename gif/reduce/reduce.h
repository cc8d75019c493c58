#pragma once
// The reduction driver: any picture to an 8-bit paletted picture (or a 24-bit copy).
#include <cstdint>
#include <memory>

#include "platform/core/graphics.h"

namespace tabulon {

// Reduction methods, the byte held in TGIFImage::ReductionMethod.
enum TColorReduction : uint8_t {
    ReduceNone = 0,
    ReduceSystem20 = 1,
    ReduceHalftone256 = 2,
    ReduceSystemGray4 = 3,
    ReduceMonochrome = 4,
    ReduceGrayScale = 5,
    ReduceWeb216 = 6,
    ReduceQuantize = 7,
    ReduceQuantizeSystem = 8,
    ReduceCustomPalette = 9,
};

// Dither kinds, the byte held in TGIFImage::DitherKind.
enum TDitherKind : uint8_t {
    DitherNone = 0,
    DitherFloydSteinberg = 1,
    DitherStucki = 2,
    DitherSierra = 3,
    DitherJarvis = 4,
    DitherStevensonArce = 5,
    DitherBurkes = 6,
};

// Returns a new bitmap owned by the caller: 8 bits per pixel with the chosen palette as its
// 256-entry colour table, or a 24-bit copy for ReduceNone. The source is converted to 24 bits
// per pixel in place (except for ReduceNone). An empty bitmap means the method, the dither kind
// or the palette was unusable.
std::unique_ptr<platform::TBitmap> ReduceBitmapColors(platform::TBitmap& source, uint8_t method,
                                                      uint8_t ditherKind, int reductionBits,
                                                      const platform::HPALETTE& customPalette);

}  // namespace tabulon
