#pragma once
// Colour tables: the global one of the header and the local one of a frame.
#include <array>
#include <cstdint>
#include <string>

#include "gif/gif_object.h"
#include "platform/streams.h"

namespace tabulon {

class TGIFHeader;
class TGIFSubImage;

struct TGIFColor {
    uint8_t Red, Green, Blue;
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

    // Writes the entries padded with zero triples to 2^Depth entries.
    void SaveToStream(platform::TStream& stream) const;
    // Clears, then reads count entries; Sorted is false afterwards. Does not signal Changed.
    void LoadFromStream(platform::TStream& stream, int count);

    virtual void Warn(int severity, const std::string& message) = 0;
    virtual void CountUsage(TColorHistogram& histogram) = 0;
    virtual void RemapIndices(const TColorRemap& map) = 0;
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
    void Changed() override;
};

class TGIFLocalColorMap : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage* frame) : Frame(frame) {}
    TGIFSubImage* Frame;
    void Warn(int severity, const std::string& message) override;
    void CountUsage(TColorHistogram& histogram) override;
    void RemapIndices(const TColorRemap& map) override;
    void Changed() override;
};

}  // namespace tabulon
