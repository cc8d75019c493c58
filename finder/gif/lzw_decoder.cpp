#include "finder/gif/lzw_decoder.h"

#include <bit>
#include <cstring>

#include "platform/core/exceptions.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

namespace lumsift {

using platform::EInvalidGraphic;

inline int TDecoder::TBitReader::Read(int width) {
    if (Count < width) {
        if (End - Next >= 8) {
            // Take eight bytes at once; the bytes beyond those counted are
            // merged again, unchanged, by the next refill.
            uint64_t v;
            std::memcpy(&v, Next, 8);
            if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
            Bits |= v << Count;
            Next += (63 - Count) >> 3;
            Count |= 56;
        } else {
            while (Count <= 56 && Next < End) {
                Bits |= uint64_t(*Next++) << Count;
                Count += 8;
            }
            if (Count < width) return -1;
        }
    }
    const int code = int(Bits & ((uint64_t(1) << width) - 1));
    Bits >>= width;
    Count -= width;
    return code;
}

TDecoder::TDecoder(int minCodeSize, platform::TMemoryStream& source) : minCodeSize_(minCodeSize) {
    if (minCodeSize < 2 || minCodeSize > 9)
        throw EInvalidGraphic(platform::Format(lzwtexts::InvalidCodeSize, minCodeSize));
    codeWidth_ = minCodeSize + 1;
    source.SetPosition(0);
    reader_.Next = source.Memory();
    reader_.End = source.Memory() + source.Size();
}

int TDecoder::ReadCode() { return reader_.Read(codeWidth_); }

void TDecoder::DecodeInto(platform::TBitmap& bitmap, bool interlaced) {
    if (bitmap.PixelFormat() != platform::TPixelFormat::pf8bit) bitmap.SetPixelFormat(platform::TPixelFormat::pf8bit);
    bitmap.NotifyChanging();

    // Code c stands for the string of prefix[c] followed by suffix[c];
    // first[c] is its first pixel and length[c] its length.
    uint16_t prefix[MaxCodes];
    uint8_t suffix[MaxCodes];
    uint8_t first[MaxCodes];
    uint16_t length[MaxCodes];
    uint8_t stack[MaxCodes];

    const int clearCode = 1 << minCodeSize_;
    const int endCode = clearCode + 1;
    const int highestLiteral = clearCode - 1;
    for (int c = 0; c < clearCode; ++c) {
        prefix[c] = 0;
        suffix[c] = first[c] = uint8_t(c);  // a literal above 255 keeps its low 8 bits
        length[c] = 1;
    }

    // Output cursor.
    const int width = bitmap.Width(), height = bitmap.Height();
    const ptrdiff_t stride = bitmap.BytesPerScanLine();
    uint8_t* const base = width > 0 && height > 0 ? bitmap.ScanLine(0) : nullptr;
    uint8_t* line = base;  // null once the rows are used up
    int row = 0, pass = 0, column = 0;
    static constexpr int passStart[4] = {0, 4, 2, 1};
    static constexpr int passStep[4] = {8, 8, 4, 2};
    auto nextRow = [&] {
        column = 0;
        if (!interlaced) {
            ++row;
        } else {
            row += passStep[pass];
            while (row >= height && pass < 3) row = passStart[++pass];
        }
        line = row < height ? base + row * stride : nullptr;
    };
    // Writes the string of code: straight into the row when it fits, else
    // through the stack, row by row.
    auto emit = [&](int code) {
        if (!line) return;
        const int n = length[code];
        if (column + n <= width) {
            uint8_t* p = line + column + n - 1;
            while (code > highestLiteral) {
                *p-- = suffix[code];
                code = prefix[code];
            }
            *p = uint8_t(code);
            column += n;
            if (column == width) nextRow();
            return;
        }
        uint8_t* p = stack + n;
        while (code > highestLiteral) {
            *--p = suffix[code];
            code = prefix[code];
        }
        *--p = uint8_t(code);
        int left = n;
        while (left > 0 && line) {
            const int k = left < width - column ? left : width - column;
            std::memcpy(line + column, p, size_t(k));
            p += k;
            left -= k;
            column += k;
            if (column == width) nextRow();
        }
    };

    TBitReader in = reader_;
    int codeWidth = minCodeSize_ + 1;
    int nextFree = clearCode + 2;
    int codeLimit = 1 << codeWidth;
    int previous = 0;
    auto addEntry = [&](uint8_t f) {
        prefix[nextFree] = uint16_t(previous);
        suffix[nextFree] = f;
        first[nextFree] = first[previous];
        length[nextFree] = uint16_t(length[previous] + 1);
        if (++nextFree == codeLimit && codeWidth < 12) {
            codeLimit <<= 1;
            ++codeWidth;
        }
    };

    auto finish = [&] {
        reader_ = in;
        codeWidth_ = codeWidth;
        bitmap.NotifyChanged();
    };
    auto fail = [&](const char* message) {
        finish();
        throw EInvalidGraphic(message);
    };

    // The first code is taken as if a clear code came before it.
    int code = in.Read(codeWidth);
    bool restart = true;
    while (code >= 0 && code != endCode) {
        if (code == clearCode) {
            codeWidth = minCodeSize_ + 1;
            nextFree = clearCode + 2;
            codeLimit = 1 << codeWidth;
            do {
                code = in.Read(codeWidth);
            } while (code == clearCode);
            if (code < 0) break;
            if (code == endCode) {
                fail(lzwtexts::InvalidStream);
            }
            restart = true;
        }
        if (restart) {
            restart = false;
            if (code >= nextFree) code = 0;
            previous = code;
            emit(code);
        } else if (code < nextFree) {
            // A full table takes no more entries: 12-bit codes go on until a clear code.
            if (nextFree < MaxCodes) addEntry(first[code]);
            previous = code;
            emit(code);
        } else if (code == nextFree) {
            addEntry(first[previous]);
            previous = code;
            emit(code);
        } else {
            fail(lzwtexts::InvalidStream);
        }
        code = in.Read(codeWidth);
    }
    finish();
}

}  // namespace lumsift
