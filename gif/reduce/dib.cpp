/*
 * Gives row-by-row access to a bitmap's pixels. The reader sets the bitmap's format and hands out
 * its own scan lines. The writer collects rows in a private buffer, created at the first
 * RowAddress, and the bitmap receives them only when Install runs, at the latest in the
 * destructor.
 */
#include "gif/reduce/dib.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "platform/core/exceptions.h"

namespace tabulon {

using platform::TPixelFormat;

namespace {
constexpr size_t kTableEntries = 256;
}  // namespace

TDIBReader::TDIBReader(platform::TBitmap& bitmap, TPixelFormat pixelFormat) : TDIB(bitmap, pixelFormat) {
    Bitmap.SetPixelFormat(pixelFormat);
}

uint8_t* TDIBReader::RowAddress(int y) { return Bitmap.ScanLine(y); }

TDIBWriter::TDIBWriter(platform::TBitmap& bitmap, TPixelFormat pixelFormat, int width, int height,
                       const platform::HPALETTE& palette)
    : TDIB(bitmap, pixelFormat), Width(width), Height(height), Palette(palette) {
    if (pixelFormat != TPixelFormat::pf8bit && pixelFormat != TPixelFormat::pf24bit)
        throw platform::EInvalidGraphic(dibmsg::UnsupportedPixelFormat);
    // A negative size would address rows outside the buffer.
    if (width <= 0 || height <= 0) throw platform::EInvalidGraphic(dibmsg::InvalidDimensions);
}

TDIBWriter::~TDIBWriter() {
    // An exception leaving a destructor would end the program.
    try {
        Install();
    } catch (...) {
    }
}

void TDIBWriter::Allocate() {
    const int64_t stride = platform::ScanLineBytes(Width, PixelFormat);
    // Computed in 64 bits, so that the check sees the true size: 40000 x 40000 pixels of 24 bits
    // need 4.8 billion bytes, past the limit.
    const int64_t total = stride * Height;
    if (total > int64_t(UINT32_MAX)) throw platform::EOutOfMemory(dibmsg::AllocationFailed);
    try {
        pixels_.assign(size_t(total), 0);
    } catch (const std::bad_alloc&) {
        throw platform::EOutOfMemory(dibmsg::AllocationFailed);
    }
    stride_ = int(stride);
}

uint8_t* TDIBWriter::RowAddress(int y) {
    if (y < 0 || y >= Height) throw platform::EInvalidGraphicOperation(dibmsg::RowOutOfRange);
    // The buffer is also empty after Install, so a later call starts a new zeroed one.
    if (pixels_.empty()) Allocate();
    return pixels_.data() + size_t(y) * size_t(stride_);
}

void TDIBWriter::Install() {
    // Without a requested row the bitmap stays as it is; this also makes a repeated Install
    // harmless.
    if (pixels_.empty()) return;
    std::vector<uint8_t> pixels = std::move(pixels_);
    pixels_.clear();
    std::vector<platform::TPaletteEntry> table;
    if (PixelFormat == TPixelFormat::pf8bit) {
        // An 8-bit bitmap gets 256 entries whatever the palette's size; those beyond it keep their
        // default value.
        table.resize(kTableEntries);
        const size_t count = Palette ? std::min(Palette->Entries.size(), kTableEntries) : 0;
        for (size_t i = 0; i < count; ++i) {
            const platform::TPaletteEntry& e = Palette->Entries[i];
            table[i] = platform::TPaletteEntry{e.peRed, e.peGreen, e.peBlue, 0};
        }
    }
    Bitmap.AdoptPixels(Width, Height, PixelFormat, std::move(pixels), std::move(table));
}

}  // namespace tabulon
