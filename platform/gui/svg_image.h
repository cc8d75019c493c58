#pragma once
// Vector pictures (SVG), drawn at any size.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/graphics.h"

class QSvgRenderer;

namespace platform {

class TSvgImage : public TGraphic {
public:
    TSvgImage();
    ~TSvgImage() override;
    // The picture's own size in pixels.
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ <= 0 || height_ <= 0; }
    bool Transparent() const override { return true; }
    TMaskSource MaskSource() const override { return TMaskSource::Drawing; }
    // Renders the picture into rect over what the canvas holds.
    void Draw(TCanvas& canvas, const TRect& rect) override;
    // Reads the rest of the stream; text that is no valid picture raises EInvalidGraphic.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void LoadFromBytes(const uint8_t* data, size_t size);

    // Pictures larger than this on a side are refused.
    static constexpr int kMaxSide = 16384;

private:
    std::vector<uint8_t> data_;
    std::unique_ptr<QSvgRenderer> renderer_;
    int width_ = 0, height_ = 0;
};

}  // namespace platform
