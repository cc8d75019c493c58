#pragma once
// Heap set-up for runs that decode many large frames.
#include <cstddef>

namespace tabulon {

// Grows the heap ahead by about `bytes` and advises the kernel to back it with huge pages:
// frames decoded into fresh memory then fault in 2 MB at a time rather than 4 KB. Blocks up to
// 32 MB come from the heap, so that large frames get them too.
void PrepareHeapForFrames(size_t bytes);

}  // namespace tabulon
