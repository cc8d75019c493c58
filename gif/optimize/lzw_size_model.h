#pragma once
// The size of the LZW image data of pixel sequences, and the choice between two values per pixel
// that keeps it small, measured by following the coder's string table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "gif/lzw_run_strings.h"
#include "gif/pixel_runs.h"

namespace tabulon {

// Follows the LZW coder's string table: a pixel takes the value that continues the current
// string; where both or neither do, the longer match ahead (with lookahead) or else the value
// in preferred decides. Answers the size of the image data (minimum code size, sub-blocks,
// terminator) the LZW coder writes for the values chosen. Once that size is sure to reach
// bound, it stops and answers bound (out is then incomplete).
class TStringChooser {
public:
    static constexpr size_t kNoBound = std::numeric_limits<size_t>::max();

    size_t Choose(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const std::vector<uint8_t>& preferred,
                  int minCodeSize, bool lookahead, std::vector<uint8_t>& out, size_t bound = kNoBound);
    // The image data size of one value per pixel, as Choose answers it.
    size_t Measure(const std::vector<uint8_t>& pixels, int minCodeSize, size_t bound = kNoBound);
    // The sizes of two sequences of one length, parsed side by side so their table lookups overlap.
    std::pair<size_t, size_t> Measure(const std::vector<uint8_t>& p, const std::vector<uint8_t>& q, int minCodeSize);

private:
    // The coder's string table and the bits of the codes written so far.
    class TCodeTable {
    public:
        // Empties the table; the first code written is a clear code.
        void Start(int minCodeSize);
        // Reads the table as it grows, from locals a compiler keeps in registers.
        struct TLookup {
            const uint16_t* children;
            uint32_t shift;
            // The code of string code continued by v, or -1.
            int Next(uint32_t code, uint8_t v) const {
                const uint16_t e = children[code << shift | v];
                return e != 0 ? int(e) : -1;
            }
        };
        TLookup Lookup() const { return {children_.data(), shift_}; }
        // Writes prefix's code; prefix continued by v becomes the next code.
        void Grow(uint32_t prefix, uint8_t v) {
            TCursor c = Load();
            Add(c, prefix << shift_ | v, 1);
            Save(c);
        }
        // What adding codes changes, held in locals by loops over many pixels: stores into the
        // table cannot alias locals, so a compiler keeps them in registers. Save writes them back.
        struct TCursor {
            uint16_t* children;
            uint32_t* filled;
            uint32_t shift, spare, freeCode, nextEvent;
        };
        TCursor Load() { return {children_.data(), filled_.data(), shift_, spare_, freeCode_, nextEvent_}; }
        void Save(const TCursor& c) {
            freeCode_ = c.freeCode;
            nextEvent_ = c.nextEvent;
        }
        // The coder's parse, one pixel: the code of prefix continued by v, or else v after
        // Grow(prefix, v). No branch depends on which, as that is data.
        uint32_t Step(TCursor& c, uint32_t prefix, uint8_t v) {
            const uint32_t slot = prefix << c.shift | v;
            const uint32_t code = c.children[slot];
            const uint32_t ends = code == 0, all = 0u - ends;
            // Selections by mask: compilers turn the conditional form into a branch.
            Add(c, (slot & all) | (c.spare & ~all), ends);
            return (v & all) | code;
        }
        // The coder's parse from pixel k on, one pixel or, where the string starts again on a run
        // of its value (four pixels or more), up to the longest string of that value in the
        // table; advances k. One branch on the run, seldom taken where pixels vary.
        uint32_t Walk(TCursor& c, uint32_t prefix, const uint8_t* pixels, size_t& k, size_t n) {
            const uint8_t v = pixels[k];
            prefix = Step(c, prefix, v);
            if (++k + 3 <= n && ((prefix == v) & FourEqual(pixels + k - 1))) prefix = AlongRun(pixels, pixels, k, n);
            return prefix;
        }
        // The string of one value that starts at pixel k - 1 of a and of b (they agree there) and
        // runs on over pixels of that value in both, as far as the table holds it: its code; k
        // ends past it. a and b may be one sequence.
        uint32_t AlongRun(const uint8_t* a, const uint8_t* b, size_t& k, size_t n);
        // No smaller than the size Finish will answer.
        size_t LeastSize() const { return DataSize(Bits() + 2 * initialSize_); }
        // The size with the last string's code and the end code written.
        size_t Finish() const;

    private:
        static size_t DataSize(uint64_t bits);
        // The bits of the codes written so far: each code added wrote one of the current width.
        uint64_t Bits() const { return bits_ + uint64_t(freeCode_ - counted_) * codeSize_; }
        // Sets slot to the next free code when count is 1; the slot is the spare one when 0.
        void Add(TCursor& c, uint32_t slot, uint32_t count) {
            c.children[slot] = static_cast<uint16_t>(c.freeCode);
            c.filled[c.freeCode] = slot;
            c.freeCode += count;
            if (c.freeCode > c.nextEvent) {
                Save(c);
                WidthEvent();
                c = Load();
            }
        }
        // A wider code, or a clear code and an empty table at code 4095.
        void WidthEvent();
        void Clear();

        std::vector<uint16_t> children_;  // (code << minCodeSize | value) -> code; 0 for none; then a spare
        std::vector<uint32_t> filled_;    // code -> the slot of children_ holding it, for codes in use
        uint32_t shift_ = 0, spare_ = 0, firstFree_ = 0, freeCode_ = 0;
        uint32_t initialSize_ = 0, codeSize_ = 0, nextEvent_ = 0;
        uint64_t bits_ = 0;      // the bits written before code counted_ was added
        uint32_t counted_ = 0;
        // The strings of one value repeated (the table may hold longer ones than those noted,
        // found as runs reach them).
        TLZWRunStrings runs_;
    };

    template <size_t N>
    std::array<size_t, N> MeasureEach(const std::array<const uint8_t*, N>& sequences, size_t n, int minCodeSize,
                                      size_t bound);
    // One sequence with many runs, strings that start again on a run jumping along it.
    static size_t MeasureAlongRuns(TCodeTable& table, const uint8_t* pixels, size_t n, int minCodeSize, size_t bound);

    std::array<TCodeTable, 2> tables_;
};

}  // namespace tabulon
