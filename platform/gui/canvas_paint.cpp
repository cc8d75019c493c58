// The canvas's drawing through the toolkit's painter: rectangles, lines and painter callbacks.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "platform/gui/canvas_paint.h"

#include "platform/gui/qt_image.h"

namespace platform {

namespace {
QColor ToQColor(TColor c) {
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

void Paint(TCanvas& canvas, const std::function<void(QPainter&)>& f) {
    TBitmap& b = canvas.Bitmap();
    if (b.Empty()) return;
    QImage::Format format = QImage::Format_Invalid;
    switch (b.PixelFormat()) {
        case TPixelFormat::pfDevice:
        case TPixelFormat::pf32bit: format = QImage::Format_RGB32; break;
        case TPixelFormat::pf24bit: format = QImage::Format_BGR888; break;
        case TPixelFormat::pf16bit: format = QImage::Format_RGB16; break;
        case TPixelFormat::pf15bit: format = QImage::Format_RGB555; break;
        default: break;
    }
    b.NotifyChanging();
    if (format != QImage::Format_Invalid) {
        QImage view(b.ScanLine(0), b.Width(), b.Height(), b.BytesPerScanLine(), format);
        {
            QPainter painter(&view);
            f(painter);
        }
    } else {
        QImage copy = ToQImage(b);
        {
            QPainter painter(&copy);
            f(painter);
        }
        FromQImage(b, copy);
    }
    b.NotifyChanged();
}

void Rectangle(TCanvas& canvas, const TRect& r) {
    const TBrush& Brush = canvas.Brush;
    const TPen& Pen = canvas.Pen;
    Paint(canvas, [&](QPainter& p) {
        if (Brush.Style == TBrushStyle::bsSolid) p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(Brush.Color));
        if (Pen.Style != TPenStyle::psClear) {
            QPen pen(ToQColor(Pen.Color));
            pen.setWidth(std::max(1, Pen.Width));
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
        }
    });
}

void LineTo(TCanvas& canvas, int x, int y) {
    const TPen& Pen = canvas.Pen;
    TBitmap& target = canvas.Bitmap();
    const TPoint from = canvas.PenPos;
    canvas.PenPos = {x, y};
    if (Pen.Style == TPenStyle::psClear) return;
    if (Pen.Width <= 1 && (from.Y == y || from.X == x)) {
        // Horizontal and vertical one-pixel lines exclude their end point.
        const bool across = from.Y == y;
        const int a = across ? from.X : from.Y, b = across ? x : y;
        const int lo = std::max(a <= b ? a : b + 1, 0);
        const int hi = std::min(a <= b ? b : a + 1, across ? target.Width() : target.Height());
        const TColor c = ColorToRGB(Pen.Color);
        if (lo >= hi || (across ? y < 0 || y >= target.Height() : x < 0 || x >= target.Width())) return;
        target.NotifyChanging();
        if (across) {
            const std::vector<uint32_t> colors(size_t(hi - lo), uint32_t(c & 0xFFFFFF));
            TPixelWriter(target).Write(y, lo, hi - lo, colors.data());
        } else {
            for (int i = lo; i < hi; ++i) target.SetPixel(x, i, c);
        }
        target.NotifyChanged();
        return;
    }
    Paint(canvas, [&](QPainter& p) {
        QPen pen(ToQColor(Pen.Color));
        pen.setWidth(std::max(1, Pen.Width));
        pen.setCapStyle(Qt::FlatCap);
        if (Pen.Style == TPenStyle::psDash) pen.setStyle(Qt::DashLine);
        if (Pen.Style == TPenStyle::psDot) pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawLine(from.X, from.Y, x, y);
    });
}

}  // namespace platform
