#include "gif/optimize/lzw_size_model.h"

#include <algorithm>

namespace tabulon {

namespace {

// Sizes are checked against their bound between blocks of this many pixels.
constexpr size_t kBlock = 4096;

}  // namespace

void TStringChooser::TCodeTable::Start(int minCodeSize) {
    Clear();
    shift_ = uint32_t(minCodeSize);
    // Grown for the widest values so far: the slots of narrower ones lie within, the spare after all.
    const size_t slots = size_t(4096) << shift_;
    if (children_.size() <= slots) {
        children_.assign(slots + 1, 0);
        spare_ = uint32_t(slots);
        filled_.assign(4097, 0);
    }
    runs_.Start(shift_);
    counted_ = firstFree_ = freeCode_ = (1u << shift_) + 2;
    initialSize_ = codeSize_ = shift_ + 1;
    nextEvent_ = 1u << codeSize_;
    bits_ = codeSize_;
}

// The code widths as the coder grows them: wider codes once the next free code passes the
// current width, a clear instead of code 4095.
void TStringChooser::TCodeTable::WidthEvent() {
    bits_ = Bits();
    if (freeCode_ > 4095) {
        bits_ += codeSize_;
        codeSize_ = initialSize_;
        Clear();
        freeCode_ = firstFree_;
    } else {
        ++codeSize_;
    }
    counted_ = freeCode_;
    nextEvent_ = codeSize_ >= 12 ? 4095u : 1u << codeSize_;
}

// Empties the table by the slots of its codes: far fewer than all.
void TStringChooser::TCodeTable::Clear() {
    for (uint32_t code = firstFree_; code < freeCode_; ++code) children_[filled_[code]] = 0;
    runs_.Clear();
}

uint32_t TStringChooser::TCodeTable::AlongRun(const uint8_t* a, const uint8_t* b, size_t& k, size_t n) {
    const uint32_t v = a[k - 1];
    const size_t held = runs_.Held(v);
    size_t length = RunLength(a + k - 1, std::min(held, n - k + 1));
    if (b != a) length = RunLength(b + k - 1, length);
    uint32_t code = runs_.Code(v, length);
    if (length == held) {
        // Past the strings noted so far, those the table holds are noted on the way.
        for (; k - 1 + length < n && a[k - 1 + length] == v && b[k - 1 + length] == v; ++length) {
            const uint32_t next = children_[code << shift_ | v];
            if (next == 0) break;
            code = next;
            runs_.Add(v, code);
        }
    }
    k += length - 1;
    return code;
}

// The last string, then the end code, one bit wider when the next free code no longer fits.
size_t TStringChooser::TCodeTable::Finish() const {
    const uint32_t endSize = codeSize_ < 12 && freeCode_ > (1u << codeSize_) - 1 ? codeSize_ + 1 : codeSize_;
    return DataSize(Bits() + codeSize_ + endSize);
}

// Minimum code size, the codes in sub-blocks, terminator.
size_t TStringChooser::TCodeTable::DataSize(uint64_t bits) {
    const size_t bytes = size_t((bits + 7) / 8);
    return 1 + bytes + (bytes + 254) / 255 + 1;
}

template <size_t N>
std::array<size_t, N> TStringChooser::MeasureEach(const std::array<const uint8_t*, N>& sequences, size_t n,
                                                  int minCodeSize, size_t bound) {
    std::array<size_t, N> sizes{};
    if (n == 0) return sizes;
    bool runs = true;
    for (const uint8_t* p : sequences) runs = runs && ManyInRuns(p, n);
    if (runs) {
        for (size_t j = 0; j < N; ++j) sizes[j] = MeasureAlongRuns(tables_[j], sequences[j], n, minCodeSize, bound);
        return sizes;
    }
    // Side by side, so that their table lookups overlap.
    // A local copy: stores into the tables could alias the caller's array.
    const std::array<const uint8_t*, N> pixels = sequences;
    std::array<uint32_t, N> prefix;
    for (size_t j = 0; j < N; ++j) {
        tables_[j].Start(minCodeSize);
        prefix[j] = sequences[j][0];
    }
    for (size_t k = 1; k < n;) {
        std::array<TCodeTable::TCursor, N> cursors;
        for (size_t j = 0; j < N; ++j) cursors[j] = tables_[j].Load();
        for (const size_t end = std::min(n, k + kBlock); k < end; ++k)
            for (size_t j = 0; j < N; ++j) prefix[j] = tables_[j].Step(cursors[j], prefix[j], pixels[j][k]);
        for (size_t j = 0; j < N; ++j) tables_[j].Save(cursors[j]);
        bool allReached = true;
        for (size_t j = 0; j < N; ++j) allReached = allReached && tables_[j].LeastSize() >= bound;
        if (allReached) {
            sizes.fill(bound);
            return sizes;
        }
    }
    for (size_t j = 0; j < N; ++j) sizes[j] = std::min(tables_[j].Finish(), bound);
    return sizes;
}

// A sequence that reaches the bound is answered as the bound, as side by side.
size_t TStringChooser::MeasureAlongRuns(TCodeTable& table, const uint8_t* pixels, size_t n, int minCodeSize,
                                        size_t bound) {
    table.Start(minCodeSize);
    uint32_t prefix = pixels[0];
    for (size_t k = 1; k < n;) {
        TCodeTable::TCursor c = table.Load();
        for (const size_t end = std::min(n, k + kBlock); k < end;) prefix = table.Walk(c, prefix, pixels, k, n);
        table.Save(c);
        if (table.LeastSize() >= bound) return bound;
    }
    return std::min(table.Finish(), bound);
}

size_t TStringChooser::Measure(const std::vector<uint8_t>& pixels, int minCodeSize, size_t bound) {
    return MeasureEach<1>({pixels.data()}, pixels.size(), minCodeSize, bound)[0];
}

std::pair<size_t, size_t> TStringChooser::Measure(const std::vector<uint8_t>& p, const std::vector<uint8_t>& q,
                                                  int minCodeSize) {
    const auto sizes = MeasureEach<2>({p.data(), q.data()}, p.size(), minCodeSize, kNoBound);
    return {sizes[0], sizes[1]};
}

size_t TStringChooser::Choose(const std::vector<uint8_t>& aPixels, const std::vector<uint8_t>& bPixels,
                              const std::vector<uint8_t>& preferredPixels, int minCodeSize, bool lookahead,
                              std::vector<uint8_t>& outPixels, size_t bound) {
    if (&aPixels == &bPixels) {
        // One value per pixel: the coder's parse, measured.
        outPixels = aPixels;
        return Measure(aPixels, minCodeSize, bound);
    }
    const size_t n = aPixels.size();
    outPixels.resize(n);
    if (n == 0) return 0;
    TCodeTable& table = tables_[0];
    table.Start(minCodeSize);
    const TCodeTable::TLookup strings = table.Lookup();
    // Raw pointers: stores to out could alias the vectors' own pointers.
    const uint8_t* const a = aPixels.data();
    const uint8_t* const b = bPixels.data();
    const uint8_t* const preferred = preferredPixels.data();
    uint8_t* const out = outPixels.data();
    // The string code continued by pixel k's value, its first option first; -1 when neither continues it.
    auto continued = [&](uint32_t code, size_t k) {
        const int c = strings.Next(code, a[k]);
        return c < 0 && b[k] != a[k] ? strings.Next(code, b[k]) : c;
    };
    // Which of two strings continues over more of the pixels from position k (at most
    // kLookahead): > 0 the first, < 0 the second, 0 neither. Both are followed side by side,
    // so their lookups overlap and the walk ends where one of them stops.
    constexpr size_t kLookahead = 8;
    auto farther = [&](uint32_t first, uint32_t second, size_t k) {
        for (const size_t end = std::min(n, k + kLookahead); k < end; ++k) {
            const int c1 = continued(first, k), c2 = continued(second, k);
            if (c1 < 0 || c2 < 0) return int(c1 >= 0) - int(c2 >= 0);
            first = uint32_t(c1);
            second = uint32_t(c2);
        }
        return 0;
    };
    auto start = [&](size_t k) -> uint8_t {
        if (a[k] == b[k] || !lookahead) return preferred[k];
        const int r = farther(a[k], b[k], k + 1);
        return r != 0 ? (r > 0 ? a[k] : b[k]) : preferred[k];
    };
    uint32_t prefix = out[0] = start(0);
    for (size_t k = 1; k < n; ++k) {
        const uint8_t va = a[k], vb = b[k];
        const int ca = strings.Next(prefix, va);
        const int cb = vb != va ? strings.Next(prefix, vb) : -1;
        if (ca >= 0 && cb >= 0) {
            const int r = lookahead ? farther(uint32_t(ca), uint32_t(cb), k + 1) : 0;
            const bool takeA = r != 0 ? r > 0 : preferred[k] == va;
            out[k] = takeA ? va : vb;
            prefix = uint32_t(takeA ? ca : cb);
        } else if (ca >= 0 || cb >= 0) {
            out[k] = ca >= 0 ? va : vb;
            prefix = uint32_t(ca >= 0 ? ca : cb);
        } else {
            // The string ends here; its extension by the chosen value becomes the next code.
            const uint8_t v = start(k);
            table.Grow(prefix, v);
            if (table.LeastSize() >= bound) return bound;
            out[k] = v;
            prefix = v;
            // Where both options hold that value for four pixels or more, no pixel has a choice:
            // the string runs on as the table holds it.
            if (k + 4 <= n && ((va == vb) & FourEqual(a + k) & FourEqual(b + k))) {
                const size_t from = k;
                ++k;
                prefix = table.AlongRun(a, b, k, n);
                std::fill(out + from, out + k, v);
                --k;
            }
        }
    }
    return std::min(table.Finish(), bound);
}

}  // namespace tabulon
