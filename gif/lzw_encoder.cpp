#include "gif/lzw_encoder.h"

#include <algorithm>
#include <memory>

namespace tabulon {

namespace {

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

}  // namespace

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

inline void TLZWEncoder::NewString(uint32_t prefix, uint32_t c, uint32_t slot, uint32_t& memo) {
    const uint32_t code = FreeCode;
    THashTable* const table = Table;
    uint32_t* const recent = Recent;
    OutputCode(static_cast<int>(prefix));
    if (code >= 4095) [[unlikely]] {
        Clear();
        return;
    }
    table->Store(slot, (prefix << 8) | c, static_cast<int>(code));
    memo = (code << 20) | c;
    recent[code] = NoRecent;
    FreeCode = static_cast<uint16_t>(code + 1);
}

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
    const uint32_t limit = static_cast<uint32_t>(ColorLimit);
    uint32_t prefix = *Cursor;
    if (prefix >= limit) ColorError();
    THashTable& table = state->table;
    uint32_t* const recent = state->recent;
    TraverseSpans(
        [&](const uint8_t* p, int64_t n) {
            const uint8_t* const spanEnd = p + n;
            const uint8_t* const end = FirstOutOfRange(p, spanEnd, limit);
            for (; p < end; ++p) {
                const uint32_t c = *p;
                uint32_t& memo = recent[prefix];
                if ((memo & 0xFFFFFu) == c) {
                    prefix = memo >> 20;
                    continue;
                }
                uint32_t slot;
                const uint32_t entry = table.Find(prefix, c, slot);
                if (THashTable::Holds(entry)) {
                    const uint32_t code = static_cast<uint32_t>(THashTable::CodeOf(entry));
                    memo = (code << 20) | c;
                    prefix = code;
                    continue;
                }
                NewString(prefix, c, slot, memo);
                prefix = c;
            }
            if (end < spanEnd) ColorError();
        },
        true);
    Prefix = static_cast<uint16_t>(prefix);
    OutputCode(Prefix);
}

}  // namespace tabulon
