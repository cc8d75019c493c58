#include "gif/lzw_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace tabulon {

namespace {

constexpr std::array<uint16_t, 4096> kHighPart = [] {
    std::array<uint16_t, 4096> t{};
    for (uint32_t p = 0; p < 4096; ++p) t[p] = static_cast<uint16_t>((((p << 8) ^ (p << 4)) & ~0xFFu) % THashTable::Size);
    return t;
}();

}  // namespace

const uint16_t* THashTable::HighPart() { return kHighPart.data(); }

void TLZWEncoder::AdjustCodeSize() {
    if (JustCleared) {
        CodeSize = InitialCodeSize;
        MaxCode = static_cast<uint16_t>((1u << CodeSize) - 1);
        JustCleared = false;
    } else {
        ++CodeSize;
        MaxCode = CodeSize == 12 ? 4096 : static_cast<uint16_t>((1u << CodeSize) - 1);
    }
}

void TLZWEncoder::Output(int code) { OutputCode(code); }

// Codes from FirstFreeCode up get their memo reset when they are assigned, so only the
// single-pixel codes need it here.
void TLZWEncoder::ClearTable() {
    Table->Clear();
    if (Recent != nullptr) std::fill_n(Recent, ClearCode, NoRecent);
    FreeCode = FirstFreeCode;
}

void TLZWEncoder::Clear() {
    JustCleared = true;
    OutputCode(ClearCode);
    ClearTable();
}

namespace {

inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The first pixel in [p, end) that is not below limit, or end.
const uint8_t* FirstOutOfRange(const uint8_t* p, const uint8_t* end, uint32_t limit) {
    if (limit > 255) return end;
    while (end - p >= 64) {
        uint8_t m = 0;
        for (int i = 0; i < 64; ++i) m = std::max(m, p[i]);
        if (m >= limit) break;
        p += 64;
    }
    while (p < end && *p < limit) ++p;
    return p;
}

// THashTable::Step without branches.
inline uint32_t NextSlot(uint32_t h) {
    uint32_t d = 2 * h - THashTable::Size;
    d += THashTable::Size & (0u - (d >> 31));
    return d + ((THashTable::Size - 1) & (0u - (h == 0)));
}

}  // namespace

// The codes are packed into a local buffer eight bytes at a time and handed to the writer in
// bulk; pixel values are checked a chunk at a time ahead of the coding loop.
void TLZWEncoder::Compress() {
    // The table and the memo in one block.
    struct TState {
        THashTable table;
        uint32_t recent[4096];
    };
    auto state = std::make_unique<TState>();
    std::fill_n(state->recent, 4096, NoRecent);
    Table = &state->table;
    Recent = state->recent;
    struct Release {
        TLZWEncoder& e;
        ~Release() {
            e.Table = nullptr;
            e.Recent = nullptr;
        }
    } release{*this};

    Clear();

    // A pixel adds at most 24 bits (a code and a clear code) to the stage.
    constexpr int64_t kStage = 4096;
    uint8_t stage[kStage + 16];
    uint8_t* out = stage;
    int n0 = 0;
    uint64_t bits = TakeBits(n0);
    uint32_t nbits = static_cast<uint32_t>(n0);
    // Whole bytes to the stage; fewer than 8 bits stay pending.
    auto pack = [&] {
        Store64(out, bits);
        out += nbits >> 3;
        bits >>= nbits & ~7u;
        nbits &= 7;
    };
    pack();
    auto drain = [&] {
        const auto count = static_cast<int64_t>(out - stage);
        out = stage;
        Writer->Write(stage, count);
    };

    const uint32_t limit = static_cast<uint32_t>(ColorLimit);
    const uint16_t* const high = kHighPart.data();
    // Both addressed from one base pointer, which keeps a register free in the loop.
    TState* const st = state.get();
    auto slot = [st](uint32_t h) -> uint32_t& { return st->table.Slots()[h]; };
    auto memo = [st](uint32_t code) -> uint32_t& { return st->recent[code]; };
    uint32_t freeCode = FreeCode;
    uint32_t codeSize = static_cast<uint32_t>(CodeSize);
    // A miss that lifts freeCode above this changes the code width or clears.
    auto eventAt = [](uint32_t size) { return size >= 12 ? 4095u : 1u << size; };
    uint32_t nextEvent = eventAt(codeSize);
    auto sync = [&] {
        drain();
        RestoreBits(bits, static_cast<int>(nbits));
        FreeCode = static_cast<uint16_t>(freeCode);
        CodeSize = static_cast<int>(codeSize);
        MaxCode = codeSize >= 12 ? 4096 : static_cast<uint16_t>((1u << codeSize) - 1);
    };

    uint32_t prefix = *Cursor;
    if (prefix >= limit) {
        sync();
        ColorError();
    }
    const uint8_t* p = Cursor + 1;
    int64_t n = LeftInRow - 1;
    for (;;) {
        const uint8_t* const rowEnd = p + n;
        while (p < rowEnd) {
            if (out - stage > kStage / 2) drain();
            const uint8_t* const chunkEnd = p + std::min<int64_t>(rowEnd - p, (kStage - (out - stage)) / 3);
            const uint8_t* const end = FirstOutOfRange(p, chunkEnd, limit);
            while (p < end) {
                const uint32_t c = *p++;
                const uint32_t r = memo(prefix);
                if ((r & 0xFFFFFu) == c) {
                    prefix = r >> 20;
                    continue;
                }
                const uint32_t key = (prefix << 8) | c;
                uint32_t h = high[prefix] + (((prefix & 0xF) << 4) ^ c ^ (c >> 4));
                h = h >= THashTable::Size ? h - THashTable::Size : h;
                // The first two slots of the probe are read together; a search ends at the key
                // or at an empty slot.
                const uint32_t h1 = NextSlot(h);
                const uint32_t s0 = slot(h), s1 = slot(h1);
                const uint32_t first = 0u - uint32_t((s0 >> 12) == key || (s0 >> 12) == THashTable::EmptyKey);
                uint32_t s = s1 ^ ((s0 ^ s1) & first);
                h = h1 ^ ((h ^ h1) & first);
                while ((s >> 12) != key && (s >> 12) != THashTable::EmptyKey) [[unlikely]] {
                    h = NextSlot(h);
                    s = slot(h);
                }
                if ((s >> 12) == key) {
                    const uint32_t code = s & 0xFFF;
                    memo(prefix) = (code << 20) | c;
                    prefix = code;
                    continue;
                }
                // The string ends: send its prefix; the string becomes the next free code.
                bits |= static_cast<uint64_t>(prefix) << nbits;
                nbits += codeSize;
                pack();
                slot(h) = (key << 12) | (freeCode & 0xFFF);
                memo(prefix) = (freeCode << 20) | c;
                memo(freeCode) = NoRecent;
                ++freeCode;
                prefix = c;
                if (freeCode > nextEvent) [[unlikely]] {
                    if (freeCode > 4095) {
                        // The string just made was the one after 4094: clear instead.
                        bits |= static_cast<uint64_t>(ClearCode) << nbits;
                        nbits += codeSize;
                        pack();
                        codeSize = InitialCodeSize;
                        Table->Clear();
                        std::fill_n(st->recent, ClearCode, NoRecent);
                        freeCode = FirstFreeCode;
                    } else {
                        ++codeSize;
                    }
                    nextEvent = eventAt(codeSize);
                }
            }
            if (end < chunkEnd) {
                sync();
                ColorError();
            }
        }
        // The rest of the row (interlaced) or of the frame is done: move on as NextPixel does.
        if (!Interlaced) break;
        LeftInRow = 1;
        if (!NextPixel()) break;
        p = Cursor;
        n = LeftInRow;
    }
    sync();
    Prefix = static_cast<uint16_t>(prefix);
    OutputCode(Prefix);
}

}  // namespace tabulon
