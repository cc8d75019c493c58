#pragma once
// LZW coder with a hashed string table.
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
        const uint32_t h = HighPart()[prefix] + low;
        return h >= Size ? h - Size : h;
    }
    static const uint16_t* HighPart();
    static uint32_t Step(uint32_t h) {
        if (h == 0) return Size - 1;
        const uint32_t d = 2 * h;
        return d >= Size ? d - Size : d;
    }
    // The code stored for key, or -1.
    int Lookup(uint32_t key) const {
        uint32_t h = Hash(key);
        for (;;) {
            const uint32_t s = slots_[h];
            if ((s >> 12) == EmptyKey) return -1;
            if ((s >> 12) == key) return static_cast<int>(s & 0xFFF);
            h = Step(h);
        }
    }
    void Insert(uint32_t key, int code) {
        uint32_t h = Hash(key);
        while ((slots_[h] >> 12) != EmptyKey) h = Step(h);
        Store(h, key, code);
    }
    uint32_t* Slots() { return slots_; }
    void Store(uint32_t slot, uint32_t key, int code) {
        slots_[slot] = (key << 12) | (static_cast<uint32_t>(code) & 0xFFF);
    }

private:
    uint32_t slots_[Size];
};

class TLZWEncoder final : public TGIFEncoder {
protected:
    void Output(int code) override;
    void Clear() override;
    void Compress() override;

private:
    void OutputCode(int code) {
        OutputBits(code);
        if (FreeCode > MaxCode || JustCleared) AdjustCodeSize();
    }
    void AdjustCodeSize();
    void ClearTable();

    uint16_t Prefix = 0;
    uint16_t FreeCode = 0;
    THashTable* Table = nullptr;
    // The last string looked up or made after each code, (code << 20) | pixel; NoRecent when none.
    // A small front for the table that answers runs and repeated strings without probing.
    static constexpr uint32_t NoRecent = 0xFFFFFFFF;
    uint32_t* Recent = nullptr;
};

}  // namespace tabulon
