#pragma once
// A flip label with its inner workings opened up for the tests.
#include <cstdint>
#include <string>

#include "flip/flip_label.h"

namespace tabulon::testing {

class Probe : public TFlipLabel {
public:
    using TCustomFlipLabel::DialogChar;
    using TCustomFlipLabel::DrawFrame;
    using TCustomFlipLabel::FlipTimer;
    using TCustomFlipLabel::ImagesTrackSize;
    using TCustomFlipLabel::PreviousImage;
    using TCustomFlipLabel::RemainingFrames;
    using TCustomFlipLabel::RenderTextImage;
    using TCustomFlipLabel::ResizeImages;
    using TCustomFlipLabel::SetImagesTrackSize;
    using TCustomFlipLabel::SetWordWrap;
    using TCustomFlipLabel::TextImage;
    using TCustomFlipLabel::TimerTick;
    using TCustomFlipLabel::WordWrap;

    // With hideText the text picture holds no text whatever the caption.
    bool hideText = false;
    int paints = 0;

protected:
    std::string GetDisplayText() const override { return hideText ? std::string() : TFlipLabel::GetDisplayText(); }
    void Paint() override {
        ++paints;
        TFlipLabel::Paint();
    }
};

// The colour of row y when the whole row has one colour, else -1.
inline int64_t RowColour(const platform::TBitmap& b, int y) {
    const platform::TColor c = b.Pixel(0, y);
    for (int x = 1; x < b.Width(); ++x)
        if (b.Pixel(x, y) != c) return -1;
    return c;
}

inline bool SamePixels(const platform::TBitmap& a, const platform::TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

}  // namespace tabulon::testing
