#include "gif/optimize/color_table_packer.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "gif/gif_image.h"
#include "gif/optimize/optimizer_support.h"

namespace tabulon {

namespace {

// What one frame shows, read before any table changes.
struct TFrameColors {
    TGIFSubImage* Frame = nullptr;
    std::array<uint32_t, 256> Keys{};   // the colour of each index of the frame's table
    std::array<bool, 256> Present{};    // values of pixels that show a colour
    int Transparent = -1;               // the value of transparent pixels, -1 when none is
    bool Local = false;                 // the frame has a table of its own
};

// A colour table being built: colours in order, each once.
class TTableBuilder {
public:
    int IndexOf(uint32_t key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? -1 : it->second;
    }
    void Add(uint32_t key) {
        if (index_.emplace(key, int(keys_.size())).second) keys_.push_back(key);
    }
    // Adds every colour the frame shows.
    void AddFrame(const TFrameColors& fc) {
        for (int v = 0; v < 256; ++v)
            if (fc.Present[size_t(v)]) Add(fc.Keys[size_t(v)]);
    }
    // Whether the table has an entry the frame does not show, for its transparent pixels.
    bool HasFreeEntryFor(const TFrameColors& fc) const {
        std::vector<bool> shown(keys_.size(), false);
        size_t count = 0;
        for (int v = 0; v < 256; ++v) {
            if (!fc.Present[size_t(v)]) continue;
            const int i = IndexOf(fc.Keys[size_t(v)]);
            if (i >= 0 && !shown[size_t(i)]) {
                shown[size_t(i)] = true;
                ++count;
            }
        }
        return count < keys_.size();
    }
    // An entry of a colour not in the table, for transparent pixels.
    void AddSpare() {
        uint32_t key = 0;
        while (IndexOf(key) >= 0) ++key;
        Add(key);
    }
    int Count() const { return int(keys_.size()); }
    void LoadInto(TGIFColorMap& map) const {
        std::vector<uint8_t> rgb;
        rgb.reserve(keys_.size() * 3);
        for (uint32_t key : keys_) {
            const TGIFColor c = ColorOfKey(key);
            rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
        }
        map.Clear();
        map.LoadFromRGBTriples(rgb.data(), Count());
        map.Sorted = false;
    }

private:
    std::vector<uint32_t> keys_;
    std::unordered_map<uint32_t, int> index_;
};

TFrameColors Gather(TGIFSubImage& f) {
    TFrameColors fc;
    fc.Frame = &f;
    fc.Local = f.ColorMap.Count() > 0;
    const TGIFColorMap& map = f.EffectiveColorMap();
    for (int i = 0; i < map.Count(); ++i) fc.Keys[size_t(i)] = KeyOf(map[i]);
    const uint8_t* p = f.Pixels.data();
    const size_t n = f.Pixels.size();
    size_t i = 0;
    // Runs of one value are common: eight equal pixels mark one value.
    for (; i + 8 <= n; i += 8) {
        if (EightEqual(p + i)) {
            fc.Present[p[i]] = true;
        } else {
            for (size_t j = i; j < i + 8; ++j) fc.Present[p[j]] = true;
        }
    }
    for (; i < n; ++i) fc.Present[p[i]] = true;
    const int t = TransparentIndexOf(f);
    if (t >= 0 && fc.Present[size_t(t)]) {
        fc.Transparent = t;
        fc.Present[size_t(t)] = false;
    } else if (t >= 0) {
        // No pixel is transparent: the frame shows the same without transparency.
        GraphicControlOf(f)->SetTransparent(false);
    }
    return fc;
}

// Renumbers the frame's pixels into the table it now uses; its transparent pixels take the
// first entry it does not show.
void Renumber(const TFrameColors& fc, const TTableBuilder& table) {
    uint8_t map[256] = {};
    std::vector<bool> shown(size_t(table.Count()), false);
    for (int v = 0; v < 256; ++v) {
        if (!fc.Present[size_t(v)]) continue;
        const int i = table.IndexOf(fc.Keys[size_t(v)]);
        map[v] = uint8_t(i);
        shown[size_t(i)] = true;
    }
    TGIFSubImage& f = *fc.Frame;
    if (fc.Transparent >= 0) {
        int t = 0;
        while (shown[size_t(t)]) ++t;
        map[fc.Transparent] = uint8_t(t);
        GraphicControlOf(f)->SetTransparentColorIndex(t);
    }
    // A table already packed keeps every value: the pixels stay as they are.
    bool same = true;
    for (int v = 0; v < 256 && same; ++v)
        if (fc.Present[size_t(v)] || v == fc.Transparent) same = map[v] == v;
    if (!same) RemapPixels(f.Pixels, map);
    f.FreeBitmap();
}

}  // namespace

void PackColorTables(TGIFImage& image) {
    std::vector<TFrameColors> frames;
    auto& list = *image.Frames;
    for (int i = 0; i < list.Count(); ++i) {
        TGIFSubImage& f = *list[i];
        if (f.Empty()) continue;
        // Pixels without any colour table show whatever a viewer picks: left alone.
        if (f.EffectiveColorMap().Count() == 0) return;
        frames.push_back(Gather(f));
    }
    TGIFHeader& header = *image.Header;
    TGIFColorMap& global = header.ColorMap;
    const bool keepBackground =
        header.BackgroundIndex < global.Count() && BackgroundShows(image);
    const uint32_t background = keepBackground ? KeyOf(global[header.BackgroundIndex]) : 0;

    // One table for every frame when all colours fit, with an entry to spare for transparent
    // pixels when a transparent frame shows every colour.
    TTableBuilder all;
    if (keepBackground) all.Add(background);
    for (const TFrameColors& fc : frames) all.AddFrame(fc);
    bool spare = false;
    for (const TFrameColors& fc : frames) spare = spare || (fc.Transparent >= 0 && !all.HasFreeEntryFor(fc));
    std::vector<bool> own(frames.size(), false);
    TTableBuilder shared;
    if (all.Count() + (spare ? 1 : 0) <= 256) {
        if (spare) all.AddSpare();
        shared = std::move(all);
    } else {
        // The global table keeps the colours of the frames using it; local tables fold into
        // it, frame by frame, while it holds their colours and an entry for their transparency.
        if (keepBackground) shared.Add(background);
        for (const TFrameColors& fc : frames)
            if (!fc.Local) shared.AddFrame(fc);
        spare = false;
        for (const TFrameColors& fc : frames)
            if (!fc.Local) spare = spare || (fc.Transparent >= 0 && !shared.HasFreeEntryFor(fc));
        if (spare) {
            // A full table with no entry to spare: left as it is.
            if (shared.Count() == 256) return;
            shared.AddSpare();
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            const TFrameColors& fc = frames[i];
            if (!fc.Local) continue;
            TTableBuilder trial = shared;
            trial.AddFrame(fc);
            const bool needsSpare = fc.Transparent >= 0 && !trial.HasFreeEntryFor(fc);
            if (trial.Count() + (needsSpare ? 1 : 0) > 256) {
                own[i] = true;
                continue;
            }
            if (needsSpare) trial.AddSpare();
            shared = std::move(trial);
        }
    }
    if (shared.Count() > 0 || global.Count() > 0) shared.LoadInto(global);
    header.BackgroundIndex = uint8_t(keepBackground ? shared.IndexOf(background) : 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        const TFrameColors& fc = frames[i];
        if (own[i]) {
            TTableBuilder table;
            table.AddFrame(fc);
            if (fc.Transparent >= 0) table.AddSpare();
            table.LoadInto(fc.Frame->ColorMap);
            Renumber(fc, table);
        } else {
            fc.Frame->ColorMap.Clear();
            Renumber(fc, shared);
        }
    }
}

}  // namespace tabulon
