// BMP reading and writing for TBitmap.
#include <algorithm>
#include <cstring>

#include "platform/core/exceptions.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

namespace platform {

namespace {
// Builds the value byte by byte, so the result depends neither on alignment nor on the machine's
// byte order. The caller must make sure the bytes are there.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, uint16_t(x));
    Put16(v, uint16_t(x >> 16));
}

// LoadFromStream calls this before it touches the bitmap, so an unsupported depth leaves the old
// picture alone.
TPixelFormat FormatForBits(int bits) {
    switch (bits) {
        case 1: return TPixelFormat::pf1bit;
        case 4: return TPixelFormat::pf4bit;
        case 8: return TPixelFormat::pf8bit;
        case 16: return TPixelFormat::pf16bit;
        case 24: return TPixelFormat::pf24bit;
        case 32: return TPixelFormat::pf32bit;
        default: throw EInvalidGraphic(texts::InvalidGraphic);
    }
}

// Position of the lowest set bit: 5 for 0x03E0. The test for a zero mask keeps the loop from
// running forever and gives 0.
int MaskShift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}
// Length of the run of ones that starts at the lowest set bit: 5 for 0x03E0, 0 for an empty mask.
int MaskBits(uint32_t mask) {
    mask >>= MaskShift(mask);
    int n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return n;
}
// Widens a channel to 8 bits by repeating its bits, so full intensity stays full: with 5 bits, 31
// becomes 0xF8 | 0x07 = 255 and 16 becomes 0x80 | 0x04 = 132. Wider channels keep their top 8
// bits, and a channel without a mask becomes 0.
uint8_t Expand(uint32_t v, int bits) {
    if (bits <= 0) return 0;
    if (bits >= 8) return uint8_t(v >> (bits - 8));
    uint32_t out = v << (8 - bits);
    for (int b = bits; b < 8; b += bits) out |= v << (8 - bits) >> b;
    return uint8_t(out);
}

// Decodes RLE4 / RLE8 data into bottom-up index rows of the bitmap.
void DecodeRle(const uint8_t* p, const uint8_t* end, TBitmap& bmp, bool four, bool bottomUp) {
    // y counts rows in file order; put turns it into a bitmap row, from the bottom up if the file
    // is stored that way.
    int x = 0, y = 0;
    const int w = bmp.Width(), h = bmp.Height();
    auto put = [&](int index) {
        // Pixels outside the bitmap are dropped while x still advances, so an overlong run neither
        // writes past the row nor wraps into the next one.
        if (x < w && y < h) {
            uint8_t* row = bmp.ScanLine(bottomUp ? h - 1 - y : y);
            if (four) {
                uint8_t& b = row[x >> 1];
                // Two pixels share a byte, the even x in the high half; the neighbour's half is
                // kept.
                b = (x & 1) ? uint8_t((b & 0xF0) | (index & 15)) : uint8_t((b & 0x0F) | (index << 4));
            } else {
                row[x] = uint8_t(index);
            }
        }
        ++x;
    };
    while (p + 1 < end && y < h) {
        const int n = p[0], v = p[1];
        p += 2;
        if (n > 0) {
            // A 4-bit run alternates the two halves of v: n = 5 with v = 0x3A gives 3, 10, 3, 10,
            // 3.
            for (int i = 0; i < n; ++i) put(four ? ((i & 1) ? v & 15 : v >> 4) : v);
        } else if (v == 0) {
            x = 0;
            ++y;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            if (p + 1 >= end) break;
            // Moves the position without painting. If this takes y past the last row, the loop
            // ends.
            x += p[0];
            y += p[1];
            p += 2;
        } else {
            // Here v is a count of literal pixels, padded to an even number of bytes: 5 pixels of
            // 4 bits fill 3 bytes, and p advances by 4.
            const int bytes = four ? (v + 1) / 2 : v;
            if (end - p < bytes) break;
            for (int i = 0; i < v; ++i) put(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            p += (bytes + 1) & ~1;
        }
    }
}
}  // namespace

// Reads from the current position to the end of the stream, so nothing that follows the picture is
// left for a later reader. The size, depth and compression checks come before NotifyChanging, so a
// file they refuse leaves the bitmap unchanged.
void TBitmap::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    const int64_t available = stream.Size() - start;
    // 14 bytes of file header plus the smallest info header, 12 bytes; the fixed offsets read up
    // to the 12-byte case rely on this.
    if (available < 14 + 12) throw EInvalidGraphic(texts::InvalidGraphic);
    // The signature first: a non-bitmap of any size fails before it is read.
    uint8_t signature[2];
    stream.ReadBuffer(signature, 2);
    if (signature[0] != 'B' || signature[1] != 'M') throw EInvalidGraphic(texts::InvalidGraphic);
    // Goes back so that offsets in data count from the signature, as those in the file do.
    stream.SetPosition(start);
    std::vector<uint8_t> data(static_cast<size_t>(available));
    stream.ReadBuffer(data.data(), available);
    const uint8_t* d = data.data();
    if (d[0] != 'B' || d[1] != 'M') throw EInvalidGraphic(texts::InvalidGraphic);
    const uint32_t offBits = U32(d + 10);
    const uint32_t headerSize = U32(d + 14);
    int64_t width, height;
    int bits;
    uint32_t compression = 0, colorsUsed = 0;
    size_t tableEntrySize = 4;
    // The short header has 16-bit dimensions and 3-byte colour entries, and no compression or
    // colour count, so those stay 0.
    if (headerSize == 12) {
        width = U16(d + 18);
        height = int16_t(U16(d + 20));
        bits = U16(d + 24);
        tableEntrySize = 3;
    } else if (headerSize >= 40 && 14 + uint64_t(headerSize) <= data.size()) {
        width = int32_t(U32(d + 18));
        height = int32_t(U32(d + 22));
        bits = U16(d + 28);
        compression = U32(d + 30);
        colorsUsed = U32(d + 46);
    } else {
        throw EInvalidGraphic(texts::InvalidGraphic);
    }
    // The sign gives the row order and must be taken before the height is made positive. The
    // 64-bit type lets even the smallest 32-bit height be negated.
    const bool bottomUp = height > 0;
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) throw EInvalidGraphic(texts::InvalidGraphic);
    // A few bytes cannot stand for a huge picture (run-length data packs at
    // most about 128 pixels into 2 bytes): refuse before allocating.
    if (uint64_t(width) * uint64_t(height) > 256 * uint64_t(data.size()) + (uint64_t(1) << 20))
        throw EInvalidGraphic(texts::InvalidGraphic);
    const TPixelFormat pf = FormatForBits(bits);
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    size_t tablePos = 14 + headerSize;
    if (compression == 3) {
        // The three masks follow a 40-byte header and lie inside longer ones.
        if (data.size() < 66) throw EInvalidGraphic(texts::InvalidGraphic);
        if (headerSize == 40) {
            for (int i = 0; i < 3; ++i) masks[i] = U32(d + 54 + 4 * i);
            // The colour table starts after the masks here; in longer headers headerSize already
            // includes them.
            tablePos += 12;
        } else {
            for (int i = 0; i < 3; ++i) masks[i] = U32(d + 54 + 4 * i);
        }
    } else if (compression != 0 && !(compression == 1 && bits == 8) && !(compression == 2 && bits == 4)) {
        throw EInvalidGraphic(texts::InvalidGraphic);
    }

    NotifyChanging();
    colorTable_.clear();
    // 16-bit pixels and 32-bit pixels with masks are unpacked to 8 bits a channel, so their target
    // is pf32bit. Other depths keep their own format and can be copied row by row.
    Reallocate(int(width), int(height), bits == 16 ? TPixelFormat::pf32bit : (bits == 32 && compression == 3 ? TPixelFormat::pf32bit : pf));
    if (bits <= 8) {
        // A count of 0 means a full table. Larger counts are capped at what the depth can index,
        // 16 for 4 bits, and the loop stops early where the data ends.
        size_t n = colorsUsed ? colorsUsed : (size_t(1) << bits);
        n = std::min(n, size_t(1) << bits);
        std::vector<TPaletteEntry> table;
        for (size_t i = 0; i < n && tablePos + tableEntrySize * (i + 1) <= data.size(); ++i) {
            const uint8_t* e = d + tablePos + tableEntrySize * i;
            table.push_back({e[2], e[1], e[0], 0});
        }
        colorTable_ = table;
    }
    if (offBits >= data.size()) throw EInvalidGraphic(texts::InvalidGraphic);
    const uint8_t* pixels = d + offBits;
    const uint8_t* end = d + data.size();
    if (compression == 1 || compression == 2) {
        DecodeRle(pixels, end, *this, compression == 2, bottomUp);
    } else {
        // File rows are padded to 4 bytes: 10 pixels of 24 bits need 30 bytes and take 32.
        const size_t srcStride = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
        for (int y = 0; y < height_; ++y) {
            const size_t offset = size_t(bottomUp ? height_ - 1 - y : y) * srcStride;
            // Skips rather than stops, because in a bottom-up file cut short the missing rows are
            // the top ones, which this loop meets first.
            if (offset + srcStride > size_t(end - pixels)) continue;  // missing rows stay black
            const uint8_t* src = pixels + offset;
            if (bits == 16 || (bits == 32 && compression == 3)) {
                uint8_t* row = ScanLine(y);
                for (int x = 0; x < width_; ++x) {
                    const uint32_t v = bits == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
                    uint8_t c[3];
                    // With the default masks, 0x7C00 gives red (0x7C00 >> 10) = 31, expanded to
                    // 255, and 0 for green and blue. The bytes are then stored blue first.
                    for (int i = 0; i < 3; ++i) c[i] = Expand((v & masks[i]) >> MaskShift(masks[i]), MaskBits(masks[i]));
                    row[4 * x] = c[2];
                    row[4 * x + 1] = c[1];
                    row[4 * x + 2] = c[0];
                    row[4 * x + 3] = 0;
                }
            } else {
                std::memcpy(ScanLine(y), src, std::min(srcStride, size_t(stride_)));
            }
        }
    }
    Changed();
}

void TBitmap::SaveToStream(TStream& stream) {
    const int bits = BitsPerPixel();
    const bool paletted = bits <= 8;
    // Four bytes for each possible index: 8 bits give 1024 bytes, so the pixels start at 1078.
    const uint32_t tableSize = paletted ? uint32_t(4u << bits) : 0;
    const uint32_t offBits = 14 + 40 + tableSize;
    const uint32_t imageSize = uint32_t(stride_) * uint32_t(height_);
    std::vector<uint8_t> out;
    out.reserve(offBits);
    out.push_back('B');
    out.push_back('M');
    Put32(out, offBits + imageSize);
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, 40);
    Put32(out, uint32_t(width_));
    Put32(out, uint32_t(height_));
    Put16(out, 1);
    Put16(out, uint16_t(bits));
    const bool bitfields = format_ == TPixelFormat::pf16bit;
    Put32(out, 0);
    Put32(out, imageSize);
    Put32(out, 3780);
    Put32(out, 3780);
    Put32(out, paletted ? uint32_t(1u << bits) : 0);
    Put32(out, 0);
    if (paletted) {
        for (int i = 0; i < (1 << bits); ++i) {
            // Fills up a short colour table with default entries, since the header has already
            // announced the full size.
            const TPaletteEntry e = size_t(i) < colorTable_.size() ? colorTable_[size_t(i)] : TPaletteEntry{};
            out.insert(out.end(), {e.peBlue, e.peGreen, e.peRed, 0});
        }
    }
    stream.WriteBuffer(out.data(), int64_t(out.size()));
    if (bitfields) {
        // 5-6-5 pixels are written as 24-bit rows would be unreadable without masks: use 5-5-5 order instead.
        TBitmap copy(*this);
        // Converts a copy, so the bitmap itself keeps its format. The header names no masks, and
        // 16-bit pixels without masks are read as 5-5-5.
        copy.SetPixelFormat(TPixelFormat::pf15bit);
        for (int y = height_ - 1; y >= 0; --y) stream.WriteBuffer(copy.ScanLine(y), stride_);
        return;
    }
    // The height was written as a positive number, which means the bottom row comes first.
    for (int y = height_ - 1; y >= 0; --y) stream.WriteBuffer(ScanLine(y), stride_);
}

}  // namespace platform
