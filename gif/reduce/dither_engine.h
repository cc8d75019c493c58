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
    // Indices for a row of 24-bit pixels (blue, green, red bytes), walked as DitherPixel walks
    // it; then starts the next row. The plain engine maps the row through the lookup at once.
    virtual void DitherRow(const uint8_t* bgr, uint8_t* out);
    void AdvanceColumn() { CurrentColumn += ScanDirection; }
};

// Engines that carry errors from pixel to pixel: rows are walked one DitherPixel at a time.
class TDiffusionDitherer : public TDitherEngine {
public:
    using TDitherEngine::TDitherEngine;
    void DitherRow(const uint8_t* bgr, uint8_t* out) override;
};

}  // namespace tabulon
