#include "gif/optimize/disposal_chooser.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gif/gif_image.h"
#include "gif/optimize/optimizer_support.h"

namespace tabulon {

namespace {

constexpr uint32_t kUndrawn = 0xFFFFFFFF;

// The colour of every screen pixel as the frames leave it one after another.
class TScreen {
public:
    TScreen(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height, kUndrawn) {}

    // The part of the frame's rectangle on the screen; false when none is.
    bool Clip(const TGIFSubImage& f, int& x0, int& y0, int& x1, int& y1) const {
        x0 = f.Left();
        y0 = f.Top();
        x1 = std::min(width_, f.Left() + f.Width());
        y1 = std::min(height_, f.Top() + f.Height());
        return !f.Empty() && x0 < x1 && y0 < y1;
    }

    void Draw(const TGIFSubImage& f) {
        int x0, y0, x1, y1;
        if (!Clip(f, x0, y0, x1, y1)) return;
        const TGIFColorMap& map = const_cast<TGIFSubImage&>(f).EffectiveColorMap();
        // Values past the table show a colour of their own, never one of the table's.
        uint32_t keys[256];
        for (int i = 0; i < 256; ++i) keys[i] = i < map.Count() ? KeyOf(map.Entries()[i]) : 0x1000000u | uint32_t(i);
        const int t = TransparentIndexOf(f);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = f.Pixels.data() + size_t(y - y0) * f.Width();
            uint32_t* s = Row(y);
            for (int x = x0; x < x1; ++x)
                if (p[x - x0] != t) s[x] = keys[p[x - x0]];
        }
    }

    // The frame's rectangle on the screen as it is now, row after row.
    std::vector<uint32_t> Save(const TGIFSubImage& f) const {
        std::vector<uint32_t> saved;
        int x0, y0, x1, y1;
        if (!Clip(f, x0, y0, x1, y1)) return saved;
        for (int y = y0; y < y1; ++y) saved.insert(saved.end(), Row(y) + x0, Row(y) + x1);
        return saved;
    }

    // Whether next draws over every pixel of f's rectangle that f's disposal would change;
    // before holds the rectangle as it was before f.
    bool CoveredBy(const TGIFSubImage& f, const TGIFSubImage& next, const std::vector<uint32_t>& before) const {
        int x0, y0, x1, y1;
        if (!Clip(f, x0, y0, x1, y1)) return true;
        const bool background = DisposalOf(f) == TGIFDisposal::RestoreBackground;
        const int t = TransparentIndexOf(next);
        const uint32_t* b = before.data();
        for (int y = y0; y < y1; ++y) {
            const uint32_t* s = Row(y);
            const int ny = y - next.Top();
            for (int x = x0; x < x1; ++x, ++b) {
                if (s[x] == (background ? kUndrawn : *b)) continue;
                const int nx = x - next.Left();
                if (ny < 0 || ny >= next.Height() || nx < 0 || nx >= next.Width()) return false;
                if (next.Pixels[size_t(ny) * next.Width() + nx] == t) return false;
            }
        }
        return true;
    }

    // Does the frame's disposal; before holds its rectangle as it was before the frame.
    void Dispose(const TGIFSubImage& f, const std::vector<uint32_t>& before) {
        int x0, y0, x1, y1;
        if (!Clip(f, x0, y0, x1, y1)) return;
        const bool background = DisposalOf(f) == TGIFDisposal::RestoreBackground;
        for (int y = y0; y < y1; ++y) {
            if (background)
                std::fill(Row(y) + x0, Row(y) + x1, kUndrawn);
            else
                std::copy_n(before.data() + size_t(y - y0) * (x1 - x0), x1 - x0, Row(y) + x0);
        }
    }

private:
    uint32_t* Row(int y) { return pixels_.data() + size_t(y) * width_; }
    const uint32_t* Row(int y) const { return pixels_.data() + size_t(y) * width_; }

    int width_, height_;
    std::vector<uint32_t> pixels_;
};

bool Restores(const TGIFSubImage& f) { return !StaysOnScreen(DisposalOf(f)); }

}  // namespace

int KeepFramesTheNextCovers(TGIFImage& image) {
    auto& frames = *image.Frames;
    bool anyRestoring = false;
    for (int i = 0; i + 1 < frames.Count() && !anyRestoring; ++i) anyRestoring = Restores(*frames[i]);
    if (!anyRestoring) return 0;
    TScreen screen(image.Width(), image.Height());
    int changed = 0;
    for (int i = 0; i < frames.Count(); ++i) {
        TGIFSubImage& f = *frames[i];
        if (!Restores(f)) {
            screen.Draw(f);
            continue;
        }
        const std::vector<uint32_t> before = screen.Save(f);
        screen.Draw(f);
        const TGIFSubImage* next = i + 1 < frames.Count() ? frames[i + 1] : nullptr;
        // A next frame that restores what lay beneath it would bring back this frame's pixels.
        if (next != nullptr && !next->Empty() && DisposalOf(*next) != TGIFDisposal::RestorePrevious &&
            screen.CoveredBy(f, *next, before)) {
            GraphicControlOf(f)->SetDisposal(TGIFDisposal::None);
            ++changed;
        } else {
            screen.Dispose(f, before);
        }
    }
    return changed;
}

}  // namespace tabulon
