#pragma once
// Palettes for reduction. Each call makes a new palette, except DefaultPalette's shared one.
#include "platform/core/graphics.h"

namespace tabulon {

// Flag of the grey and black-and-white palettes' entries: keep them apart from the system's.
inline constexpr uint8_t PC_NOCOLLAPSE = 4;

// 216 entries: entry r*36 + g*6 + b is (51r, 51g, 51b), flag 0.
platform::HPALETTE MakeWebPalette();
// 256 greys, entry i = (i, i, i).
platform::HPALETTE MakeGrayPalette();
// Black, white.
platform::HPALETTE MakeMonochromePalette();
// Greys 0, 128, 192, 255.
platform::HPALETTE MakeGray4Palette();
// The 256-entry halftone palette of the screen.
platform::HPALETTE MakeHalftonePalette();
// The 20 static system colours: 10 for each end of a 256-entry table. Shared.
platform::HPALETTE StockPalette();

}  // namespace tabulon
