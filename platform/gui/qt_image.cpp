// Bitmaps to and from the toolkit's images.
#include "platform/gui/qt_image.h"

#include <cstring>
#include <vector>

namespace platform {

QImage ToQImage(const TBitmap& bitmap) {
    const int width = bitmap.Width(), height = bitmap.Height();
    QImage image(width, height, QImage::Format_RGB32);
    // At 32 bits both sides keep blue in the lowest byte, so rows can be copied as they are. Each
    // row is addressed through its own scan line call, so the two strides may differ, and just
    // width * 4 bytes are written.
    if (bitmap.BitsPerPixel() == 32) {
        for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), bitmap.ScanLine(y), size_t(width) * 4);
        return image;
    }
    std::vector<uint32_t> colors(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        ReadPixels(bitmap, y, 0, width, colors.data());
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colors[size_t(x)];
            // ReadPixels yields red in the lowest byte, while QRgb holds blue there: 0x000080FF is
            // read as red 255, green 128, blue 0 and stored as 0xFFFF8000.
            out[x] = qRgb(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255));
        }
    }
    return image;
}

void FromQImage(TBitmap& bitmap, const QImage& image) {
    bitmap.NotifyChanging();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Must be settled before Reallocate, which changes the size tested here.
    const TPixelFormat pf = (bitmap.Width() == 0 && bitmap.Height() == 0) ? TPixelFormat::pfDevice : bitmap.PixelFormat();
    bitmap.Reallocate(rgb.width(), rgb.height(), pf);
    const int width = bitmap.Width(), height = bitmap.Height();
    if (bitmap.BitsPerPixel() == 32) {
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
            auto* out = reinterpret_cast<uint32_t*>(bitmap.ScanLine(y));
            // Format_RGB32 has 0xFF in the top byte, which is cleared for the bitmap: 0xFF336699
            // becomes 0x00336699.
            for (int x = 0; x < width; ++x) out[x] = in[x] & 0xFFFFFFu;
        }
    } else {
        // Other depths are written a row at a time through TPixelWriter, from colours with red in
        // the lowest byte.
        std::vector<uint32_t> colors(static_cast<size_t>(width));
        TPixelWriter writer(bitmap);
        for (int y = 0; y < height; ++y) {
            auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < width; ++x)
                colors[size_t(x)] = uint32_t(RGB(uint8_t(qRed(in[x])), uint8_t(qGreen(in[x])), uint8_t(qBlue(in[x]))));
            writer.Write(y, 0, width, colors.data());
        }
    }
    bitmap.NotifyChanged();
}

}  // namespace platform
