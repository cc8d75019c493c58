#pragma once
// LZW coder with a hashed string table.
#include <array>
#include <cstdint>
#include <cstring>

#include "gif/gif_encoder.h"

namespace tabulon {

// 8009 slots of (key << 12) | code, key = (prefix << 8) | pixel; all-ones top bits mark an empty slot.
class THashTable {
public:
    static constexpr uint32_t Size = 8009;
    static constexpr uint32_t EmptyKey = 0xFFFFF;

    void Clear() { std::memset(slots_, 0xFF, sizeof slots_); }
    static uint32_t Hash(uint32_t key) { return ((key >> 4) ^ key) % Size; }
    // Hash of (prefix << 8) | pixel without a division: the bits above the low byte of
    // key ^ (key >> 4) depend on the prefix alone and are reduced in advance.
    static uint32_t Hash(uint32_t prefix, uint32_t pixel) {
        const uint32_t low = ((prefix & 0xF) << 4) ^ pixel ^ (pixel >> 4);
        const uint32_t h = kHighPart[prefix] + low;
        return h >= Size ? h - Size : h;
    }
    // The slot after h in a probe: 2h modulo Size, and Size - 1 after slot 0 (without branches).
    static uint32_t Step(uint32_t h) {
        uint32_t d = 2 * h - Size;
        d += Size & (0u - (d >> 31));
        return d + ((Size - 1) & (0u - uint32_t(h == 0)));
    }
    // Probes for the string (prefix, pixel). Sets slot to the slot that holds it, or to the empty
    // slot where it belongs, and returns that slot's entry. The first two slots are read together.
    uint32_t Find(uint32_t prefix, uint32_t pixel, uint32_t& slot) const {
        const uint32_t key = (prefix << 8) | pixel;
        const uint32_t h0 = Hash(prefix, pixel), h1 = Step(h0);
        const uint32_t e0 = slots_[h0], e1 = slots_[h1];
        const uint32_t atFirst = 0u - uint32_t((e0 >> 12) == key || (e0 >> 12) == EmptyKey);
        uint32_t h = h1 ^ ((h0 ^ h1) & atFirst);
        uint32_t e = e1 ^ ((e0 ^ e1) & atFirst);
        while ((e >> 12) != key && (e >> 12) != EmptyKey) [[unlikely]] {
            h = Step(h);
            e = slots_[h];
        }
        slot = h;
        return e;
    }
    // Whether an entry returned by Find holds a string, and its code.
    static bool Holds(uint32_t entry) { return (entry >> 12) != EmptyKey; }
    static int CodeOf(uint32_t entry) { return static_cast<int>(entry & 0xFFF); }
    void Store(uint32_t slot, uint32_t key, int code) {
        slots_[slot] = (key << 12) | (static_cast<uint32_t>(code) & 0xFFF);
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
    uint32_t slots_[Size];
};

class TLZWEncoder final : public TGIFEncoder {
protected:
    void Compress() override;
};

}  // namespace tabulon
