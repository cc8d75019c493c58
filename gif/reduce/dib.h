#pragma once
// Device-independent pixel access to bitmaps: a reader that converts in place and a writer
// that fills a new 8- or 24-bit picture and installs it when destroyed.
#include <cstdint>
#include <vector>

#include "platform/core/graphics.h"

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
    // Top-down rows padded to 32 bits, laid out as the target bitmap will hold them.
    uint8_t* RowAddress(int y) override;
    // Hands the rows to the target bitmap, with the palette as a 256-entry colour table for
    // 8 bits (entries past the palette black).
    void Install();

    int Width, Height;
    platform::HPALETTE Palette;  // shared, not changed

    int Stride() const { return stride_; }
    // The pixel buffer; null before the first RowAddress and after Install.
    const uint8_t* Buffer() const { return pixels_.empty() ? nullptr : pixels_.data(); }

private:
    void Allocate();

    int stride_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace tabulon
