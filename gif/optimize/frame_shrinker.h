#pragma once
// Chooses, for every pixel that may show either the picture beneath or its own colour, the
// value that makes the frame's compressed data smallest. The displayed animation stays the same.
#include <cstdint>
#include <functional>
#include <vector>

namespace tabulon {

class TGIFImage;

// Rewrites the pixels of the image's transparent frames; frameDone is called after each frame.
void ShrinkFrameEncodings(TGIFImage& image, const std::function<void()>& frameDone);

// Value choices of one pixel sequence in coding order: pixel k may be a[k] or b[k].
// Each answers one choice per pixel in out (sized like a).
void ChooseFewestChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool preferB,
                         std::vector<uint8_t>& out);
// Both preferences at once: preferA as with preferB false, preferB as with it true.
void ChooseFewestChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::vector<uint8_t>& preferA,
                         std::vector<uint8_t>& preferB);
}  // namespace tabulon
