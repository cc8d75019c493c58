#include "gif/lzw_encoder.h"

#include <memory>

namespace tabulon {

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
    FreeCode = FirstFreeCode;
}

void TLZWEncoder::Clear() {
    JustCleared = true;
    OutputCode(ClearCode);
    ClearTable();
}

void TLZWEncoder::Compress() {
    auto table = std::make_unique<THashTable>();
    Table = table.get();
    struct Release {
        THashTable*& t;
        ~Release() { t = nullptr; }
    } release{Table};

    Clear();
    const int limit = ColorLimit;
    uint32_t prefix = *Cursor;
    if (static_cast<int>(prefix) >= limit) ColorError();
    THashTable& hash = *Table;
    Traverse(
        [&](uint8_t c) {
            if (c >= limit) ColorError();
            const uint32_t key = (prefix << 8) | c;
            uint32_t slot;
            const int code = hash.Find(key, slot);
            if (code >= 0) {
                prefix = static_cast<uint32_t>(code);
                return;
            }
            OutputCode(static_cast<int>(prefix));
            prefix = c;
            if (FreeCode >= 4095) {
                Clear();
            } else {
                hash.Store(slot, key, FreeCode);
                ++FreeCode;
            }
        },
        true);
    Prefix = static_cast<uint16_t>(prefix);
    OutputCode(Prefix);
}

}  // namespace tabulon
