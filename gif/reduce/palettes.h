#pragma once
// Palettes for reduction.
#include "platform/graphics.h"

namespace tabulon {

// 216 entries: entry r*36 + g*6 + b is (51r, 51g, 51b), flag 0.
platform::HPALETTE MakeWebPalette();

}  // namespace tabulon
