#pragma once
// The picture formats decoded with the toolkit's graphics: icons, JPEG, PNG, SVG and WebP join
// BMP in the picture loader.

namespace platform {

// Registers them once; later calls change nothing.
void InstallPictureFormats();

}  // namespace platform
