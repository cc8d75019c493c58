#pragma once
// Error-diffusion engines. Errors are kept multiplied by the kernel weights in signed integers,
// divided once per channel and pixel (truncating toward zero); corrected values are clamped to
// 0..255. Rows are walked serpentine and +D always points in the direction of travel.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/reduce/dither_engine.h"
#include "gif/reduce/reduction_kinds.h"

namespace tabulon {

// Floyd-Steinberg: one error row per channel plus the running (right), below and below-behind
// errors. The entry under the cursor is read for a pixel and then receives that pixel's
// below-behind sum.
class TFloydSteinbergDitherer : public TDiffusionDitherer {
public:
    TFloydSteinbergDitherer(int rowWidth, TColorLookup* lookup);
    uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) override;
    void StartNextRow() override;

    struct Channel {
        int32_t* Row;       // RowWidth + 2 entries
        int32_t Running;    // for the next pixel of this row
        int32_t Below;      // for the pixel below this one
        int32_t BelowBehind;
    };
    std::array<Channel, 3> Channels;  // red, green, blue
    int Cursor = 0;                   // the same entry in every channel's row

private:
    std::vector<int32_t> rows_;
};

// Kernels five wide and three rows deep: pixel x always uses entry x + 2 of its rows.
class T5by3Ditherer : public TDiffusionDitherer {
public:
    T5by3Ditherer(int rowWidth, TColorLookup* lookup);
    uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) override;
    void StartNextRow() override;

    // Adds weight x error around the cursors of this row, the next and the one after.
    virtual void SpreadError(int32_t* thisRow, int32_t* nextRow, int32_t* afterNextRow, int error) = 0;

    int WeightSum = 1;
    int DoubleStep;
    std::array<std::array<int32_t*, 3>, 3> Rows;  // [channel][this, next, after next]
    int Cursor = 2;

private:
    std::vector<int32_t> rows_;
};

class TStuckiDitherer : public T5by3Ditherer {
public:
    TStuckiDitherer(int rowWidth, TColorLookup* lookup);
    void SpreadError(int32_t* thisRow, int32_t* nextRow, int32_t* afterNextRow, int error) override;
};

class TSierraDitherer : public T5by3Ditherer {
public:
    TSierraDitherer(int rowWidth, TColorLookup* lookup);
    void SpreadError(int32_t* thisRow, int32_t* nextRow, int32_t* afterNextRow, int error) override;
};

// Jarvis, Judice and Ninke.
class TJaJuNiDitherer : public T5by3Ditherer {
public:
    TJaJuNiDitherer(int rowWidth, TColorLookup* lookup);
    void SpreadError(int32_t* thisRow, int32_t* nextRow, int32_t* afterNextRow, int error) override;
};

// Stevenson-Arce: seven wide, four rows deep; pixel x always uses entry x + 3.
class TSteveArcheDitherer : public TDiffusionDitherer {
public:
    TSteveArcheDitherer(int rowWidth, TColorLookup* lookup);
    uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) override;
    void StartNextRow() override;

    int DoubleStep, TripleStep;
    std::array<std::array<int32_t*, 4>, 3> Rows;  // [channel][this, below 1, 2, 3]
    int Cursor = 3;

private:
    std::vector<int32_t> rows_;
};

// Burkes: five wide, two rows deep; pixel x always uses entry x + 2.
class TBurkesDitherer : public TDiffusionDitherer {
public:
    TBurkesDitherer(int rowWidth, TColorLookup* lookup);
    uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g, uint8_t& b) override;
    void StartNextRow() override;

    int DoubleStep;
    std::array<std::array<int32_t*, 2>, 3> Rows;  // [channel][this, next]
    int Cursor = 2;

private:
    std::vector<int32_t> rows_;
};

// The engine of a dither kind (None plain, the others the engines above); none for a value
// beyond the kinds.
std::unique_ptr<TDitherEngine> MakeDitherEngine(TDitherKind ditherKind, int rowWidth, TColorLookup* lookup);

}  // namespace tabulon
