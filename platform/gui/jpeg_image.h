#pragma once
// JPEG pictures, decoded through libjpeg into a 32-bit bitmap.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/decode_hint.h"
#include "platform/core/graphics.h"

namespace platform {

struct TJpegStreamSource;

class TJPEGImage : public TGraphic, public TScaledDecode {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    // The picture's full size as shown (turned upright by its EXIF orientation), also when
    // fewer pixels were decoded.
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    // Stretches the decoded pixels into rect.
    void Draw(TCanvas& canvas, const TRect& rect) override;
    // Decodes from the stream, reading only as far as the decoder asks; keeps
    // the pixels only. Errors raise EInvalidGraphic with libjpeg's message and
    // leave the image empty.
    void LoadFromStream(TStream& stream) override;
    // Writes the bytes given to LoadFromBytes; a picture read from a stream
    // raises EInvalidGraphicOperation.
    void SaveToStream(TStream& stream) override;
    void LoadFromBytes(const uint8_t* data, size_t size);

    // Later loads decode at the smallest scale M/8 (M = 1..8) whose output is
    // at least w x h; 0 x 0 decodes at full size.
    void SetScaleTarget(int w, int h) override;

    // The decoded pixels (pf32bit): full size or reduced by the scale target;
    // null while the image is empty.
    const TBitmap* Bitmap() const { return bitmap_.get(); }
    const TBitmap* DecodedBitmap() const override { return bitmap_.get(); }
    // M of the scale M/8 used by the last load.
    int ScaleNumerator() const { return scale_; }
    // The EXIF orientation of the last load (1 to 8; 1 without one): how the stored pixels
    // were turned to be shown.
    int Orientation() const { return orientation_; }

    // The orientation tag of an APP1 segment's data ("Exif\0\0" and a TIFF header); 1 when
    // there is none or it is not 1 to 8.
    static int ExifOrientation(const uint8_t* data, size_t size);

    // M for a width x height picture and a target (8 when the picture is not
    // larger than the target, or without a target).
    static int ChooseScale(int width, int height, int targetWidth, int targetHeight);
    // A side of size pixels decoded at M/8, rounded up as libjpeg does.
    static int ScaledSize(int size, int scale) { return int((int64_t(size) * scale + 7) / 8); }

    // Pictures of more pixels than this are refused (default 2^28).
    static void SetPixelLimit(int64_t pixels);
    static int64_t PixelLimit();

private:
    // From data_, or from a stream source when one is given.
    void Decode(TJpegStreamSource* source);

    std::vector<uint8_t> data_;
    std::unique_ptr<TBitmap> bitmap_;
    int width_ = 0, height_ = 0;
    int scale_ = 8;
    int orientation_ = 1;
    int targetWidth_ = 0, targetHeight_ = 0;
};

// Registers "jpg" and "jpeg" with the picture loader (done by default).
void RegisterJpegFormat();

}  // namespace platform
