/*
 * Spreads the difference between a pixel's corrected value and its chosen palette colour over
 * pixels still to come. DitherPixel adds the error gathered for the pixel, lets the plain engine
 * find the colour and advance CurrentColumn, then shares out the new error and moves Cursor by the
 * same step. StartNextRow retires the finished error row and has the base flip ScanDirection
 * before the steps and Cursor are derived from it. Both positions must stay in step, so rows have
 * to be dithered whole and in order.
 */
#include "gif/reduce/dither_engines.h"

#include <algorithm>

namespace tabulon {

namespace {

// value + error / weight sum, rounded half away from zero by the bias, clamped to a byte.
inline int Corrected(uint8_t value, int32_t weighted, int weightSum) {
    // The bias is added whatever the sign and the division truncates toward zero: with a sum of
    // 16, 24 adds 2 and -24 takes away 1. The clamp makes the result fit the uint8_t casts in the
    // callers.
    return std::clamp(value + (weighted + weightSum / 2) / weightSum, 0, 255);
}

// Rows of entries allocated together and zero-filled; a row is a pointer into the block.
int32_t* RowBlock(std::vector<int32_t>& block, int rows, int entries) {
    // The engines keep raw pointers into this block, so it must not be resized once the rows are
    // handed out.
    block.assign(size_t(rows) * size_t(entries), 0);
    return block.data();
}

void Zero(int32_t* row, int entries) { std::fill(row, row + entries, 0); }

}  // namespace

// ---- Floyd-Steinberg ----

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int rowWidth, TColorLookup* lookup)
    : TDiffusionDitherer(rowWidth, lookup) {
    // Going right the cursor runs from 0 to RowWidth, going left from RowWidth + 1 down to 1, and
    // StartNextRow still writes at the last stop. Hence the two extra entries.
    const int entries = rowWidth + 2;
    int32_t* block = RowBlock(rows_, 3, entries);
    for (int c = 0; c < 3; ++c) Channels[size_t(c)] = {block + c * entries, 0, 0, 0};
}

uint8_t TFloydSteinbergDitherer::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                                             uint8_t& b) {
    const uint8_t in[3] = {red, green, blue};
    int v[3];
    for (int c = 0; c < 3; ++c) {
        const Channel& ch = Channels[size_t(c)];
        v[c] = Corrected(in[c], ch.Row[Cursor] + ch.Running, 16);
    }
    const uint8_t index = TDitherEngine::DitherPixel(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), r, g, b);
    const uint8_t chosen[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        // A zero error still shifts the below values along, so the row stays aligned.
        Channel& ch = Channels[size_t(c)];
        // Measured from the clamped value, so the error stays within -255..255. In sixteenths, an
        // error of 10 leaves 70 for the next pixel and 30, 50 and 10 for the row below; 70 alone
        // adds (70 + 8) / 16 = 4.
        const int32_t e = v[c] - chosen[c];
        // The order matters: each sum is passed on before the next statement overwrites it.
        ch.Row[Cursor] = ch.BelowBehind + 3 * e;
        ch.BelowBehind = ch.Below + 5 * e;
        ch.Below = e;
        ch.Running = 7 * e;
    }
    Cursor += ScanDirection;
    return index;
}

void TFloydSteinbergDitherer::StartNextRow() {
    for (Channel& ch : Channels) {
        // The last pixel's sum is still held in BelowBehind, so it must be stored before the
        // cursor jumps. Clearing the carried errors keeps the end of one row from leaking into the
        // start of the next.
        ch.Row[Cursor] = ch.BelowBehind;
        ch.Running = ch.Below = ch.BelowBehind = 0;
    }
    TDitherEngine::StartNextRow();
    Cursor = ScanDirection > 0 ? 0 : RowWidth + 1;
}

// ---- 5 by 3 kernels ----

T5by3Ditherer::T5by3Ditherer(int rowWidth, TColorLookup* lookup)
    : TDiffusionDitherer(rowWidth, lookup), DoubleStep(2 * ScanDirection) {
    // Pixel x reaches entries x to x + 4, so two spare entries at each side take the errors pushed
    // past the edges. No pixel reads those entries, so that error is dropped.
    const int entries = rowWidth + 4;
    int32_t* block = RowBlock(rows_, 9, entries);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) Rows[size_t(c)][size_t(row)] = block + (3 * c + row) * entries;
}

uint8_t T5by3Ditherer::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) {
    const uint8_t in[3] = {red, green, blue};
    int v[3];
    for (int c = 0; c < 3; ++c) v[c] = Corrected(in[c], Rows[size_t(c)][0][Cursor], WeightSum);
    // The qualified call runs the plain engine's lookup; an unqualified one would recurse. It sees
    // the corrected colour, not the source colour.
    const uint8_t index = TDitherEngine::DitherPixel(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), r, g, b);
    const uint8_t chosen[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        auto& rows = Rows[size_t(c)];
        SpreadError(rows[0] + Cursor, rows[1] + Cursor, rows[2] + Cursor, v[c] - chosen[c]);
    }
    Cursor += ScanDirection;
    return index;
}

void T5by3Ditherer::StartNextRow() {
    for (auto& rows : Rows) {
        // The finished row is cleared before the rotation makes it the row after next. The other
        // two move up with the errors gathered so far.
        Zero(rows[0], RowWidth + 4);
        std::rotate(rows.begin(), rows.begin() + 1, rows.end());
    }
    TDitherEngine::StartNextRow();
    DoubleStep = 2 * ScanDirection;
    // Going left, the first pixel is RowWidth - 1, whose entry is RowWidth + 1.
    Cursor = ScanDirection > 0 ? 2 : RowWidth + 1;
}

TStuckiDitherer::TStuckiDitherer(int rowWidth, TColorLookup* lookup) : T5by3Ditherer(rowWidth, lookup) {
    // Sum of the weights in SpreadError, 12 + 20 + 10 over the three rows. It has to change with
    // them, or errors would grow or fade as they spread.
    WeightSum = 42;
}

// Positive offsets lie ahead in the direction of travel, negative ones behind. This row receives
// error only ahead, as the pixels behind are already written. An error of 10 puts 80 on the next
// pixel, which (80 + 21) / 42 turns into 2.
void TStuckiDitherer::SpreadError(int32_t* thisRow, int32_t* nextRow, int32_t* afterNextRow, int error) {
    if (error == 0) return;
    const int d = ScanDirection, d2 = DoubleStep;
    thisRow[d] += 8 * error;
    thisRow[d2] += 4 * error;
    nextRow[-d2] += 2 * error;
    nextRow[-d] += 4 * error;
    nextRow[0] += 8 * error;
    nextRow[d] += 4 * error;
    nextRow[d2] += 2 * error;
    afterNextRow[-d2] += error;
    afterNextRow[-d] += 2 * error;
    afterNextRow[0] += 4 * error;
    afterNextRow[d] += 2 * error;
    afterNextRow[d2] += error;
}

TSierraDitherer::TSierraDitherer(int rowWidth, TColorLookup* lookup) : T5by3Ditherer(rowWidth, lookup) {
    // The weights add up to 8 + 17 + 7 over the three rows.
    WeightSum = 32;
}

void TSierraDitherer::SpreadError(int32_t* thisRow, int32_t* nextRow, int32_t* afterNextRow, int error) {
    if (error == 0) return;
    const int d = ScanDirection, d2 = DoubleStep;
    thisRow[d] += 5 * error;
    thisRow[d2] += 3 * error;
    nextRow[-d2] += 2 * error;
    nextRow[-d] += 4 * error;
    nextRow[0] += 5 * error;
    nextRow[d] += 4 * error;
    nextRow[d2] += 2 * error;
    // This kernel narrows to three columns here, so the d2 offsets are not used in the last row.
    afterNextRow[-d] += 2 * error;
    afterNextRow[0] += 3 * error;
    afterNextRow[d] += 2 * error;
}

TJaJuNiDitherer::TJaJuNiDitherer(int rowWidth, TColorLookup* lookup) : T5by3Ditherer(rowWidth, lookup) {
    // The weights add up to 12 + 23 + 13 over the three rows.
    WeightSum = 48;
}

void TJaJuNiDitherer::SpreadError(int32_t* thisRow, int32_t* nextRow, int32_t* afterNextRow, int error) {
    if (error == 0) return;
    const int d = ScanDirection, d2 = DoubleStep;
    thisRow[d] += 7 * error;
    thisRow[d2] += 5 * error;
    nextRow[-d2] += 3 * error;
    nextRow[-d] += 5 * error;
    nextRow[0] += 7 * error;
    nextRow[d] += 5 * error;
    nextRow[d2] += 3 * error;
    afterNextRow[-d2] += error;
    afterNextRow[-d] += 3 * error;
    afterNextRow[0] += 5 * error;
    afterNextRow[d] += 3 * error;
    afterNextRow[d2] += error;
}

// ---- Stevenson-Arce ----

TSteveArcheDitherer::TSteveArcheDitherer(int rowWidth, TColorLookup* lookup)
    : TDiffusionDitherer(rowWidth, lookup), DoubleStep(2 * ScanDirection), TripleStep(3 * ScanDirection) {
    // The weights reach three columns to either side of entry x + 3, hence six extra entries. Four
    // rows for each of three channels make the 12.
    const int entries = rowWidth + 6;
    int32_t* block = RowBlock(rows_, 12, entries);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 4; ++row) Rows[size_t(c)][size_t(row)] = block + (4 * c + row) * entries;
}

uint8_t TSteveArcheDitherer::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                                         uint8_t& b) {
    const uint8_t in[3] = {red, green, blue};
    int v[3];
    for (int c = 0; c < 3; ++c) v[c] = Corrected(in[c], Rows[size_t(c)][0][Cursor], 200);
    const uint8_t index = TDitherEngine::DitherPixel(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), r, g, b);
    const uint8_t chosen[3] = {r, g, b};
    const int d = ScanDirection, d2 = DoubleStep, d3 = TripleStep;
    for (int c = 0; c < 3; ++c) {
        const int32_t e = v[c] - chosen[c];
        if (e == 0) continue;
        auto& rows = Rows[size_t(c)];
        int32_t* row0 = rows[0] + Cursor;
        int32_t* row1 = rows[1] + Cursor;
        int32_t* row2 = rows[2] + Cursor;
        int32_t* row3 = rows[3] + Cursor;
        // The weights add up to 200. The adjacent pixel in this row gets nothing and the one after
        // it gets 32 parts: an error of 25 adds (800 + 100) / 200 = 4 there.
        row0[d2] += 32 * e;
        row1[-d3] += 12 * e;
        row1[-d] += 26 * e;
        row1[d] += 30 * e;
        row1[d3] += 16 * e;
        row2[-d2] += 12 * e;
        row2[0] += 26 * e;
        row2[d2] += 12 * e;
        row3[-d3] += 5 * e;
        row3[-d] += 12 * e;
        row3[d] += 12 * e;
        row3[d3] += 5 * e;
    }
    Cursor += ScanDirection;
    return index;
}

void TSteveArcheDitherer::StartNextRow() {
    for (auto& rows : Rows) {
        Zero(rows[0], RowWidth + 6);
        std::rotate(rows.begin(), rows.begin() + 1, rows.end());
    }
    TDitherEngine::StartNextRow();
    // Both steps and the cursor depend on the direction the base call has just flipped, so they
    // must be set after it.
    DoubleStep = 2 * ScanDirection;
    TripleStep = 3 * ScanDirection;
    Cursor = ScanDirection > 0 ? 3 : RowWidth + 2;
}

// ---- Burkes ----

TBurkesDitherer::TBurkesDitherer(int rowWidth, TColorLookup* lookup)
    : TDiffusionDitherer(rowWidth, lookup), DoubleStep(2 * ScanDirection) {
    const int entries = rowWidth + 4;
    int32_t* block = RowBlock(rows_, 6, entries);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 2; ++row) Rows[size_t(c)][size_t(row)] = block + (2 * c + row) * entries;
}

uint8_t TBurkesDitherer::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) {
    const uint8_t in[3] = {red, green, blue};
    int v[3];
    for (int c = 0; c < 3; ++c) v[c] = Corrected(in[c], Rows[size_t(c)][0][Cursor], 32);
    const uint8_t index = TDitherEngine::DitherPixel(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), r, g, b);
    const uint8_t chosen[3] = {r, g, b};
    const int d = ScanDirection, d2 = DoubleStep;
    for (int c = 0; c < 3; ++c) {
        const int32_t e = v[c] - chosen[c];
        if (e == 0) continue;
        int32_t* row0 = Rows[size_t(c)][0] + Cursor;
        int32_t* row1 = Rows[size_t(c)][1] + Cursor;
        // The same weights as the first two Stucki rows, but divided by their own sum of 32, so
        // the whole error is shared out without a third row.
        row0[d] += 8 * e;
        row0[d2] += 4 * e;
        row1[-d2] += 2 * e;
        row1[-d] += 4 * e;
        row1[0] += 8 * e;
        row1[d] += 4 * e;
        row1[d2] += 2 * e;
    }
    Cursor += ScanDirection;
    return index;
}

void TBurkesDitherer::StartNextRow() {
    for (auto& rows : Rows) {
        Zero(rows[0], RowWidth + 4);
        // With two rows a swap does the rotation: the next row's errors become current and the
        // cleared row collects new ones.
        std::swap(rows[0], rows[1]);
    }
    TDitherEngine::StartNextRow();
    DoubleStep = 2 * ScanDirection;
    Cursor = ScanDirection > 0 ? 2 : RowWidth + 1;
}

// The engine keeps the lookup pointer, so the lookup has to outlive it. A new engine starts at the
// left going right with all errors zero; reusing one for another picture would carry over its
// errors and direction.
std::unique_ptr<TDitherEngine> MakeDitherEngine(TDitherKind ditherKind, int rowWidth, TColorLookup* lookup) {
    switch (ditherKind) {
        case TDitherKind::None: return std::make_unique<TDitherEngine>(rowWidth, lookup);
        case TDitherKind::FloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(rowWidth, lookup);
        case TDitherKind::Stucki: return std::make_unique<TStuckiDitherer>(rowWidth, lookup);
        case TDitherKind::Sierra: return std::make_unique<TSierraDitherer>(rowWidth, lookup);
        case TDitherKind::Jarvis: return std::make_unique<TJaJuNiDitherer>(rowWidth, lookup);
        case TDitherKind::StevensonArce: return std::make_unique<TSteveArcheDitherer>(rowWidth, lookup);
        case TDitherKind::Burkes: return std::make_unique<TBurkesDitherer>(rowWidth, lookup);
        default: return nullptr;
    }
}

}  // namespace tabulon
