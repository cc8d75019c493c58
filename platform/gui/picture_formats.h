#pragma once
// The picture formats decoded with the toolkit's graphics: icons, JPEG, PNG, SVG and WebP join
// BMP in the picture loader.

#include <string>

namespace platform {

// Registers them once; later calls change nothing.
void InstallPictureFormats();

// Whether drawing a picture with this file extension needs a graphics session from the start: an
// SVG renderer reaches the toolkit's fonts by itself. The other formats decode and draw into
// bitmaps without one, their text (a GIF's plain text) through the canvas, which starts a session
// on demand (see graphics_session.h).
bool NeedsGraphicsSession(const std::string& extension);

}  // namespace platform
