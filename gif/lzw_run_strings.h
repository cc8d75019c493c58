#pragma once
// The strings of an LZW string table that repeat one pixel value, noted by value and length, so
// that a walk along a run of one value jumps to the longest of them instead of going pixel by
// pixel.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace tabulon {

class TLZWRunStrings {
public:
    // The strings of one pixel each, for the values below 1 << shift.
    void Start(uint32_t shift) {
        shift_ = shift;
        if (codes_.size() < size_t(4) << shift) codes_.resize(size_t(4) << shift);
        for (uint32_t v = 0; v < 1u << shift; ++v) codes_[(1u << shift) + v] = uint16_t(v);
        Clear();
    }
    // Back to the strings of one pixel, as the table is emptied.
    void Clear() { std::fill(std::begin(held_), std::end(held_), 1); }
    // The strings of v noted are those of 1 to Held(v) pixels.
    size_t Held(uint32_t v) const { return held_[v]; }
    // The code of the string of `length` pixels v, length at most Held(v).
    uint32_t Code(uint32_t v, size_t length) const { return codes_[length << shift_ | v]; }
    // Notes code as the string of Held(v) + 1 pixels v.
    void Add(uint32_t v, uint32_t code) {
        const size_t at = size_t(++held_[v]) << shift_ | v;
        if (codes_.size() <= at) codes_.resize(2 * at);
        codes_[at] = uint16_t(code);
    }

private:
    std::vector<uint16_t> codes_;  // [length << shift_ | v]
    uint32_t shift_ = 0;
    uint16_t held_[256] = {};
};

}  // namespace tabulon
