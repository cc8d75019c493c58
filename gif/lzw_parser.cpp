/*
 * Turns a frame's pixels into LZW codes with their widths and a running bit count, along with the
 * string table a decoder would build from them. Parse prepares the tables and picks the variant
 * with or without run bookkeeping. ParseWith then repeats one cycle: Walk finds the longest string
 * held, Emit records a code and AddEntry makes the entry that follows. Pixels have to lie below 1
 * << minCodeSize, as a larger one would spill into another code's slots.
 */
#include "gif/lzw_parser.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "gif/pixel_runs.h"

namespace tabulon {

size_t TLZWCodes::DataSize() const {
    const size_t bytes = size_t((Bits + uint64_t(EndWidth) + 7) / 8);
    // Each sub-block holds up to 255 bytes behind a length byte: 256 code bytes need (256 + 254) /
    // 255 = 2 of those, 260 bytes in all.
    return 1 + bytes + (bytes + 254) / 255 + 1;
}

template <bool kRuns>
[[gnu::always_inline]] inline size_t TLZWParser::Walk(const uint8_t* pixels, size_t at, size_t n, uint16_t* path) {
    // Locals: stores to the memo and the path could alias members, the string's code would
    // otherwise go through memory on every pixel.
    uint32_t* const memo = memo_;
    const uint16_t* const children = children_.data();
    const uint32_t shift = shift_;
    uint32_t code = pixels[at];
    path[1] = uint16_t(code);
    size_t length = 1;
    if constexpr (kRuns) {
        // Along a run of four or more, to the longest string of its value held.
        if (const size_t held = runs_.Held(code); at + 4 <= n && ((held > 1) & FourEqual(pixels + at))) {
            length = RunLength(pixels + at, std::min(held, n - at));
            // Read before code is replaced, while it is still the pixel value.
            path[length - 1] = uint16_t(runs_.Code(code, length - 1));
            code = runs_.Code(code, length);
            path[length] = uint16_t(code);
        }
    }
    for (; at + length < n; ++length) {
        const uint32_t pixel = pixels[at + length];
        uint32_t& m = memo[code];
        // Codes stay below 4096, so a filled memo has its top 12 bits clear, while an all-ones
        // memo fails this test for any pixel.
        if ((m & 0xFFF000FF) == pixel) {
            code = m >> 8;
        } else {
            // 0 can stand for no child, since made codes start at clearCode_ + 2.
            const uint32_t next = children[code << shift | pixel];
            if (next == 0) break;
            m = next << 8 | pixel;
            code = next;
        }
        path[length + 1] = uint16_t(code);
    }
    return length;
}

void TLZWParser::Emit(uint32_t code) {
    out_->Codes.push_back(static_cast<uint16_t>(code));
    out_->Widths.push_back(static_cast<uint8_t>(width_));
    out_->Bits += width_;
}

void TLZWParser::Clear() {
    // Sent first, at the width in force before the reset below.
    Emit(clearCode_);
    for (const uint32_t slot : filled_) children_[slot] = 0;
    filled_.clear();
    std::fill(std::begin(memo_), std::end(memo_), 0xFFFFFFFF);
    // longestFromPair_ needs no reset, as AddEntry sets it to 2 when a pair is made anew.
    std::fill(std::begin(longestFrom_), std::end(longestFrom_), 1);
    runs_.Clear();
    width_ = firstWidth_;
    freeCode_ = clearCode_ + 2;
    cleared_ = true;
}

template <bool kRuns>
int TLZWParser::AddEntry(uint32_t code, uint32_t pixel) {
    cleared_ = false;
    // The width grows with the first code that needs it: at width 9, freeCode_ 512 exceeds 511, so
    // the next code takes 10 bits.
    if (width_ < 12 && freeCode_ > (1u << width_) - 1) {
        ++width_;
    } else if (width_ == 12 && freeCode_ >= 4095) {
        Clear();
        return -1;
    }
    const uint32_t made = freeCode_++;
    // A string shorter than the longest match makes an entry the table holds already: the
    // decoder still spends a code on it.
    const uint32_t slot = code << shift_ | pixel;
    if (children_[slot] != 0) return -1;
    children_[slot] = uint16_t(made);
    filled_.push_back(slot);
    memo_[code] = made << 8 | pixel;
    if constexpr (kRuns) {
        const uint8_t first = firsts_[code];
        firsts_[made] = first;
        const uint16_t length = uint16_t(lengths_[code] + 1);
        lengths_[made] = length;
        longestFrom_[first] = std::max(longestFrom_[first], length);
        if (length == 2) {
            pairs_[made] = uint16_t(made);
            longestFromPair_[made] = 2;
        } else {
            const uint16_t pair = pairs_[code];
            pairs_[made] = pair;
            longestFromPair_[pair] = std::max(longestFromPair_[pair], length);
        }
        // Shorter runs of this pixel have their successor already, so only the longest can gain
        // one here, and lengths are noted without gaps.
        if (code == runs_.Code(pixel, runs_.Held(pixel))) runs_.Add(pixel, made);
    }
    return int(made);
}

bool TLZWParser::MayMatchMore(const uint8_t* pixels, size_t at, size_t than) const {
    if (longestFrom_[pixels[at]] <= than) return false;
    const uint16_t pair = children_[pixels[at] << shift_ | pixels[at + 1]];
    return pair != 0 && longestFromPair_[pair] > than;
}

bool TLZWParser::ClearsEarly(size_t at) const {
    // freeCode_ is 2049 right after code 2048 is used up. With a ratio of 0.8 and an average of 3
    // bits a pixel, a recent cost of 2.5 clears, as it exceeds 2.4.
    if (clearRatio_ <= 0 || freeCode_ != 2049) return false;
    const double recent = double(out_->Bits - markBits_) / double(at - markAt_);
    const double average = double(out_->Bits - clearedBits_) / double(at - clearedAt_);
    return recent > clearRatio_ * average;
}

void TLZWParser::Parse(const uint8_t* pixels, size_t n, int minCodeSize, const TLZWParseRule& rule, TLZWCodes& out) {
    out.Codes.clear();
    out.Widths.clear();
    out.Bits = 0;
    out.ClearedEarly = false;
    out_ = &out;
    clearRatio_ = rule.clearRatio;
    clearCode_ = 1u << minCodeSize;
    shift_ = uint32_t(minCodeSize);
    // Slots are listed by index, so Clear still empties those of an earlier frame with another
    // shift; growth zeroes them all at once.
    if (children_.size() < (size_t(4096) << shift_)) {
        children_.assign(size_t(4096) << shift_, 0);
        filled_.clear();
        filled_.reserve(4096);
    }
    for (std::vector<uint16_t>& path : paths_) path.resize(4098);
    firstWidth_ = width_ = uint32_t(minCodeSize) + 1;
    if (ManyInRuns(pixels, n)) {
        for (uint32_t v = 0; v < clearCode_; ++v) {
            lengths_[v] = 1;
            firsts_[v] = uint8_t(v);
        }
        runs_.Start(shift_);
        ParseWith<true>(pixels, n, rule);
    } else {
        ParseWith<false>(pixels, n, rule);
    }
    // The last string makes no entry, so the width step AddEntry would have taken is applied here
    // for the end code.
    out.EndWidth = int(width_ < 12 && freeCode_ > (1u << width_) - 1 ? width_ + 1 : width_);
}

template <bool kRuns>
void TLZWParser::ParseWith(const uint8_t* pixels, size_t n, const TLZWParseRule& rule) {
    TLZWCodes& out = *out_;
    Clear();
    clearedAt_ = markAt_ = 0;
    clearedBits_ = markBits_ = out.Bits;
    // The longest match at i, and with lookahead those at the two places the next string may start.
    uint16_t* match = paths_[0].data();
    uint16_t* afterLongest = paths_[1].data();
    uint16_t* afterShorter = paths_[2].data();
    size_t i = 0;
    size_t length = n > 0 ? Walk<kRuns>(pixels, 0, n, match) : 0;
    while (n > 0) {
        if (i + length == n) {
            Emit(match[length]);
            break;
        }
        size_t k = length, next = 0;
        if (rule.lookahead) {
            next = Walk<kRuns>(pixels, i + length, n, afterLongest);
            if (length > 1 && (!kRuns || MayMatchMore(pixels, i + length - 1, next + 1))) {
                const size_t shorter = Walk<kRuns>(pixels, i + length - 1, n, afterShorter);
                // The shorter string's successor starts one pixel sooner: with length 5 and next
                // 3, 8 pixels are covered, and shorter has to be at least 5 to reach 9. A tie
                // keeps the longest match.
                if (shorter > next + 1) {
                    k = length - 1;
                    next = shorter;
                    std::swap(afterLongest, afterShorter);
                }
            }
        }
        // With kRuns only the last two places of the path are sure to be filled, and k is one of
        // them.
        const uint32_t sent = match[k];
        Emit(sent);
        i += k;
        const int made = AddEntry<kRuns>(sent, pixels[i]);
        if (cleared_) {
            clearedAt_ = markAt_ = i;
            clearedBits_ = markBits_ = out.Bits;
        } else if (ClearsEarly(i)) {
            Clear();
            out.ClearedEarly = true;
            clearedAt_ = markAt_ = i;
            clearedBits_ = markBits_ = out.Bits;
        } else if (freeCode_ == 1025) {
            markAt_ = i;
            markBits_ = out.Bits;
        }
        if (!rule.lookahead || cleared_) {
            length = Walk<kRuns>(pixels, i, n, match);
            continue;
        }
        // The match found ahead, which the new entry continues when it ended on the string sent
        // and the pixel after it is the one the entry adds.
        std::swap(match, afterLongest);
        length = next;
        // The walk ahead ran before the entry was made. For pixels a a a, sending a makes aa, and
        // the match a found ahead grows to aa.
        if (made >= 0 && match[length] == sent && i + length < n && pixels[i + length] == pixels[i])
            match[++length] = uint16_t(made);
    }
}

}  // namespace tabulon
