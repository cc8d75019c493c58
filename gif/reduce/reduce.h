#pragma once
// The reduction driver: any picture to an 8-bit paletted picture (or a 24-bit copy).
#include <cstdint>
#include <memory>

#include "gif/reduce/reduction_kinds.h"
#include "platform/core/graphics.h"

namespace tabulon {

// Returns a new bitmap owned by the caller: 8 bits per pixel with the chosen palette as its
// 256-entry colour table, or a 24-bit copy for TColorReduction::None. The source is converted
// to 24 bits per pixel in place (except for None). An empty bitmap means the method, the
// dither kind or the palette was unusable.
std::unique_ptr<platform::TBitmap> ReduceBitmapColors(platform::TBitmap& source, TColorReduction method,
                                                      TDitherKind ditherKind, int reductionBits,
                                                      const platform::HPALETTE& customPalette);

}  // namespace tabulon
