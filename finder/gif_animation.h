#pragma once
// An animated GIF as a viewer plays it: the reader's frames composed on the
// logical screen at their places, transparent pixels leaving what lies below,
// each frame disposed of as its graphic control says before the next.
#include <QImage>
#include <cstdint>
#include <vector>

namespace lumsift {

class TGIFImage;

class TGIFAnimation {
public:
    // Takes the frames that hold an image. The image must outlive the animation.
    explicit TGIFAnimation(TGIFImage& image);

    int FrameCount() const { return int(frames_.size()); }
    // More than one frame, on a screen small enough to compose.
    bool Animated() const;
    // How long frame i stays, in milliseconds: its delay, with 0 and 1
    // hundredths taken as 10, as browsers do.
    int DelayMs(int frame) const;
    // How many times the whole animation plays: once without a looping block,
    // 1 + the block's count with one, 0 for endlessly.
    int Plays() const;

    // The screen after frame i has been drawn, every earlier frame drawn and
    // disposed of before it. Going forward composes only the frames between;
    // going back starts again from frame 0.
    const QImage& Compose(int frame);
    int ComposedFrame() const { return composed_; }

    // Most screen pixels the animation composes (larger screens show frame 0 only).
    static constexpr int64_t MaxScreenPixels = int64_t(1) << 26;

private:
    void Draw(int frame);
    void Dispose(int frame);

    TGIFImage& image_;
    std::vector<int> frames_;  // indices of the reader's frames
    uint32_t background_ = 0xFF000000u;
    QImage screen_;
    QImage saved_;  // what the screen held before a frame that restores it
    int composed_ = -1;
};

}  // namespace lumsift
