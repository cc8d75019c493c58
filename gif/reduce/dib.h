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

class TDIBWriter : public TDIB {
public:
    TDIBWriter(platform::TBitmap& bitmap, platform::TPixelFormat pixelFormat, int width, int height,
               const platform::HPALETTE& palette);
    ~TDIBWriter() override;
    uint8_t* RowAddress(int y) override;

    int Width, Height;
    platform::HPALETTE Palette;  // shared, not changed
};

}  // namespace tabulon
