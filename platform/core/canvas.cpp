/*
 * Fills rectangles and copies blocks of pixels between bitmaps, and does the arithmetic for font
 * sizes and proportional fitting. CopyRect hands over to StretchBlt, which asks SourceSpan which
 * source lines make up each target line, ANDs them together, applies the raster operation and
 * writes the row. Pixels travel between these steps as 0x00BBGGRR values; 32-bit targets have
 * shortcuts that store bytes directly, and other formats go through TPixelWriter. Rectangles are
 * clipped to the target before anything is written, and NotifyChanging comes before the first
 * pixel is stored.
 */
#include "platform/core/canvas.h"

#include <cmath>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {
// Colour values as 0x00BBGGRR for raster operations.
uint32_t Rop(TCopyMode rop, uint32_t s, uint32_t d, uint32_t p) {
    // The inverting operations also set bits above the low 24, so the caller masks the result.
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
void ReadRow(const TBitmap& b, int y, int x0, int count, uint32_t* out) { ReadPixels(b, y, x0, count, out); }
}  // namespace

void TCanvas::FillRect(const TRect& r) {
    if (Brush.Style == TBrushStyle::bsClear) return;
    const TColor c = ColorToRGB(Brush.Color);
    TBitmap& b = target_;
    const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    const int rr = std::min(r.Right, b.Width()), bb = std::min(r.Bottom, b.Height());
    // A rectangle wholly off the bitmap, or an empty or reversed one, leaves before any change is
    // announced.
    if (l >= rr || t >= bb) return;
    if (b.BitsPerPixel() == 32) {
        b.NotifyChanging();
        // A 32-bit row keeps blue in the lowest byte while TColor keeps red there, so the two are
        // swapped: 0x00112233 is stored as 0x00332211.
        const uint32_t v = uint32_t(GetBValue(c)) | (uint32_t(GetGValue(c)) << 8) | (uint32_t(GetRValue(c)) << 16);
        for (int y = t; y < bb; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(b.ScanLine(y));
            std::fill(row + l, row + rr, v);
        }
        b.Changed();
        return;
    }
    b.NotifyChanging();
    // One row of the colour is prepared once and written again for every y.
    const std::vector<uint32_t> colors(size_t(rr - l), uint32_t(c & 0xFFFFFF));
    TPixelWriter writer(b);
    for (int y = t; y < bb; ++y) writer.Write(y, l, rr - l, colors.data());
    b.Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& srcRect) {
    StretchBlt(target_, dest, source.target_, srcRect, CopyMode);
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
    graphic.Draw(*this, Rect(x, y, x + graphic.Width(), y + graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& dest, TGraphic& graphic) { graphic.Draw(*this, dest); }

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
    // Cuts the span down to its nearest line: for m = 5 and n = 2, [0, 2) becomes [1, 2) and [2,
    // 5) becomes [3, 4).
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
    // Column spans are the same for every row, so they are worked out once. They are relative to
    // srcRect, as are the indexes into srcRow and acc.
    for (int i = 0; i < dw; ++i) SourceSpan(i, dw, sw, colFirst[size_t(i)], colLast[size_t(i)], andCombine);
    // The visible part is counted from the edge of dest, not of dst, so clipping does not alter
    // the scale. With dest.Left = -3, dw = 10 and a target 5 wide, columns 3 to 7 are drawn.
    const int x0 = std::max(0, -dest.Left), x1 = std::min(dw, dst.Width() - dest.Left);
    const int y0 = std::max(0, -dest.Top), y1 = std::min(dh, dst.Height() - dest.Top);
    if (x0 >= x1 || y0 >= y1) return;

    const bool sameWidth = dw == sw;
    std::vector<uint32_t> srcRow(static_cast<size_t>(sw)), acc(static_cast<size_t>(sw)), out(static_cast<size_t>(dw));
    const bool fast32 = dst.BitsPerPixel() == 32;
    std::vector<uint32_t> under(static_cast<size_t>(dw));
    TPixelWriter writer(dst);
    dst.NotifyChanging();
    for (int j = y0; j < y1; ++j) {
        int first, last;
        SourceSpan(j, dh, sh, first, last, andCombine);
        bool any = false;
        // All ones is the neutral start for an AND, so the first row read comes through unchanged.
        std::fill(acc.begin(), acc.end(), 0xFFFFFFFFu);
        for (int sy = first; sy < last; ++sy) {
            const int y = srcRect.Top + sy;
            // Rows above or below the source are skipped and so cannot darken the rows that do
            // exist. Pixels to the left or right of it stay 0 in srcRow and do turn the result
            // black.
            if (y < 0 || y >= src.Height()) continue;
            // Source pixels outside the bitmap read as black.
            for (int i = 0; i < sw; ++i) srcRow[size_t(i)] = 0;
            const int sx0 = std::max(0, -srcRect.Left), sx1 = std::min(sw, src.Width() - srcRect.Left);
            if (sx0 < sx1) ReadRow(src, y, srcRect.Left + sx0, sx1 - sx0, srcRow.data() + sx0);
            for (int i = 0; i < sw; ++i) acc[size_t(i)] &= srcRow[size_t(i)];
            any = true;
        }
        // No source row was found for this target row; without this the all-ones start value would
        // be drawn as white.
        if (!any) std::fill(acc.begin(), acc.end(), 0u);
        for (int i = x0; i < x1; ++i) {
            if (sameWidth) {
                out[size_t(i)] = acc[size_t(i)];
            } else {
                // The rows are already combined in acc, so ANDing across the columns yields the
                // AND of the whole source block behind this pixel.
                uint32_t v = 0xFFFFFFFFu;
                for (int sx = colFirst[size_t(i)]; sx < colLast[size_t(i)]; ++sx) v &= acc[size_t(sx)];
                out[size_t(i)] = v;
            }
        }
        const int ty = dest.Top + j;
        if (fast32 && rop == cmSrcCopy) {
            // Stores blue, green and red, and leaves the fourth byte of each target pixel as it
            // was.
            uint8_t* row = dst.ScanLine(ty) + 4 * (dest.Left + x0);
            for (int i = x0; i < x1; ++i, row += 4) {
                const uint32_t c = out[size_t(i)];
                row[0] = uint8_t(c >> 16);
                row[1] = uint8_t(c >> 8);
                row[2] = uint8_t(c);
            }
            continue;
        }
        // Plain copies skip reading the target. under begins at the first visible column while out
        // is indexed from the edge of dest, hence the i - x0.
        if (rop != cmSrcCopy) {
            ReadPixels(dst, ty, dest.Left + x0, x1 - x0, under.data());
            for (int i = x0; i < x1; ++i) out[size_t(i)] = Rop(rop, out[size_t(i)], under[size_t(i - x0)], 0) & 0xFFFFFF;
        }
        writer.Write(ty, dest.Left + x0, x1 - x0, out.data() + x0);
    }
    dst.NotifyChanged();
}

// Scales the picture and the mask to the target size first, then copies pixel by pixel where the
// scaled mask is 0. Both are scaled with dropped lines deleted, so a picture and a mask of equal
// size pick the same source pixel for each target pixel; ANDing would mix neighbouring colours and
// mask bits.
void MaskedStretchBlt(TBitmap& dst, const TRect& dest, const TBitmap& src, const TBitmap& mask) {
    const int dw = dest.Width(), dh = dest.Height();
    if (dw <= 0 || dh <= 0 || dst.Empty() || src.Empty()) return;
    TBitmap picture(dw, dh, TPixelFormat::pf32bit), holes(dw, dh, TPixelFormat::pf32bit);
    StretchBlt(picture, Rect(0, 0, dw, dh), src, Rect(0, 0, src.Width(), src.Height()), cmSrcCopy, false);
    StretchBlt(holes, Rect(0, 0, dw, dh), mask, Rect(0, 0, mask.Width(), mask.Height()), cmSrcCopy, false);
    const int x0 = std::max(0, -dest.Left), x1 = std::min(dw, dst.Width() - dest.Left);
    const int y0 = std::max(0, -dest.Top), y1 = std::min(dh, dst.Height() - dest.Top);
    if (x0 >= x1 || y0 >= y1) return;
    std::vector<uint32_t> colors(static_cast<size_t>(dw));
    TPixelWriter writer(dst);
    dst.NotifyChanging();
    for (int y = y0; y < y1; ++y) {
        // The scratch bitmaps start at the corner of dest, so x and y index them directly and
        // dest.Left and dest.Top are added only for the target.
        const uint8_t* p = picture.ScanLine(y);
        const uint8_t* h = holes.ScanLine(y);
        if (dst.BitsPerPixel() == 32) {
            uint8_t* out = dst.ScanLine(dest.Top + y) + 4 * dest.Left;
            for (int x = x0; x < x1; ++x)
                if (h[4 * x] == 0) std::memcpy(out + 4 * x, p + 4 * x, 4);
        } else {
            // The whole scaled row is read, clipped columns included, so that colors can be
            // indexed by x.
            ReadPixels(picture, y, 0, dw, colors.data());
            for (int x = x0; x < x1; ++x)
                if (h[4 * x] == 0) writer.Write(dest.Top + y, dest.Left + x, 1, &colors[size_t(x)]);
        }
    }
    dst.NotifyChanged();
}

// At 96 pixels per inch a Height of -11 is 8.25 points and gives 8. A positive Height gives a
// negative size.
int TFont::Size() const {
    const int ppi = Screen().PixelsPerInch;
    return -int(std::lround(double(Height) * 72.0 / ppi));
}

void TFont::SetSize(int points) { Height = -int(std::lround(double(points) * Screen().PixelsPerInch / 72.0)); }

namespace {
// ratio * n truncated toward zero, taken from the exact product: a double
// product may round up onto a whole number (0.7 held as 0.69999... times 100
// gives 70.0, the truncated product is 69). ratio and n are positive.
int TruncatedProduct(double ratio, int n) {
    const double p = ratio * n;
    const double below = std::fma(ratio, double(n), -p);  // exact product minus p
    const double whole = std::floor(p);
    // Only a p that is exactly whole can have been rounded up onto that number. If p has a
    // fraction, its floor is already the floor of the exact product.
    return int(p == whole && below < 0 ? whole - 1 : whole);
}
}  // namespace

// Tries the full height first and falls back to the full width if that is too wide. A 400 x 300
// picture in 100 x 100 gives a = 133, so the result is 100 x 75; a 300 x 400 one gives a = 75 and
// 75 x 100. w and h must not be 0, and a very thin picture can end with a side of 0.
TRect FitInside(int w, int h, int W, int H) {
    const int a = TruncatedProduct(double(H) / double(h), w);  // width when the height fills
    const int b = TruncatedProduct(double(W) / double(w), h);  // height when the width fills
    return a > W ? Rect(0, 0, W, b) : Rect(0, 0, a, H);
}

}  // namespace platform
