#pragma once
// Runs of one pixel value, found a word at a time.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tabulon {

// Eight pixels at once: a 64-bit word with one value in every byte is kEachPixel * value.
constexpr uint64_t kEachPixel = 0x0101010101010101ull;

// Whether the eight pixels from p on all have the value of p[0]: runs are common in frames.
inline bool EightEqual(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w == kEachPixel * p[0];
}

// Whether p[0..3] hold one value.
inline bool FourEqual(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w == 0x01010101u * p[0];
}

// How many pixels from p on (p[0] included) have the value of p[0]; at most limit, which is 1 or more.
inline size_t RunLength(const uint8_t* p, size_t limit) {
    static_assert(std::endian::native == std::endian::little, "the first differing byte is the lowest");
    const uint64_t each = kEachPixel * p[0];
    size_t j = 1;
    for (; j + 8 <= limit; j += 8) {
        uint64_t w;
        std::memcpy(&w, p + j, 8);
        if (const uint64_t differ = w ^ each; differ != 0) return j + size_t(std::countr_zero(differ) >> 3);
    }
    while (j < limit && p[j] == p[0]) ++j;
    return j;
}

// Whether runs of four or more (counted by aligned groups of four) cover a quarter of the n
// pixels: then work that skips along runs pays for its bookkeeping.
inline bool ManyInRuns(const uint8_t* p, size_t n) {
    size_t groups = 0;
    for (size_t i = 0; i + 4 <= n; i += 4) groups += FourEqual(p + i);
    return 16 * groups >= n;
}

}  // namespace tabulon
