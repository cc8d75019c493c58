#include "platform/core/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace platform {

void ReserveHeap(size_t bytes) {
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    const int pad = static_cast<int>(std::min<size_t>(bytes, INT_MAX / 2));
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, pad);
    // A block larger than the free top makes the heap grow by it and the pad.
    void* block = std::malloc(kHugePage);
    if (block == nullptr) return;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (start + 64 + kHugePage - 1) & ~(kHugePage - 1);
    // Below the first huge-page boundary there can be no huge pages: the block shrinks to end
    // just below it and keeps that memory (untouched, it costs nothing).
    // An allocator that moves the block instead (as a sanitizer's does) leaves nothing to prepare.
    void* const kept = std::realloc(block, first - start - 32);
    if (kept != block) {
        std::free(kept != nullptr ? kept : block);
        return;
    }
    const uintptr_t brk = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t end = brk & ~(kHugePage - 1);
    // Only when all from the boundary to the break is the free top of the heap.
    if (end <= first || brk - mallinfo2().keepcost != first - 32) return;
    void* const top = reinterpret_cast<void*>(first);
    madvise(top, end - first, MADV_HUGEPAGE);
    // Drops the small pages already touched there (the heap's end marks), so huge pages
    // replace them.
    madvise(top, end - first, MADV_DONTNEED);
}

}  // namespace platform
