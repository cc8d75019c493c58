#pragma once
// Sizes of the plain LZW coder's data already known for pixel sequences. The optimiser's size
// model measures them while it chooses a frame's pixels; the smallest coder then compares its
// own parse against the noted size instead of coding the frame twice.
#include <cstddef>
#include <cstdint>

namespace tabulon {

// Notes the image data size (as TLZWEncoder writes it) of n pixels in coding order.
void NotePlainLZWSize(const uint8_t* pixels, size_t n, int minCodeSize, size_t size);
// The size noted for these pixels and minimum code size, or 0 when none was.
size_t NotedPlainLZWSize(const uint8_t* pixels, size_t n, int minCodeSize);

}  // namespace tabulon
