/*
 * Walks rows in alternating directions and turns each pixel into a palette index through the
 * lookup. A row is done either by DitherRow or by one DitherPixel per pixel followed by
 * StartNextRow.
 */
#include "gif/reduce/dither_engine.h"

namespace tabulon {

TDitherEngine::TDitherEngine(int rowWidth, TColorLookup* lookup) : RowWidth(rowWidth), ColorLookup(lookup) {}

uint8_t TDitherEngine::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) {
    const uint8_t index = ColorLookup->FindColor(red, green, blue, r, g, b);
    AdvanceColumn();
    return index;
}

void TDitherEngine::StartNextRow() {
    ScanDirection = -ScanDirection;
    // After a rightward row of width 5 the walk resumes at column 4, going left.
    CurrentColumn = ScanDirection > 0 ? 0 : RowWidth - 1;
}

void TDitherEngine::DitherRow(const uint8_t* bgr, uint8_t* out) {
    ColorLookup->MapRow(bgr, out, CurrentColumn, RowWidth, ScanDirection);
    StartNextRow();
}

void TDiffusionDitherer::DitherRow(const uint8_t* bgr, uint8_t* out) {
    uint8_t r, g, b;
    // DitherPixel moves CurrentColumn, so the loop ends once it leaves the row at either side.
    for (int x = CurrentColumn; x >= 0 && x < RowWidth; x = CurrentColumn) {
        const uint8_t* p = bgr + 3 * x;
        out[x] = DitherPixel(p[2], p[1], p[0], r, g, b);
    }
    StartNextRow();
}

}  // namespace tabulon
