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
    CurrentColumn = ScanDirection > 0 ? 0 : RowWidth - 1;
}

}  // namespace tabulon
