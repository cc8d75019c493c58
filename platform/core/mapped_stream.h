#pragma once
// A read-only stream that owns its bytes: bytes handed in, or the rest of a file mapped
// into memory, so that only the pages read are loaded.
#include <cstdint>
#include <vector>

#include "platform/core/streams.h"

namespace platform {

class TMappedStream : public TBytesStream {
public:
    explicit TMappedStream(std::vector<uint8_t> bytes);
    // The bytes of file from its position to its end; read into memory when the file cannot
    // be mapped (pipes, special files).
    explicit TMappedStream(TFileStream& file);
    ~TMappedStream() override;
    // Bytes [from, to) of the stream are done with for now: a mapped file gives
    // back the memory of the whole pages among them (read again when touched).
    void DropPages(int64_t from, int64_t to);
    TMappedStream(const TMappedStream&) = delete;
    TMappedStream& operator=(const TMappedStream&) = delete;

private:
    std::vector<uint8_t> owned_;
    void* map_ = nullptr;
    size_t mapLength_ = 0;
};

}  // namespace platform
