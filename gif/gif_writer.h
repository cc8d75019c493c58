#pragma once
// Write-only stream adapters of the coders.
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/core/streams.h"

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

// Packs bytes into data sub-blocks of at most 255 bytes. Coders write into one contiguous
// buffer (Reserve, then Commit); the sub-blocks are cut from it when it fills and on Close.
class TGIFWriter final : public TGIFStream {
public:
    // The most bytes one Reserve may ask for.
    static constexpr int MaxReserve = 4096;

    explicit TGIFWriter(platform::TStream& target) : TGIFStream(target) {}
    ~TGIFWriter() override;  // does not flush: call Close

    int64_t Write(const void* buffer, int64_t count) override;
    // Room for count bytes (at most MaxReserve) and 8 more of slack, at the returned pointer.
    uint8_t* Reserve(int count) {
        if (fill_ + count > Capacity) [[unlikely]]
            FlushBlocks();
        return data_ + fill_;
    }
    // The bytes up to end, which lies in the room last reserved, are written.
    void Commit(const uint8_t* end) { fill_ = static_cast<int>(end - data_); }
    // Writes the pending bytes as sub-blocks, the last one partial (nothing when none are pending).
    void Close();

private:
    static constexpr int Capacity = 4 * MaxReserve;
    // Writes every full sub-block and keeps the bytes beyond them for the next one.
    void FlushBlocks();
    void WriteBlocks(int count);
    uint8_t data_[Capacity + 8];
    int fill_ = 0;
};

}  // namespace tabulon
