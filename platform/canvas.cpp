/*
 * Draws on bitmaps in two ways: rectangles and general lines go through QPainter by way of
 * TCanvas::Paint, while fills, thin horizontal lines and stretched copies write pixels directly.
 * Colours travel as 0x00BBGGRR, but 24 and 32 bit rows store blue first, so the direct paths swap
 * the order. Stretching picks a source span for each target row and column, joins the span with a
 * bitwise AND and then applies the raster operation. Writes stand between NotifyChanging and a
 * closing Changed or NotifyChanged, and new drawing code needs the same pair.
 */
#include "platform/canvas.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {
QColor ToQColor(TColor c) {
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Colour values as 0x00BBGGRR for raster operations.
uint32_t Rop(TCopyMode rop, uint32_t s, uint32_t d, uint32_t p) {
    // Inverting codes also set the bits above the colour, so the caller has to mask the result:
    // for red, 0x0000FF, ~s is 0xFFFFFF00, which masks to 0xFFFF00.
    switch (rop) {
        case cmSrcCopy: return s;
        case cmSrcAnd: return s & d;
        case cmSrcPaint: return s | d;
        case cmSrcInvert: return s ^ d;
        case cmSrcErase: return s & ~d;
        case cmNotSrcCopy: return ~s;
        case cmNotSrcErase: return ~(s | d);
        case cmMergePaint: return ~s | d;
        case cmDstInvert: return ~d;
        case cmBlackness: return 0;
        case cmWhiteness: return 0xFFFFFF;
        case cmMergeCopy: return s & p;
        case cmPatCopy: return p;
        case cmPatInvert: return p ^ d;
        case cmPatPaint: return p | ~s | d;
        default: return s;
    }
}

// Reads a row of the bitmap as 0x00BBGGRR values.
void ReadRow(const TBitmap& b, int y, int x0, int count, uint32_t* out) {
    // Nothing is clipped here; the caller must keep x0 to x0 + count and y inside the bitmap.
    if (b.BitsPerPixel() == 32) {
        const uint8_t* row = b.ScanLine(y) + 4 * x0;
        for (int i = 0; i < count; ++i) out[i] = uint32_t(RGB(row[4 * i + 2], row[4 * i + 1], row[4 * i]));
        return;
    }
    if (b.BitsPerPixel() == 24) {
        const uint8_t* row = b.ScanLine(y) + 3 * x0;
        for (int i = 0; i < count; ++i) out[i] = uint32_t(RGB(row[3 * i + 2], row[3 * i + 1], row[3 * i]));
        return;
    }
    if (b.BitsPerPixel() == 8) {
        // The table starts as zeros, so a pixel whose index lies beyond a short colour table reads
        // as black.
        uint32_t table[256] = {};
        const auto& entries = b.ColorTable();
        for (size_t i = 0; i < entries.size() && i < 256; ++i) table[i] = uint32_t(PaletteEntryColor(entries[i]));
        const uint8_t* row = b.ScanLine(y) + x0;
        for (int i = 0; i < count; ++i) out[i] = table[row[i]];
        return;
    }
    for (int i = 0; i < count; ++i) out[i] = uint32_t(b.Pixel(x0 + i, y));
}
}  // namespace

void TCanvas::Paint(const std::function<void(QPainter&)>& f) {
    TBitmap& b = target_;
    // With an empty bitmap f is not called at all, so callers must not rely on its side effects.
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
        // This image is a view on the bitmap's own memory, so what f paints lands there without a
        // copy back.
        QImage view(b.bits_.data(), b.width_, b.height_, b.stride_, format);
        {
            QPainter painter(&view);
            f(painter);
        }
    } else {
        // Formats without a matching QImage layout are painted on a converted copy, which is then
        // stored back. The inner scope ends the painter before the copy is read.
        QImage copy = b.ToImage();
        {
            QPainter painter(&copy);
            f(painter);
        }
        b.FromImage(copy);
    }
    b.Changed();
}

void TCanvas::FillRect(const TRect& r) {
    if (Brush.Style == TBrushStyle::bsClear) return;
    const TColor c = ColorToRGB(Brush.Color);
    TBitmap& b = target_;
    // Right and bottom are exclusive. A rectangle from -5 to 10 on a bitmap 8 wide fills columns 0
    // to 7; one wholly outside returns without any change notice.
    const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    const int rr = std::min(r.Right, b.Width()), bb = std::min(r.Bottom, b.Height());
    if (l >= rr || t >= bb) return;
    if (b.BitsPerPixel() == 32) {
        b.NotifyChanging();
        // Red and blue trade places: red, 0x0000FF, becomes 0x00FF0000, which a little-endian
        // machine stores as blue, green, red and a zero byte.
        const uint32_t v = uint32_t(GetBValue(c)) | (uint32_t(GetGValue(c)) << 8) | (uint32_t(GetRValue(c)) << 16);
        for (int y = t; y < bb; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(b.ScanLine(y));
            std::fill(row + l, row + rr, v);
        }
        b.Changed();
        return;
    }
    b.NotifyChanging();
    for (int y = t; y < bb; ++y)
        for (int x = l; x < rr; ++x) b.SetPixel(x, y, c);
    b.Changed();
}

void TCanvas::Rectangle(const TRect& r) {
    Paint([&](QPainter& p) {
        if (Brush.Style == TBrushStyle::bsSolid) p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(Brush.Color));
        if (Pen.Style != TPenStyle::psClear) {
            QPen pen(ToQColor(Pen.Color));
            pen.setWidth(std::max(1, Pen.Width));
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            // QPainter's outline with a one-pixel pen covers one column and row more than the size
            // it is given, so a rectangle 10 wide is passed as 9 to stay within its bounds.
            p.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
        }
    });
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = PenPos;
    // The position moves on even when a clear pen draws nothing, so a chain of calls stays
    // connected.
    PenPos = {x, y};
    if (Pen.Style == TPenStyle::psClear) return;
    if (Pen.Width <= 1 && from.Y == y) {
        // Horizontal one-pixel lines exclude their end point.
        const int l = std::min(from.X, x), r = std::max(from.X, x);
        const TColor c = ColorToRGB(Pen.Color);
        target_.NotifyChanging();
        // The start pixel is drawn and the end pixel left out in both directions: from 2 to 5 sets
        // 2, 3, 4, and from 5 to 2 sets 3, 4, 5. Equal ends draw nothing.
        for (int i = (from.X <= x ? l : l + 1); i < (from.X <= x ? r : r + 1); ++i) target_.SetPixel(i, y, c);
        target_.Changed();
        return;
    }
    Paint([&](QPainter& p) {
        QPen pen(ToQColor(Pen.Color));
        pen.setWidth(std::max(1, Pen.Width));
        pen.setCapStyle(Qt::FlatCap);
        if (Pen.Style == TPenStyle::psDash) pen.setStyle(Qt::DashLine);
        if (Pen.Style == TPenStyle::psDot) pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawLine(from.X, from.Y, x, y);
    });
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& srcRect) {
    StretchBlt(target_, dest, source.target_, srcRect, CopyMode);
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
    graphic.Draw(*this, Rect(x, y, x + graphic.Width(), y + graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& dest, TGraphic& graphic) { graphic.Draw(*this, dest); }

// Finds the source lines, first up to but not including last, for target line i when m lines
// become n; n must be above 0. Shrinking 5 lines to 2 gives 0 to 1 and 2 to 4: each span starts
// where the one before ended, so no line is lost or used twice. Growing 2 to 5 repeats the nearest
// line: 0, 0, 1, 1, 1. The products are taken in 64 bits so that large sizes do not overflow.
void StretchSourceSpan(int i, int n, int m, int& first, int& last) {
    if (n < m) {
        // Source line r belongs to the target line under its centre, (2r + 1) / 2 * n / m;
        // that set always holds the nearest line, floor((2i + 1) * m / 2n).
        first = int((int64_t(2) * i * m + n - 1) / (int64_t(2) * n));
        last = int((int64_t(2) * (i + 1) * m + n - 1) / (int64_t(2) * n));
    } else {
        first = int((int64_t(2 * i + 1) * m) / (2 * int64_t(n)));
        last = first + 1;
    }
}

namespace {
// With andCombine off, dropped lines are deleted: only the nearest is kept.
void SourceSpan(int i, int n, int m, int& first, int& last, bool andCombine) {
    StretchSourceSpan(i, n, m, first, last);
    if (!andCombine && n < m) {
        first = int((int64_t(2 * i + 1) * m) / (2 * int64_t(n)));
        last = first + 1;
    }
}
}  // namespace

void StretchBlt(TBitmap& dst, const TRect& dest, const TBitmap& src, const TRect& srcRect, TCopyMode rop,
                bool andCombine) {
    const int dw = dest.Width(), dh = dest.Height(), sw = srcRect.Width(), sh = srcRect.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dst.Empty()) return;
    // Columns: for each target column the source span (clipped to the source).
    std::vector<int> colFirst(static_cast<size_t>(dw)), colLast(static_cast<size_t>(dw));
    for (int i = 0; i < dw; ++i) SourceSpan(i, dw, sw, colFirst[size_t(i)], colLast[size_t(i)], andCombine);
    // Clips in target-local columns, so the spans still match the full stretch. With Left at -3, a
    // width of 10 and a bitmap 5 wide, columns 3 to 7 are kept and land on 0 to 4.
    const int x0 = std::max(0, -dest.Left), x1 = std::min(dw, dst.Width() - dest.Left);
    const int y0 = std::max(0, -dest.Top), y1 = std::min(dh, dst.Height() - dest.Top);
    if (x0 >= x1 || y0 >= y1) return;

    const bool sameWidth = dw == sw;
    std::vector<uint32_t> srcRow(static_cast<size_t>(sw)), acc(static_cast<size_t>(sw)), out(static_cast<size_t>(dw));
    const bool fast32 = dst.BitsPerPixel() == 32;
    dst.NotifyChanging();
    for (int j = y0; j < y1; ++j) {
        int first, last;
        SourceSpan(j, dh, sh, first, last, andCombine);
        bool any = false;
        // All ones is the neutral start for AND. Where several source lines meet, bits survive
        // only if set in all of them, so a thin black line on white is kept when shrinking.
        std::fill(acc.begin(), acc.end(), 0xFFFFFFFFu);
        for (int sy = first; sy < last; ++sy) {
            const int y = srcRect.Top + sy;
            if (y < 0 || y >= src.Height()) continue;
            // Source pixels outside the bitmap read as black.
            for (int i = 0; i < sw; ++i) srcRow[size_t(i)] = 0;
            const int sx0 = std::max(0, -srcRect.Left), sx1 = std::min(sw, src.Width() - srcRect.Left);
            if (sx0 < sx1) ReadRow(src, y, srcRect.Left + sx0, sx1 - sx0, srcRow.data() + sx0);
            for (int i = 0; i < sw; ++i) acc[size_t(i)] &= srcRow[size_t(i)];
            any = true;
        }
        // Without this, a target row whose source rows all lie outside the bitmap would keep the
        // ones and come out white instead of black.
        if (!any) std::fill(acc.begin(), acc.end(), 0u);
        for (int i = x0; i < x1; ++i) {
            // At equal width each column's span is just itself, so the second AND pass can be
            // skipped.
            if (sameWidth) {
                out[size_t(i)] = acc[size_t(i)];
            } else {
                uint32_t v = 0xFFFFFFFFu;
                for (int sx = colFirst[size_t(i)]; sx < colLast[size_t(i)]; ++sx) v &= acc[size_t(sx)];
                out[size_t(i)] = v;
            }
        }
        const int ty = dest.Top + j;
        // A plain copy needs no old pixel, so the three colour bytes are written directly and the
        // fourth byte is left as it was.
        if (fast32 && rop == cmSrcCopy) {
            uint8_t* row = dst.ScanLine(ty) + 4 * (dest.Left + x0);
            for (int i = x0; i < x1; ++i, row += 4) {
                const uint32_t c = out[size_t(i)];
                row[0] = uint8_t(c >> 16);
                row[1] = uint8_t(c >> 8);
                row[2] = uint8_t(c);
            }
            continue;
        }
        for (int i = x0; i < x1; ++i) {
            const int tx = dest.Left + i;
            const uint32_t d = uint32_t(dst.Pixel(tx, ty));
            dst.SetPixel(tx, ty, TColor(Rop(rop, out[size_t(i)], d, 0) & 0xFFFFFF));
        }
    }
    dst.NotifyChanged();
}

// Copies the stretched picture only where the stretched mask is 0 and leaves the target alone
// elsewhere. Picture and mask are scaled separately from their full sizes, so they need not be
// equally large.
void MaskedStretchBlt(TBitmap& dst, const TRect& dest, const TBitmap& src, const TBitmap& mask) {
    const int dw = dest.Width(), dh = dest.Height();
    if (dw <= 0 || dh <= 0 || dst.Empty() || src.Empty()) return;
    TBitmap picture(dw, dh, TPixelFormat::pf32bit), holes(dw, dh, TPixelFormat::pf32bit);
    // Combining is off for both stretches: ANDing would mix picture colours and let the mask's
    // black areas grow over neighbouring white ones.
    StretchBlt(picture, Rect(0, 0, dw, dh), src, Rect(0, 0, src.Width(), src.Height()), cmSrcCopy, false);
    StretchBlt(holes, Rect(0, 0, dw, dh), mask, Rect(0, 0, mask.Width(), mask.Height()), cmSrcCopy, false);
    const int x0 = std::max(0, -dest.Left), x1 = std::min(dw, dst.Width() - dest.Left);
    const int y0 = std::max(0, -dest.Top), y1 = std::min(dh, dst.Height() - dest.Top);
    if (x0 >= x1 || y0 >= y1) return;
    dst.NotifyChanging();
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = picture.ScanLine(y);
        const uint8_t* h = holes.ScanLine(y);
        if (dst.BitsPerPixel() == 32) {
            uint8_t* out = dst.ScanLine(dest.Top + y) + 4 * dest.Left;
            for (int x = x0; x < x1; ++x)
                if (h[4 * x] == 0) std::memcpy(out + 4 * x, p + 4 * x, 4);
        } else {
            for (int x = x0; x < x1; ++x)
                if (h[4 * x] == 0) dst.SetPixel(dest.Left + x, dest.Top + y, RGB(p[4 * x + 2], p[4 * x + 1], p[4 * x]));
        }
    }
    dst.NotifyChanged();
}

}  // namespace platform
