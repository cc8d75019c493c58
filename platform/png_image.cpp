/*
 * Keeps a PNG in two forms: the encoded bytes as read and the bitmap decoded from them. Drawing
 * uses the bitmap, while saving writes the bytes back unchanged, so loading and saving loses
 * nothing.
 */
#include "platform/png_image.h"

#include <QImage>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "platform/qt_image.h"

namespace platform {

void TPNGImage::LoadFromStream(TStream& stream) {
    const int64_t size = std::max<int64_t>(stream.Size() - stream.Position(), 0);
    std::vector<uint8_t> bytes(size_t(size), 0);
    if (size > 0) stream.ReadBuffer(bytes.data(), size);
    QImage image;
    if (!image.loadFromData(bytes.data(), int(bytes.size()), "PNG")) throw EInvalidGraphic(texts::InvalidGraphic);
    // Members are replaced only after decoding has succeeded, so a damaged file leaves the
    // previous picture in place.
    data_ = std::move(bytes);
    TBitmap bitmap;
    FromQImage(bitmap, image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image);
    bitmap_ = std::move(bitmap);
    Changed();
}

void TPNGImage::SaveToStream(TStream& stream) {
    if (!data_.empty()) stream.WriteBuffer(data_.data(), int64_t(data_.size()));
}

void TPNGImage::Draw(TCanvas& canvas, const TRect& rect) {
    StretchBlt(canvas.Bitmap(), rect, bitmap_, Rect(0, 0, Width(), Height()), canvas.CopyMode, false);
}

}  // namespace platform
