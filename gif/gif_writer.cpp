/*
 * Buffers coder output and cuts it into sub-blocks, each a size byte followed by up to 255 data
 * bytes. Bytes gather in data_ until Reserve finds too little room; full sub-blocks then go to the
 * target and the rest stays. Close must come last, since it alone sends a partial sub-block.
 */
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
        // Longer input is split, because Reserve guarantees room for at most MaxReserve bytes.
        const int k = static_cast<int>(std::min<int64_t>(left, MaxReserve));
        std::memcpy(Reserve(k), p, static_cast<size_t>(k));
        fill_ += k;
        p += k;
        left -= k;
    }
    return count;
}

// Sub-blocks of the first count pending bytes, each with its size byte, in one write.
void TGIFWriter::WriteBlocks(int count) {
    // Sized for a full buffer: 16384 bytes make 64 full sub-blocks and one of 64, so 16449 bytes
    // with size bytes, within the 16640 here.
    uint8_t out[(Capacity / 255 + 1) * 256];
    uint8_t* o = out;
    for (int at = 0; at < count; at += 255) {
        const int n = std::min(255, count - at);
        *o++ = static_cast<uint8_t>(n);
        std::memcpy(o, data_ + at, static_cast<size_t>(n));
        o += n;
    }
    Target.WriteBuffer(out, o - out);
}

void TGIFWriter::FlushBlocks() {
    // With 16000 bytes pending, 15810 go out as 62 sub-blocks and 190 move to the front.
    const int whole = fill_ - fill_ % 255;
    WriteBlocks(whole);
    fill_ -= whole;
    std::memmove(data_, data_ + whole, static_cast<size_t>(fill_));
}

void TGIFWriter::Close() {
    const int n = fill_;
    // Reset before writing, so a repeated Close sends nothing twice, even after the target threw.
    fill_ = 0;
    if (n > 0) WriteBlocks(n);
}

}  // namespace tabulon
