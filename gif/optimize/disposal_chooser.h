#pragma once
// Frames restored to the background or to the previous picture that may stay in place instead:
// where the next frame draws over every pixel the restoring would change, the picture is the
// same either way, and the next frame may then leave the pixels it repeats transparent.
namespace tabulon {

class TGIFImage;

// Sets the disposal of each such frame to "leave in place"; answers how many it changed.
int KeepFramesTheNextCovers(TGIFImage& image);

}  // namespace tabulon
