#include "gif/optimize/disposal_chooser.h"

#include <algorithm>
#include <vector>

#include "gif/gif_image.h"
#include "gif/optimize/optimizer_support.h"

namespace tabulon {

namespace {

// Which screen pixels show something drawn, as the frames leave them one after another.
class TDrawnScreen {
public:
    TDrawnScreen(int width, int height) : width_(width), height_(height), drawn_(size_t(width) * height, 0) {}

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
        const int t = TransparentIndexOf(f);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = f.Pixels.data() + size_t(y - y0) * f.Width();
            uint8_t* s = Row(y);
            for (int x = x0; x < x1; ++x) s[x] |= uint8_t(p[x - x0] != t);
        }
    }

    // Whether every pixel of f's rectangle that shows something is drawn over by next.
    bool CoveredBy(const TGIFSubImage& f, const TGIFSubImage& next) const {
        int x0, y0, x1, y1;
        if (!Clip(f, x0, y0, x1, y1)) return true;
        const int t = TransparentIndexOf(next);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* s = Row(y);
            const int ny = y - next.Top();
            for (int x = x0; x < x1; ++x) {
                if (s[x] == 0) continue;
                const int nx = x - next.Left();
                if (ny < 0 || ny >= next.Height() || nx < 0 || nx >= next.Width()) return false;
                if (next.Pixels[size_t(ny) * next.Width() + nx] == t) return false;
            }
        }
        return true;
    }

    void Dispose(const TGIFSubImage& f, const std::vector<uint8_t>& before) {
        int x0, y0, x1, y1;
        if (!Clip(f, x0, y0, x1, y1)) return;
        const TGIFDisposal disposal = DisposalOf(f);
        if (disposal == TGIFDisposal::RestoreBackground) {
            for (int y = y0; y < y1; ++y) std::fill(Row(y) + x0, Row(y) + x1, 0);
        } else if (disposal == TGIFDisposal::RestorePrevious) {
            for (int y = y0; y < y1; ++y)
                std::copy(before.begin() + (Row(y) - drawn_.data()) + x0, before.begin() + (Row(y) - drawn_.data()) + x1,
                          Row(y) + x0);
        }
    }

    const std::vector<uint8_t>& Pixels() const { return drawn_; }

private:
    uint8_t* Row(int y) { return drawn_.data() + size_t(y) * width_; }
    const uint8_t* Row(int y) const { return drawn_.data() + size_t(y) * width_; }

    int width_, height_;
    std::vector<uint8_t> drawn_;
};

}  // namespace

int KeepFramesTheNextCovers(TGIFImage& image) {
    auto& frames = *image.Frames;
    bool anyRestored = false;
    for (int i = 0; i + 1 < frames.Count() && !anyRestored; ++i)
        anyRestored = DisposalOf(*frames[i]) == TGIFDisposal::RestoreBackground;
    if (!anyRestored) return 0;
    TDrawnScreen screen(image.Width(), image.Height());
    std::vector<uint8_t> before;
    int changed = 0;
    for (int i = 0; i < frames.Count(); ++i) {
        TGIFSubImage& f = *frames[i];
        if (DisposalOf(f) == TGIFDisposal::RestorePrevious) before = screen.Pixels();
        screen.Draw(f);
        const TGIFSubImage* next = i + 1 < frames.Count() ? frames[i + 1] : nullptr;
        // A next frame that restores what lay beneath it would bring back this frame's pixels.
        if (DisposalOf(f) == TGIFDisposal::RestoreBackground && next != nullptr && !next->Empty() &&
            DisposalOf(*next) != TGIFDisposal::RestorePrevious && screen.CoveredBy(f, *next)) {
            GraphicControlOf(f)->SetDisposal(TGIFDisposal::None);
            ++changed;
        }
        screen.Dispose(f, before);
    }
    return changed;
}

}  // namespace tabulon
