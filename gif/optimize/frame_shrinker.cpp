#include "gif/optimize/frame_shrinker.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <tuple>

#include "gif/gif_encoder.h"
#include "gif/gif_image.h"
#include "gif/lzw_plain_sizes.h"
#include "gif/optimize/lzw_size_model.h"
#include "gif/optimize/optimizer_support.h"
#include "gif/pixel_runs.h"

namespace tabulon {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;  // a screen pixel no frame has drawn

// Colour -> first index with that colour, excluding one index.
class TColorIndex {
public:
    void Build(const TGIFColorMap& map, int excluded) {
        std::fill(std::begin(slots_), std::end(slots_), kNone);
        for (int i = 0; i < map.Count(); ++i) {
            if (i == excluded) continue;
            const uint32_t key = KeyOf(map[i]);
            uint32_t h = Hash(key);
            while (slots_[h] != kNone && (slots_[h] & 0xFFFFFF) != key) h = (h + 1) & (kSlots - 1);
            if (slots_[h] == kNone) slots_[h] = key | uint32_t(i) << 24;
        }
    }
    // The index of the colour, or -1.
    int Find(uint32_t key) const {
        uint32_t h = Hash(key);
        while (slots_[h] != kNone) {
            if ((slots_[h] & 0xFFFFFF) == key) return int(slots_[h] >> 24);
            h = (h + 1) & (kSlots - 1);
        }
        return -1;
    }

private:
    static constexpr uint32_t kSlots = 1024;
    static uint32_t Hash(uint32_t key) { return (key * 2654435761u) >> 22; }
    uint32_t slots_[kSlots] = {};
};

class TShrinker {
public:
    explicit TShrinker(TGIFImage& image)
        : image_(image), width_(image.Width()), height_(image.Height()), imageDepth_(image.Depth()),
          screen_(size_t(width_) * height_, kNone) {}

    void Frame(TGIFSubImage& f) {
        if (Chooses(f)) Choose(f, TransparentIndexOf(f));
        Pass(f);
    }

    // Draws the frame without choosing. Choices never change what a frame shows, so the
    // screen after it is the same as after Frame.
    void Pass(const TGIFSubImage& f) {
        if (!f.Empty()) Draw(f, TransparentIndexOf(f));
    }

    // The screen as the frames drawn so far leave it; a run of frames starts from a copy.
    const std::vector<uint32_t>& Screen() const { return screen_; }
    void SetScreen(const std::vector<uint32_t>& screen) { screen_.assign(screen.begin(), screen.end()); }

    // Whether Frame chooses values for the frame's pixels. Frames reaching beyond the screen,
    // interlaced frames and frames whose transparent index lies past their table (no pixel may
    // take it) are drawn but keep their pixels.
    bool Chooses(const TGIFSubImage& f) const {
        const bool inside = f.Left() + f.Width() <= width_ && f.Top() + f.Height() <= height_;
        const int t = TransparentIndexOf(f);
        return !f.Empty() && t >= 0 && t < const_cast<TGIFSubImage&>(f).EffectiveColorMap().Count() && inside &&
               !f.Interlaced();
    }

    // The LZW minimum code size of the frame's data.
    int MinCodeSizeOf(const TGIFSubImage& f) const {
        return std::max(f.ColorMap.Count() > 0 ? f.ColorMap.Depth() : imageDepth_, 2);
    }

private:
    // Sets a and b to the two values of each pixel in coding order; false when no pixel has a choice.
    bool Options(TGIFSubImage& f, int t) {
        TGIFColorMap& map = f.EffectiveColorMap();
        uint32_t keys[256];
        for (int i = 0; i < 256; ++i) keys[i] = i < map.Count() ? KeyOf(map.Entries()[i]) : kNone - 1;
        index_.Build(map, t);
        const int w = f.Width(), h = f.Height();
        a_.resize(size_t(w) * h);
        b_.resize(a_.size());
        bool any = false;
        uint32_t lastKey = kNone;
        int lastIndex = -1;
        for (int y = 0; y < h; ++y) {
            const uint8_t* p = f.Pixels.data() + size_t(y) * w;
            const uint32_t* beneath = screen_.data() + size_t(f.Top() + y) * width_ + f.Left();
            uint8_t* a = a_.data() + size_t(y) * w;
            uint8_t* b = b_.data() + size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                const uint8_t v = p[x];
                const uint32_t c = beneath[x];
                a[x] = b[x] = v;
                if (c == kNone) continue;
                if (v == t) {
                    if (c != lastKey) {
                        lastKey = c;
                        lastIndex = index_.Find(c);
                    }
                    if (lastIndex >= 0) {
                        b[x] = uint8_t(lastIndex);
                        any = true;
                    }
                } else if (keys[v] == c) {
                    a[x] = uint8_t(t);
                    any = true;
                }
            }
        }
        return any;
    }

    size_t EncodedSize(const TGIFSubImage& f, const std::vector<uint8_t>& pixels, int bits, int limit) {
        platform::TMemoryStream s;
        CreateEncoder(image_.Coder)->Encode(s, bits, f.Width(), f.Height(), false, pixels.data(), limit);
        return size_t(s.Size());
    }

    // Other coders: the current pixels, the own colours and the fewest changes, each encoded.
    void ChooseByEncoding(TGIFSubImage& f, int bits, int limit) {
        size_t best = EncodedSize(f, f.Pixels, bits, limit);
        auto take = [&](std::vector<uint8_t>& candidate) {
            const size_t size = EncodedSize(f, candidate, bits, limit);
            if (size < best) {
                best = size;
                f.Pixels.swap(candidate);
            }
        };
        ChooseFewestChanges(a_, b_, runs_[0], runs_[1]);
        take(b_);
        take(runs_[0]);
        take(runs_[1]);
        f.FreeBitmap();
    }

    void Choose(TGIFSubImage& f, int t) {
        if (!Options(f, t)) return;
        const int bits = f.ColorMap.Count() > 0 ? f.ColorMap.Depth() : imageDepth_;
        const int minCodeSize = MinCodeSizeOf(f);
        // LZW sizes come from the chooser's own model of the coder; other coders encode.
        if (image_.Coder != TGIFCoder::LZW) {
            ChooseByEncoding(f, bits, f.ColorMap.Count() > 0 ? f.ColorMap.Count() : 1 << bits);
            return;
        }
        // Fewest changes, preferring the picture beneath and then the own colour, measured side
        // by side so that their table lookups overlap.
        ChooseFewestChanges(a_, b_, runs_[0], runs_[1]);
        size_t runSizes[2] = {0, TStringChooser::kNoBound};
        if (runs_[1] != runs_[0])
            std::tie(runSizes[0], runSizes[1]) = strings_.Measure(runs_[0], runs_[1], minCodeSize);
        else
            runSizes[0] = strings_.Measure(runs_[0], minCodeSize);
        // The candidates in order, the first of the smallest kept: strings chosen with lookahead
        // preferring the picture beneath, the fewest changes preferring it, and the same two
        // preferring the own colour. Strings chosen without lookahead are seldom smaller.
        struct TCandidate {
            int run;  // the fewest changes preferring the own colour or not; -1: strings chosen
            int preferOwn;
        };
        constexpr TCandidate kCandidates[] = {{-1, 0}, {0, 0}, {-1, 1}, {1, 0}};
        size_t best = TStringChooser::kNoBound;
        std::vector<uint8_t>* kept = nullptr;
        for (size_t c = 0; c < std::size(kCandidates); ++c) {
            const TCandidate& k = kCandidates[c];
            if (k.run >= 0) {
                if (runSizes[k.run] < best) {
                    best = runSizes[k.run];
                    kept = &runs_[k.run];
                }
                continue;
            }
            // With both preferences alike, the strings chosen are those chosen before.
            if (k.preferOwn == 1 && runSizes[1] == TStringChooser::kNoBound) continue;
            // Measured no further than it could be kept: below the best so far, and no larger
            // than the fewest changes still to come.
            size_t bound = best;
            for (size_t later = c + 1; later < std::size(kCandidates); ++later) {
                const int run = kCandidates[later].run;
                if (run >= 0 && runSizes[run] < bound) bound = runSizes[run] + 1;
            }
            std::vector<uint8_t>& into = kept == &chosen_[0] ? chosen_[1] : chosen_[0];
            const size_t size = strings_.Choose(a_, b_, runs_[k.preferOwn], minCodeSize, true, into, bound);
            if (size < best) {
                best = size;
                kept = &into;
            }
        }
        f.Pixels.swap(*kept);
        // The model's size is the plain coder's: the smallest coder need not code the frame to compare.
        NotePlainLZWSize(f.Pixels.data(), f.Pixels.size(), minCodeSize, best);
        f.FreeBitmap();
    }

    void Draw(const TGIFSubImage& f, int t) {
        const TGIFDisposal disposal = DisposalOf(f);
        const int x0 = f.Left(), y0 = f.Top();
        const int x1 = std::min(width_, x0 + f.Width()), y1 = std::min(height_, y0 + f.Height());
        if (x0 >= x1 || y0 >= y1) return;
        const size_t w = size_t(x1 - x0);
        if (disposal == TGIFDisposal::RestorePrevious) {
            saved_.resize(w * size_t(y1 - y0));
            for (int y = y0; y < y1; ++y)
                std::memcpy(saved_.data() + size_t(y - y0) * w, screen_.data() + size_t(y) * width_ + x0, w * 4);
        }
        const TGIFColorMap& map = const_cast<TGIFSubImage&>(f).EffectiveColorMap();
        uint32_t keys[256];
        for (int i = 0; i < 256; ++i) keys[i] = i < map.Count() ? KeyOf(map.Entries()[i]) : kNone - 1;
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = f.Pixels.data() + size_t(y - y0) * f.Width();
            uint32_t* s = screen_.data() + size_t(y) * width_ + x0;
            size_t x = 0;
            for (; x + 8 <= w; x += 8) {
                // Merged frames are mostly runs of transparent pixels, skipped eight at once.
                if (p[x] == t && EightEqual(p + x)) continue;
                for (size_t i = x; i < x + 8; ++i)
                    if (p[i] != t) s[i] = keys[p[i]];
            }
            for (; x < w; ++x)
                if (p[x] != t) s[x] = keys[p[x]];
        }
        if (disposal == TGIFDisposal::RestoreBackground) {
            for (int y = y0; y < y1; ++y) std::fill_n(screen_.data() + size_t(y) * width_ + x0, w, kNone);
        } else if (disposal == TGIFDisposal::RestorePrevious) {
            for (int y = y0; y < y1; ++y)
                std::memcpy(screen_.data() + size_t(y) * width_ + x0, saved_.data() + size_t(y - y0) * w, w * 4);
        }
    }

    TGIFImage& image_;
    int width_, height_;
    // The depth of the image's tables, read once: choosing pixels changes no table.
    int imageDepth_;
    std::vector<uint32_t> screen_;
    std::vector<uint32_t> saved_;
    std::vector<uint8_t> a_, b_;
    std::vector<uint8_t> chosen_[2];  // strings chosen: the best so far and the one being tried
    std::vector<uint8_t> runs_[2];
    TStringChooser strings_;
    TColorIndex index_;
};

}  // namespace

namespace {

// ChooseFewestChanges for both preferences. With kRuns, runs where both options hold one value
// each are taken eight pixels at once, forwards and back; the choices are the same, the checks
// pay only where many pixels repeat. The least costs do not depend on how ties are broken, so
// one cost chain serves both preferences.
template <bool kRuns>
void FewestChangesBoth(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::vector<uint8_t>& preferA,
                       std::vector<uint8_t>& preferB) {
    const size_t n = a.size();
    // cost of ending at pixel k with choice 0 (a) or 1 (b); from[k] bit 2j + s = choice at k - 1
    // for choice s at k, preferring a (j = 0) or b (j = 1) where both cost the same.
    thread_local std::vector<uint8_t> from;
    from.resize(n);
    const uint8_t* const pa = a.data();
    const uint8_t* const pb = b.data();
    size_t cost0 = 0, cost1 = pa[0] == pb[0] ? 1 : 0;
    uint8_t* const f = from.data();
    // The back-pointers where a and b agree here and at the pixel before: preferring a, the
    // chain came through a; preferring b, through b.
    constexpr uint8_t kSameStep = 0x0C;
    for (size_t k = 1; k < n; ++k) {
        // Pixels without a choice after one without: both chains cost the same (past pixel 0,
        // whose value is then the same either way) and take the same step, so only the
        // back-pointers are written; costs matter only as differences.
        if (k + 8 <= n && pa[k - 1] == pb[k - 1] && std::memcmp(pa + k, pb + k, 8) == 0) {
            std::memset(f + k, kSameStep, 8);
            k += 7;
            continue;
        }
        const uint8_t va = pa[k], vb = pb[k];
        const size_t via00 = cost0 + (pa[k - 1] != va), via10 = cost1 + (pb[k - 1] != va);
        const size_t via01 = cost0 + (pa[k - 1] != vb), via11 = cost1 + (pb[k - 1] != vb);
        // Selections without branches: which choice before is cheaper is data, not a pattern.
        const unsigned lt0 = via10 < via00, lt1 = via11 < via01;
        const unsigned le0 = via10 <= via00, le1 = via11 <= via01;
        f[k] = static_cast<uint8_t>(lt0 | lt1 << 1 | le0 << 2 | le1 << 3);
        const size_t before0 = cost0, before1 = cost1;
        cost0 = lt0 ? via10 : via00;
        cost1 = lt1 ? via11 : via01;
        // A step from the same two values as its own that leaves the costs as they were is
        // taken alike by each following pixel with those two values: a run of both options.
        if constexpr (kRuns) {
            if (cost0 == before0 && cost1 == before1 && pa[k - 1] == va && pb[k - 1] == vb) {
                while (k + 9 <= n && pa[k + 1] == va && pb[k + 1] == vb && EightEqual(pa + k + 1) && EightEqual(pb + k + 1)) {
                    std::memset(f + k + 1, f[k], 8);
                    k += 8;
                }
            }
        }
    }
    // Back along both chains at once, so that their steps overlap. Selections by mask: which
    // choice a chain takes is data, not a pattern.
    uint8_t* const outA = preferA.data();
    uint8_t* const outB = preferB.data();
    uint32_t sA = cost1 < cost0 ? 1 : 0, sB = cost1 <= cost0 ? 1 : 0;
    auto side = [&](size_t k, uint32_t s) { return uint8_t(pa[k] ^ ((pa[k] ^ pb[k]) & (0u - s))); };
    for (size_t k = n - 1; k > 0;) {
        // Eight pixels with one back-pointer that keeps each chain on its side: each chain
        // takes its side's eight values.
        if constexpr (kRuns) {
            if (k >= 8 && ((f[k] >> sA) & 1) == sA && ((f[k] >> (2 + sB)) & 1) == sB && EightEqual(f + k - 7)) {
                std::memcpy(outA + k - 7, (sA != 0 ? pb : pa) + k - 7, 8);
                std::memcpy(outB + k - 7, (sB != 0 ? pb : pa) + k - 7, 8);
                k -= 8;
                continue;
            }
        }
        outA[k] = side(k, sA);
        outB[k] = side(k, sB);
        sA = (f[k] >> sA) & 1;
        sB = (f[k] >> (2 + sB)) & 1;
        --k;
    }
    outA[0] = side(0, sA);
    outB[0] = side(0, sB);
}

}  // namespace

void ChooseFewestChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::vector<uint8_t>& preferA,
                         std::vector<uint8_t>& preferB) {
    const size_t n = a.size();
    preferA.resize(n);
    preferB.resize(n);
    if (n == 0) return;
    if (ManyInRuns(a.data(), n) && ManyInRuns(b.data(), n))
        FewestChangesBoth<true>(a, b, preferA, preferB);
    else
        FewestChangesBoth<false>(a, b, preferA, preferB);
}

void ChooseFewestChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool preferB,
                         std::vector<uint8_t>& out) {
    std::vector<uint8_t> other;
    if (preferB)
        ChooseFewestChanges(a, b, other, out);
    else
        ChooseFewestChanges(a, b, out, other);
}

namespace {

// Below this many pixels to choose in all, a second thread costs more than it saves; and below
// as many as its size model has entries (4096 codes by the values a string continues with), as
// a thread's own model is filled anew.
constexpr int64_t kPixelsWorthAThread = int64_t(1) << 16;
// Runs per thread: threads that get less of the processor than the others take fewer.
constexpr int kRunsPerThread = 4;

// Splits the frames into runs of about equal pixels to choose: answers the first frame of each
// run and, last, the frame count. One run when a second thread is not worth it.
std::vector<int> SplitFrames(const TShrinker& shrinker, TGIFImageList& frames, int& threads) {
    const int count = frames.Count();
    std::vector<int64_t> work(size_t(count) + 1, 0);
    int64_t worthAThread = kPixelsWorthAThread;
    for (int i = 0; i < count; ++i) {
        const TGIFSubImage& f = *frames[i];
        const bool chooses = shrinker.Chooses(f);
        work[size_t(i) + 1] = work[size_t(i)] + (chooses ? int64_t(f.Width()) * f.Height() : 0);
        if (chooses) worthAThread = std::max(worthAThread, int64_t(4096) << shrinker.MinCodeSizeOf(f));
    }
    const int64_t total = work.back();
    threads = int(
        std::clamp<int64_t>(std::min<int64_t>(std::thread::hardware_concurrency(), total / worthAThread), 1, 4));
    const int runs = threads > 1 ? threads * kRunsPerThread : 1;
    std::vector<int> starts{0};
    for (int r = 1; r < runs; ++r) {
        const int64_t share = total * r / runs;
        const int start = int(std::upper_bound(work.begin(), work.end(), share) - work.begin()) - 1;
        if (start > starts.back() && start < count) starts.push_back(start);
    }
    starts.push_back(count);
    return starts;
}

}  // namespace

void ShrinkFrameEncodings(TGIFImage& image, const std::function<void()>& frameDone) {
    auto& frames = *image.Frames;
    TShrinker first(image);
    int threads = 1;
    const std::vector<int> starts = SplitFrames(first, frames, threads);
    const size_t runs = starts.size() - 1;
    // The screen each run starts from, drawn here before any thread changes pixels.
    std::vector<std::vector<uint32_t>> screens(runs);
    if (runs > 1) {
        TShrinker passing(image);
        for (size_t r = 1; r < runs; ++r) {
            for (int i = starts[r - 1]; i < starts[r]; ++i) passing.Pass(*frames[i]);
            screens[r] = passing.Screen();
        }
    }
    // Each thread takes the next run not taken. This one reports progress: its own frames as
    // they are done, the other threads' frames at the end.
    std::atomic<size_t> nextRun{0};
    std::atomic<int> doneElsewhere{0};
    std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
    auto work = [&](TShrinker& shrinker, size_t thread) {
        try {
            for (size_t r; (r = nextRun.fetch_add(1)) < runs;) {
                if (r > 0) shrinker.SetScreen(screens[r]);
                for (int i = starts[r]; i < starts[r + 1]; ++i) {
                    shrinker.Frame(*frames[i]);
                    if (thread == 0) {
                        if (frameDone) frameDone();
                    } else {
                        doneElsewhere.fetch_add(1);
                    }
                }
            }
        } catch (...) {
            failures[thread] = std::current_exception();
            nextRun = runs;
        }
    };
    std::vector<std::jthread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            TShrinker shrinker(image);
            work(shrinker, size_t(t));
        });
    work(first, 0);
    for (std::jthread& t : workers) t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    if (frameDone)
        for (int i = doneElsewhere.load(); i > 0; --i) frameDone();
}

}  // namespace tabulon
