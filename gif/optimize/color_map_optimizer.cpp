/*
 * Rebuilds the colour tables of an image in one run and moves the frames' pixels to the new
 * numbering. A usage table is filled from the pixels of the frames sharing a colour table, and its
 * entries are then reached by pointer from the optimizer's own list. A new index stored through
 * that list is therefore what the fitting test and the renumbering later read from the usage
 * tables. The order of steps matters: tables and the background colour are copied before the new
 * table is installed over them, and pixels change last.
 */
#include "gif/optimize/color_map_optimizer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/optimize/optimizer_support.h"

namespace tabulon {

// ---- usage table ----

THistogram::THistogram(TGIFColorMap& map) : SourceMap(&map), EntryCount(map.Count()) {
    UsageEntries.resize(static_cast<size_t>(EntryCount));
    EntryList.reserve(UsageEntries.size());
    for (int i = 0; i < EntryCount; ++i) {
        const TGIFColor& c = map[i];
        TUsageEntry& e = UsageEntries[static_cast<size_t>(i)];
        e.OldIndex = i;
        e.ColorKey = uint32_t(c.Color());
        // This pointer is copied into the optimizer's list and into MergedInto, so the entries
        // must stay where they are from here on.
        EntryList.push_back(&e);
    }
}

bool THistogram::CountFrame(TGIFSubImage& frame) {
    // An empty frame enters neither list, which keeps CountedFrames and UsedValues in step:
    // position k means the same frame in both.
    if (frame.Empty()) return false;
    CountedFrames.push_back(&frame);
    UsedValues.emplace_back();
    const int t = TransparentIndexOf(frame);
    // Counted per value first; values beyond the table are repaired afterwards.
    int64_t counts[256] = {};
    {
        // Four tables, so runs of one value do not wait on one counter.
        uint32_t part[4][256] = {};
        const uint8_t* p = frame.Pixels.data();
        const size_t n = frame.Pixels.size();
        size_t i = 0;
        while (i < n) {
            // Blocks of 2^30 pixels keep the 32-bit counters from overflowing, even when runs put
            // a whole block on one counter. The block length is a multiple of 8, so single pixels
            // are left over in the last block only.
            const size_t end = std::min(n, i + (size_t(1) << 30));
            for (; i + 8 <= end; i += 8) {
                if (EightEqual(p + i)) {
                    part[0][p[i]] += 8;
                    continue;
                }
                for (size_t j = i; j < i + 8; j += 4) {
                    ++part[0][p[j]];
                    ++part[1][p[j + 1]];
                    ++part[2][p[j + 2]];
                    ++part[3][p[j + 3]];
                }
            }
            for (; i < end; ++i) ++part[0][p[i]];
            for (int v = 0; v < 256; ++v) {
                counts[v] += int64_t(part[0][v]) + part[1][v] + part[2][v] + part[3][v];
                part[0][v] = part[1][v] = part[2][v] = part[3][v] = 0;
            }
        }
    }
    const bool used = t >= 0 && counts[t] > 0;
    // Transparent pixels are no use of a colour. Clearing their count also keeps a transparent
    // index beyond the table from being taken for a pixel to repair.
    if (t >= 0) counts[t] = 0;
    int64_t repaired = 0;
    for (int v = EntryCount; v < 256; ++v) repaired += counts[v];
    if (repaired > 0) {
        for (uint8_t& p : frame.Pixels) {
            if (p >= EntryCount && p != t) {
                p = 0;
                frame.Warn(1, gifmsg::ColorNotInTable);
            }
        }
        if (EntryCount > 0) counts[0] += repaired;
    }
    // The bit of the transparent index stays clear, so transparent pixels cannot make a frame fail
    // the fitting test.
    for (int v = 0; v < EntryCount; ++v) UsedValues.back()[size_t(v)] = counts[v] > 0;
    for (int v = 0; v < EntryCount; ++v) {
        TUsageEntry& e = UsageEntries[static_cast<size_t>(v)];
        // The sum is formed in 64 bits and capped, so a huge count cannot wrap to a negative
        // number and upset the order by use.
        e.Uses = static_cast<int32_t>(std::min<int64_t>(int64_t(e.Uses) + counts[v], INT32_MAX));
    }
    if (t >= 0 && !used) {
        TGIFGraphicControlExtension* gce = GraphicControlOf(frame);
        gce->SetTransparentColorIndex(0);
        gce->SetTransparent(false);
    }
    return used;
}

int THistogram::DropUnused() {
    std::sort(EntryList.begin(), EntryList.end(),
              [](const TUsageEntry* a, const TUsageEntry* b) { return a->Uses > b->Uses; });
    // Counts are not negative here and run downwards, so the first zero starts the unused tail.
    // Uses of 5, 0 and 2 become 5, 2, 0 and two entries stay. Only the pointers move; UsageEntries
    // can still be indexed by old colour index.
    auto unused = std::find_if(EntryList.begin(), EntryList.end(), [](const TUsageEntry* e) { return e->Uses == 0; });
    for (auto it = unused; it != EntryList.end(); ++it) (*it)->Uses = -1;
    EntryList.erase(unused, EntryList.end());
    return static_cast<int>(EntryList.size());
}

// ---- optimizer ----

int TGIFImage::BuildGlobalColorMap() {
    TColorMapOptimizer optimizer(*this);
    return optimizer.Run();
}

int TColorMapOptimizer::Run() {
    auto painters = Image.StopAndLockPainters();
    CollectUsage();
    size_t kept = 0;
    for (auto& h : Histograms) kept += static_cast<size_t>(h->DropUnused());
    AllEntries.clear();
    AllEntries.reserve(kept);
    for (auto& h : Histograms) AllEntries.insert(AllEntries.end(), h->EntryList.begin(), h->EntryList.end());
    MergeEqualColors();
    ChooseColors();
    // Needs the new indices from ChooseColors, and the old tables that InstallColorMap is about to
    // clear.
    SetAsideFramesThatDoNotFit();
    TGIFHeader& header = *Image.Header;
    const bool hadBackground = header.BackgroundIndex < header.ColorMap.Count();
    // Copied by value, because the global table is overwritten before the colour is looked up
    // again.
    const TGIFColor background = hadBackground ? header.ColorMap[header.BackgroundIndex] : TGIFColor{};
    InstallColorMap();
    if (hadBackground) KeepBackground(background);
    RenumberPixels();
    auto& frames = *Image.Frames;
    for (int i = 0; i < frames.Count(); ++i) {
        frames[i]->FreeBitmap();
        frames[i]->PaletteHandle = nullptr;
    }
    return static_cast<int>(OwnTables.size());
}

void TColorMapOptimizer::CollectUsage() {
    NeedsTransparent = false;
    auto& frames = *Image.Frames;
    TGIFColorMap& global = Image.Header->ColorMap;
    if (global.Count() > 0) {
        auto table = std::make_unique<THistogram>(global);
        for (int i = 0; i < frames.Count(); ++i) {
            TGIFSubImage& f = *frames[i];
            // CountFrame comes last in the condition because it changes state: it must run for
            // frames that use the global table and for no others.
            if (!f.Empty() && f.ColorMap.Count() == 0 && table->CountFrame(f)) NeedsTransparent = true;
        }
        if (!table->CountedFrames.empty()) Histograms.push_back(std::move(table));
    }
    for (int i = 0; i < frames.Count(); ++i) {
        TGIFSubImage& f = *frames[i];
        if (f.ColorMap.Count() == 0 || f.Empty()) continue;
        Histograms.push_back(std::make_unique<THistogram>(f.ColorMap));
        if (Histograms.back()->CountFrame(f)) NeedsTransparent = true;
    }
}

void TColorMapOptimizer::MergeEqualColors() {
    std::sort(AllEntries.begin(), AllEntries.end(),
              [](const TUsageEntry* a, const TUsageEntry* b) { return a->ColorKey > b->ColorKey; });
    TUsageEntry* head = nullptr;
    for (TUsageEntry* e : AllEntries) {
        // Sorting has put equal keys side by side, so one pass is enough. Three entries of one
        // colour with 7, 3 and 2 uses leave 12 on the first and 0 on the others, which point
        // straight at it and never form a chain.
        if (head != nullptr && e->ColorKey == head->ColorKey) {
            head->Uses = static_cast<int32_t>(std::min<int64_t>(int64_t(head->Uses) + e->Uses, INT32_MAX));
            e->Uses = 0;
            e->MergedInto = head;
        } else {
            head = e;
        }
    }
}

void TColorMapOptimizer::ChooseColors() {
    std::sort(AllEntries.begin(), AllEntries.end(),
              [](const TUsageEntry* a, const TUsageEntry* b) { return a->Uses > b->Uses; });
    // One index is held back when some frame has transparent pixels. With 300 different colours
    // that gives indices 0 to 254 to the most used, and 45 colours keep NewIndex 256.
    const int limit = NeedsTransparent ? 255 : 256;
    NewCount = 0;
    // Entries dropped as unused never reach this list, so a zero here means merged, and sorting
    // has moved those to the end.
    while (NewCount < limit && NewCount < static_cast<int>(AllEntries.size()) &&
           AllEntries[static_cast<size_t>(NewCount)]->Uses != 0)
        ++NewCount;
    for (int i = 0; i < NewCount; ++i) {
        TUsageEntry& e = *AllEntries[static_cast<size_t>(i)];
        e.NewIndex = i;
        const TGIFColor c = ColorOfKey(e.ColorKey);
        NewColors[size_t(i) * 3] = c.Red;
        NewColors[size_t(i) * 3 + 1] = c.Green;
        NewColors[size_t(i) * 3 + 2] = c.Blue;
    }
    // Duplicates take their colour's index; used colours beyond the limit get none, and the
    // frames that show them keep their own tables.
    for (size_t i = static_cast<size_t>(NewCount); i < AllEntries.size(); ++i) {
        TUsageEntry& e = *AllEntries[i];
        // If the colour itself got no index, this copies 256, and frames showing the duplicate
        // fail the fitting test as well.
        if (e.Uses == 0 && e.MergedInto != nullptr) e.NewIndex = e.MergedInto->NewIndex;
    }
    if (NeedsTransparent) {
        // NewCount is at most 255 here, so the slot fits a byte and its three colour bytes end
        // within the 768 of NewColors.
        TransparentSlot = static_cast<uint8_t>(NewCount);
        NewColors[size_t(NewCount) * 3] = NewColors[size_t(NewCount) * 3 + 1] = NewColors[size_t(NewCount) * 3 + 2] = 0;
        ++NewCount;
    }
}

void TColorMapOptimizer::SetAsideFramesThatDoNotFit() {
    for (auto& h : Histograms) {
        auto& frames = h->CountedFrames;
        // The position advances only past a frame that fits; after an erase the next frame has
        // moved into position k.
        for (size_t k = 0; k < frames.size();) {
            bool fits = true;
            for (int v = 0; v < h->EntryCount && fits; ++v)
                fits = !h->UsedValues[k][size_t(v)] || h->UsageEntries[size_t(v)].NewIndex < 256;
            if (fits) {
                ++k;
                continue;
            }
            const TGIFColorMap& map = *h->SourceMap;
            std::vector<uint8_t> rgb(size_t(map.Count()) * 3);
            for (int i = 0; i < map.Count(); ++i) {
                rgb[size_t(i) * 3] = map[i].Red;
                rgb[size_t(i) * 3 + 1] = map[i].Green;
                rgb[size_t(i) * 3 + 2] = map[i].Blue;
            }
            // The whole table is copied, unshown colours included, so the frame's pixels and
            // transparent index stay valid unchanged. Colours already chosen for the new table are
            // not withdrawn.
            OwnTables.push_back({frames[k], std::move(rgb)});
            frames.erase(frames.begin() + long(k));
            h->UsedValues.erase(h->UsedValues.begin() + long(k));
        }
    }
}

// The background index follows its colour into the new table, which takes the colour in
// when viewers show it and there is room.
void TColorMapOptimizer::KeepBackground(const TGIFColor& background) {
    TGIFColorMap& global = Image.Header->ColorMap;
    int index = global.IndexOfColor(background.Color());
    if (index < 0 && global.Count() < 256 && BackgroundShows(Image)) {
        index = global.AppendColor(background.Color());
        global.Sorted = true;  // an unused colour last keeps the order by use
    }
    Image.Header->BackgroundIndex = static_cast<uint8_t>(std::max(index, 0));
}

void TColorMapOptimizer::InstallColorMap() {
    auto& frames = *Image.Frames;
    // Clearing comes first, since the loop at the end gives the frames set aside their tables
    // back.
    for (int i = 0; i < frames.Count(); ++i) frames[i]->ColorMap.Clear();
    TGIFColorMap& global = Image.Header->ColorMap;
    global.LoadFromRGBTriples(NewColors.data(), NewCount);
    global.Sorted = true;
    for (const TOwnTable& own : OwnTables)
        own.Frame->ColorMap.LoadFromRGBTriples(own.Rgb.data(), int(own.Rgb.size() / 3));
}

void TColorMapOptimizer::RenumberPixels() {
    for (auto& h : Histograms) {
        uint8_t map[256] = {};
        // A NewIndex of 256 would become 0 in the cast, but the frames showing such colours have
        // already been taken out of CountedFrames.
        for (const TUsageEntry* e : h->EntryList) map[e->OldIndex] = static_cast<uint8_t>(e->NewIndex);
        for (TGIFSubImage* f : h->CountedFrames) {
            uint8_t frameMap[256];
            std::copy_n(map, 256, frameMap);
            if (f->Transparent && NeedsTransparent) {
                TGIFGraphicControlExtension* gce = GraphicControlOf(*f);
                // Done on a copy per frame, because frames sharing a table may differ in their
                // transparent index: value 3 can be transparent in one and a colour in another.
                frameMap[gce->TransparentColorIndex()] = TransparentSlot;
                gce->SetTransparentColorIndex(TransparentSlot);
            }
            RemapPixels(f->Pixels, frameMap);
        }
    }
}

}  // namespace tabulon
