#pragma once
// One global colour table for all frames: usage tables per colour table, duplicates merged,
// the most used colours kept, pixels renumbered. Frames whose colours do not all fit keep the
// table they had, so no picture changes.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace tabulon {

class TGIFColorMap;
struct TGIFColor;
class TGIFImage;
class TGIFSubImage;

struct TUsageEntry {
    int32_t Uses = 0;        // pixels of this colour; -1 once dropped as unused
    int32_t OldIndex = 0;    // index in the source table
    int32_t NewIndex = 256;  // index in the new global table; 256 while it has none
    uint32_t ColorKey = 0;   // TGIFColor::Color
    TUsageEntry* MergedInto = nullptr;  // the entry of the same colour this one was added to
};

// The usage table of one colour table.
class THistogram {
public:
    explicit THistogram(TGIFColorMap& map);

    TGIFColorMap* SourceMap;  // not owned
    int EntryCount;
    std::vector<TUsageEntry> UsageEntries;  // one per colour, never reallocated
    std::vector<TUsageEntry*> EntryList;    // working order
    std::vector<TGIFSubImage*> CountedFrames;
    std::vector<std::bitset<256>> UsedValues;  // per counted frame: the values its shown pixels hold

    // Adds a frame's pixels; repairs indices beyond the table. Answers whether the frame has
    // transparent pixels; a transparent frame without any loses its transparency.
    bool CountFrame(TGIFSubImage& frame);
    // Orders the entries by use and drops the unused ones; answers the number kept.
    int DropUnused();
};

class TColorMapOptimizer {
public:
    explicit TColorMapOptimizer(TGIFImage& image) : Image(image) {}

    TGIFImage& Image;
    std::vector<std::unique_ptr<THistogram>> Histograms;
    std::vector<TUsageEntry*> AllEntries;
    std::array<uint8_t, 768> NewColors{};
    int NewCount = 0;
    bool NeedsTransparent = false;
    uint8_t TransparentSlot = 0;

    // Answers the number of frames that kept a table of their own.
    int Run();

private:
    void CollectUsage();
    void MergeEqualColors();
    void ChooseColors();
    // Takes the frames with a colour the new table lacks out of renumbering, with copies of their tables.
    void SetAsideFramesThatDoNotFit();
    void InstallColorMap();
    void KeepBackground(const TGIFColor& background);
    void RenumberPixels();

    struct TOwnTable {
        TGIFSubImage* Frame;
        std::vector<uint8_t> Rgb;
    };
    std::vector<TOwnTable> OwnTables;
};

}  // namespace tabulon
