#pragma once
// Small pictures for the reduction tests.
#include <cstdint>
#include <functional>

#include "platform/core/graphics.h"

namespace test_util {

// A picture of the given format whose pixel (x, y) is colour(x, y).
inline platform::TBitmap MakePicture(int width, int height, platform::TPixelFormat pf,
                                     const std::function<platform::TColor(int, int)>& colour) {
    platform::TBitmap b(width, height, pf);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.SetPixel(x, y, colour(x, y));
    return b;
}

// Index byte of an 8-bit picture.
inline int IndexAt(const platform::TBitmap& b, int x, int y) { return b.ScanLine(y)[x]; }

}  // namespace test_util
