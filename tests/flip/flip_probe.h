#pragma once
// A flip label with its inner workings opened up for the tests.
#include <cstdint>
#include <string>

#include "flip/flip_label.h"

namespace test_util {

class Probe : public tabulon::TFlipLabel {
public:
    using tabulon::TCustomFlipLabel::DialogChar;
    using tabulon::TCustomFlipLabel::DrawFrame;
    using tabulon::TCustomFlipLabel::FlipTimer;
    using tabulon::TCustomFlipLabel::ImagesTrackSize;
    using tabulon::TCustomFlipLabel::PreviousImage;
    using tabulon::TCustomFlipLabel::RemainingFrames;
    using tabulon::TCustomFlipLabel::RenderTextImage;
    using tabulon::TCustomFlipLabel::ResizeImages;
    using tabulon::TCustomFlipLabel::SetImagesTrackSize;
    using tabulon::TCustomFlipLabel::SetWordWrap;
    using tabulon::TCustomFlipLabel::TextImage;
    using tabulon::TCustomFlipLabel::TimerTick;
    using tabulon::TCustomFlipLabel::WordWrap;

    // With hideText the text picture holds no text whatever the caption.
    bool hideText = false;
    int paints = 0;

protected:
    std::string GetDisplayText() const override { return hideText ? std::string() : tabulon::TFlipLabel::GetDisplayText(); }
    void Paint() override {
        ++paints;
        tabulon::TFlipLabel::Paint();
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

}  // namespace test_util
