#pragma once
// Dithering engines: which colour to look up for each pixel of a row walk.
#include <cstdint>

#include "gif/reduce/color_lookup.h"

namespace tabulon {

// The plain engine: nearest colour, no error diffusion, serpentine rows.
class TDitherEngine {
public:
    TDitherEngine(int rowWidth, TColorLookup* lookup);
    virtual ~TDitherEngine() = default;
    TDitherEngine(const TDitherEngine&) = delete;
    TDitherEngine& operator=(const TDitherEngine&) = delete;

    int RowWidth;
    TColorLookup* ColorLookup;  // not owned
    int ScanDirection = 1;
    int CurrentColumn = 0;

    // The palette index for the pixel at CurrentColumn; r, g, b receive the chosen colour.
    // Advances the column.
    virtual uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                                uint8_t& b);
    virtual void StartNextRow();
    void AdvanceColumn() { CurrentColumn += ScanDirection; }
};

}  // namespace tabulon
