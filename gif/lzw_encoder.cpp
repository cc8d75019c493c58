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

// The string table, and for each code the last string looked up or made after it,
// (code << 20) | pixel, or NoMemo: a small front that answers runs and repeated strings
// without probing the table.
struct TTables {
    static constexpr uint32_t NoMemo = 0xFFFFFFFF;
    THashTable Strings;
    uint32_t Memo[4096];
};

// Code size, next free code and bit packer of one frame, with its tables.
class TLZWCoder {
public:
    TLZWCoder(TGIFWriter& writer, const TBitPacker& packer, int codeSize, uint32_t clearCode, TTables& tables)
        : writer_(&writer), packer_(packer), tables_(&tables), initialCodeSize_(codeSize), codeSize_(codeSize),
          clearCode_(clearCode) {}

    int CodeSize() const { return codeSize_; }
    const TBitPacker& Packer() const { return packer_; }

    // Sends code; the code size grows after it once the next free code needs another bit.
    void Output(uint32_t code) {
        packer_.Put(code, codeSize_, *writer_);
        if (freeCode_ > maxCode_) [[unlikely]] {
            ++codeSize_;
            maxCode_ = codeSize_ == 12 ? 4096 : (1u << codeSize_) - 1;
        }
    }
    // Sends a clear code and starts again with an empty table at the initial code size.
    void Clear() {
        packer_.Put(clearCode_, codeSize_, *writer_);
        codeSize_ = initialCodeSize_;
        maxCode_ = (1u << codeSize_) - 1;
        tables_->Strings.Clear();
        // Codes from the first free one up get their memo reset when they are assigned.
        std::fill_n(tables_->Memo, clearCode_, TTables::NoMemo);
        freeCode_ = clearCode_ + 2;
    }
    // The string (prefix, c) is not in the table: sends prefix, then makes the string the next
    // free code at its empty slot (memo: prefix's memo), or clears when the codes are used up.
    void NewString(uint32_t prefix, uint32_t c, uint32_t slot, uint32_t& memo) {
        Output(prefix);
        const uint32_t code = freeCode_;
        if (code >= 4095) [[unlikely]] {
            Clear();
            return;
        }
        tables_->Strings.Store(slot, (prefix << 8) | c, static_cast<int>(code));
        memo = (code << 20) | c;
        tables_->Memo[code] = TTables::NoMemo;
        freeCode_ = code + 1;
    }

    // Codes the pixels from p to end after the open string prefix; returns the string left open.
    // Kept out of line: inlined into Compress, whose traversal calls keep more values alive,
    // the coder's state was spilled to memory on every code.
    uint32_t Code(const uint8_t* p, const uint8_t* end, uint32_t prefix);

private:
    TGIFWriter* writer_;
    TBitPacker packer_;
    TTables* tables_;
    int initialCodeSize_;
    int codeSize_;
    uint32_t clearCode_;
    uint32_t maxCode_ = 0;
    uint32_t freeCode_ = 0;
};

[[gnu::noinline]] uint32_t TLZWCoder::Code(const uint8_t* p, const uint8_t* end, uint32_t prefix) {
    // A local copy, which the bytes stored into the writer cannot alias, stays in registers.
    TLZWCoder coder = *this;
    TTables& tables = *tables_;
    for (; p < end; ++p) {
        const uint32_t c = *p;
        uint32_t& memo = tables.Memo[prefix];
        if ((memo & 0xFFFFFu) == c) {
            prefix = memo >> 20;
            continue;
        }
        uint32_t slot;
        const uint32_t entry = tables.Strings.Find(prefix, c, slot);
        if (THashTable::Holds(entry)) {
            const uint32_t code = static_cast<uint32_t>(THashTable::CodeOf(entry));
            memo = (code << 20) | c;
            prefix = code;
            continue;
        }
        coder.NewString(prefix, c, slot, memo);
        prefix = c;
    }
    *this = coder;
    return prefix;
}

}  // namespace

void TLZWEncoder::Compress() {
    const auto tables = std::make_unique_for_overwrite<TTables>();
    std::fill_n(tables->Memo, 4096, TTables::NoMemo);
    TLZWCoder coder(*Writer, Packer, CodeSize, ClearCode, *tables);
    coder.Clear();
    const uint32_t limit = static_cast<uint32_t>(ColorLimit);
    uint32_t prefix = *Cursor;
    if (prefix >= limit) ColorError();
    TraverseSpans(
        [&](const uint8_t* p, int64_t n) {
            const uint8_t* const spanEnd = p + n;
            const uint8_t* const end = FirstOutOfRange(p, spanEnd, limit);
            prefix = coder.Code(p, end, prefix);
            if (end < spanEnd) ColorError();
        },
        true);
    coder.Output(prefix);
    // The end code follows through the base class.
    Packer = coder.Packer();
    CodeSize = coder.CodeSize();
}

}  // namespace tabulon
