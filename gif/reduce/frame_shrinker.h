#pragma once
// Chooses, for every pixel that may show either the picture beneath or its own colour, the
// value that makes the frame's compressed data smallest. The displayed animation stays the same.
#include <cstddef>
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
// Follows the LZW coder's string table: a pixel takes the value that continues the current
// string; where both or neither do, the longer match ahead (with lookahead) or else the value
// in preferred decides. Answers the size of the image data (minimum code size, sub-blocks,
// terminator) the LZW coder writes for the values chosen.
class TStringChooser {
public:
    size_t Choose(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const std::vector<uint8_t>& preferred,
                int minCodeSize, bool lookahead, std::vector<uint8_t>& out);

private:
    std::vector<uint16_t> children_;  // (code << minCodeSize | value) -> code; 0 for none
    std::vector<uint32_t> filled_;    // the slots of children_ set since the table was last emptied
    int symbolBits_ = 0;
};

}  // namespace tabulon
