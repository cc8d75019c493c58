#pragma once
// LZW decoder of GIF image data: variable-length codes packed least
// significant bit first, clear and end-of-information codes, code width
// growing from the minimum code size + 1 up to 12 bits. Writes palette
// indices straight into the rows of an 8-bit bitmap, plain or interlaced.
#include <cstdint>

namespace platform {
class TBitmap;
class TMemoryStream;
}  // namespace platform

namespace lumsift {

namespace lzwtexts {
inline constexpr const char* InvalidCodeSize = "Invalid LZW Code Size: %d";
inline constexpr const char* InvalidStream = "Invalid stream format";
}  // namespace lzwtexts

class TDecoder {
public:
    static constexpr int MaxCodes = 4096;

    // Raises "Invalid LZW Code Size: %d" unless 2 <= minCodeSize <= 9.
    // The stream is rewound and read from memory; it must outlive the decoder.
    TDecoder(int minCodeSize, platform::TMemoryStream& source);
    // Reads a chain of data sub-blocks in place, from its first size byte; the
    // chain must end with its terminator inside memory.
    TDecoder(int minCodeSize, const uint8_t* subBlocks);
    TDecoder(const TDecoder&) = delete;
    TDecoder& operator=(const TDecoder&) = delete;

    // Decodes until the end code and writes every pixel into the bitmap,
    // whose size and palette are already set. A bitmap of another depth is
    // turned into an 8-bit one first. Image data that runs out before the
    // end code ends the decode quietly; the pixels decoded so far stay.
    void DecodeInto(platform::TBitmap& bitmap, bool interlaced);

    // Where DecodeRows puts the rows of a frame: a buffer of the frame's width
    // for row y, or null to skip that row; Done(y) when its buffer is full
    // (a row the data ends in is filled up with 0).
    class TRowTarget {
    public:
        virtual uint8_t* Row(int y) = 0;
        virtual void Done(int y) = 0;
        // The image data before `next` has been read (told after each row).
        virtual void Passed(const uint8_t* next) { (void)next; }

    protected:
        ~TRowTarget() = default;
    };
    // Decodes as DecodeInto does (same pixels, same errors), a row at a time,
    // spelling out only the pixels of rows the target takes.
    void DecodeRows(int width, int height, bool interlaced, TRowTarget& target);

    // The next code of the current width, or -1 when the data has run out.
    int ReadCode();

    int CodeWidth() const { return codeWidth_; }

    // Bits of the image data, consumed lowest first.
    struct TBitReader {
        const uint8_t* Next = nullptr;
        const uint8_t* End = nullptr;  // of the current sub-block (or of all the data)
        const uint8_t* Chain = nullptr;  // the next sub-block's size byte; null: none
        uint64_t Bits = 0;  // not yet used, lowest first
        int Count = 0;      // how many of Bits are valid
        inline int Read(int width);
        bool NextBlock();
    };

private:
    TBitReader reader_;
    int minCodeSize_;
    int codeWidth_;
};

}  // namespace lumsift
