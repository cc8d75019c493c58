#pragma once
// Colour tables: the global one of the header and the local one of a frame.
#include <array>
#include <cstdint>
#include <string>

#include "gif/gif_object.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

namespace tabulon {

class TGIFHeader;
class TGIFSubImage;

struct TGIFColor {
    uint8_t Red, Green, Blue;
    // As a colour value, red in the low byte; also the key of colour lookups.
    constexpr platform::TColor Color() const { return platform::RGB(Red, Green, Blue); }
};

// Usage counts of the entries, as (count, index) pairs.
struct TUsageCount {
    int Count;
    int Index;
};
using TColorHistogram = std::array<TUsageCount, 256>;
using TColorRemap = std::array<uint8_t, 256>;

class TGIFColorMap : public TGIFObject {
public:
    ~TGIFColorMap() override = default;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    // 0 for an empty table, else the smallest b >= 1 with 2^b >= Count.
    int Depth() const;
    bool Sorted = false;
    TGIFColor* Entries() { return entries_.data(); }
    const TGIFColor* Entries() const { return entries_.data(); }
    TGIFColor& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
    const TGIFColor& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }

    // Empties the table (the capacity is kept) and clears Sorted.
    void Clear();
    // Sets the number of entries, growing the capacity as needed (at most 256).
    void SetCount(int count);
    // Copies the source first, so a table may load from itself; signals Changed when something was loaded.
    void LoadFromRGBTriples(const uint8_t* rgb, int count);
    // Entries stored blue, green, red, reserved; signals Changed when something was loaded.
    void LoadFromRGBQuads(const uint8_t* bgrx, int count);
    // Up to 256 entries of the palette; signals Changed when something was loaded.
    void LoadFromPaletteHandle(const platform::HPALETTE& palette);
    // The colour table a device-independent picture carries (up to 256 entries); always signals Changed.
    void LoadFromDIBSection(const platform::TBitmap& bitmap);
    // None for an empty table, else a palette of Count entries flagged "no collapse".
    platform::HPALETTE MakePaletteHandle() const;
    // Copies capacity, Count, Sorted and the entries, then signals Changed.
    void Assign(const TGIFColorMap& other);

    // The entry of the colour (red, green, blue compared exactly), or -1: a sorted table is
    // searched from the first entry, an unsorted one from the last.
    int IndexOfColor(platform::TColor color) const;
    // Appends; "Color table overflow" when the table is full. Clears Sorted, signals Changed.
    int AppendColor(platform::TColor color);
    int AddUniqueColor(platform::TColor color);
    // "Invalid color index" outside 0..Count-1; later entries move down. Signals Changed.
    void RemoveColor(int index);
    // An index outside the table warns "Invalid color index" and answers entry 0;
    // "Color table is empty" when there is none.
    platform::TColor ColorAt(int index);

    // Writes the entries padded with zero triples to 2^Depth entries.
    void SaveToStream(platform::TStream& stream) const;
    // Clears, then reads count entries; Sorted is false afterwards. Does not signal Changed.
    void LoadFromStream(platform::TStream& stream, int count);

    virtual void Warn(int severity, const std::string& message) = 0;
    virtual void CountUsage(TColorHistogram& histogram) = 0;
    virtual void RemapIndices(const TColorRemap& map) = 0;
    // Orders the entries by decreasing use, renumbers the pixels and drops unused entries from
    // the end; answers false for a table it leaves alone (fewer than 2 entries).
    virtual bool SortByUse();
    virtual void Changed() = 0;

private:
    void Grow(int count);
    std::array<TGIFColor, 256> entries_{};
    int count_ = 0;
    int capacity_ = 0;
};

class TGIFGlobalColorMap : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader* header) : Header(header) {}
    TGIFHeader* Header;
    void Warn(int severity, const std::string& message) override;
    void CountUsage(TColorHistogram& histogram) override;
    void RemapIndices(const TColorRemap& map) override;
    // Also left alone while the image has no frames.
    bool SortByUse() override;
    // Releases the image's palette.
    void Changed() override;
};

class TGIFLocalColorMap : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage* frame) : Frame(frame) {}
    TGIFSubImage* Frame;
    void Warn(int severity, const std::string& message) override;
    void CountUsage(TColorHistogram& histogram) override;
    void RemapIndices(const TColorRemap& map) override;
    // Releases the frame's palette handle.
    void Changed() override;
};

// Sorts pairs [l, r] by count, largest first (the table sort's own quicksort).
void SortUsage(TColorHistogram& pairs, int l, int r);

}  // namespace tabulon
