#pragma once
// Icons (.ico): one entry of the file, drawn through its mask or alpha.
#include <cstdint>
#include <vector>

#include "platform/core/graphics.h"

class QImage;

namespace platform {

class TIcon : public TGraphic {
public:
    // Size of the entry shown.
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    bool Transparent() const override { return true; }
    // Stretches the entry into rect: opaque pixels replace the canvas, masked
    // ones leave it as it is (or invert it, for a masked non-black colour),
    // and pixels with an alpha channel are blended.
    void Draw(TCanvas& canvas, const TRect& rect) override;
    // Reads the rest of the stream; a damaged file raises EInvalidGraphic.
    void LoadFromStream(TStream& stream) override;
    // Writes the bytes the icon was loaded from.
    void SaveToStream(TStream& stream) override;
    void LoadFromBytes(const uint8_t* data, size_t size);

    // Number of entries in the file and the index of the one shown.
    int EntryCount() const { return entryCount_; }
    int EntryIndex() const { return entryIndex_; }
    // Bits per pixel of the entry shown (32 for PNG entries).
    int BitCount() const { return bitCount_; }
    // The entry as a straight-alpha ARGB picture (masked pixels transparent).
    QImage ToImage() const;
    // The AND mask: a 1-bit picture, white where the icon leaves the background.
    TBitmap AndMask() const override;
    TMaskSource MaskSource() const override { return TMaskSource::AndMask; }

    // Of entries w x h with bits per pixel, the index of the one shown: the
    // closest to 32 x 32, then the most colours, then the larger, then the first.
    struct TEntryInfo {
        int Width = 0, Height = 0, Bits = 0;
    };
    static int ChooseEntry(const std::vector<TEntryInfo>& entries);

private:
    void Decode();

    std::vector<uint8_t> data_;
    int width_ = 0, height_ = 0;
    int entryCount_ = 0, entryIndex_ = -1, bitCount_ = 0;
    bool hasAlpha_ = false;
    // Per pixel, top-down: colour 0x00RRGGBB and alpha (0 = masked).
    std::vector<uint32_t> color_;
    std::vector<uint8_t> alpha_;
};

// Registers "ico" with the picture loader (done by default).
void RegisterIconFormat();

}  // namespace platform
