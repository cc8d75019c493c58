#pragma once
// Pictures decoded by the toolkit's image readers (PNG built in, WebP through the image format
// plugins) into a 32-bit bitmap. The reader takes from the stream only what it asks for, and a
// picture of more pixels than the limit is refused before its pixels are decoded.
#include <cstdint>
#include <string>

#include "platform/core/graphics.h"

namespace platform {

class TReaderImage : public TGraphic {
public:
    int Width() const override { return bitmap_.Width(); }
    int Height() const override { return bitmap_.Height(); }
    bool Empty() const override { return bitmap_.Empty(); }
    void Draw(TCanvas& canvas, const TRect& rect) override;
    // Decodes the first picture of the rest of the stream, turned as its orientation tag says;
    // a damaged or refused picture raises EInvalidGraphic and leaves the image as it was.
    void LoadFromStream(TStream& stream) override;
    // Writes the picture in its own format.
    void SaveToStream(TStream& stream) override;
    // The decoded pixels (pf32bit; transparent parts over black).
    const TBitmap& Bitmap() const { return bitmap_; }
    const TBitmap* DecodedBitmap() const override { return &bitmap_; }

    // Pictures of more pixels than this are refused (default 2^28).
    static void SetPixelLimit(int64_t pixels);
    static int64_t PixelLimit();

protected:
    // format: the reader's name ("png", "webp"); title: the format in messages ("PNG").
    TReaderImage(const char* format, const char* title) : format_(format), title_(title) {}
    // How many bytes of a stream of size bytes starting with head the reader may take; 0 when
    // the head already shows that the picture is not of this format.
    virtual int64_t ReadableBytes(const uint8_t* head, int64_t headSize, int64_t size) const;

private:
    const char* format_;
    const char* title_;
    TBitmap bitmap_;
};

class TPNGImage : public TReaderImage {
public:
    TPNGImage() : TReaderImage("png", "PNG") {}
};

// WebP: the stream is read no further than the file's RIFF chunk says.
class TWebPImage : public TReaderImage {
public:
    TWebPImage() : TReaderImage("webp", "WebP") {}

protected:
    int64_t ReadableBytes(const uint8_t* head, int64_t headSize, int64_t size) const override;
};

}  // namespace platform
