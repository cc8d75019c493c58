#pragma once
// Icons (.ico): the entries of the file, each drawn through its mask or alpha; a drawing
// takes the entry nearest its size.
#include <cstdint>
#include <vector>

#include "platform/core/graphics.h"

class QImage;

namespace platform {

class TIcon : public TGraphic {
public:
    // Size of the entry chosen at load (see ChooseEntry).
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    bool Transparent() const override { return true; }
    // Stretches the entry nearest rect's size into rect: opaque pixels replace the canvas, masked
    // ones leave it as it is (or invert it, for a masked non-black colour),
    // and pixels with an alpha channel are blended.
    void Draw(TCanvas& canvas, const TRect& rect) override;
    // Reads the rest of the stream; a damaged file raises EInvalidGraphic.
    void LoadFromStream(TStream& stream) override;
    // Writes the bytes the icon was loaded from.
    void SaveToStream(TStream& stream) override;
    void LoadFromBytes(const uint8_t* data, size_t size);

    // Number of entries in the file and the index of the one chosen at load.
    int EntryCount() const { return entryCount_; }
    int EntryIndex() const { return entryIndex_; }
    // Bits per pixel of the entry chosen at load (32 for PNG entries).
    int BitCount() const { return bitCount_; }
    // The entry as a straight-alpha ARGB picture (masked pixels transparent).
    QImage ToImage() const;
    // The AND mask: a 1-bit picture, white where the icon leaves the background.
    TBitmap AndMask() const override;
    TMaskSource MaskSource() const override { return TMaskSource::AndMask; }

    // Of entries w x h with bits per pixel, the index of the one nearest a
    // width x height drawing: the least difference of the sides, then the
    // most colours, then the larger, then the first.
    struct TEntryInfo {
        int Width = 0, Height = 0, Bits = 0;
    };
    static int NearestEntry(const std::vector<TEntryInfo>& entries, int width, int height);
    // The entry chosen at load: the nearest to 32 x 32.
    static int ChooseEntry(const std::vector<TEntryInfo>& entries) { return NearestEntry(entries, 32, 32); }
    // The index in the file of the entry the last drawing took (-1 before any).
    int DrawnEntryIndex() const { return drawnIndex_; }

private:
    // A usable entry: where its image lies in data_, its header's size and depth.
    struct TStoredEntry {
        size_t Offset = 0, Size = 0;
        bool Png = false;
        TEntryInfo Info;
        int Index = 0;  // in the file's directory
    };
    // An entry's pixels, top-down: colour 0x00RRGGBB and alpha (0 = masked).
    struct TPixels {
        int Width = 0, Height = 0;
        bool HasAlpha = false;
        std::vector<uint32_t> Color;
        std::vector<uint8_t> Alpha;
    };
    void Decode();
    TPixels DecodeEntry(const TStoredEntry& entry) const;
    void DrawPixels(const TPixels& pixels, TCanvas& canvas, const TRect& rect) const;

    std::vector<uint8_t> data_;
    int width_ = 0, height_ = 0;
    int entryCount_ = 0, entryIndex_ = -1, bitCount_ = 0;
    std::vector<TStoredEntry> entries_;
    int chosen_ = -1;  // in entries_
    TPixels pixels_;   // of the chosen entry
    // The other entry last drawn, kept for the next drawing at its size.
    int otherEntry_ = -1;
    TPixels other_;
    int drawnIndex_ = -1;
};

// Registers "ico" with the picture loader (done by default).
void RegisterIconFormat();

}  // namespace platform
