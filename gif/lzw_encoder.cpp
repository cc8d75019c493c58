#include "gif/lzw_encoder.h"

#include <array>
#include <cstring>
#include <memory>

namespace tabulon {

const uint16_t* THashTable::HighPart() {
    static const auto table = [] {
        std::array<uint16_t, 4096> t{};
        for (uint32_t p = 0; p < 4096; ++p) t[p] = static_cast<uint16_t>((((p << 8) ^ (p << 4)) & ~0xFFu) % Size);
        return t;
    }();
    return table.data();
}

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

void TLZWEncoder::ClearTable() {
    Table->Clear();
    if (Recent != nullptr) std::memset(static_cast<void*>(Recent), 0xFF, sizeof(TRecent) * 4096);
    FreeCode = FirstFreeCode;
}

void TLZWEncoder::Clear() {
    JustCleared = true;
    OutputCode(ClearCode);
    ClearTable();
}

// A string ended: send its code, then start a new table entry or clear when the table is full.
void TLZWEncoder::Miss(uint32_t prefix, uint32_t pixel, uint32_t key, uint32_t slot) {
    OutputCode(static_cast<int>(prefix));
    if (FreeCode >= 4095) {
        Clear();
    } else {
        Table->Store(slot, key, FreeCode);
        Recent[prefix] = TRecent{FreeCode, static_cast<uint8_t>(pixel)};
        ++FreeCode;
    }
}

void TLZWEncoder::Compress() {
    auto table = std::make_unique<THashTable>();
    auto recent = std::make_unique<TRecent[]>(4096);
    Table = table.get();
    Recent = recent.get();
    struct Release {
        TLZWEncoder& e;
        ~Release() {
            e.Table = nullptr;
            e.Recent = nullptr;
        }
    } release{*this};

    Clear();
    const uint32_t limit = static_cast<uint32_t>(ColorLimit);
    const uint16_t* high = THashTable::HighPart();
    const uint32_t* slots = Table->Slots();
    TRecent* const last = Recent;
    uint32_t prefix = *Cursor;
    if (prefix >= limit) ColorError();
    const uint8_t* p = Cursor + 1;
    int64_t n = LeftInRow - 1;
    for (;;) {
        const uint8_t* const end = p + n;
        while (p < end) {
            const uint32_t c = *p++;
            if (c >= limit) ColorError();
            const TRecent r = last[prefix];
            if (r.Pixel == c && r.Code != 0xFFFF) {
                prefix = r.Code;
                continue;
            }
            const uint32_t key = (prefix << 8) | c;
            uint32_t h = high[prefix] + (((prefix & 0xF) << 4) ^ c ^ (c >> 4));
            if (h >= THashTable::Size) h -= THashTable::Size;
            uint32_t s;
            while ((s = slots[h]) >> 12 != key) {
                if ((s >> 12) == THashTable::EmptyKey) break;
                h = THashTable::Step(h);
            }
            if ((s >> 12) == key) {
                last[prefix] = TRecent{static_cast<uint16_t>(s & 0xFFF), static_cast<uint8_t>(c)};
                prefix = s & 0xFFF;
                continue;
            }
            Miss(prefix, c, key, h);
            prefix = c;
        }
        // The rest of the row (interlaced) or of the frame is done: move on as NextPixel does.
        if (!Interlaced) break;
        LeftInRow = 1;
        if (!NextPixel()) break;
        p = Cursor;
        n = LeftInRow;
    }
    Prefix = static_cast<uint16_t>(prefix);
    OutputCode(Prefix);
}

}  // namespace tabulon
