/*
 * Keeps a colour table of up to 256 entries and the pixel indices that refer to it in step. The
 * base class edits, searches, sorts and streams the table; through virtual calls it asks the
 * global or local table to count uses, renumber pixels, pass on warnings and drop a cached
 * palette. The global table answers for the header's background index and the frames that use it,
 * the local one for a single frame. Sorting ties these together: uses are counted, pairs ordered,
 * pixels renumbered, and only then are the entries moved.
 */
#include "gif/color_map.h"

#include <algorithm>
#include <cstring>

#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/gif_items.h"
#include "gif/optimize/optimizer_support.h"
#include "gif/reduce/palettes.h"

namespace tabulon {

int TGIFColorMap::Depth() const {
    if (count_ == 0) return 0;
    // Starts at 1, so a single entry still gets one bit. 5 entries give 3, since 4 is too few and
    // 8 is enough; 256 give 8.
    int b = 1;
    while ((1 << b) < count_) ++b;
    return b;
}

void TGIFColorMap::Grow(int count) {
    if (count <= capacity_) return;
    // Capacity is just a number, since entries_ always has room for 256. It goes to 16 first, then
    // to multiples of 32: 17 entries give 32, 33 give 64.
    int c = count <= 16 ? 16 : (count + 31) / 32 * 32;
    capacity_ = std::min(c, 256);
}

void TGIFColorMap::Clear() {
    count_ = 0;
    Sorted = false;
}

void TGIFColorMap::SetCount(int count) {
    count = std::clamp(count, 0, 256);
    Grow(count);
    // Entries added are set to black because Clear resets only the count and leaves old colours in
    // the array.
    for (int i = count_; i < count; ++i) entries_[static_cast<size_t>(i)] = TGIFColor{0, 0, 0};
    count_ = count;
}

void TGIFColorMap::LoadFromRGBTriples(const uint8_t* rgb, int count) {
    uint8_t copy[768];
    std::memcpy(copy, rgb, static_cast<size_t>(std::clamp(count, 0, 256)) * 3);
    Clear();
    SetCount(count);
    std::memcpy(entries_.data(), copy, static_cast<size_t>(count_) * 3);
    if (count_ > 0) Changed();
}

void TGIFColorMap::LoadFromRGBQuads(const uint8_t* bgrx, int count) {
    // The source is read after Clear and SetCount have blackened the entries, so it must lie
    // outside this table. The fourth byte of each quad is ignored.
    Clear();
    SetCount(count);
    for (int i = 0; i < count_; ++i)
        entries_[static_cast<size_t>(i)] = TGIFColor{bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]};
    if (count_ > 0) Changed();
}

void TGIFColorMap::LoadFromPaletteHandle(const platform::HPALETTE& palette) {
    Clear();
    platform::TPaletteEntry e[256];
    SetCount(platform::GetPaletteEntries(palette, 0, 256, e));
    for (int i = 0; i < count_; ++i) entries_[static_cast<size_t>(i)] = TGIFColor{e[i].peRed, e[i].peGreen, e[i].peBlue};
    if (count_ > 0) Changed();
}

void TGIFColorMap::LoadFromDIBSection(const platform::TBitmap& bitmap) {
    Clear();
    const auto& table = bitmap.ColorTable();
    SetCount(static_cast<int>(std::min<size_t>(table.size(), 256)));
    for (int i = 0; i < count_; ++i) {
        const platform::TPaletteEntry& e = table[static_cast<size_t>(i)];
        entries_[static_cast<size_t>(i)] = TGIFColor{e.peRed, e.peGreen, e.peBlue};
    }
    Changed();
}

platform::HPALETTE TGIFColorMap::MakePaletteHandle() const {
    if (count_ == 0) return nullptr;
    std::vector<platform::TPaletteEntry> entries(static_cast<size_t>(count_));
    for (int i = 0; i < count_; ++i) {
        const TGIFColor& c = entries_[static_cast<size_t>(i)];
        entries[static_cast<size_t>(i)] = platform::TPaletteEntry{c.Red, c.Green, c.Blue, PC_NOCOLLAPSE};
    }
    return platform::CreatePalette(std::move(entries));
}

void TGIFColorMap::Assign(const TGIFColorMap& other) {
    // Assigning a table to itself copies nothing but still signals Changed. Sorted may be copied
    // along because the order of the entries is the same.
    if (&other != this) {
        capacity_ = other.capacity_;
        count_ = other.count_;
        Sorted = other.Sorted;
        entries_ = other.entries_;
    }
    Changed();
}

namespace {
bool SameColor(const TGIFColor& e, platform::TColor c) {
    return e.Red == platform::GetRValue(c) && e.Green == platform::GetGValue(c) && e.Blue == platform::GetBValue(c);
}
}  // namespace

int TGIFColorMap::IndexOfColor(platform::TColor color) const {
    // The most used colours of a sorted table come first, so searching from the front finds them
    // soonest. The direction also decides between duplicates: in red, blue, red a search for red
    // gives 0 when sorted and 2 when not.
    if (Sorted) {
        for (int i = 0; i < count_; ++i)
            if (SameColor(entries_[static_cast<size_t>(i)], color)) return i;
    } else {
        for (int i = count_; i-- > 0;)
            if (SameColor(entries_[static_cast<size_t>(i)], color)) return i;
    }
    return -1;
}

int TGIFColorMap::AppendColor(platform::TColor color) {
    // Checked before anything is changed, so a full table stays as it was when this throws.
    if (count_ >= 256) throw GIFException(gifmsg::ColorTableOverflow);
    Grow(count_ + 1);
    entries_[static_cast<size_t>(count_)] =
        TGIFColor{platform::GetRValue(color), platform::GetGValue(color), platform::GetBValue(color)};
    ++count_;
    Sorted = false;
    Changed();
    return count_ - 1;
}

int TGIFColorMap::AddUniqueColor(platform::TColor color) {
    const int index = IndexOfColor(color);
    return index >= 0 ? index : AppendColor(color);
}

void TGIFColorMap::RemoveColor(int index) {
    if (index < 0 || index >= count_) throw GIFException(gifmsg::InvalidColorIndex);
    // Pixels are not renumbered here: one holding a higher index would afterwards show the next
    // colour. Remove an entry only if no pixel uses a later one, as ImportMask does with the last.
    std::copy(entries_.begin() + index + 1, entries_.begin() + count_, entries_.begin() + index);
    --count_;
    Sorted = false;
    Changed();
}

platform::TColor TGIFColorMap::ColorAt(int index) {
    if (index < 0 || index >= count_) {
        // The warning goes out before the empty table is tested, so an empty table both warns and
        // throws.
        Warn(1, gifmsg::InvalidColorIndex);
        if (count_ == 0) throw GIFException(gifmsg::ColorTableEmpty);
        index = 0;
    }
    return entries_[static_cast<size_t>(index)].Color();
}

// Partitions around the middle count, recurses into the left part and loops on the right. Counts
// 1, 5, 3 become 5, 1, 3 and then 5, 3, 1. Entries with equal counts may change places.
void SortUsage(TColorHistogram& pairs, int l, int r) {
    do {
        int i = l, j = r;
        // Continues with l = i while i < r.
        const int pivot = pairs[static_cast<size_t>((l + r) / 2)].Count;
        do {
            while (pairs[static_cast<size_t>(i)].Count > pivot) ++i;
            while (pairs[static_cast<size_t>(j)].Count < pivot) --j;
            if (i <= j) {
                std::swap(pairs[static_cast<size_t>(i)], pairs[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) SortUsage(pairs, l, j);
        l = i;
    } while (l < r);
}

bool TGIFColorMap::SortByUse() {
    if (count_ < 2) return false;
    Sorted = true;
    TColorHistogram pairs;
    CountUsage(pairs);
    // Only the first count_ pairs are sorted; uses of indices beyond the table are counted but
    // take no part.
    SortUsage(pairs, 0, count_ - 1);
    bool ordered = true;
    for (int i = 0; i < count_ && ordered; ++i) ordered = pairs[static_cast<size_t>(i)].Index == i;
    if (ordered) return true;
    // Indices beyond the table (a transparent index there, pixels using it) stay as they are.
    TColorRemap map;
    for (int i = 0; i < 256; ++i) map[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // Maps each old index to its new place. For entries A, B, C used 2, 0 and 7 times, the sorted
    // pairs hold indices 2, 0, 1, so map[2] = 0, map[0] = 1 and map[1] = 2; the table becomes C, A
    // and B is dropped.
    for (int i = 0; i < count_; ++i) map[static_cast<size_t>(pairs[static_cast<size_t>(i)].Index)] = static_cast<uint8_t>(i);
    // Has to run while count_ still has its old value. SetTransparentColorIndex checks against the
    // count, and a transparent index on an unused entry would otherwise be refused and turned into
    // 0.
    RemapIndices(map);
    const std::array<TGIFColor, 256> old = entries_;
    int used = count_;
    for (int i = 0; i < count_; ++i) {
        entries_[static_cast<size_t>(i)] = old[static_cast<size_t>(pairs[static_cast<size_t>(i)].Index)];
        // Counts are in decreasing order, so the first zero marks where the unused tail begins.
        if (pairs[static_cast<size_t>(i)].Count == 0 && used == count_) used = i;
    }
    count_ = used;
    Changed();
    return true;
}

void TGIFColorMap::SaveToStream(platform::TStream& stream) const {
    if (count_ == 0) return;
    uint8_t bytes[768] = {};
    std::memcpy(bytes, entries_.data(), static_cast<size_t>(count_) * 3);
    // Five entries have depth 3, so 3 << 3 = 24 bytes are written: 15 of colours and 9 zeros.
    stream.WriteBuffer(bytes, int64_t(3) << Depth());
}

void TGIFColorMap::LoadFromStream(platform::TStream& stream, int count) {
    Clear();
    count = std::clamp(count, 0, 256);
    uint8_t bytes[768];
    // Read into a buffer before SetCount, so a read that throws leaves the table empty, not half
    // filled.
    ReadCheck(stream, bytes, int64_t(count) * 3);
    SetCount(count);
    std::memcpy(entries_.data(), bytes, static_cast<size_t>(count) * 3);
}

namespace {
void RemapFrame(TGIFSubImage& frame, const TColorRemap& map) {
    for (uint8_t& p : frame.Pixels) p = map[p];
    if (frame.Transparent && frame.GraphicControl != nullptr) {
        TGIFGraphicControlExtension* gce = frame.GraphicControl;
        // An unchanged index is not set again, which spares an index beyond the table the range
        // check, its warning and the reset to 0.
        if (map[gce->TransparentIndex] != gce->TransparentIndex) gce->SetTransparentColorIndex(map[gce->TransparentIndex]);
    }
}
}  // namespace

// ---- global table ----

void TGIFGlobalColorMap::Warn(int severity, const std::string& message) {
    if (Header != nullptr) Header->Warn(severity, message);
}

void TGIFGlobalColorMap::CountUsage(TColorHistogram& histogram) {
    for (int i = 0; i < 256; ++i) histogram[static_cast<size_t>(i)] = TUsageCount{0, i};
    if (Header == nullptr || Header->Image == nullptr) return;
    auto& frames = *Header->Image->Frames;
    for (int f = 0; f < frames.Count(); ++f) {
        TGIFSubImage* frame = frames[f];
        // Frames with a colour table of their own do not count towards the global one.
        if (&frame->EffectiveColorMap() != this) continue;
        for (uint8_t p : frame->Pixels) ++histogram[p].Count;
    }
    // The background colour counts once where viewers show it, so sorting keeps it.
    if (Header->BackgroundIndex < Count() && BackgroundShows(*Header->Image)) ++histogram[Header->BackgroundIndex].Count;
}

void TGIFGlobalColorMap::RemapIndices(const TColorRemap& map) {
    if (Header == nullptr) return;
    // The background index follows its colour even when no image is attached.
    Header->BackgroundIndex = map[Header->BackgroundIndex];
    if (Header->Image == nullptr) return;
    auto& frames = *Header->Image->Frames;
    for (int f = 0; f < frames.Count(); ++f) {
        TGIFSubImage* frame = frames[f];
        if (&frame->EffectiveColorMap() == this) RemapFrame(*frame, map);
    }
}

void TGIFGlobalColorMap::Changed() {
    if (Header != nullptr && Header->Image != nullptr) Header->Image->SetPalette(nullptr);
}

bool TGIFGlobalColorMap::SortByUse() {
    // Without frames no pixel uses the table, so sorting could drop its colours as unused.
    if (Header == nullptr || Header->Image == nullptr || Header->Image->Frames->Count() == 0) return false;
    return TGIFColorMap::SortByUse();
}

// ---- local table ----

void TGIFLocalColorMap::Warn(int severity, const std::string& message) {
    if (Frame != nullptr) Frame->Warn(severity, message);
}

void TGIFLocalColorMap::CountUsage(TColorHistogram& histogram) {
    for (int i = 0; i < 256; ++i) histogram[static_cast<size_t>(i)] = TUsageCount{0, i};
    // Without a frame all counts stay zero; the loop above has already given each pair its index.
    if (Frame == nullptr) return;
    for (uint8_t p : Frame->Pixels) ++histogram[p].Count;
}

void TGIFLocalColorMap::RemapIndices(const TColorRemap& map) {
    if (Frame != nullptr) RemapFrame(*Frame, map);
}

void TGIFLocalColorMap::Changed() {
    if (Frame != nullptr) Frame->SetPalette(nullptr);
}

}  // namespace tabulon
