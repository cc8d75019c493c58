/*
 * Builds the screen a GIF shows at a given frame by replaying its frames one over another. The
 * constructor lists the frames that hold an image, and frame numbers elsewhere are positions in
 * that list, not the reader's indices. Compose drives the work: at each step it disposes of the
 * frame drawn last, keeps a copy of the screen if the new frame is to be undone later, and draws.
 * The screen, that copy and the composed frame number are valid only together, so a restart resets
 * all three.
 */
#include "finder/gif_animation.h"

#include <algorithm>

#include "finder/gif/gif_image.h"

namespace lumsift {

namespace {
constexpr uint32_t Opaque = 0xFF000000u;

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return Opaque | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

TGIFFrame& FrameOf(TGIFImage& image, int index) { return (*image.Data().Frames)[index]; }
}  // namespace

TGIFAnimation::TGIFAnimation(TGIFImage& image) : image_(image) {
    const int count = image.FrameCount();
    for (int i = 0; i < count; ++i)
        if (FrameOf(image, i).HasImage) frames_.push_back(i);
    const TGIFData& data = image.Data();
    if (const TColorTable* global = data.GlobalColorTable.get(); global && data.BackgroundIndex < global->Count()) {
        const uint8_t* e = global->Bytes().data() + 3 * data.BackgroundIndex;
        background_ = Rgb(e[0], e[1], e[2]);
    }
}

bool TGIFAnimation::Animated() const {
    // Widened before multiplying, since 65535 x 65535 overflows a 32-bit int. A screen of 8192 x
    // 8192 is exactly 2^26 pixels and still passes.
    const int64_t pixels = int64_t(image_.Width()) * image_.Height();
    return frames_.size() > 1 && pixels > 0 && pixels <= MaxScreenPixels;
}

int TGIFAnimation::DelayMs(int frame) const {
    const int hundredths = FrameOf(image_, frames_.at(size_t(frame))).Delay;
    return (hundredths <= 1 ? 10 : hundredths) * 10;
}

int TGIFAnimation::Plays() const {
    const int loops = image_.Data().LoopCount;
    if (loops < 0) return 1;
    return loops == 0 ? 0 : loops + 1;
}

const QImage& TGIFAnimation::Compose(int frame) {
    frame = std::clamp(frame, 0, FrameCount() - 1);
    // A drawn frame cannot be taken off again, so going back needs a fresh screen. Going from
    // frame 2 to 4 disposes of 2, draws 3, disposes of 3 and draws 4.
    if (screen_.isNull() || frame < composed_) {
        screen_ = QImage(image_.Width(), image_.Height(), QImage::Format_RGB32);
        screen_.fill(background_);
        saved_ = QImage();
        composed_ = -1;
    }
    while (composed_ < frame) {
        if (composed_ >= 0) Dispose(composed_);
        ++composed_;
        // Taken after the previous disposal and before drawing. One copy is enough, because
        // Dispose uses it up before the next frame is reached.
        if (FrameOf(image_, frames_[size_t(composed_)]).Disposal == 3) saved_ = screen_.copy();
        Draw(composed_);
    }
    return screen_;
}

void TGIFAnimation::Draw(int frame) {
    TGIFFrame& f = FrameOf(image_, frames_[size_t(frame)]);
    const platform::TBitmap& bitmap = f.Bitmap();
    uint32_t colors[256];
    const std::vector<platform::TPaletteEntry>& table = bitmap.ColorTable();
    for (size_t i = 0; i < 256; ++i)
        colors[i] = i < table.size() ? Rgb(table[i].peRed, table[i].peGreen, table[i].peBlue) : Opaque;
    const int W = screen_.width(), H = screen_.height();
    // A frame that starts right of the screen gets x0 = x1 = W, so its rows draw nothing.
    const int x0 = std::min<int>(f.Left, W), x1 = std::min<int>(f.Left + bitmap.Width(), W);
    const int y1 = std::min<int>(f.Top + bitmap.Height(), H);
    for (int y = f.Top; y < y1; ++y) {
        const uint8_t* in = bitmap.ScanLine(y - f.Top);
        auto* out = reinterpret_cast<uint32_t*>(screen_.scanLine(y));
        for (int x = x0; x < x1; ++x)
            if (const uint8_t v = in[x - f.Left]; v != f.TransparentIndex) out[x] = colors[v];
    }
}

void TGIFAnimation::Dispose(int frame) {
    TGIFFrame& f = FrameOf(image_, frames_[size_t(frame)]);
    if (f.Disposal == 3 && !saved_.isNull()) {
        screen_ = saved_;
        saved_ = QImage();
    } else if (f.Disposal == 2) {
        const int W = screen_.width(), H = screen_.height();
        const int x0 = std::min<int>(f.Left, W), x1 = std::min<int>(f.Left + f.Bitmap().Width(), W);
        const int y1 = std::min<int>(f.Top + f.Bitmap().Height(), H);
        for (int y = f.Top; y < y1; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(screen_.scanLine(y));
            std::fill(out + x0, out + x1, background_);
        }
    }
}

}  // namespace lumsift
