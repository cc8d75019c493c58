#pragma once
// Where a frame restored to the background may lose its transparent border: its rectangle is
// cleared after it shows, so the border may go only where it lies over background already.
#include <vector>

namespace tabulon {

class TGIFImage;

// For each frame of the image: whether the screen under the frame's transparent border (the
// part of its rectangle outside the box of its shown pixels) shows the background just before
// the frame, so that clearing only that box afterwards leaves the same screen.
std::vector<bool> BordersOverBackground(TGIFImage& image);

}  // namespace tabulon
