// Bitmaps to and from the toolkit's images.
#include <QImage>
#include <cstring>
#include <vector>

#include "platform/graphics.h"

namespace platform {

QImage TBitmap::ToImage() const {
    QImage image(width_, height_, QImage::Format_RGB32);
    if (BitsPerPixel() == 32) {
        for (int y = 0; y < height_; ++y) std::memcpy(image.scanLine(y), ScanLine(y), size_t(width_) * 4);
        return image;
    }
    std::vector<uint32_t> colors(static_cast<size_t>(width_));
    for (int y = 0; y < height_; ++y) {
        ReadPixels(*this, y, 0, width_, colors.data());
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            const uint32_t c = colors[size_t(x)];
            out[x] = qRgb(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255));
        }
    }
    return image;
}

void TBitmap::FromImage(const QImage& image) {
    NotifyChanging();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const TPixelFormat pf = (width_ == 0 && height_ == 0) ? TPixelFormat::pfDevice : format_;
    Reallocate(rgb.width(), rgb.height(), pf);
    if (BitsPerPixel() == 32) {
        for (int y = 0; y < height_; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
            auto* out = reinterpret_cast<uint32_t*>(ScanLine(y));
            for (int x = 0; x < width_; ++x) out[x] = in[x] & 0xFFFFFFu;
        }
    } else {
        std::vector<uint32_t> colors(static_cast<size_t>(width_));
        TPixelWriter writer(*this);
        for (int y = 0; y < height_; ++y) {
            auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < width_; ++x)
                colors[size_t(x)] = uint32_t(RGB(uint8_t(qRed(in[x])), uint8_t(qGreen(in[x])), uint8_t(qBlue(in[x]))));
            writer.Write(y, 0, width_, colors.data());
        }
    }
    Changed();
}

}  // namespace platform
