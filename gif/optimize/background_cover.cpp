/*
 * Replays drawing and disposal over a map of the screen's drawn pixels, frame by frame, since each
 * answer depends on what the earlier frames left. For a frame with a transparent index that is
 * restored to the background, the border is tested before the frame itself is drawn; its pixels
 * and its disposal are then applied for the next one. Other frames keep the answer false.
 */
#include "gif/optimize/background_cover.h"

#include <algorithm>
#include <cstdint>

#include "gif/gif_image.h"
#include "gif/optimize/optimizer_support.h"

namespace tabulon {

std::vector<bool> BordersOverBackground(TGIFImage& image) {
    auto& frames = *image.Frames;
    std::vector<bool> out(size_t(frames.Count()), false);
    auto restored = [&](int i) { return DisposalOf(*frames[i]) == TGIFDisposal::RestoreBackground; };
    // Frames after the last one with a question to answer are not replayed; with none, last is -1
    // and the map stays empty.
    int last = frames.Count() - 1;
    while (last >= 0 && !(restored(last) && TransparentIndexOf(*frames[last]) >= 0)) --last;
    const int width = image.Header->LogicalWidth, height = image.Header->LogicalHeight;
    // Whether a frame has drawn each screen pixel and no disposal has cleared it since.
    std::vector<uint8_t> drawn(last >= 0 ? size_t(width) * height : 0, 0);
    std::vector<uint8_t> saved;  // a restore-previous frame's rectangle before it drew
    for (int i = 0; i <= last; ++i) {
        TGIFSubImage& f = *frames[i];
        if (f.Empty()) continue;
        const int t = TransparentIndexOf(f);
        const int x0 = f.Left(), y0 = f.Top();
        const int x1 = std::min(width, x0 + f.Width()), y1 = std::min(height, y0 + f.Height());
        auto pixel = [&](int x, int y) { return f.Pixels[size_t(y - y0) * f.Width() + size_t(x - x0)]; };
        auto screen = [&](int x, int y) -> uint8_t& { return drawn[size_t(y) * width + size_t(x)]; };
        if (t >= 0 && restored(i)) {
            // The box of the shown pixels, then the screen outside it.
            int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
            // The box starts inside out, so a frame without shown pixels leaves it empty and its
            // whole rectangle is tested. Shown columns 12 to 15 in a frame spanning 10 to 19 leave
            // 10, 11 and 16 to 19 to test.
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (pixel(x, y) != t) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            bool clear = true;
            for (int y = y0; y < y1 && clear; ++y)
                for (int x = x0; x < x1 && clear; ++x)
                    if (x < left || x > right || y < top || y > bottom) clear = screen(x, y) == 0;
            out[size_t(i)] = clear;
        }
        const TGIFDisposal disposal = DisposalOf(f);
        const int w = std::max(0, x1 - x0);
        if (disposal == TGIFDisposal::RestorePrevious) {
            saved.clear();
            for (int y = y0; y < y1; ++y) saved.insert(saved.end(), &screen(x0, y), &screen(x0, y) + w);
        }
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixel(x, y) != t) screen(x, y) = 1;
        // The whole rectangle is cleared, including what earlier frames drew under it.
        if (disposal == TGIFDisposal::RestoreBackground)
            for (int y = y0; y < y1; ++y) std::fill_n(&screen(x0, y), w, uint8_t(0));
        else if (disposal == TGIFDisposal::RestorePrevious)
            for (int y = y0; y < y1; ++y) std::copy_n(saved.begin() + ptrdiff_t(y - y0) * w, w, &screen(x0, y));
    }
    return out;
}

}  // namespace tabulon
