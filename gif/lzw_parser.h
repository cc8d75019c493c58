#pragma once
// The codes of one frame's LZW data under a choice of parse and clear rule, counted in bits
// before anything is written, so that a coder can compare rules and send the smallest.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif/lzw_run_strings.h"

namespace tabulon {

struct TLZWParseRule {
    // One-step lookahead: the longest match less its last pixel is sent instead when the match
    // that follows it then reaches farther. Without it, the greedy parse of TLZWEncoder.
    bool lookahead = false;
    // 0: the table is cleared when full, before code 4095 would be made (as TLZWEncoder). Else
    // also once code 2048 is made, when the pixels since code 1024 cost more bits each than this
    // times those since the clear: the table no longer pays for its 12-bit codes.
    double clearRatio = 0;
};

// The codes in order from the leading clear code, the end code left out, with their widths.
struct TLZWCodes {
    std::vector<uint16_t> Codes;
    std::vector<uint8_t> Widths;
    uint64_t Bits = 0;
    int EndWidth = 0;  // the width the end code is sent with
    bool ClearedEarly = false;  // the clear rule cleared the table before it was full

    // The image data's size in bytes: minimum code size, sub-blocks of the codes and the end
    // code, terminator.
    size_t DataSize() const;
};

class TLZWParser {
public:
    void Parse(const uint8_t* pixels, size_t n, int minCodeSize, const TLZWParseRule& rule, TLZWCodes& out);

private:
    // The parse itself. With kRuns, walks jump along runs of one value and the walk one pixel
    // sooner is left out where it cannot reach farther; the codes are the same, the bookkeeping
    // pays only where many pixels repeat.
    template <bool kRuns>
    void ParseWith(const uint8_t* pixels, size_t n, const TLZWParseRule& rule);
    // The longest string in the table at pixels[at..n): the length, and its code and that of the
    // string one pixel shorter in path[length] and path[length - 1] (without kRuns, the codes of
    // all its lengths in path[1..]).
    template <bool kRuns>
    size_t Walk(const uint8_t* pixels, size_t at, size_t n, uint16_t* path);
    void Emit(uint32_t code);
    void Clear();
    // The entry the decoder makes from the string sent and the first pixel of the next, and
    // the code width the decoder then reads. Answers the entry's code when the table did not
    // hold the string yet, else -1; clears when the table is full (cleared_ is then set).
    template <bool kRuns>
    int AddEntry(uint32_t code, uint32_t pixel);
    // Whether the clear rule clears the table after the string that ended at pixel `at`.
    bool ClearsEarly(size_t at) const;
    // Whether the table holds a string at pixels[at..] longer than `than`: not when the longest
    // with its first pixel, or with its first two, is no longer.
    bool MayMatchMore(const uint8_t* pixels, size_t at, size_t than) const;

    // (code << shift_ | pixel) -> the code of that string, 0 for none; kept between frames and
    // emptied by the slots in use.
    std::vector<uint16_t> children_;
    std::vector<uint32_t> filled_;  // the slots holding a string
    uint32_t shift_ = 0;
    // For each code, the last string found or made from it by one more pixel: (that string's
    // code << 8) | pixel, or all ones.
    uint32_t memo_[4096];
    TLZWCodes* out_ = nullptr;
    double clearRatio_ = 0;
    uint32_t clearCode_ = 0, firstWidth_ = 0, width_ = 0, freeCode_ = 0;
    bool cleared_ = false;
    // Where the table was last cleared, and where code 1024 was made: pixel, bits.
    size_t clearedAt_ = 0, markAt_ = 0;
    uint64_t clearedBits_ = 0, markBits_ = 0;
    std::vector<uint16_t> paths_[3];
    // With kRuns: each code's string length, first pixel and the code of its first two pixels;
    // the longest strings by first pixel and by the code of the first two.
    uint16_t lengths_[4096];
    uint8_t firsts_[4096];
    uint16_t pairs_[4096];
    uint16_t longestFrom_[256];
    uint16_t longestFromPair_[4096];
    // With kRuns, the strings of one pixel value repeated, each noted as it is made.
    TLZWRunStrings runs_;
};

}  // namespace tabulon
