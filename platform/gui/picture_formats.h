#pragma once
// The picture formats decoded with the toolkit's graphics: icons, JPEG, PNG, SVG and WebP join
// BMP in the picture loader.

#include <string>

namespace platform {

// Registers them once; later calls change nothing.
void InstallPictureFormats();

// Whether drawing a picture with this file extension needs a graphics session: SVG text needs
// the toolkit's fonts. The other formats decode and draw into bitmaps without one.
bool NeedsGraphicsSession(const std::string& extension);

}  // namespace platform
