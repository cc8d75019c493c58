#include "gif/reduce/dib.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "gif/gif_exception.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace tabulon {

using platform::TPixelFormat;

namespace {
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kTableEntries = 256;

void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
}  // namespace

TDIBReader::TDIBReader(platform::TBitmap& bitmap, TPixelFormat pixelFormat) : TDIB(bitmap, pixelFormat) {
    Bitmap.SetPixelFormat(pixelFormat);
}

uint8_t* TDIBReader::RowAddress(int y) { return Bitmap.ScanLine(y); }

TDIBWriter::TDIBWriter(platform::TBitmap& bitmap, TPixelFormat pixelFormat, int width, int height,
                       const platform::HPALETTE& palette)
    : TDIB(bitmap, pixelFormat), Width(width), Height(height), Palette(palette) {
    if (pixelFormat != TPixelFormat::pf8bit && pixelFormat != TPixelFormat::pf24bit)
        throw GIFException(dibmsg::UnsupportedPixelFormat);
    // A negative size would address rows outside the buffer.
    if (width <= 0 || height <= 0) throw GIFException(dibmsg::InvalidDimensions);
}

TDIBWriter::~TDIBWriter() {
    try {
        Install();
    } catch (...) {
    }
}

const uint8_t* TDIBWriter::InfoBlock() const {
    return image_.empty() ? nullptr : image_.data() + kFileHeaderSize;
}

const uint8_t* TDIBWriter::Buffer() const {
    return image_.empty() ? nullptr : image_.data() + kFileHeaderSize + infoSize_;
}

void TDIBWriter::Allocate() {
    const int bits = PixelFormat == TPixelFormat::pf8bit ? 8 : 24;
    const int64_t stride = ((int64_t(Width) * bits + 31) & ~int64_t(31)) / 8;
    const int infoSize = kInfoHeaderSize + (bits == 8 ? 4 * kTableEntries : 0);
    const int64_t total = kFileHeaderSize + infoSize + stride * Height;
    if (total > int64_t(UINT32_MAX)) throw platform::EOutOfMemory(dibmsg::AllocationFailed);
    try {
        image_.assign(size_t(total), 0);
    } catch (const std::bad_alloc&) {
        throw platform::EOutOfMemory(dibmsg::AllocationFailed);
    }
    stride_ = int(stride);
    infoSize_ = infoSize;

    uint8_t* file = image_.data();
    file[0] = 'B';
    file[1] = 'M';
    Put32(file + 2, uint32_t(total));
    Put32(file + 10, uint32_t(kFileHeaderSize + infoSize));

    uint8_t* info = file + kFileHeaderSize;
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, uint32_t(Width));
    Put32(info + 8, uint32_t(Height));  // positive: bottom-up
    Put16(info + 12, 1);
    Put16(info + 14, uint32_t(bits));
    // Compression, image size and resolutions stay 0.
    if (bits == 8) {
        const int count = Palette ? int(std::min<size_t>(Palette->Entries.size(), kTableEntries)) : 0;
        Put32(info + 32, kTableEntries);
        Put32(info + 36, uint32_t(count));
        uint8_t* table = info + kInfoHeaderSize;
        for (int i = 0; i < count; ++i) {
            const platform::TPaletteEntry& e = Palette->Entries[size_t(i)];
            table[4 * i] = e.peBlue;
            table[4 * i + 1] = e.peGreen;
            table[4 * i + 2] = e.peRed;
        }
    }
}

uint8_t* TDIBWriter::RowAddress(int y) {
    if (y < 0 || y >= Height) throw platform::EInvalidGraphicOperation(dibmsg::RowOutOfRange);
    if (image_.empty()) Allocate();
    return image_.data() + kFileHeaderSize + infoSize_ + size_t(Height - 1 - y) * size_t(stride_);
}

void TDIBWriter::Install() {
    if (image_.empty()) return;
    std::vector<uint8_t> image = std::move(image_);
    image_.clear();
    platform::TBytesStream stream(image.data(), int64_t(image.size()));
    Bitmap.LoadFromStream(stream);
}

}  // namespace tabulon
