#pragma once
// Conditional moves for the LZW coder's hash table on x86-64 (gif/lzw_hash_table.h includes
// this header unless the build forces the portable path).
#include <cstdint>

#if !defined(__GNUC__) || !defined(__x86_64__) || defined(TABULON_PORTABLE_LZW)
#error "gif/lzw_encoder_x86.h is for x86-64 builds without TABULON_PORTABLE_LZW"
#endif

namespace tabulon {

// x < y ? a : b and x == y ? a : b with a conditional move, for choices that follow the data
// and that no branch predictor guesses well; the two-value forms share one comparison.
inline uint32_t ChooseBelow(uint32_t x, uint32_t y, uint32_t a, uint32_t b) {
    asm("cmpl %2, %1\n\tcmovbl %3, %0" : "+r"(b) : "r"(x), "ri"(y), "rm"(a) : "cc");
    return b;
}
inline uint32_t ChooseEqual(uint32_t x, uint32_t y, uint32_t a, uint32_t b) {
    asm("cmpl %2, %1\n\tcmovel %3, %0" : "+r"(b) : "r"(x), "ri"(y), "rm"(a) : "cc");
    return b;
}
// b1 = x >= y ? a1 : b1 and b2 = x >= y ? a2 : b2.
inline void ChooseNotBelow(uint32_t x, uint32_t y, uint32_t a1, uint32_t& b1, uint32_t a2, uint32_t& b2) {
    asm("cmpl %3, %2\n\tcmovael %4, %0\n\tcmovael %5, %1" : "+r"(b1), "+r"(b2) : "r"(x), "ri"(y), "r"(a1), "r"(a2) : "cc");
}
inline void ChooseEqual(uint32_t x, uint32_t y, uint32_t a1, uint32_t& b1, uint32_t a2, uint32_t& b2) {
    asm("cmpl %3, %2\n\tcmovel %4, %0\n\tcmovel %5, %1" : "+r"(b1), "+r"(b2) : "r"(x), "ri"(y), "r"(a1), "r"(a2) : "cc");
}

}  // namespace tabulon
