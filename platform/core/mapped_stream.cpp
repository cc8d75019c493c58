/*
 * Puts a read-only byte view over either a vector or a private file mapping. Both constructors
 * start with an empty view and call SetBytes once the memory exists, since the base is built
 * before owned_. A non-null map_ marks a mapping, and DropPages and the destructor act only then.
 */
#include "platform/core/mapped_stream.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>
#include <sys/stat.h>

namespace platform {

TMappedStream::TMappedStream(std::vector<uint8_t> bytes) : TBytesStream(nullptr, 0), owned_(std::move(bytes)) {
    SetBytes(owned_.data(), static_cast<int64_t>(owned_.size()));
}

TMappedStream::TMappedStream(TFileStream& file) : TBytesStream(nullptr, 0) {
    const int64_t start = file.Position();
    struct stat info {};
    if (fstat(file.Handle(), &info) == 0 && S_ISREG(info.st_mode)) {
        const int64_t size = info.st_size;
        if (start >= size) return;
        // The offset given to mmap must be a multiple of the page size, so the whole file is
        // mapped and the view begins start bytes in.
        void* map = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, file.Handle(), 0);
        if (map != MAP_FAILED) {
            map_ = map;
            mapLength_ = static_cast<size_t>(size);
            SetBytes(static_cast<const uint8_t*>(map) + start, size - start);
            file.SetPosition(size);
            return;
        }
    }
    // Not mappable: read what is there.
    uint8_t buffer[65536];
    for (int64_t n; (n = file.Read(buffer, sizeof buffer)) > 0;) owned_.insert(owned_.end(), buffer, buffer + n);
    SetBytes(owned_.data(), static_cast<int64_t>(owned_.size()));
}

void TMappedStream::DropPages(int64_t from, int64_t to) {
    if (!map_) return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounding inward spares pages shared with bytes outside the range: with 4096-byte pages and a
    // page-aligned view, 100 to 9000 drops only 4096 to 8192.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(Memory() + std::max<int64_t>(from, 0)) + page - 1) & ~(page - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(Memory() + std::min(to, Size())) & ~(page - 1);
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

TMappedStream::~TMappedStream() {
    if (map_) munmap(map_, mapLength_);
}

}  // namespace platform
