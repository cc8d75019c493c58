#pragma once
// PNG pictures, decoded through Qt into a 32-bit bitmap.
#include <cstdint>
#include <vector>

#include "platform/core/graphics.h"

namespace platform {

class TPNGImage : public TGraphic {
public:
    int Width() const override { return bitmap_.Width(); }
    int Height() const override { return bitmap_.Height(); }
    bool Empty() const override { return bitmap_.Empty(); }
    void Draw(TCanvas& canvas, const TRect& rect) override;
    // Reads the rest of the stream; a damaged picture raises EInvalidGraphic.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    // The decoded pixels (pf32bit; transparent parts over black).
    const TBitmap& Bitmap() const { return bitmap_; }
    const TBitmap* DecodedBitmap() const override { return &bitmap_; }

private:
    std::vector<uint8_t> data_;
    TBitmap bitmap_;
};

}  // namespace platform
