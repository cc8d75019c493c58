/*
 * Builds a complete PNG in memory, then writes it with a single fwrite. SavePngFile turns the
 * bitmap into RGB rows, Stored wraps them in a zlib stream, and Chunk frames each part with its
 * length and checksum. The order of the chunks matters: PNG wants IHDR first, pHYs before IDAT,
 * and IEND last.
 */
#include "platform/core/png_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace platform {

namespace {
// Holds, for each byte value, the CRC-32 remainder after eight shifts with the reflected
// polynomial, so Crc can advance a whole byte per lookup. It is computed once, on first use.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The complement on entry undoes the one on return, so passing an earlier result as crc continues
// the checksum over further bytes.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = CrcTable()[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int shift = 24; shift >= 0; shift -= 8) v.push_back(uint8_t(x >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, uint32_t(data.size()));
    // Taken after the length is written, because a chunk's CRC covers the type and data but not
    // the length. The type must supply four characters.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc(out.data() + start, out.size() - start));
}

// The zlib stream of raw bytes in stored blocks.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    // The body runs at least once, so empty input still gets a final block. For 100000 bytes it
    // writes a block of 65535 and a final one of 34465.
    do {
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        z.push_back(at + n == raw.size() ? 1 : 0);
        // Deflate stores the length and its complement low byte first, unlike the big-endian
        // numbers Put32 writes.
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32, reduced every 5552 bytes (the most that cannot overflow).
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < raw.size();) {
        for (const size_t end = std::min(raw.size(), i + 5552); i < end; ++i) {
            a += raw[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    Put32(z, (b << 16) | a);
    return z;
}
}  // namespace

bool SavePngFile(const TBitmap& bitmap, const std::string& fileName, int dotsPerMeter) {
    const int width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw;
    // Each row takes three bytes a pixel plus its filter byte, so a width of 3 needs 10.
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        ReadPixels(bitmap, y, 0, width, row.data());
        raw.push_back(0);  // no filter
        for (uint32_t c : row) {
            // The low byte becomes PNG's red sample and the top byte is dropped: 0x00332211 is
            // written as 11 22 33.
            raw.push_back(uint8_t(c));
            raw.push_back(uint8_t(c >> 8));
            raw.push_back(uint8_t(c >> 16));
        }
    }
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, uint32_t(width));
    Put32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter method, no interlace
    Chunk(out, "IHDR", header);
    std::vector<uint8_t> resolution;
    Put32(resolution, uint32_t(dotsPerMeter));
    Put32(resolution, uint32_t(dotsPerMeter));
    resolution.push_back(1);  // per metre
    Chunk(out, "pHYs", resolution);
    Chunk(out, "IDAT", Stored(raw));
    Chunk(out, "IEND", {});
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // The close comes first so that it happens even after a short write; it can also fail itself,
    // when buffered bytes are flushed.
    return std::fclose(file) == 0 && written;
}

}  // namespace platform
