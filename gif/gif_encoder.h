#pragma once
// Common base of the frame coders: code constants, LSB-first bit packing into
// sub-blocks, and the (optionally interlaced) pixel traversal.
#include <cstdint>
#include <memory>

#include "gif/gif_writer.h"
#include "platform/streams.h"

namespace tabulon {

class TGIFEncoder {
public:
    virtual ~TGIFEncoder() = default;

    // Writes the complete image data of one frame: minimum code size, sub-blocks, terminator.
    void Encode(platform::TStream& stream, int bitsPerPixel, int width, int height, bool interlaced,
                const uint8_t* pixels, int colorLimit);

protected:
    virtual void Output(int code);
    virtual void Clear();
    virtual void Compress() = 0;

    // The bit packer of both coders: least significant bit first; whole bytes go to the writer
    // once 32 bits are pending, and the end code flushes the rest.
    void OutputBits(int code) {
        // Everything is read before the bytes are stored, which may alias any member.
        const bool last = code == EndCode;
        int count = BitCount + CodeSize;
        uint64_t bits = bitBuffer_ | static_cast<uint64_t>(code) << BitCount;
        if (count >= 32 || last) {
            Writer->PutLow(bits, count >> 3);
            bits >>= count & ~7;
            count &= 7;
        }
        bitBuffer_ = bits;
        BitCount = count;
        if (last) [[unlikely]] {
            TGIFWriter* const writer = Writer;
            if (BitCount > 0) writer->Put(static_cast<uint8_t>(bitBuffer_));
            BitCount = 0;
            bitBuffer_ = 0;
        }
    }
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
    uint16_t MaxCode = 0;
    bool JustCleared = false;
    int BitCount = 0;

    const uint8_t* Cursor = nullptr;
    int64_t LeftInRow = 0;
    int Row = 0;
    int Pass = 0;

private:
    uint64_t bitBuffer_ = 0;
};

// Creates the coder for an image's Coder setting: 1 RLE, anything else LZW.
std::unique_ptr<TGIFEncoder> CreateEncoder(int coder);

}  // namespace tabulon
