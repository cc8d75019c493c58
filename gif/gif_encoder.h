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

    // Base bit packing (least significant bit first) and the end-code flush.
    void OutputBits(int code) {
        bitBuffer_ |= static_cast<uint64_t>(code) << BitCount;
        BitCount += CodeSize;
        // Whole bytes go to the writer four at a time; FlushWholeBytes hands over the rest.
        if (BitCount >= 32) {
            Writer->Put32(static_cast<uint32_t>(bitBuffer_));
            bitBuffer_ >>= 32;
            BitCount -= 32;
        }
        if (code == EndCode) {
            while (BitCount > 0) {
                Writer->Put(static_cast<uint8_t>(bitBuffer_));
                bitBuffer_ >>= 8;
                BitCount -= 8;
            }
            BitCount = 0;
            bitBuffer_ = 0;
        }
    }
    // Hands the whole bytes still held in the bit buffer to the writer.
    void FlushWholeBytes() {
        while (BitCount >= 8) {
            Writer->Put(static_cast<uint8_t>(bitBuffer_));
            bitBuffer_ >>= 8;
            BitCount -= 8;
        }
    }
    // Moves the pending bits out to a coder that packs codes itself, leaving the buffer empty.
    uint64_t TakeBits(int& count) {
        const uint64_t bits = bitBuffer_;
        count = BitCount;
        bitBuffer_ = 0;
        BitCount = 0;
        return bits;
    }
    // Takes pending bits back (fewer than 32) after the caller has written its whole bytes.
    void RestoreBits(uint64_t bits, int count) {
        bitBuffer_ = bits;
        BitCount = count;
    }
    // Advances to the next pixel in traversal order; false when the frame is done.
    bool NextPixel();
    // Calls f(pixel) for every pixel in traversal order, the first one excepted when skipFirst;
    // walks runs that lie next to each other in memory and keeps the traversal state as NextPixel does.
    template <class F>
    void Traverse(F&& f, bool skipFirst) {
        const uint8_t* p = Cursor;
        int64_t n = LeftInRow;
        if (skipFirst) {
            ++p;
            --n;
        }
        for (;;) {
            for (; n > 0; --n) f(*p++);
            if (!Interlaced) {
                Cursor = p;
                LeftInRow = 0;
                return;
            }
            LeftInRow = 1;
            if (!NextPixel()) return;
            p = Cursor;
            n = LeftInRow;
        }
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
