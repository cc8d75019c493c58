#include "gif/optimize/frame_optimizer.h"

#include <algorithm>
#include <cstring>

#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/optimize/background_cover.h"
#include "gif/optimize/color_table_packer.h"
#include "gif/optimize/disposal_chooser.h"
#include "gif/optimize/frame_shrinker.h"
#include "gif/optimize/optimizer_support.h"
#include "gif/reduce/reduction_kinds.h"

namespace tabulon {

namespace {

bool Intersect(const TGIFSubImage& a, const TGIFSubImage& b, int& left, int& top, int& right, int& bottom) {
    left = std::max(a.Left(), b.Left());
    top = std::max(a.Top(), b.Top());
    right = std::min(a.Left() + a.Width(), b.Left() + b.Width());
    bottom = std::min(a.Top() + a.Height(), b.Top() + b.Height());
    return left < right && top < bottom;
}

// Whether inner's rectangle lies within outer's.
bool Contains(const TGIFSubImage& outer, const TGIFSubImage& inner) {
    return inner.Left() >= outer.Left() && inner.Top() >= outer.Top() &&
           inner.Left() + inner.Width() <= outer.Left() + outer.Width() &&
           inner.Top() + inner.Height() <= outer.Top() + outer.Height();
}

bool PixelsContain(const TGIFSubImage& frame, int value) {
    return std::memchr(frame.Pixels.data(), value, frame.Pixels.size()) != nullptr;
}

// Colour keys of a table's 256 slots; slots beyond the table get keys no colour has.
void ColorKeys(const TGIFColorMap& map, uint32_t tag, uint32_t (&keys)[256]) {
    for (int i = 0; i < 256; ++i) {
        const TGIFColor& c = map.Entries()[i];
        keys[i] = i < map.Count() ? uint32_t(c.Color()) : tag | uint32_t(i);
    }
}

// Whether two entries of the table hold the same colour.
bool HasDuplicateColors(const TGIFColorMap& map) {
    uint32_t keys[256];
    for (int i = 0; i < map.Count(); ++i) {
        const TGIFColor& c = map[i];
        keys[i] = uint32_t(c.Color());
    }
    std::sort(keys, keys + map.Count());
    return std::adjacent_find(keys, keys + map.Count()) != keys + map.Count();
}

// Offset of the first byte in [p, p + n) other than v, or n.
int FirstOther(const uint8_t* p, int n, uint8_t v) {
    const uint64_t pattern = 0x0101010101010101ull * v;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w != pattern) break;
    }
    while (i < n && p[i] == v) ++i;
    return i;
}

// Offset of the last byte in [p, p + n) other than v, or -1.
int LastOther(const uint8_t* p, int n, uint8_t v) {
    const uint64_t pattern = 0x0101010101010101ull * v;
    int i = n;
    for (; i >= 8; i -= 8) {
        uint64_t w;
        std::memcpy(&w, p + i - 8, 8);
        if (w != pattern) break;
    }
    while (i > 0 && p[i - 1] == v) --i;
    return i - 1;
}

// The first index of the table that no pixel keeps after merging (pixels outside the overlap,
// and those whose colour differs from the one beneath), or -1.
template <typename Row, typename PrevRow>
int IndexNoChangedPixelShows(const TGIFSubImage& frame, int count, int top, int bottom, int left, int right,
                             const Row& row, const PrevRow& prevRow, const uint32_t (&myKeys)[256],
                             const uint32_t (&theirKeys)[256]) {
    bool kept[256] = {};
    const int w = frame.Width();
    for (int y = 0; y < frame.Height(); ++y) {
        const uint8_t* p = frame.Pixels.data() + size_t(y) * w;
        const int sy = frame.Top() + y;
        if (sy < top || sy >= bottom) {
            for (int x = 0; x < w; ++x) kept[p[x]] = true;
            continue;
        }
        for (int x = 0; x < left - frame.Left(); ++x) kept[p[x]] = true;
        for (int x = right - frame.Left(); x < w; ++x) kept[p[x]] = true;
        const uint8_t* mine = row(sy);
        const uint8_t* beneath = prevRow(sy);
        for (int x = 0; x < right - left; ++x)
            if (myKeys[mine[x]] != theirKeys[beneath[x]]) kept[mine[x]] = true;
    }
    for (int v = 0; v < count; ++v)
        if (!kept[v]) return v;
    return -1;
}

// A frame every pixel of which is its transparent index.
bool FullyTransparent(const TGIFSubImage& frame) {
    const int t = TransparentIndexOf(frame);
    if (t < 0 || frame.Empty()) return false;
    return std::all_of(frame.Pixels.begin(), frame.Pixels.end(), [t](uint8_t p) { return p == t; });
}

}  // namespace

// ---- frame operations ----

bool TGIFSubImage::HasRoomForColor() {
    if (ColorMap.Count() > 0) return ColorMap.Count() < 256;
    if (Image != nullptr && Image->Header->ColorMap.Count() > 0) return Image->Header->ColorMap.Count() < 256;
    return false;
}

int TGIFSubImage::PickTransparentIndex() {
    if (ColorMap.Count() > 0) return ColorMap.AppendColor(platform::clBlack);
    // Another frame's transparent slot in the global table, unless this frame shows that colour
    // or the slot lies past the table.
    auto& frames = *Image->Frames;
    const int count = Image->Header->ColorMap.Count();
    for (int i = 0; i < frames.Count(); ++i) {
        const TGIFSubImage& f = *frames[i];
        if (&f == this || !f.Transparent || f.ColorMap.Count() > 0) continue;
        const int t = TransparentIndexOf(f);
        if (t >= 0 && t < count && !PixelsContain(*this, t)) return t;
    }
    return Image->Header->ColorMap.AppendColor(platform::clBlack);
}

void TGIFSubImage::ClearUnchangedPixels(TGIFSubImage* previous, bool reuseIndex) {
    if (Empty() || previous == nullptr || previous->Empty() || !StaysOnScreen(DisposalOf(*previous))) return;
    int left, top, right, bottom;
    if (!Intersect(*this, *previous, left, top, right, bottom)) return;
    int t = TransparentIndexOf(*this);
    // An index beyond the table (legal, and some encoders write one) cannot be written into
    // pixels: unless the frame's pixels use it, the frame is merged as if it had none.
    if (t >= EffectiveColorMap().Count() && !PixelsContain(*this, t)) t = -1;
    const bool hadIndex = t >= 0;
    if (!hadIndex && !reuseIndex && !HasRoomForColor()) return;
    TGIFColorMap& mine = EffectiveColorMap();
    TGIFColorMap& theirs = previous->EffectiveColorMap();
    const bool sameMap = &mine == &theirs;
    // One table without repeated colours: equal colours are equal indices.
    const bool byIndex = sameMap && !HasDuplicateColors(mine);
    uint32_t myKeys[256], theirKeys[256];
    ColorKeys(mine, 0x1000000, myKeys);
    ColorKeys(theirs, sameMap ? 0x1000000 : 0x2000000, theirKeys);
    // Transparent pixels never match.
    if (hadIndex) myKeys[t] = 0xFFFFFFFF;
    const int pt = TransparentIndexOf(*previous);
    if (pt >= 0) theirKeys[pt] = 0xFFFFFFFE;

    const int w = right - left;
    auto row = [&](int y) { return Pixels.data() + size_t(y - Top()) * Width() + (left - Left()); };
    auto prevRow = [&](int y) {
        return previous->Pixels.data() + size_t(y - previous->Top()) * previous->Width() + (left - previous->Left());
    };
    if (!hadIndex) {
        bool any = false;
        for (int y = top; y < bottom && !any; ++y) {
            const uint8_t* p = row(y);
            const uint8_t* q = prevRow(y);
            for (int x = 0; x < w; ++x)
                if (myKeys[p[x]] == theirKeys[q[x]]) {
                    any = true;
                    break;
                }
        }
        if (!any) return;
        // A full table lends an index that no changed pixel shows.
        if (reuseIndex && !HasRoomForColor())
            t = IndexNoChangedPixelShows(*this, mine.Count(), top, bottom, left, right, row, prevRow, myKeys, theirKeys);
        if (t < 0) {
            if (!HasRoomForColor()) return;
            // The new index shows no pixel of this frame, so every pixel is compared as before.
            t = PickTransparentIndex();
        }
    }
    const auto ti = static_cast<uint8_t>(t);
    if (byIndex) {
        const int own = hadIndex ? t : 256, beneath = pt;
        for (int y = top; y < bottom; ++y) {
            uint8_t* p = row(y);
            const uint8_t* q = prevRow(y);
            for (int x = 0; x < w; ++x) {
                const uint8_t v = p[x];
                p[x] = (v == q[x]) & (v != own) & (v != beneath) ? ti : v;
            }
        }
    } else {
        for (int y = top; y < bottom; ++y) {
            uint8_t* p = row(y);
            const uint8_t* q = prevRow(y);
            int x = 0;
            for (; x + 8 <= w; x += 8) {
                // Two runs: one comparison stands for all eight pixels.
                if (EightEqual(p + x) && EightEqual(q + x)) {
                    if (myKeys[p[x]] == theirKeys[q[x]]) std::memset(p + x, ti, 8);
                    continue;
                }
                for (int i = x; i < x + 8; ++i)
                    if (myKeys[p[i]] == theirKeys[q[i]]) p[i] = ti;
            }
            for (; x < w; ++x)
                if (myKeys[p[x]] == theirKeys[q[x]]) p[x] = ti;
        }
    }
    if (!hadIndex) {
        TGIFGraphicControlExtension& gce = EnsureGraphicControl(*this);
        gce.SetTransparent(true);
        gce.SetTransparentColorIndex(t);
    }
    FreeBitmap();
}

void TGIFSubImage::TrimTransparentBorders() {
    const int t = TransparentIndexOf(*this);
    if (Empty() || t < 0) return;
    const int w = Width(), h = Height();
    int left = w, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = Pixels.data() + size_t(y) * w;
        const int first = FirstOther(row, w, uint8_t(t));
        if (first == w) continue;
        const int last = LastOther(row, w, uint8_t(t));
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) {
        Clear();
        return;
    }
    const int nw = right - left + 1, nh = bottom - top + 1;
    if (nw == w && nh == h) return;
    // A frame reaching beyond the logical screen stays as it is: the screen would grow to
    // take the frame's new place, and viewers would show a larger picture.
    if (Image != nullptr &&
        (Left() + w > Image->Header->LogicalWidth || Top() + h > Image->Header->LogicalHeight))
        return;
    std::vector<uint8_t> cropped(size_t(nw) * nh);
    for (int y = 0; y < nh; ++y)
        std::memcpy(cropped.data() + size_t(y) * nw, Pixels.data() + size_t(y + top) * w + left, size_t(nw));
    // The new rectangle lies within the old one, so the logical screen is not touched.
    SetFrameRect(Left() + left, Top() + top, nw, nh);
    Pixels = std::move(cropped);
    FreeBitmap();
}

// ---- whole image ----

namespace {

class TFrameOptimizer {
public:
    TFrameOptimizer(TGIFImage& image, TGIFOptimizeOptions options)
        : image_(image), frames_(*image.Frames), options_(options) {}

    void Run(TColorReduction reductionMethod) {
        using enum TGIFOptimizeOption;
        total_ = 6 * int64_t(frames_.Count()) + (options_.Has(ShrinkFrames) ? frames_.Count() : 0);
        if (options_.Has(SortColorMaps)) SortMaps();
        if (options_.Has(ShrinkFrames)) {
            // Interlacing only costs bytes.
            for (int i = 0; i < frames_.Count(); ++i) frames_[i]->SetInterlaced(false);
            PackColorTables(image_);
        }
        if (options_.Has(CleanUpFrames))
            CleanUpBefore();
        else
            step_ += 2 * frames_.Count();
        // A frame that stays in place lets the next one leave what it repeats transparent.
        if (options_.Has(MergeFrames) && options_.Has(ShrinkFrames)) KeepFramesTheNextCovers(image_);
        if (options_.Has(MergeFrames))
            Merge();
        else
            step_ += frames_.Count();
        if (options_.Has(CropFrames))
            Crop();
        else
            step_ += frames_.Count();
        if (options_.Has(ShrinkFrames)) {
            // Merging and cropping leave colours unshown.
            PackColorTables(image_);
            ShrinkFramePixels();
        }
        step_ += frames_.Count();
        if (options_.Has(CleanUpFrames))
            CleanUpAfter();
        else if (options_.Has(ReduceFrameColors) && reductionMethod == TColorReduction::CustomPalette)
            throw GIFException(gifmsg::InvalidReductionMethod);
    }

private:
    void Running() {
        image_.NotifyProgress(&image_, platform::TProgressStage::psRunning, ProgressPercent(step_, total_), gifmsg::Optimizing);
    }

    void SortMaps() {
        if (image_.Header->ColorMap.Count() > 0) image_.Header->ColorMap.SortByUse();
        for (int i = 0; i < frames_.Count(); ++i) {
            ++step_;
            if (frames_[i]->ColorMap.Count() > 0) {
                frames_[i]->ColorMap.SortByUse();
                Running();
            }
        }
    }

    void CleanUpBefore() {
        for (int i = 0; i < frames_.Count(); ++i) {
            ++step_;
            TGIFSubImage& f = *frames_[i];
            const int t = TransparentIndexOf(f);
            if (t >= 0 && (f.Empty() || !PixelsContain(f, t))) {
                GraphicControlOf(f)->SetTransparent(false);
                Running();
            }
        }
        for (int i = 0; i + 1 < frames_.Count(); ++i) {
            ++step_;
            TGIFSubImage& f = *frames_[i];
            TGIFSubImage& next = *frames_[i + 1];
            const TGIFDisposal disposal = DisposalOf(f);
            int l, t, r, b;
            if ((disposal == TGIFDisposal::RestoreBackground || disposal == TGIFDisposal::RestorePrevious) &&
                !next.Transparent && Intersect(f, next, l, t, r, b)) {
                // Restoring is needless only when the next frame covers all of this one and
                // does not itself restore what lay beneath it.
                if (Contains(next, f) && DisposalOf(next) != TGIFDisposal::RestorePrevious)
                    GraphicControlOf(f)->SetDisposal(TGIFDisposal::None);
                Running();
            }
        }
    }

    void Merge() {
        for (int i = frames_.Count() - 1; i >= 1; --i) {
            ++step_;
            int j = i - 1;
            while (j > 0 && DisposalOf(*frames_[j]) == TGIFDisposal::RestorePrevious) --j;
            frames_[i]->ClearUnchangedPixels(frames_[j], options_.Has(TGIFOptimizeOption::ShrinkFrames));
            Running();
        }
    }

    void Crop() {
        // A frame restored to the background clears its whole rectangle, border included; with
        // ShrinkFrames it loses the border where that lies over background anyway.
        std::vector<bool> borderOverBackground;
        if (options_.Has(TGIFOptimizeOption::ShrinkFrames)) borderOverBackground = BordersOverBackground(image_);
        for (int i = frames_.Count() - 1; i >= 0; --i) {
            ++step_;
            TGIFSubImage& f = *frames_[i];
            const bool restored = DisposalOf(f) == TGIFDisposal::RestoreBackground &&
                                  (borderOverBackground.empty() || !borderOverBackground[size_t(i)]);
            if (f.Empty() || !f.Transparent || restored) continue;
            TGIFGraphicControlExtension* before = i > 0 ? GraphicControlOf(*frames_[i - 1]) : nullptr;
            const int delay = GraphicControlOf(f)->Delay();
            // Showing the frame before for longer stands for the empty frame only when that
            // frame stays on screen, and the sum still fits.
            const bool removable = i > 0 && (before == nullptr || StaysOnScreen(before->Disposal())) &&
                                   (before == nullptr ? 0 : before->Delay()) + delay <= 0xFFFF;
            if (!removable && FullyTransparent(f)) {
                const auto t = static_cast<uint8_t>(TransparentIndexOf(f));
                f.SetFrameRect(f.Left(), f.Top(), 1, 1);
                f.Pixels.assign(1, t);
                f.FreeBitmap();
            } else {
                f.TrimTransparentBorders();
            }
            if (f.Empty()) {
                TGIFGraphicControlExtension& gce = EnsureGraphicControl(*frames_[i - 1]);
                gce.SetDelay(gce.Delay() + delay);
                frames_.Delete(i);
            }
            Running();
        }
    }

    void ShrinkFramePixels() {
        ShrinkFrameEncodings(image_, [this] {
            ++step_;
            Running();
        });
    }

    void CleanUpAfter() {
        for (int n = frames_.Count() - 1; n >= 0; --n) {
            TGIFSubImage& f = *frames_[n];
            const bool multiFrame = frames_.Count() > 1;
            for (int e = f.Extensions.Count() - 1; e >= 0; --e) {
                TGIFExtension* ext = f.Extensions[e];
                const bool loop = dynamic_cast<TGIFAppExtNSLoop*>(ext) != nullptr;
                if (dynamic_cast<TGIFCommentExtension*>(ext) != nullptr ||
                    dynamic_cast<TGIFTextExtension*>(ext) != nullptr ||
                    dynamic_cast<TGIFUnknownAppExtension*>(ext) != nullptr || (loop && !(n == 0 && multiFrame)))
                    f.Extensions.Delete(e);
            }
            if (TGIFGraphicControlExtension* gce = GraphicControlOf(f)) {
                if ((gce->Delay() == 0 || !multiFrame) && !gce->Transparent() && !gce->UserInput() &&
                    (StaysOnScreen(gce->Disposal()) || !multiFrame)) {
                    for (int e = f.Extensions.Count() - 1; e >= 0; --e)
                        if (f.Extensions[e] == gce) f.Extensions.Delete(e);
                }
            }
            if (f.Empty() && f.Extensions.Count() == 0) frames_.Delete(n);
        }
        Running();
    }

    TGIFImage& image_;
    TGIFImageList& frames_;
    TGIFOptimizeOptions options_;
    int64_t step_ = 0;
    int64_t total_ = 0;
};

}  // namespace

void TGIFImage::OptimizeFrames(TGIFOptimizeOptions options, TColorReduction reductionMethod) {
    if (Empty()) return;
    auto painters = StopAndLockPainters();
    using platform::TProgressStage;
    NotifyProgress(this, TProgressStage::psStarting, 0, gifmsg::Optimizing);
    try {
        TFrameOptimizer(*this, options).Run(reductionMethod);
        if (options.Has(TGIFOptimizeOption::ShrinkFrames)) SmallestCoding = true;
    } catch (...) {
        NotifyProgress(this, TProgressStage::psEnding, 0, gifmsg::Optimizing);
        throw;
    }
    NotifyProgress(this, TProgressStage::psEnding, 100, gifmsg::Optimizing);
}

}  // namespace tabulon
