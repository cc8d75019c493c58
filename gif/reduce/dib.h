#pragma once
// Device-independent pixel access to bitmaps: a reader that converts in place and a writer
// that builds a new 8- or 24-bit picture and installs it when destroyed.
#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace tabulon {

class TDIB {
public:
    TDIB(platform::TBitmap& bitmap, platform::TPixelFormat pixelFormat)
        : Bitmap(bitmap), PixelFormat(pixelFormat) {}
    virtual ~TDIB() = default;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    platform::TBitmap& Bitmap;  // not owned
    platform::TPixelFormat PixelFormat;
    // Address of row y, counted from the top.
    virtual uint8_t* RowAddress(int y) = 0;
};

class TDIBReader : public TDIB {
public:
    TDIBReader(platform::TBitmap& bitmap, platform::TPixelFormat pixelFormat);
    uint8_t* RowAddress(int y) override;
};

namespace dibmsg {
inline constexpr const char* UnsupportedPixelFormat = "Unsupported PixelFormat";
inline constexpr const char* InvalidDimensions = "Invalid image dimensions";
inline constexpr const char* AllocationFailed = "Failed to allocate memory for GIF DIB";
inline constexpr const char* RowOutOfRange = "Scan line index out of range";
}  // namespace dibmsg

class TDIBWriter : public TDIB {
public:
    // 8 or 24 bits per pixel, width and height above 0; allocates on the first RowAddress.
    TDIBWriter(platform::TBitmap& bitmap, platform::TPixelFormat pixelFormat, int width, int height,
               const platform::HPALETTE& palette);
    // Installs the pixels if Install was not called (errors are lost there: call Install).
    ~TDIBWriter() override;
    // Bottom-up rows padded to 32 bits: row y lies at (Height - 1 - y) * Stride in the buffer.
    uint8_t* RowAddress(int y) override;
    // Loads the target picture from the finished BMP image and frees the buffer.
    void Install();

    int Width, Height;
    platform::HPALETTE Palette;  // shared, not changed

    int Stride() const { return stride_; }
    // The 40-byte info header and, for 8 bits, the 256-entry colour table.
    const uint8_t* InfoBlock() const;
    int InfoBlockSize() const { return infoSize_; }
    // The pixel buffer; null before the first RowAddress and after Install.
    const uint8_t* Buffer() const;

private:
    void Allocate();

    int stride_ = 0;
    int infoSize_ = 0;
    // The whole BMP image: file header, info block, pixels.
    std::vector<uint8_t> image_;
};

}  // namespace tabulon
