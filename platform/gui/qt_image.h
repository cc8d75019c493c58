#pragma once
// Bitmaps to and from the toolkit's images.
#include <QImage>

#include "platform/core/graphics.h"

namespace platform {

// A 32-bit RGB copy for display and for drawing with the toolkit.
QImage ToQImage(const TBitmap& bitmap);
// Replaces the bitmap's pixels by the picture, converted to its current pixel format (a bitmap
// without pixels takes the device format).
void FromQImage(TBitmap& bitmap, const QImage& image);

}  // namespace platform
