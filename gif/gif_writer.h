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
    // Four bytes, least significant first.
    void Put32(uint32_t value) {
        if (fill_ <= 252) {
            std::memcpy(buffer_ + fill_, &value, 4);  // little-endian hosts only, checked below
            fill_ += 4;
            if (fill_ == 256) FlushFull();
        } else {
            for (int i = 0; i < 4; ++i, value >>= 8) Put(static_cast<uint8_t>(value));
        }
    }
    // Writes the pending bytes as a last, partial sub-block (nothing when none are pending).
    void Close();

private:
    void FlushFull();
    uint8_t buffer_[256];
    int fill_ = 1;
};

}  // namespace tabulon
