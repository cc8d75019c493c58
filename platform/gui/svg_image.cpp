/*
 * Parses SVG text into a renderer and redraws from it at whatever size is asked, so no pixels are
 * kept. The source bytes stay beside the renderer and are what saving writes. Both stream and
 * memory loads end in LoadFromBytes, which sets bytes, renderer and size together or leaves the
 * image empty.
 */
#include "platform/gui/canvas_paint.h"
#include "platform/gui/svg_image.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "platform/gui/graphics_session.h"

namespace platform {

TSvgImage::TSvgImage() = default;
TSvgImage::~TSvgImage() = default;

void TSvgImage::LoadFromBytes(const uint8_t* data, size_t size) {
    // The renderer reaches the toolkit's fonts for the picture's text.
    RequireGraphicsSession();
    data_.assign(data, data + size);
    // fromRawData wraps the buffer of data_ without copying, so data_ must stay unchanged while
    // the renderer parses it.
    auto renderer = std::make_unique<QSvgRenderer>(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data_.data()), qsizetype(data_.size())));
    const QSize s = renderer->isValid() ? renderer->defaultSize() : QSize();
    // The old picture is dropped before the check, so a refused load leaves an empty image, not
    // the previous one.
    renderer_.reset();
    width_ = height_ = 0;
    if (!renderer->isValid() || s.width() <= 0 || s.height() <= 0 || s.width() > kMaxSide || s.height() > kMaxSide) {
        data_.clear();
        throw EInvalidGraphic(texts::InvalidGraphic);
    }
    renderer_ = std::move(renderer);
    width_ = s.width();
    height_ = s.height();
    Changed();
}

void TSvgImage::LoadFromStream(TStream& stream) {
    const int64_t size = std::max<int64_t>(stream.Size() - stream.Position(), 0);
    std::vector<uint8_t> bytes(size_t(size), 0);
    // With nothing left to read, LoadFromBytes gets zero bytes and raises EInvalidGraphic.
    if (size > 0) stream.ReadBuffer(bytes.data(), size);
    LoadFromBytes(bytes.data(), bytes.size());
}

void TSvgImage::SaveToStream(TStream& stream) {
    if (!data_.empty()) stream.WriteBuffer(data_.data(), int64_t(data_.size()));
}

void TSvgImage::Draw(TCanvas& canvas, const TRect& rect) {
    // Also protects the renderer_ access below, as an empty image has no renderer.
    if (Empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
    Paint(canvas, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        renderer_->render(&p, QRectF(rect.Left, rect.Top, rect.Width(), rect.Height()));
    });
}

}  // namespace platform
