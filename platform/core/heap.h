#pragma once
// Heap set-up for runs that fill many large blocks, such as decoded pictures.
#include <cstddef>

namespace platform {

// Grows the heap ahead by about `bytes` and advises the kernel to back it with huge pages:
// blocks filled in fresh memory then fault in 2 MB at a time rather than 4 KB. Blocks up to
// 32 MB come from the heap, so that large ones get them too.
void ReserveHeap(size_t bytes);

}  // namespace platform
