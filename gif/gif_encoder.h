#pragma once
// Common base of the frame coders: code constants, LSB-first bit packing into
// sub-blocks, and the (optionally interlaced) pixel traversal.
#include <cstdint>
#include <cstring>
#include <memory>

#include "gif/gif_writer.h"
#include "platform/core/streams.h"

namespace tabulon {

// The bit packer of both coders: least significant bit first, into the writer's buffer. A plain
// value, so that a coder may keep a copy in locals while it codes.
class TBitPacker {
public:
    // At most 64 bits may be pending: after Drain at most 7 are, so four 12-bit codes fit.
    void Add(uint32_t code, uint32_t size) {
        bits_ |= static_cast<uint64_t>(code) << count_;
        count_ += size;
    }
    // Stores the whole pending bytes at out (always writes 8 bytes) and returns their end.
    uint8_t* Drain(uint8_t* out) {
        std::memcpy(out, &bits_, 8);  // little-endian hosts only, checked in gif_writer.h
        const uint64_t whole = count_ & ~uint64_t(7);
        bits_ >>= whole;
        count_ &= 7;
        return out + (whole >> 3);
    }
    // Adds a code outside a coding loop; whole bytes go to the writer once 32 bits are pending.
    void Put(uint32_t code, uint32_t size, TGIFWriter& writer) {
        Add(code, size);
        if (count_ >= 32) DrainTo(writer);
    }
    // The bits added and not yet stored.
    uint32_t PendingBits() const { return static_cast<uint32_t>(count_); }
    // Sends the pending bits, the last byte filled up with zero bits.
    void Flush(TGIFWriter& writer) {
        Add(0, 7);
        DrainTo(writer);
        bits_ = 0;
        count_ = 0;
    }

private:
    void DrainTo(TGIFWriter& writer);  // out of line, so that Put stays small where it is inlined

    uint64_t bits_ = 0;
    uint64_t count_ = 0;  // as wide as bits_, so that a copy in locals is two plain registers
};

class TGIFEncoder {
public:
    virtual ~TGIFEncoder() = default;

    // Writes the complete image data of one frame: minimum code size, sub-blocks, terminator.
    void Encode(platform::TStream& stream, int bitsPerPixel, int width, int height, bool interlaced,
                const uint8_t* pixels, int colorLimit);

protected:
    virtual void Clear();
    virtual void Compress() = 0;

    // Sends code at the current code size.
    void OutputBits(int code) { Packer.Put(static_cast<uint32_t>(code), static_cast<uint32_t>(CodeSize), *Writer); }
    // Puts the traversal at the frame's first pixel.
    void StartTraversal();
    // Advances to the next pixel in traversal order; false when the frame is done.
    bool NextPixel();
    // Calls span(first, count) for each run of pixels that lie next to each other in memory, in
    // traversal order, the first pixel excepted when skipFirst; keeps the traversal state as
    // NextPixel does.
    template <class F>
    void TraverseSpans(F&& span, bool skipFirst) {
        const uint8_t* p = Cursor;
        int64_t n = LeftInRow;
        if (skipFirst) {
            ++p;
            --n;
        }
        for (;;) {
            if (n > 0) span(p, n);
            if (!Interlaced) {
                Cursor = p + n;
                LeftInRow = 0;
                return;
            }
            LeftInRow = 1;
            if (!NextPixel()) return;
            p = Cursor;
            n = LeftInRow;
        }
    }
    // Calls f(pixel) for every pixel in traversal order, the first one excepted when skipFirst.
    template <class F>
    void Traverse(F&& f, bool skipFirst) {
        TraverseSpans(
            [&](const uint8_t* p, int64_t n) {
                for (const uint8_t* end = p + n; p < end; ++p) f(*p);
            },
            skipFirst);
    }
    [[noreturn]] static void ColorError();

    int ColorLimit = 0;
    uint8_t MinCodeSize = 0;
    platform::TStream* Stream = nullptr;
    TGIFWriter* Writer = nullptr;
    int FrameWidth = 0, FrameHeight = 0;
    bool Interlaced = false;
    const uint8_t* Source = nullptr;

    uint16_t InitialCodeSize = 0, ClearCode = 0, EndCode = 0, FirstFreeCode = 0;
    int CodeSize = 0;
    bool JustCleared = false;
    TBitPacker Packer;

    const uint8_t* Cursor = nullptr;
    int64_t LeftInRow = 0;
    int Row = 0;
    int Pass = 0;
};

enum class TGIFCoder : uint8_t;  // gif/gif_image.h

// Creates the coder for an image's Coder setting: RLE, or LZW for any other value; smallest
// picks the slower LZW coder with lookahead and early clears (gif/lzw_smallest_encoder.h).
std::unique_ptr<TGIFEncoder> CreateEncoder(TGIFCoder coder, bool smallest = false);

}  // namespace tabulon
