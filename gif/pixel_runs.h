#pragma once
// The length of a run of one pixel value, eight pixels at a time.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tabulon {

// How many pixels from p on (p[0] included) have the value of p[0]; at most limit, which is 1 or more.
inline size_t RunLength(const uint8_t* p, size_t limit) {
    static_assert(std::endian::native == std::endian::little, "the first differing byte is the lowest");
    const uint64_t each = 0x0101010101010101ull * p[0];
    size_t j = 1;
    for (; j + 8 <= limit; j += 8) {
        uint64_t w;
        std::memcpy(&w, p + j, 8);
        if (const uint64_t differ = w ^ each; differ != 0) return j + size_t(std::countr_zero(differ) >> 3);
    }
    while (j < limit && p[j] == p[0]) ++j;
    return j;
}

}  // namespace tabulon
