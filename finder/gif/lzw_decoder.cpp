#include "finder/gif/lzw_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/core/exceptions.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

namespace lumsift {

using platform::EInvalidGraphic;

inline int TDecoder::TBitReader::Read(int width) {
    if (End - Next >= 8) {
        // Top up to at least 56 bits from eight bytes at once, whether needed or
        // not (no branch on the count); bytes beyond those counted are merged
        // again, unchanged, by the next top-up.
        uint64_t v;
        std::memcpy(&v, Next, 8);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        Bits |= v << Count;
        Next += (63 - Count) >> 3;
        Count |= 56;
    } else if (Count < width) {
        while (Count <= 56 && (Next < End || NextBlock())) {
            Bits |= uint64_t(*Next++) << Count;
            Count += 8;
        }
        if (Count < width) return -1;
    }
    const int code = int(Bits & ((uint64_t(1) << width) - 1));
    Bits >>= width;
    Count -= width;
    return code;
}

bool TDecoder::TBitReader::NextBlock() {
    if (!Chain || *Chain == 0) return false;
    Next = Chain + 1;
    End = Next + *Chain;
    Chain = End;
    return true;
}

namespace {
int CheckedCodeSize(int minCodeSize) {
    if (minCodeSize < 2 || minCodeSize > 9)
        throw EInvalidGraphic(platform::Format(lzwtexts::InvalidCodeSize, minCodeSize));
    return minCodeSize;
}
}  // namespace

TDecoder::TDecoder(int minCodeSize, platform::TMemoryStream& source)
    : minCodeSize_(CheckedCodeSize(minCodeSize)), codeWidth_(minCodeSize + 1) {
    source.SetPosition(0);
    reader_.Next = source.Memory();
    reader_.End = source.Memory() + source.Size();
}

TDecoder::TDecoder(int minCodeSize, const uint8_t* subBlocks)
    : minCodeSize_(CheckedCodeSize(minCodeSize)), codeWidth_(minCodeSize + 1) {
    reader_.Next = reader_.End = reader_.Chain = subBlocks;
}

int TDecoder::ReadCode() { return reader_.Read(codeWidth_); }

namespace {
// The table's next free code and the width of codes read, as a clear code sets them.
struct TCodeWidths {
    explicit TCodeWidths(int minCodeSize) : Min(minCodeSize) { Reset(); }
    void Reset() {
        Width = Min + 1;
        NextFree = (1 << Min) + 2;
        Limit = 1 << Width;
    }
    // One entry made; codes widen up to 12 bits, a full table takes no more.
    void Added() {
        if (++NextFree == Limit && Width < 12) {
            Limit <<= 1;
            ++Width;
        }
    }
    int Min, Width, NextFree, Limit;
};

// After a clear code: the widths back at the start and code the first code
// that is no clear code. False when the data ends there (error set when it
// ends with the end code).
template <class Reader>
bool Restart(Reader& in, TCodeWidths& widths, int& code, const char*& error) {
    const int clearCode = 1 << widths.Min;
    widths.Reset();
    do {
        code = in.Read(widths.Width);
    } while (code == clearCode);
    if (code == clearCode + 1) error = lzwtexts::InvalidStream;
    return code >= 0 && !error;
}

// Restart through copies, so that a decoding loop's own reader and widths,
// never passed by address, stay in registers.
template <class Reader>
bool RestartCopies(Reader& in, TCodeWidths& widths, int& code, const char*& error) {
    Reader r = in;
    TCodeWidths w = widths;
    const bool more = Restart(r, w, code, error);
    in = r;
    widths = w;
    return more;
}

// Every literal's pixel (a literal above 255 keeps its low 8 bits), with room
// for a 16-byte read from any of them.
struct TLiterals {
    uint8_t Bytes[512 + 16];
    constexpr TLiterals() : Bytes() {
        for (int i = 0; i < 512 + 16; ++i) Bytes[i] = uint8_t(i);
    }
};
constexpr TLiterals Literals;

inline void Copy16(uint8_t* d, const uint8_t* s) {
    uint8_t block[16];
    std::memcpy(block, s, 16);
    std::memcpy(d, block, 16);
}

// The first values of the last two 64-byte chunks of the output that block
// copies reached, so that what they ran over past the last string can be put back.
struct TTailCopy {
    static constexpr size_t Chunk = 64;
    uint8_t Bytes[2][Chunk];
    // Saves the chunks from `from` (a multiple of Chunk, nothing written there
    // yet) that [end, end + 16) reaches and returns where the next one starts.
    // Chunks wholly before `end` are skipped: the string ending there fills them.
    size_t Cover(const uint8_t* out, size_t total, size_t from, size_t end) {
        from = std::max(from, end / Chunk * Chunk);
        for (; from < end + 16; from += Chunk)
            if (from < total) std::memcpy(Bytes[(from / Chunk) & 1], out + from, std::min(Chunk, total - from));
        return from;
    }
    // Restores [from, to), which lies within the last two chunks saved.
    void PutBack(uint8_t* out, size_t to, size_t from) const {
        for (size_t p = from; p < to; ++p) out[p] = Bytes[(p / Chunk) & 1][p % Chunk];
    }
};

// Copies a code's string of n bytes from s to d, s before d. A source that runs
// into the target (the string that starts with its own prefix) is copied forward,
// so it repeats itself. Nothing past d + n is written.
inline void CopyString(uint8_t* d, const uint8_t* s, size_t n) {
    const size_t distance = size_t(d - s);
    if (distance >= n || distance >= 16) {
        // Blocks that never read a byte not yet final; the last one ends at n.
        if (n >= 16) {
            size_t k = 0;
            for (; k + 16 < n; k += 16) std::memcpy(d + k, s + k, 16);
            std::memcpy(d + n - 16, s + n - 16, 16);
        } else if (n >= 8) {
            std::memcpy(d, s, 8);
            std::memcpy(d + n - 8, s + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(d, s, 4);
            std::memcpy(d + n - 4, s + n - 4, 4);
        } else {
            d[0] = s[0];
            d[n - 1] = s[n - 1];
            d[n / 2] = s[n / 2];
        }
        return;
    }
    for (size_t k = 0; k < n; ++k) d[k] = s[k];
}

// Puts the first `decoded` pixels of the run (stream order) in their rows of
// the bitmap; pixels the data did not reach keep what they had (row padding
// becomes 0). The run of a plain frame lies at the start of the bitmap itself.
void PlaceRows(platform::TBitmap& bitmap, bool interlaced, const uint8_t* run, size_t decoded) {
    const int width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0) return;
    const size_t stride = size_t(bitmap.BytesPerScanLine());
    uint8_t* const base = bitmap.ScanLine(0);
    const size_t w = size_t(width), full = decoded / w, part = decoded % w;
    auto put = [&](size_t row, const uint8_t* from, size_t k) {
        if (k > full || (k == full && part == 0)) return;
        uint8_t* to = base + row * stride;
        std::memmove(to, from + k * w, k < full ? w : part);
        if (k < full) std::memset(to + w, 0, stride - w);
    };
    if (!interlaced) {
        // Bottom up: a row's place never lies below the run of an earlier row.
        if (stride != w)
            for (size_t y = std::min(full + 1, size_t(height)); y-- > 0;) put(y, base, y);
        return;
    }
    static constexpr int passStart[4] = {0, 4, 2, 1};
    static constexpr int passStep[4] = {8, 8, 4, 2};
    size_t k = 0;
    for (int pass = 0; pass < 4; ++pass)
        for (int row = passStart[pass]; row < height && k <= full; row += passStep[pass]) put(size_t(row), run, k++);
}
}  // namespace

void TDecoder::DecodeInto(platform::TBitmap& bitmap, bool interlaced) {
    if (bitmap.PixelFormat() != platform::TPixelFormat::pf8bit) bitmap.SetPixelFormat(platform::TPixelFormat::pf8bit);
    bitmap.NotifyChanging();

    // The pixels are decoded in stream order into one run, each code's string
    // copied from where it was written before: straight into the bitmap's
    // memory for a plain frame (rows spread to their stride afterwards), into
    // a scratch run for an interlaced one.
    const int width = bitmap.Width(), height = bitmap.Height();
    const size_t total = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    std::unique_ptr<uint8_t[]> scratch;
    uint8_t* out = nullptr;
    if (total > 0 && !interlaced) {
        out = bitmap.ScanLine(0);
    } else if (total > 0) {
        scratch.reset(new uint8_t[total]);
        out = scratch.get();
    }
    size_t cursor = 0;
    // Bytes from here on have not been written yet; those before it that lie
    // past the decoded pixels get their saved first values back.
    size_t untouched = 0;
    TTailCopy saved;

    // Code c stands for length[c] pixels, written before at start[c].
    uint16_t length[MaxCodes];
    uint32_t start[MaxCodes];
    const int clearCode = 1 << minCodeSize_;
    const int endCode = clearCode + 1;
    for (int c = 0; c < clearCode; ++c) {
        length[c] = 1;
        start[c] = 0;
    }

    TBitReader in = reader_;
    TCodeWidths widths(minCodeSize_);
    size_t previousAt = 0, previousLength = 1;

    // The first code is taken as if a clear code came before it.
    const char* error = nullptr;
    int code = in.Read(widths.Width);
    bool restart = true;
    while (code >= 0 && code != endCode) {
        if (code == clearCode) {
            if (!RestartCopies(in, widths, code, error)) break;
            restart = true;
        }
        bool repeat = false;  // the code names the entry it makes
        if (restart) {
            restart = false;
            if (code >= widths.NextFree) code = 0;
        } else if (code <= widths.NextFree) {
            // The previous string and the first pixel of this one; a full table
            // takes no more entries, 12-bit codes go on until a clear code.
            if (const int entry = widths.NextFree; entry < MaxCodes) {
                repeat = code == entry;
                start[entry] = uint32_t(previousAt);
                length[entry] = uint16_t(previousLength + 1);
                widths.Added();
            }
        } else {
            error = lzwtexts::InvalidStream;
            break;
        }
        previousAt = cursor;
        {
            const size_t n = length[code];
            previousLength = n;
            // A literal's pixel comes from the table of all pixel values.
            // Chosen without a branch: literals and strings come mixed. Both
            // addresses stay valid (a code above 511 is no literal).
            const uintptr_t literal = uintptr_t(0) - uintptr_t(code < clearCode);
            const uint8_t* s = reinterpret_cast<const uint8_t*>(
                (reinterpret_cast<uintptr_t>(Literals.Bytes + (code & 511)) & literal) |
                (reinterpret_cast<uintptr_t>(out + start[code]) & ~literal));
            if (total - cursor >= n + 16) {
                // Whole 16-byte blocks, which may run up to 16 bytes past the
                // string (put back at the end). A repeat's last pixel is its first.
                if (cursor + n + 16 > untouched) untouched = saved.Cover(out, total, untouched, cursor + n);
                uint8_t* d = out + cursor;
                Copy16(d, s);
                for (size_t k = 16; k < n; k += 16) Copy16(d + k, s + k);
                if (repeat) d[n - 1] = s[0];
                cursor += n;
            } else if (code < clearCode) {
                if (cursor < total) out[cursor++] = *s;
            } else if (cursor < total) {
                const size_t k = n < total - cursor ? n : total - cursor;
                CopyString(out + cursor, s, k);
                cursor += k;
            }
        }
        code = in.Read(widths.Width);
    }
    saved.PutBack(out, std::min(untouched, total), cursor);
    reader_ = in;
    codeWidth_ = widths.Width;
    PlaceRows(bitmap, interlaced, out, cursor);
    bitmap.NotifyChanged();
    if (error) throw EInvalidGraphic(error);
}

namespace {
// Rows in the order the data gives them: plain, or the four passes of an
// interlaced frame; -1 once past the last.
class TRowOrder {
public:
    TRowOrder(int height, bool interlaced) : height_(height), interlaced_(interlaced) {
        row_ = height > 0 ? 0 : -1;
    }
    int Row() const { return row_; }
    void Next() {
        if (row_ < 0) return;
        if (!interlaced_) {
            row_ = row_ + 1 < height_ ? row_ + 1 : -1;
            return;
        }
        static constexpr int passStart[4] = {0, 4, 2, 1};
        static constexpr int passStep[4] = {8, 8, 4, 2};
        row_ += passStep[pass_];
        while (row_ >= height_) {
            if (++pass_ == 4) {
                row_ = -1;
                return;
            }
            row_ = passStart[pass_];
        }
    }

private:
    int height_;
    bool interlaced_;
    int row_;
    int pass_ = 0;
};
}  // namespace

namespace {
// The decoder's table for a row at a time: code c is the string of prefix[c]
// followed by suffix[c], length[c] pixels starting with first[c].
struct TStringTable {
    uint16_t prefix[TDecoder::MaxCodes], length[TDecoder::MaxCodes];
    uint8_t suffix[TDecoder::MaxCodes], first[TDecoder::MaxCodes];
    uint8_t spelt[TDecoder::MaxCodes];
};

// Where the next pixel goes: column x of the row taken, or of a row not taken (null).
struct TRowCursor {
    int x;
    uint8_t* row;
};

// Puts the string of code into the rows from cursor on; pixels past the last
// row are dropped. Tells the target when the data has passed a row's end.
// Kept out of line: most codes of a large picture fall inside rows not taken.
[[gnu::noinline]] TRowCursor EmitString(TStringTable& table, int code, TRowCursor cursor, int width, TRowOrder& order,
                                        TDecoder::TRowTarget& target, const uint8_t* next) {
    size_t n = table.length[code], at = 0;
    bool finished = false;
    const uint8_t* string = nullptr;
    while (n > 0 && order.Row() >= 0) {
        const size_t take = std::min(n, size_t(width - cursor.x));
        if (cursor.row) {
            if (!string) {
                int p = code;
                for (size_t k = table.length[code]; k-- > 1; p = table.prefix[p]) table.spelt[k] = table.suffix[p];
                table.spelt[0] = table.first[code];
                string = table.spelt;
            }
            std::memcpy(cursor.row + cursor.x, string + at, take);
        }
        cursor.x += int(take);
        at += take;
        n -= take;
        if (cursor.x == width) {
            if (cursor.row) target.Done(order.Row());
            finished = true;
            order.Next();
            cursor.x = 0;
            cursor.row = order.Row() >= 0 ? target.Row(order.Row()) : nullptr;
        }
    }
    if (finished) target.Passed(next);
    return cursor;
}
}  // namespace

void TDecoder::DecodeRows(int width, int height, bool interlaced, TRowTarget& target) {
    TStringTable table;
    const int clearCode = 1 << minCodeSize_;
    const int endCode = clearCode + 1;
    for (int c = 0; c < clearCode; ++c) {
        table.prefix[c] = 0;
        table.length[c] = 1;
        table.suffix[c] = table.first[c] = uint8_t(c);  // a literal above 255 keeps its low 8 bits
    }

    TBitReader in = reader_;
    TRowOrder order(width > 0 ? height : 0, interlaced);
    TRowCursor cursor{0, order.Row() >= 0 ? target.Row(order.Row()) : nullptr};

    TCodeWidths widths(minCodeSize_);
    int previous = 0;

    const char* error = nullptr;
    int code = in.Read(widths.Width);
    bool restart = true;
    while (code >= 0 && code != endCode) {
        if (code == clearCode) {
            if (!RestartCopies(in, widths, code, error)) break;
            restart = true;
        }
        if (restart) {
            restart = false;
            if (code >= widths.NextFree) code = 0;
        } else if (code <= widths.NextFree) {
            if (const int entry = widths.NextFree; entry < MaxCodes) {
                const uint8_t head = table.first[previous];
                table.prefix[entry] = uint16_t(previous);
                table.length[entry] = uint16_t(table.length[previous] + 1);
                table.first[entry] = head;
                table.suffix[entry] = code == entry ? head : table.first[code];
                widths.Added();
            }
        } else {
            error = lzwtexts::InvalidStream;
            break;
        }
        previous = code;
        const int n = table.length[code];
        if (!cursor.row && width - cursor.x > n) cursor.x += n;  // inside a row that is not taken
        else cursor = EmitString(table, code, cursor, width, order, target, in.Next);
        code = in.Read(widths.Width);
    }
    if (cursor.row && cursor.x > 0) {
        std::memset(cursor.row + cursor.x, 0, size_t(width - cursor.x));
        target.Done(order.Row());
    }
    reader_ = in;
    codeWidth_ = widths.Width;
    if (error) throw EInvalidGraphic(error);
}

}  // namespace lumsift
