#pragma once
// The GIF container: header, frames, coder choice, warnings and progress.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gif/gif_items.h"
#include "platform/graphics.h"

namespace tabulon {

enum : uint8_t { gcLZW = 0, gcRLE = 1 };

using TGIFWarning = std::function<void(TGIFObject* sender, int severity, const std::string& message)>;

class TGIFImage : public platform::TGraphic, public TGIFObject {
public:
    TGIFImage();
    ~TGIFImage() override;

    std::unique_ptr<TGIFHeader> Header;
    std::unique_ptr<TGIFImageList> Frames;
    uint8_t Coder = gcLZW;  // 0 LZW, 1 RLE
    TGIFWarning OnGIFWarning;

    int Width() const override { return Header->LogicalWidth; }
    int Height() const override { return Header->LogicalHeight; }
    bool Empty() const override { return Frames->Count() == 0; }
    // Drawing comes with the painter; nothing is drawn yet.
    void Draw(platform::TCanvas& canvas, const platform::TRect& rect) override;
    void SaveToStream(platform::TStream& stream) override;
    void LoadFromStream(platform::TStream& stream) override;

    // Drops frames and the global table, sets the logical size to 0 x 0 and recomputes the header
    // flags; BackgroundIndex and AspectRatio are kept.
    void Clear();
    // The highest version the frames need, stopping at the first that needs 89a; 0 without frames.
    int RequiredVersion() const;
    // The largest Depth of the global and all local tables.
    int Depth() const;

    // One global colour table holding the colours the frames use, most used first.
    void BuildGlobalColorMap();
    // Rewrites the frames for a smaller file showing the same animation (options: TOptimizeOption).
    void OptimizeFrames(uint8_t options, uint8_t reductionMethod, uint8_t ditherKind, int reductionBits);

    // Passes an item's warning to OnGIFWarning when one is set.
    void Warning(TGIFObject* sender, int severity, const std::string& message);
    void NotifyProgress(TGIFObject* sender, platform::TProgressStage stage, int percent, const std::string& message);
    void NotifyChanged() { Changed(); }

    // Pixels allocated by the load in progress (checked against TGIFSubImage::MaxLoadPixels).
    int64_t LoadedPixels = 0;
};

// step x 100 / total rounded to the nearest integer.
int ProgressPercent(int64_t step, int64_t total);

}  // namespace tabulon
