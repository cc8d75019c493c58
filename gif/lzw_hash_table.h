#pragma once
// The LZW coder's string table; internal to the coder (and its tests).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__) && !defined(TABULON_PORTABLE_LZW)
#include "gif/lzw_encoder_x86.h"
#else
namespace tabulon {

// The choices of gif/lzw_encoder_x86.h written plainly, for other targets and for builds
// with TABULON_PORTABLE_LZW.
inline uint32_t ChooseBelow(uint32_t x, uint32_t y, uint32_t a, uint32_t b) { return x < y ? a : b; }
inline uint32_t ChooseEqual(uint32_t x, uint32_t y, uint32_t a, uint32_t b) { return x == y ? a : b; }
inline void ChooseNotBelow(uint32_t x, uint32_t y, uint32_t a1, uint32_t& b1, uint32_t a2, uint32_t& b2) {
    if (x >= y) {
        b1 = a1;
        b2 = a2;
    }
}
inline void ChooseEqual(uint32_t x, uint32_t y, uint32_t a1, uint32_t& b1, uint32_t a2, uint32_t& b2) {
    if (x == y) {
        b1 = a1;
        b2 = a2;
    }
}

}  // namespace tabulon
#endif

namespace tabulon {

// 8009 slots of (key << 12) | code, key = (prefix << 8) | pixel; all-ones top bits mark an empty slot.
class THashTable {
public:
    static constexpr uint32_t Size = 8009;
    static constexpr uint32_t EmptyKey = 0xFFFFF;
    static constexpr uint32_t EmptyEntry = EmptyKey << 12;

    void Clear() { std::memset(slots_, 0xFF, sizeof slots_); }
    static uint32_t Hash(uint32_t key) { return ((key >> 4) ^ key) % Size; }
    // The slot after h in a probe: 2h modulo Size, and Size - 1 after slot 0 (without branches).
    static uint32_t Step(uint32_t h) {
        const uint32_t t = 2 * h;
        return ChooseEqual(h, 0, Size - 1, ChooseBelow(t, Size, t, t - Size));
    }
    // The first two slots of the probe for key = (prefix << 8) | pixel, Hash(key) and the Step
    // after it, side by side, without a division and without branches: the bits above the low
    // byte of key ^ (key >> 4) depend on the prefix alone and are reduced in advance.
    static void FirstSlots(uint32_t prefix, uint32_t pixel, uint32_t& h0, uint32_t& h1) {
        const uint32_t low = ((prefix << 4) & 0xF0) ^ pixel ^ (pixel >> 4);
        const uint32_t h = kHighPart[prefix] + low;  // below Size + 256
        h0 = ChooseBelow(h, Size, h, h - Size);
        // Step(h0) is 2 h modulo Size, here (2 HighPart + 2 low) modulo Size, below Size + 512;
        // it is 0 only for slot 0 (h is 0 or Size), whose step leads to Size - 1.
        const uint32_t t = kHighPartTwice[prefix] + 2 * low;
        h1 = ChooseBelow(t, Size, ChooseEqual(t, 0, Size - 1, t), ChooseEqual(t, Size, Size - 1, t - Size));
    }
    // Probes for the string (prefix, pixel). Sets slot to the slot that holds it, or to the empty
    // slot where it belongs, and returns that slot's entry. The first two slots are read and
    // chosen between without branches.
    uint32_t Find(uint32_t prefix, uint32_t pixel, uint32_t& slot) const {
        const uint32_t key = (prefix << 8) | pixel;
        uint32_t h0, h1;
        FirstSlots(prefix, pixel, h0, h1);
        const uint32_t e0 = slots_[h0];
        uint32_t h = h1, e = slots_[h1];
        // The first slot ends the probe when it holds key or is empty.
        ChooseNotBelow(e0, EmptyEntry, h0, h, e0, e);
        ChooseEqual(e0 >> 12, key, h0, h, e0, e);
        if (!Ends(e, key)) [[unlikely]]
            e = ProbeOn(key, h);
        slot = h;
        return e;
    }
    // Whether a probe for key stops at entry: it holds key, or is empty. One test of one value
    // (the smaller of two XORs, zero for either case), so that the compiler does not branch on each.
    static bool Ends(uint32_t entry, uint32_t key) {
        const uint32_t k = entry >> 12;
        return std::min(k ^ key, k ^ EmptyKey) == 0;
    }
    // (h, e) = (slot, entry) when entry ends the probe for key.
    static void ChooseIfEnds(uint32_t entry, uint32_t key, uint32_t slot, uint32_t& h, uint32_t& e) {
        ChooseNotBelow(entry, EmptyEntry, slot, h, entry, e);
        ChooseEqual(entry >> 12, key, slot, h, entry, e);
    }
    // Whether an entry returned by Find holds a string (keys lie below EmptyKey), and its code.
    static bool Holds(uint32_t entry) { return entry < EmptyEntry; }
    static int CodeOf(uint32_t entry) { return static_cast<int>(entry & 0xFFF); }
    void Store(uint32_t slot, uint32_t key, int code) {
        slots_[slot] = (key << 12) | (static_cast<uint32_t>(code) & 0xFFF);
    }
    // Step applied k times (k from 1 to 4) to a slot h other than 0: (h << k) modulo Size, the
    // quotient taken as a product with a 32-bit reciprocal (exact for h << k below 2^17).
    static uint32_t Steps(uint32_t h, int k) {
        const uint32_t x = h << k;
        return x - static_cast<uint32_t>((uint64_t{x} * 536272) >> 32) * Size;
    }
    // Probes on from slot, which a Step led to and whose entry does not end the probe for key;
    // slot becomes the one where it ends. Four slots at a time, reached side by side, the first
    // of them that ends the probe chosen without branches.
    [[gnu::noinline]] uint32_t ProbeOn(uint32_t key, uint32_t& slot) const {
        uint32_t h = slot;
        for (;;) {
            const uint32_t h1 = Steps(h, 1), h2 = Steps(h, 2), h3 = Steps(h, 3), h4 = Steps(h, 4);
            uint32_t e = slots_[h4];
            h = h4;
            ChooseIfEnds(slots_[h3], key, h3, h, e);
            ChooseIfEnds(slots_[h2], key, h2, h, e);
            ChooseIfEnds(slots_[h1], key, h1, h, e);
            if (Ends(e, key)) {
                slot = h;
                return e;
            }
        }
    }
    // The code stored for key, or -1.
    int Lookup(uint32_t key) const {
        uint32_t slot;
        const uint32_t entry = Find(key >> 8, key & 0xFF, slot);
        return Holds(entry) ? CodeOf(entry) : -1;
    }
    void Insert(uint32_t key, int code) {
        uint32_t slot;
        Find(key >> 8, key & 0xFF, slot);
        Store(slot, key, code);
    }

private:
    // ((prefix << 8) ^ (prefix << 4)) without its low byte, modulo Size, for every prefix.
    static constexpr std::array<uint16_t, 4096> kHighPart = [] {
        std::array<uint16_t, 4096> t{};
        for (uint32_t p = 0; p < 4096; ++p) t[p] = static_cast<uint16_t>((((p << 8) ^ (p << 4)) & ~0xFFu) % Size);
        return t;
    }();
    // 2 kHighPart modulo Size.
    static constexpr std::array<uint16_t, 4096> kHighPartTwice = [] {
        std::array<uint16_t, 4096> t{};
        for (uint32_t p = 0; p < 4096; ++p) t[p] = static_cast<uint16_t>(2 * kHighPart[p] % Size);
        return t;
    }();
    uint32_t slots_[Size];
};

}  // namespace tabulon
