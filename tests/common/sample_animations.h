#pragma once
// Animations built in code for the optimiser tests and benchmarks: flip-label renders, sliding
// text, noise patches and frames restored to the background or to the previous picture.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/gif_test_util.h"
#include "flip/flip_label.h"
#include "gif/extensions.h"
#include "gif/gif_image.h"
#include "platform/core/canvas.h"
#include "platform/core/graphics.h"
#include "platform/gui/canvas_text.h"

namespace test_util {

// The 216-colour web palette padded to 256 entries with black, as imported frames carry it.
inline void SetWebColors(tabulon::TGIFColorMap& map) {
    uint8_t rgb[768] = {};
    for (int i = 0; i < 216; ++i) {
        rgb[i * 3] = uint8_t(i / 36 * 51);
        rgb[i * 3 + 1] = uint8_t(i / 6 % 6 * 51);
        rgb[i * 3 + 2] = uint8_t(i % 6 * 51);
    }
    map.LoadFromRGBTriples(rgb, 256);
}

inline void AddLoop(tabulon::TGIFImage& image) {
    tabulon::TGIFSubImage* f = (*image.Frames)[0];
    f->Extensions.Add(new tabulon::TGIFAppExtNSLoop(f));
}

// A whole-screen frame of the picture's colours rounded to the web palette.
inline tabulon::TGIFSubImage* AddWebFrame(tabulon::TGIFImage& image, const platform::TBitmap& picture, int delay) {
    auto* f = new tabulon::TGIFSubImage(&image);
    image.Frames->Add(f);
    f->SetFrameRect(0, 0, picture.Width(), picture.Height());
    SetWebColors(f->ColorMap);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const platform::TColor c = picture.Pixel(x, y);
            auto web = [](uint32_t v) { return int((v & 0xFF) + 25) / 51; };
            f->Pixels[size_t(y) * picture.Width() + x] = uint8_t(web(c) * 36 + web(c >> 8) * 6 + web(c >> 16));
        }
    AddControl(f, delay);
    return f;
}

class FlipRenderer : public tabulon::TFlipLabel {
public:
    using TCustomFlipLabel::DrawFrame;
};

// Lines flipping in with the flip label: frames + 1 pictures per line, the last held 2 s.
// Style 0 is the program's start look, style 1 dark text on a light background.
inline void MakeFlipAnimation(tabulon::TGIFImage& image, int width, int height, int lines, int frames, int style) {
    static const char* const kText[] = {"Split-flap signs", "fold line by line", "Departures 12:45",
                                        "Platform 7",       "ON TIME",           "Arrivals",
                                        "Gate B 22",        "Boarding",          "Last call"};
    FlipRenderer label;
    label.SetAutoAnimate(false);
    label.SetCenter(true);
    label.SetColor(style == 0 ? 3684408 : 0xF0F0F0);
    label.SetHingeColor(style == 0 ? 0 : 0x808080);
    platform::TFont font;
    font.Name = "Arial";
    font.Height = -(height * 2 / 3);
    font.Color = style == 0 ? 54741 : 0x202020;
    label.SetFont(font);
    label.SetFrames(frames);
    label.SetHingeSize(style == 0 ? 2 : 4);
    label.SetBounds(0, 0, width, height);
    for (int line = 0; line < lines; ++line) {
        label.SetCurrentFrame(0);
        label.SetCaption(kText[line % 9]);
        label.Update();
        for (int k = 0; k <= frames; ++k) {
            label.DrawFrame(k, true);
            AddWebFrame(image, label.FrameBuffer(), k == frames ? 200 : 4);
        }
    }
    AddLoop(image);
}

// A text line moving left by step pixels per frame.
inline void MakeSlidingText(tabulon::TGIFImage& image, int width, int height, int frames, int step) {
    platform::TBitmap b(width, height, platform::TPixelFormat::pf24bit);
    for (int k = 0; k < frames; ++k) {
        platform::TCanvas& c = b.Canvas();
        c.Brush.Color = 0xFFFFFF;
        c.FillRect(platform::TRect{0, 0, width, height});
        c.Font.Name = "Arial";
        c.Font.Height = -(height / 2);
        c.Font.Color = 0x993300;
        TextOut(c, width - k * step, height / 4, "Sliding text, one step per frame");
        AddWebFrame(image, b, 3 + k % 4);
    }
    AddLoop(image);
}

// A fixed random background with random rectangles of noise changing from frame to frame.
inline void MakeNoisePatches(tabulon::TGIFImage& image, int width, int height, int frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> screen(size_t(width) * height);
    for (auto& p : screen) p = uint8_t(rng() % 6 == 0 ? rng() % 216 : 43);
    for (int k = 0; k < frames; ++k) {
        if (k > 0) {
            const int w = 1 + int(rng() % unsigned(width / 3)), h = 1 + int(rng() % unsigned(height / 3));
            const int x = int(rng() % unsigned(width - w)), y = int(rng() % unsigned(height - h));
            const int colors = k % 3 == 0 ? 216 : 4;
            for (int yy = y; yy < y + h; ++yy)
                for (int xx = x; xx < x + w; ++xx) screen[size_t(yy) * width + xx] = uint8_t(rng() % unsigned(colors) * 7 % 216);
        }
        auto* f = new tabulon::TGIFSubImage(&image);
        image.Frames->Add(f);
        f->SetFrameRect(0, 0, width, height);
        SetWebColors(f->ColorMap);
        f->Pixels = screen;
        AddControl(f, k % 5 == 4 ? 0 : 2 + k % 7);
    }
    AddLoop(image);
}

// Partial frames over one global table with disposal 1, 2 and 3 in turn: sprites whose border
// repeats the screen, transparent borders, frames covering a restored one, repeats of the screen.
inline void MakeDisposalAnimation(tabulon::TGIFImage& image, int width, int height, int frames, unsigned seed) {
    std::mt19937 rng(seed);
    SetWebColors(image.Header->ColorMap);
    image.Header->ColorMap.SetCount(216);
    constexpr uint8_t kClear = 215;
    std::vector<int> screen(size_t(width) * height, -1);
    auto add = [&](int x, int y, int w, int h, int delay, int disposal, bool transparent) {
        auto* f = new tabulon::TGIFSubImage(&image);
        image.Frames->Add(f);
        f->SetFrameRect(x, y, w, h);
        auto* gce = AddControl(f, delay, disposal);
        if (transparent) {
            gce->SetTransparent(true);
            gce->SetTransparentColorIndex(kClear);
        }
        return f;
    };
    // What the screen shows at (x, y), or a colour when nothing is drawn there.
    auto shown = [&](int x, int y) {
        const int v = screen[size_t(y) * width + x];
        return uint8_t(v < 0 ? 100 : v);
    };
    int lastRect[4] = {0, 0, width, height};
    for (int k = 0; k < frames; ++k) {
        const int w = k == 0 ? width : 4 + int(rng() % unsigned(width / 2));
        const int h = k == 0 ? height : 4 + int(rng() % unsigned(height / 2));
        int x = k == 0 ? 0 : int(rng() % unsigned(width - w)), y = k == 0 ? 0 : int(rng() % unsigned(height - h));
        const int type = k == 0 ? -1 : k % 6;
        tabulon::TGIFSubImage* f;
        if (type == 3) {
            // Covers the frame before, which restores what lay beneath it.
            x = std::max(0, lastRect[0] - 2);
            y = std::max(0, lastRect[1] - 1);
            f = add(x, y, std::min(width - x, lastRect[2] + 4), std::min(height - y, lastRect[3] + 2), 3, 3, false);
        } else {
            const int disposal = type == 0 || type == 5 ? 2 : type == 2 ? 3 : 1;
            f = add(x, y, w, h, 1 + k % 5, disposal, type == 1 || type == 5);
        }
        const int fw = f->Width(), fh = f->Height();
        for (int yy = 0; yy < fh; ++yy)
            for (int xx = 0; xx < fw; ++xx) {
                const bool border = yy < 2 || xx < 3 || yy >= fh - 2 || xx >= fw - 3;
                const uint8_t stripe = uint8_t((xx / 3 + k) % 4 * 50 + 1 + (yy & 1));
                uint8_t v = stripe;
                switch (type) {
                    case -1: v = uint8_t((xx / 7 + yy) % 5 * 40); break;
                    case 0: v = border ? shown(x + xx, y + yy) : stripe; break;
                    case 1: v = border ? kClear : rng() % 4 == 0 ? shown(x + xx, y + yy) : stripe; break;
                    case 4: v = shown(x + xx, y + yy); break;
                    case 5: v = border ? kClear : rng() % 3 == 0 ? shown(x + xx, y + yy) : stripe; break;
                    default: break;
                }
                f->Pixels[size_t(yy) * fw + xx] = v;
            }
        // The screen after this frame and its disposal.
        const int disposal = int(static_cast<tabulon::TGIFGraphicControlExtension*>(f->GraphicControl)->Disposal());
        const std::vector<int> before = screen;
        for (int yy = 0; yy < fh; ++yy)
            for (int xx = 0; xx < fw; ++xx) {
                const uint8_t v = f->Pixels[size_t(yy) * fw + xx];
                if (!(f->Transparent && v == kClear)) screen[size_t(f->Top() + yy) * width + f->Left() + xx] = v;
            }
        if (disposal == 3) screen = before;
        if (disposal == 2)
            for (int yy = 0; yy < fh; ++yy)
                for (int xx = 0; xx < fw; ++xx) screen[size_t(f->Top() + yy) * width + f->Left() + xx] = -1;
        lastRect[0] = f->Left();
        lastRect[1] = f->Top();
        lastRect[2] = fw;
        lastRect[3] = fh;
    }
    AddLoop(image);
}

}  // namespace test_util
