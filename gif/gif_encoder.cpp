/*
 * Encodes a frame's pixels as GIF image data: the minimum code size byte, the packed codes and a
 * closing zero byte. Encode sets up the shared state, then the subclass's Compress takes the
 * pixels through Cursor and NextPixel. Writer points at a local of Encode, so it is valid only
 * during that call.
 */
#include "gif/gif_encoder.h"

#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/lzw_encoder.h"
#include "gif/lzw_smallest_encoder.h"
#include "gif/rle_encoder.h"

namespace tabulon {

void TBitPacker::DrainTo(TGIFWriter& writer) { writer.Commit(Drain(writer.Reserve(8))); }

void TGIFEncoder::ColorError() { throw GIFException(gifmsg::ColorNotInTable); }

void TGIFEncoder::Encode(platform::TStream& stream, int bitsPerPixel, int width, int height, bool interlaced,
                         const uint8_t* pixels, int colorLimit) {
    ColorLimit = colorLimit;
    // GIF allows no minimum below 2, so 1 bit gives clear code 4, end code 5 and 3-bit codes,
    // while 8 bits give 256, 257 and 9-bit codes.
    MinCodeSize = static_cast<uint8_t>(bitsPerPixel <= 1 ? 2 : bitsPerPixel);
    Stream = &stream;
    FrameWidth = width;
    FrameHeight = height;
    Interlaced = interlaced;
    Source = pixels;
    InitialCodeSize = static_cast<uint16_t>(MinCodeSize + 1);
    ClearCode = static_cast<uint16_t>(1u << MinCodeSize);
    EndCode = static_cast<uint16_t>(ClearCode + 1);
    FirstFreeCode = static_cast<uint16_t>(ClearCode + 2);

    stream.WriteByte(MinCodeSize);

    CodeSize = InitialCodeSize;
    Packer = {};
    StartTraversal();

    TGIFWriter writer(stream);
    Writer = &writer;
    try {
        if (Source != nullptr && FrameHeight > 0 && FrameWidth > 0) Compress();
        OutputBits(EndCode);
        Packer.Flush(writer);
    } catch (...) {
        // A second failure while closing is swallowed so that the first one reaches the caller.
        try {
            Writer = nullptr;
            writer.Close();
        } catch (...) {
        }
        Writer = nullptr;
        throw;
    }
    Writer = nullptr;
    // The writer must be closed before the terminator goes straight to the stream.
    writer.Close();
    stream.WriteByte(0);
}

void TGIFEncoder::StartTraversal() {
    // Without interlacing the whole picture counts as one row.
    LeftInRow = Interlaced ? int64_t(FrameWidth) : int64_t(FrameWidth) * FrameHeight;
    Row = 0;
    Pass = 0;
    Cursor = Source;
}

// Sets Cursor only at an interlaced row change; a height of 10 visits rows 0, 8, 4, 2, 6, 1, 3, 5,
// 7, 9.
bool TGIFEncoder::NextPixel() {
    if (--LeftInRow > 0) return true;
    if (!Interlaced) return false;
    LeftInRow = FrameWidth;
    static constexpr int kStep[4] = {8, 8, 4, 2};
    static constexpr int kStart[4] = {0, 4, 2, 1};
    Row += kStep[Pass];
    // Loops because low pictures have passes without rows: height 2 goes from row 0 straight to
    // pass 3.
    while (Row >= FrameHeight) {
        if (++Pass > 3) return false;
        Row = kStart[Pass];
    }
    Cursor = Source + int64_t(Row) * FrameWidth;
    return true;
}

void TGIFEncoder::Clear() {
    JustCleared = true;
    OutputBits(ClearCode);
}

std::unique_ptr<TGIFEncoder> CreateEncoder(TGIFCoder coder, bool smallest) {
    if (coder == TGIFCoder::RLE) return std::make_unique<TRLEEncoder>();
    if (smallest) return std::make_unique<TLZWSmallestEncoder>();
    return std::make_unique<TLZWEncoder>();
}

}  // namespace tabulon
