#include "gif/gif_writer.h"

#include "gif/gif_exception.h"

namespace tabulon {

int64_t TGIFStream::Read(void*, int64_t) { throw GIFException(gifmsg::InvalidStreamOperation); }
int64_t TGIFStream::Write(const void*, int64_t) { throw GIFException(gifmsg::InvalidStreamOperation); }
int64_t TGIFStream::Seek(int64_t, platform::TSeekOrigin) { throw GIFException(gifmsg::InvalidStreamOperation); }
int64_t TGIFStream::Size() { throw GIFException(gifmsg::InvalidStreamOperation); }

TGIFWriter::~TGIFWriter() = default;

int64_t TGIFWriter::Write(const void* buffer, int64_t count) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    for (int64_t i = 0; i < count; ++i) Put(p[i]);
    return count;
}

void TGIFWriter::FlushFull() {
    buffer_[0] = 255;
    fill_ = 1;
    Target.WriteBuffer(buffer_, 256);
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
