#pragma once
// lumsift's GIF graphic: keeps the file's bytes, parses them into frames on
// first need and draws one frame, stretched.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "finder/gif/gif_blocks.h"
#include "platform/core/canvas.h"
#include "platform/core/decode_hint.h"
#include "platform/core/graphics.h"
#include "platform/core/mapped_stream.h"
#include "platform/core/streams.h"

namespace lumsift {

class TGIFData;

// One image of the file, decoded into an 8-bit bitmap with its palette.
class TGIFFrame {
public:
    static constexpr const char* ClassName = "TGIFFrame";
    explicit TGIFFrame(TGIFData& data) : data_(data) {}
    TGIFFrame(const TGIFFrame&) = delete;
    TGIFFrame& operator=(const TGIFFrame&) = delete;

    // Reads the frame's extensions and image from the data's stream, which
    // stands just after the frame's first byte, and decodes the image.
    void LoadFrame();
    // The decoded image; a frame kept only as drawn (below) is decoded in full first.
    platform::TBitmap& Bitmap();
    TGIFData& Data() const { return data_; }
    // Draws the logical screen with this frame at its place, stretched into
    // dest of target (nearest pixels, lines deleted): the background colour
    // (black without a global table) where the frame does not reach and at its
    // transparent pixels. Takes memory for the drawn part of dest only, never
    // for the screen.
    void DrawScreen(platform::TBitmap& target, const platform::TRect& dest, platform::TCopyMode mode);

    uint16_t Left = 0, Top = 0;
    int TransparentIndex = -1;  // none
    // The graphic control's timing: hundredths of a second and disposal method (0 without one).
    int Delay = 0;
    int Disposal = 0;
    // False for the empty frame that extensions after the last image make.
    bool HasImage = false;

private:
    // The screen pixels that drawing into a rectangle of one size shows, kept
    // instead of the whole image: the frame's part of it, rows [Top, Bottom)
    // and columns [Left, Right) of that rectangle.
    struct TDrawn {
        int Width = 0, Height = 0;
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        platform::TBitmap Pixels;
        // What decoding the whole image again takes.
        const uint8_t* SubBlocks = nullptr;
        int MinCodeSize = 0, FrameWidth = 0, FrameHeight = 0;
        bool Interlaced = false;
        platform::HPALETTE Palette;
    };
    // Decodes the image straight into the pixels drawing it at w x h shows.
    void DecodeDrawn(std::unique_ptr<TDrawn> drawn);
    void DecodeWhole();

    TGIFData& data_;
    platform::TBitmap bitmap_;
    std::unique_ptr<TDrawn> drawn_;  // set while the image is kept as drawn only
};

// The bytes of a GIF file and what is parsed from them, shared by the images
// that were assigned from one another.
class TGIFData {
public:
    TGIFData() = default;
    TGIFData(const TGIFData&) = delete;
    TGIFData& operator=(const TGIFData&) = delete;

    void AddRef() { ++refCount_; }
    // Frees the data when the count drops to 0 or below.
    void Release() {
        if (--refCount_ <= 0) delete this;
    }
    int32_t RefCount() const { return refCount_; }

    // Parses the header and every frame, once. An error ends the parse: the
    // frames completed before it stay and the data is not parsed again, unless
    // the error came before the frames list was made (a header cut short).
    void EnsureParsed();
    bool Parsed() const { return Frames != nullptr; }

    // Bitmap bytes a frame may still take; a larger frame fails to load.
    bool ReserveFrameBytes(int64_t bytes);

    std::unique_ptr<platform::TMappedStream> Stream;
    std::unique_ptr<TOwnedObjectList<TGIFFrame>> Frames;
    // What stopped the parse, when something did; frames read before it stay usable.
    std::exception_ptr ParseError;
    std::unique_ptr<TColorTable> GlobalColorTable;
    uint16_t Width = 0, Height = 0;
    uint8_t PackedFields = 0;
    uint8_t BackgroundIndex = 0;
    uint8_t AspectRatio = 0;
    // The looping block's repeat count (0: endlessly), -1 when the file has none.
    int LoopCount = -1;
    // When set, the first frame is kept only as drawing it fitted into a
    // rectangle of this size shows it (see TScaledDecode).
    int DrawWidth = 0, DrawHeight = 0;

private:
    ~TGIFData() = default;
    int32_t refCount_ = 1;
    int64_t frameBytes_ = 0;
};

// Most bitmap bytes that the frames of one image may take together
// (1 GiB unless changed). Larger pictures fail with "Out of system resources".
int64_t FrameMemoryLimit();
void SetFrameMemoryLimit(int64_t bytes);

class TGIFImage : public platform::TGraphic, public platform::TScaledDecode {
public:
    static constexpr const char* ClassName = "TGIFImage";
    TGIFImage();
    ~TGIFImage() override;
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    // The logical screen's size (0 with no data).
    int Width() const override;
    int Height() const override;
    bool Empty() const override;
    // Draws frame CurrentFrame on its logical screen stretched into rect; raises
    // "Invalid frame number %d (0..%d)" when there is no such frame.
    void Draw(platform::TCanvas& canvas, const platform::TRect& rect) override;
    // Keeps every byte from the stream's position to its end, then selects frame 0.
    void LoadFromStream(platform::TStream& stream) override;
    // Writes the bytes it was loaded from; "No GIF data" without any.
    void SaveToStream(platform::TStream& stream) override;

    // Streaming inside window definitions: a 32-bit little-endian byte count,
    // then the bytes.
    void ReadData(platform::TStream& stream);
    void WriteData(platform::TStream& stream);

    // The next load keeps the first frame only as drawn fitted into w x h
    // (as a preview of that size draws it); 0 x 0 keeps whole frames. Drawing
    // at any other size, or asking for the frame's bitmap, decodes it in full.
    void SetScaleTarget(int w, int h) override;

    // Stores the smaller of value and the logical screen size.
    void SetWidth(int value);
    void SetHeight(int value);
    int RequestedWidth() const { return requestedWidth_; }
    int RequestedHeight() const { return requestedHeight_; }

    // No source resets; another TGIFImage shares its data; any other graphic
    // raises "Cannot assign to %s".
    void Assign(const platform::TGraphic* source);

    // Number of frames; a parse error is dropped and counts as 0 for this call.
    int FrameCount();
    // Clamps the index to the frames and makes it current.
    void SelectFrame(int index);
    int CurrentFrame() const { return currentFrame_; }
    // The bitmap of frame index; raises "Invalid frame number %d (0..%d)".
    platform::TBitmap& FrameBitmap(int index);
    // The error that stopped the parse of the frames, or empty.
    std::string ParseErrorText() const;
    const TGIFData& Data() const { return *data_; }

private:
    void Reset();
    void Load(std::unique_ptr<platform::TMappedStream> bytes);
    // Frame index; raises "Invalid frame number %d (0..%d)".
    TGIFFrame& Frame(int index);

    TGIFData* data_;
    int currentFrame_ = -1;
    int requestedWidth_ = 0, requestedHeight_ = 0;
    int drawWidth_ = 0, drawHeight_ = 0;
};

// Errors the reader goes on from (a plain-text extension it cannot draw) go to
// the handler its owner sets; without one they are dropped. Returns the
// handler it replaces.
using TGIFErrorHandler = std::function<void(const std::exception&)>;
TGIFErrorHandler SetGIFErrorHandler(TGIFErrorHandler handler);

// Makes TGIFImage the picture loader's class for ".gif" files.
void RegisterGifFormat();

}  // namespace lumsift
