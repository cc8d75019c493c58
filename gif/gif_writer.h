#pragma once
// Write-only stream adapters of the coders.
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/streams.h"

namespace tabulon {

static_assert(std::endian::native == std::endian::little, "the sub-block packer stores words little-endian");

// Refuses reading, seeking and plain writing with "Invalid stream operation".
class TGIFStream : public platform::TStream {
public:
    explicit TGIFStream(platform::TStream& target) : Target(target) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, platform::TSeekOrigin origin) override;
    int64_t Size() override;

protected:
    platform::TStream& Target;
};

// Packs bytes into data sub-blocks of at most 255 bytes.
class TGIFWriter final : public TGIFStream {
public:
    explicit TGIFWriter(platform::TStream& target) : TGIFStream(target) {}
    ~TGIFWriter() override;  // does not flush: call Close

    int64_t Write(const void* buffer, int64_t count) override;
    void Put(uint8_t value) {
        buffer_[fill_++] = value;
        if (fill_ == 256) FlushFull();
    }
    // The low count bytes of bits (count at most 8), least significant first. All eight are
    // stored: the buffer's slack takes those beyond count, which later bytes overwrite.
    void PutLow(uint64_t bits, int count) {
        std::memcpy(buffer_ + fill_, &bits, 8);  // little-endian hosts only, checked above
        fill_ += count;
        if (fill_ >= 256) [[unlikely]]
            FlushFull();
    }
    // Writes the pending bytes as a last, partial sub-block (nothing when none are pending).
    void Close();

private:
    // Writes a full sub-block and keeps the bytes beyond it for the next one.
    void FlushFull();
    uint8_t buffer_[256 + 8];
    int fill_ = 1;
};

}  // namespace tabulon
