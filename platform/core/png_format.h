#pragma once
// PNG writing for TBitmap without the toolkit: 8-bit RGB rows, unfiltered, in stored (not
// compressed) deflate blocks. For small pictures written where speed matters more than size.
#include <string>

#include "platform/core/graphics.h"

namespace platform {

// Writes the bitmap to fileName with its resolution in dots per metre; false when the file
// cannot be written.
bool SavePngFile(const TBitmap& bitmap, const std::string& fileName, int dotsPerMeter);

}  // namespace platform
