#include "flip/flip_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "platform/core/canvas.h"

namespace tabulon {

using namespace platform;

namespace {

// Phase limits: trunc(theta * 100000) of the edge-on frame.
constexpr int64_t kEdgeOn = 157079;

// Row copies between 32-bit pictures. Rows outside either picture are left alone.
class RowCopier {
public:
    RowCopier(TBitmap& dst, int width) : dst_(dst), width_(std::min(width, dst.Width())) {}

    // Target rows [y0, y0 + count) take source rows [s0, s0 + count).
    void Copy(const TBitmap& src, int s0, int y0, int count) const {
        const int w = std::min(width_, src.Width());
        if (w <= 0) return;
        for (int i = 0; i < count; ++i) {
            const int y = y0 + i, s = s0 + i;
            if (y < 0 || y >= dst_.Height() || s < 0 || s >= src.Height()) continue;
            std::memcpy(dst_.ScanLine(y), src.ScanLine(s), size_t(w) * 4);
        }
    }

    // Target rows [y0, y0 + n) take source rows [s0, s0 + m) shrunk into n rows:
    // each target row keeps its nearest source row ANDed with the dropped rows
    // that fall inside it.
    void Shrink(const TBitmap& src, int s0, int m, int y0, int n) const {
        const int w = std::min(width_, src.Width());
        if (w <= 0 || n <= 0 || m <= 0) return;
        if (n >= m) {
            Copy(src, s0, y0, std::min(n, m));
            return;
        }
        for (int j = 0; j < n; ++j) {
            const int y = y0 + j;
            if (y < 0 || y >= dst_.Height()) continue;
            int first, last;
            StretchSourceSpan(j, n, m, first, last);
            auto* out = reinterpret_cast<uint32_t*>(dst_.ScanLine(y));
            bool any = false;
            for (int r = first; r < last; ++r) {
                const int s = s0 + r;
                if (s < 0 || s >= src.Height()) continue;
                const auto* in = reinterpret_cast<const uint32_t*>(src.ScanLine(s));
                if (!any) {
                    std::memcpy(out, in, size_t(w) * 4);
                    any = true;
                } else {
                    for (int x = 0; x < w; ++x) out[x] &= in[x];
                }
            }
        }
    }

private:
    TBitmap& dst_;
    int width_;
};

}  // namespace

TFrameGeometry FrameGeometry(int k, int f, int h) {
    TFrameGeometry g;
    const int half = h / 2;
    const long double pi = std::numbers::pi_v<long double>;
    // The angle is worked out in extended precision and kept as a double.
    g.Theta = double(pi - (pi / (long double)f) * (long double)(f - k));
    const long double c = std::cos((long double)g.Theta) * (long double)half;
    // Nearest, ties to even (the default rounding mode).
    long long d = std::llrint(c);
    if (d < 0) d = -d;
    g.FlapHeight = int(std::min<long long>(d, half));
    const long double scaled = (long double)g.Theta * 100000.0L;
    const int64_t t = int64_t(std::trunc(scaled));
    g.Phase = t <= kEdgeOn - 1 ? TFlapPhase::Falling : t >= kEdgeOn + 1 ? TFlapPhase::Rising : TFlapPhase::EdgeOn;
    return g;
}

TFrameLayout FrameLayout(int k, int f, int h, bool full) {
    TFrameLayout l;
    l.Geometry = FrameGeometry(k, f, h);
    const int half = h / 2, d = l.Geometry.FlapHeight;
    auto band = [&l](TFrameSource source, int sourceTop, int sourceRows, int top, int rows) {
        l.Bands[size_t(l.Count++)] = TFrameBand{source, sourceTop, sourceRows, top, rows};
    };
    switch (l.Geometry.Phase) {
        case TFlapPhase::Falling:
            // The new upper half uncovered above the falling old flap.
            band(TFrameSource::Text, 0, half - d, 0, half - d);
            band(TFrameSource::Previous, 0, half, half - d, d);
            if (full) band(TFrameSource::Previous, half, half, half, half);
            break;
        case TFlapPhase::EdgeOn:
            band(TFrameSource::Text, 0, half, 0, half);
            break;
        case TFlapPhase::Rising:
            band(TFrameSource::Text, 0, half, 0, half);
            // The old lower half below the flap (the rows above it are covered next).
            if (full) band(TFrameSource::Previous, half + d, half - d, half + d, half - d);
            // The new lower flap unfolding down from the hinge.
            band(TFrameSource::Text, half, half, half, d);
            break;
    }
    return l;
}

void ComposeFrame(TBitmap& buffer, const TBitmap& text, const TBitmap& previous, int k, int f, int w, int h,
                  bool full) {
    const TFrameLayout l = FrameLayout(k, f, h, full);
    const bool fast = buffer.BitsPerPixel() == 32 && text.BitsPerPixel() == 32 && previous.BitsPerPixel() == 32;
    const RowCopier rows(buffer, w);
    for (int i = 0; i < l.Count; ++i) {
        const TFrameBand& b = l.Bands[size_t(i)];
        const TBitmap& src = b.Source == TFrameSource::Text ? text : previous;
        if (b.Rows <= 0 || b.SourceRows <= 0) continue;
        if (fast)
            rows.Shrink(src, b.SourceTop, b.SourceRows, b.Top, b.Rows);
        else
            StretchBlt(buffer, Rect(0, b.Top, w, b.Top + b.Rows), src, Rect(0, b.SourceTop, w, b.SourceTop + b.SourceRows),
                       cmSrcCopy);
    }
    if (fast) buffer.NotifyChanged();
}

}  // namespace tabulon
