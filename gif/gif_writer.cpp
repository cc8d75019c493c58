#include "gif/gif_writer.h"

#include <algorithm>
#include <cstring>

#include "gif/gif_exception.h"

namespace tabulon {

int64_t TGIFStream::Read(void*, int64_t) { throw GIFException(gifmsg::InvalidStreamOperation); }
int64_t TGIFStream::Write(const void*, int64_t) { throw GIFException(gifmsg::InvalidStreamOperation); }
int64_t TGIFStream::Seek(int64_t, platform::TSeekOrigin) { throw GIFException(gifmsg::InvalidStreamOperation); }
int64_t TGIFStream::Size() { throw GIFException(gifmsg::InvalidStreamOperation); }

TGIFWriter::~TGIFWriter() = default;

int64_t TGIFWriter::Write(const void* buffer, int64_t count) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    for (int64_t left = count; left > 0;) {
        const int64_t k = std::min<int64_t>(left, 256 - fill_);
        std::memcpy(buffer_ + fill_, p, static_cast<size_t>(k));
        fill_ += static_cast<int>(k);
        p += k;
        left -= k;
        if (fill_ == 256) FlushFull();
    }
    return count;
}

void TGIFWriter::FlushFull() {
    buffer_[0] = 255;
    Target.WriteBuffer(buffer_, 256);
    const int carried = fill_ - 256;
    std::memmove(buffer_ + 1, buffer_ + 256, static_cast<size_t>(carried));
    fill_ = 1 + carried;
}

void TGIFWriter::Close() {
    if (fill_ > 1) {
        buffer_[0] = static_cast<uint8_t>(fill_ - 1);
        const int n = fill_;
        fill_ = 1;
        Target.WriteBuffer(buffer_, n);
    }
}

}  // namespace tabulon
