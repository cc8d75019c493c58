/*
 * Makes fixed palettes by filling entries from a formula or a list of levels, or passes on the
 * ones the platform supplies.
 */
#include "gif/reduce/palettes.h"

#include <initializer_list>
#include <vector>

namespace tabulon {

using platform::TPaletteEntry;

namespace {
// The entries keep the order of the list, so a level's position is its palette index.
platform::HPALETTE Greys(std::initializer_list<int> levels) {
    std::vector<TPaletteEntry> entries;
    for (int v : levels) entries.push_back({uint8_t(v), uint8_t(v), uint8_t(v), PC_NOCOLLAPSE});
    return platform::CreatePalette(std::move(entries));
}
}  // namespace

platform::HPALETTE MakeWebPalette() {
    std::vector<TPaletteEntry> entries;
    entries.reserve(216);
    // Blue runs fastest: r = 1, g = 2, b = 3 lands at entry 36 + 12 + 3 = 51 as (51, 102, 153).
    // Step 5 gives 255, so both black and white are included.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) entries.push_back({uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b), 0});
    return platform::CreatePalette(std::move(entries));
}

platform::HPALETTE MakeGrayPalette() {
    std::vector<TPaletteEntry> entries(256);
    for (int i = 0; i < 256; ++i) entries[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), PC_NOCOLLAPSE};
    return platform::CreatePalette(std::move(entries));
}

platform::HPALETTE MakeMonochromePalette() { return Greys({0, 255}); }

platform::HPALETTE MakeGray4Palette() { return Greys({0, 128, 192, 255}); }

platform::HPALETTE MakeHalftonePalette() { return platform::CreateHalftonePalette(); }

platform::HPALETTE StockPalette() { return platform::DefaultPalette(); }

}  // namespace tabulon
