#include "gif/lzw_encoder.h"

#include <algorithm>
#include <memory>

#include "gif/lzw_hash_table.h"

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

// Code size, next free code and bit packer of one frame, with its string table and memo: for
// each code, the last string looked up or made after it, (code << 20) | pixel, or NoMemo.
class TLZWCoder {
public:
    static constexpr uint32_t NoMemo = 0xFFFFFFFF;

    TLZWCoder(TGIFWriter& writer, const TBitPacker& packer, int codeSize, uint32_t clearCode, THashTable& table,
              uint32_t* memo)
        : writer_(&writer), packer_(packer), table_(&table), memo_(memo), initialCodeSize_(codeSize),
          codeSize_(codeSize), clearCode_(clearCode) {}

    int CodeSize() const { return codeSize_; }
    const TBitPacker& Packer() const { return packer_; }

    // Sends code; the code size grows after it once the next free code needs another bit.
    void Output(uint32_t code) {
        packer_.Put(code, static_cast<uint32_t>(codeSize_), *writer_);
        if (freeCode_ > maxCode_) Grow();
    }
    // Sends a clear code and starts again with an empty table at the initial code size.
    void Clear() {
        packer_.Put(clearCode_, static_cast<uint32_t>(codeSize_), *writer_);
        Restart();
    }

    // Codes the pixels from p to end after the open string prefix; returns the string left open.
    // A chunk of pixels that made few new strings (below a quarter: long runs, flat areas) or
    // mostly new ones (above five eighths: noise) is followed by one coded with the memo and
    // branches, which then guess well; else the loop without branches goes on.
    uint32_t Code(const uint8_t* p, const uint8_t* end, uint32_t prefix) {
        while (p < end) {
            const uint8_t* const chunkEnd = p + std::min<ptrdiff_t>(end - p, Chunk);
            const uint32_t before = freeCode_;
            if (runs_) {
                memoUsed_ = true;
                prefix = CodeRuns(p, chunkEnd, prefix);
            } else {
                prefix = CodeMixed(p, chunkEnd, prefix);
            }
            if (freeCode_ >= before) {
                const uint32_t made = (freeCode_ - before) * 8, n = static_cast<uint32_t>(chunkEnd - p);
                runs_ = made < 2 * n || made > 5 * n;
            }
            p = chunkEnd;
        }
        return prefix;
    }

private:
    // Pixels coded between two checks of the writer's room, and the bytes they may need: a
    // 12-bit code each, a clear code, and the bits pending before.
    static constexpr int Chunk = 2048;
    static constexpr int ChunkBytes = Chunk * 12 / 8 + 8;
    static_assert(ChunkBytes <= TGIFWriter::MaxReserve);

    void Grow() {
        ++codeSize_;
        maxCode_ = codeSize_ == 12 ? 4096 : (1u << codeSize_) - 1;
        limit_ = std::min(maxCode_, 4094u);
    }
    void Restart() {
        codeSize_ = initialCodeSize_;
        maxCode_ = (1u << codeSize_) - 1;
        limit_ = maxCode_;
        table_->Clear();
        if (memoUsed_) std::fill_n(memo_, 4096, NoMemo);
        memoUsed_ = runs_;
        freeCode_ = clearCode_ + 2;
    }
    // After a code was sent with the next free code above limit_: grows the code size, or
    // clears when the codes are used up (true; the packer's bytes go to out first).
    [[gnu::noinline]] bool PastLimit(uint8_t*& out) {
        if (freeCode_ > maxCode_) {
            Grow();
            return false;
        }
        out = packer_.Drain(out);
        packer_.Add(clearCode_, static_cast<uint32_t>(codeSize_));
        Restart();
        return true;
    }
    // The same for a loop that keeps the packer, code size and next free code in locals.
    bool PastLimit(TBitPacker& packer, uint32_t& codeSize, uint32_t& freeCode, uint8_t*& out) {
        packer_ = packer;
        freeCode_ = freeCode;
        const bool cleared = PastLimit(out);
        packer = packer_;
        codeSize = static_cast<uint32_t>(codeSize_);
        freeCode = freeCode_;
        return cleared;
    }

    // The two loops, over at most one Chunk. Kept out of line: inlined into Compress, whose
    // traversal calls keep more values alive, the coder's state was spilled to memory on every code.
    uint32_t CodeMixed(const uint8_t* p, const uint8_t* end, uint32_t prefix);
    uint32_t CodeRuns(const uint8_t* p, const uint8_t* end, uint32_t prefix);

    TGIFWriter* writer_;
    TBitPacker packer_;
    THashTable* table_;
    uint32_t* memo_;
    // Whether the next chunk is coded by CodeRuns, and whether the memo may hold strings (it is
    // reset at a clear only then).
    bool runs_ = true;
    bool memoUsed_ = true;
    int initialCodeSize_;
    int codeSize_;
    uint32_t clearCode_;
    uint32_t maxCode_ = 0;
    // The least next free code that needs a look at the code size or the clear.
    uint32_t limit_ = 0;
    uint32_t freeCode_ = 0;
};

[[gnu::noinline]] uint32_t TLZWCoder::CodeMixed(const uint8_t* p, const uint8_t* end, uint32_t prefix) {
    // Local copies, which the bytes stored into the writer cannot alias, stay in registers.
    THashTable& table = *table_;
    TBitPacker packer = packer_;
    uint32_t codeSize = static_cast<uint32_t>(codeSize_);
    uint32_t freeCode = freeCode_;
    uint8_t* out = nullptr;
    // One pixel without branches on the table's answer: on a hit the entry is stored again
    // unchanged and no bits are added; on a miss prefix is sent and the string (prefix, c)
    // becomes the next free code. Checked: the next free code may pass limit_.
    const auto step = [&](uint32_t c, auto checked) {
        uint32_t slot;
        const uint32_t entry = table.Find(prefix, c, slot);
        const uint32_t miss = 0u - uint32_t(!THashTable::Holds(entry));
        packer.Add(prefix & miss, codeSize & miss);
        if constexpr (checked) {
            if ((freeCode & miss) > limit_ && PastLimit(packer, codeSize, freeCode, out)) [[unlikely]] {
                prefix = c;
                return;
            }
        }
        const uint32_t code =
            ChooseBelow(entry, THashTable::EmptyEntry, static_cast<uint32_t>(THashTable::CodeOf(entry)), freeCode);
        table.Store(slot, (prefix << 8) | c, static_cast<int>(code));
        freeCode -= miss;
        prefix = ChooseBelow(entry, THashTable::EmptyEntry, static_cast<uint32_t>(THashTable::CodeOf(entry)), c);
    };
    const std::false_type unchecked;
    const std::true_type checked;
    // Put may have left up to 31 bits pending.
    out = packer.Drain(writer_->Reserve(ChunkBytes));
    // Four pixels add at most four codes to the seven bits a drain leaves, and move the next
    // free code by at most four.
    for (; end - p >= 4; p += 4) {
        if (freeCode + 4 <= limit_) [[likely]] {
            step(p[0], unchecked);
            step(p[1], unchecked);
            step(p[2], unchecked);
            step(p[3], unchecked);
        } else {
            step(p[0], checked);
            step(p[1], checked);
            step(p[2], checked);
            step(p[3], checked);
        }
        out = packer.Drain(out);
    }
    for (; p < end; ++p) {
        step(*p, checked);
        out = packer.Drain(out);
    }
    writer_->Commit(out);
    packer_ = packer;
    freeCode_ = freeCode;
    return prefix;
}

[[gnu::noinline]] uint32_t TLZWCoder::CodeRuns(const uint8_t* p, const uint8_t* end, uint32_t prefix) {
    THashTable& table = *table_;
    uint32_t* const memo = memo_;
    TBitPacker packer = packer_;
    uint32_t codeSize = static_cast<uint32_t>(codeSize_);
    uint32_t freeCode = freeCode_;
    uint8_t* out = packer.Drain(writer_->Reserve(ChunkBytes));
    for (; p < end; ++p) {
        const uint32_t c = *p;
        uint32_t& m = memo[prefix];
        if ((m & 0xFFFFF) == c) {
            prefix = m >> 20;
            continue;
        }
        uint32_t slot;
        const uint32_t entry = table.Find(prefix, c, slot);
        if (THashTable::Holds(entry)) {
            const uint32_t code = static_cast<uint32_t>(THashTable::CodeOf(entry));
            m = (code << 20) | c;
            prefix = code;
            continue;
        }
        packer.Add(prefix, codeSize);
        out = packer.Drain(out);
        if (freeCode > limit_ && PastLimit(packer, codeSize, freeCode, out)) [[unlikely]] {
            prefix = c;
            continue;
        }
        table.Store(slot, (prefix << 8) | c, static_cast<int>(freeCode));
        m = (freeCode << 20) | c;
        ++freeCode;
        prefix = c;
    }
    writer_->Commit(out);
    packer_ = packer;
    freeCode_ = freeCode;
    return prefix;
}

}  // namespace

void TLZWEncoder::Compress() {
    const auto table = std::make_unique_for_overwrite<THashTable>();
    const auto memo = std::make_unique_for_overwrite<uint32_t[]>(4096);
    TLZWCoder coder(*Writer, Packer, CodeSize, ClearCode, *table, memo.get());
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
