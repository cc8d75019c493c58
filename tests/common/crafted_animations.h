#pragma once
// Animations built in code with the features other GIF writers produce and optimisers trip
// over: transparent indices past the colour table or unused, full tables, more colours than
// one table holds, padded local tables, reserved disposal values, frames restored to the
// background.
#include <cstdint>
#include <random>
#include <vector>

#include "common/gif_test_util.h"
#include "common/sample_animations.h"
#include "gif/extensions.h"
#include "gif/gif_image.h"

namespace test_util {

// A frame of the given pixels with a graphic control; transparent >= 0 sets the index as
// stored, even past the frame's colour table.
inline tabulon::TGIFSubImage* CraftedFrame(tabulon::TGIFImage& image, int left, int top, int w,
                                           std::vector<uint8_t> pixels, int delay, int disposal = 1,
                                           int transparent = -1) {
    tabulon::TGIFSubImage* f = AddFrame(image, left, top, w, int(pixels.size()) / w);
    f->Pixels = std::move(pixels);
    tabulon::TGIFGraphicControlExtension* gce = AddControl(f, delay, disposal);
    if (transparent >= 0) {
        gce->SetTransparent(true);
        gce->TransparentIndex = uint8_t(transparent);
    }
    return f;
}

// Pixels of w x h drawn from the colours [first, first + count), in patches of 4 x 2.
inline std::vector<uint8_t> Patches(int w, int h, int first, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> p(size_t(w) * h);
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 4) {
            const auto v = uint8_t(first + int(rng() % unsigned(count)));
            for (int yy = y; yy < std::min(h, y + 2); ++yy)
                for (int xx = x; xx < std::min(w, x + 4); ++xx) p[size_t(yy) * w + xx] = v;
        }
    return p;
}

// The pixels with the rectangle (x, y, w, h) of a frame of width fw filled with value v.
inline std::vector<uint8_t> Painted(std::vector<uint8_t> p, int fw, int x, int y, int w, int h, uint8_t v) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) p[size_t(yy) * fw + xx] = v;
    return p;
}

// Eight global colours; frames marked transparent with index 200, which no pixel uses and
// the table does not hold, between frames without transparency and one with real transparency.
inline void MakeIndexPastTable(tabulon::TGIFImage& image) {
    SetColors(image.Header->ColorMap, 8);
    const std::vector<uint8_t> base = Patches(24, 16, 0, 8, 3);
    CraftedFrame(image, 0, 0, 24, base, 5, 1, 200);
    CraftedFrame(image, 0, 0, 24, Painted(base, 24, 4, 4, 6, 5, 7), 5, 1, 200);
    CraftedFrame(image, 0, 0, 24, Painted(Painted(base, 24, 4, 4, 6, 5, 7), 24, 12, 2, 8, 8, 0), 6, 1);
    CraftedFrame(image, 2, 2, 20, Painted(Patches(20, 12, 0, 4, 9), 20, 0, 0, 20, 3, 5), 7, 1, 5);
    CraftedFrame(image, 0, 0, 24, Painted(base, 24, 0, 0, 24, 4, 0), 8, 1, 200);
    AddLoop(image);
}

// A 256-entry global table whose entry 255 no pixel uses, while frames name it as their
// transparent index, with and without transparent pixels, and others show entry 0.
inline void MakeUnusedIndex255(tabulon::TGIFImage& image) {
    SetColors(image.Header->ColorMap, 256);
    const std::vector<uint8_t> base = Patches(32, 16, 0, 255, 5);
    CraftedFrame(image, 0, 0, 32, base, 4, 1);
    CraftedFrame(image, 0, 0, 32, Painted(base, 32, 8, 4, 8, 6, 0), 4, 1, 255);
    CraftedFrame(image, 0, 0, 32, Painted(Painted(base, 32, 8, 4, 8, 6, 0), 32, 0, 10, 12, 4, 0), 5, 1);
    CraftedFrame(image, 4, 2, 16, Painted(Patches(16, 8, 0, 20, 8), 16, 2, 2, 5, 3, 255), 6, 1, 255);
    AddLoop(image);
}

// 300 colours over frames with 256-entry local tables: the first frame and the last use 200
// colours, the middle one 100 others, so no single table holds them all.
inline void Make300Colors(tabulon::TGIFImage& image) {
    auto table = [](tabulon::TGIFColorMap& map, int first) {
        std::vector<uint8_t> rgb(768);
        for (int i = 0; i < 256; ++i) {
            const int c = first + i;
            rgb[size_t(i) * 3] = uint8_t(c * 37);
            rgb[size_t(i) * 3 + 1] = uint8_t(c);
            rgb[size_t(i) * 3 + 2] = uint8_t(c >> 8 | (c & 3) << 6);
        }
        map.LoadFromRGBTriples(rgb.data(), 256);
    };
    // Runs of pixels through all colours of a frame.
    auto runs = [](int n, int count, int length) {
        std::vector<uint8_t> p(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = uint8_t(i / length % count);
        return p;
    };
    // The middle frame's colours are the least used.
    const std::vector<uint8_t> base = runs(40 * 24, 200, 4);
    table(CraftedFrame(image, 0, 0, 40, base, 5)->ColorMap, 0);
    table(CraftedFrame(image, 8, 6, 20, runs(20 * 10, 100, 2), 5)->ColorMap, 200);
    table(CraftedFrame(image, 0, 0, 40, Painted(base, 40, 0, 0, 10, 8, 3), 5)->ColorMap, 0);
    AddLoop(image);
}

// 256 global colours, all shown by the first frame; the second changes a patch, the third
// repeats the second.
inline void MakeFullTable(tabulon::TGIFImage& image) {
    SetColors(image.Header->ColorMap, 256);
    std::vector<uint8_t> base(32 * 32);
    for (size_t i = 0; i < base.size(); ++i) base[i] = uint8_t(i * 7 / 4 % 256);
    CraftedFrame(image, 0, 0, 32, base, 5, 1);
    const std::vector<uint8_t> changed = Painted(base, 32, 10, 12, 6, 5, 9);
    CraftedFrame(image, 0, 0, 32, changed, 5, 1);
    CraftedFrame(image, 0, 0, 32, changed, 5, 1);
    AddLoop(image);
}

// 256-entry local tables of which a few dozen entries are used, as some writers pad them; one
// repeats the global table, one is shared by two frames.
inline void MakePaddedLocalTables(tabulon::TGIFImage& image) {
    auto table = [](tabulon::TGIFColorMap& map, int shift) {
        std::vector<uint8_t> rgb(768);
        for (int i = 0; i < 256; ++i) {
            rgb[size_t(i) * 3] = uint8_t(i * 5 + shift);
            rgb[size_t(i) * 3 + 1] = uint8_t(i * 3);
            rgb[size_t(i) * 3 + 2] = uint8_t(255 - i);
        }
        map.LoadFromRGBTriples(rgb.data(), 256);
    };
    table(image.Header->ColorMap, 0);
    const std::vector<uint8_t> base = Patches(36, 20, 0, 60, 21);
    CraftedFrame(image, 0, 0, 36, base, 6, 1);
    table(CraftedFrame(image, 0, 0, 36, Painted(base, 36, 6, 4, 10, 6, 61), 6, 1)->ColorMap, 0);
    table(CraftedFrame(image, 0, 0, 36, Painted(base, 36, 16, 8, 10, 6, 70), 6, 1)->ColorMap, 1);
    table(CraftedFrame(image, 0, 0, 36, Painted(base, 36, 20, 2, 12, 9, 80), 6, 1, 90)->ColorMap, 1);
    AddLoop(image);
}

// Frames with the reserved disposal values 4 to 7, which viewers treat as leaving the frame in
// place, between partial frames over a global table.
inline void MakeReservedDisposal(tabulon::TGIFImage& image) {
    SetColors(image.Header->ColorMap, 16);
    std::vector<uint8_t> screen = Patches(28, 20, 0, 16, 31);
    CraftedFrame(image, 0, 0, 28, screen, 4, 4);
    for (int k = 1; k <= 4; ++k) {
        screen = Painted(screen, 28, 2 * k, k, 5, 4, uint8_t(k));
        CraftedFrame(image, 0, 0, 28, screen, 4, 4 + k % 4);
    }
    AddLoop(image);
}

// Frames restored to the background over an undrawn screen: a bar that grows, each frame drawing
// over all of the one before, then a block that moves, which no frame covers; the last two
// restore the previous picture.
inline void MakeRestoredFrames(tabulon::TGIFImage& image) {
    SetColors(image.Header->ColorMap, 8);
    const int w = 24, h = 10;
    for (int k = 1; k <= 4; ++k)
        CraftedFrame(image, 0, 0, w, Painted(std::vector<uint8_t>(size_t(w) * h, 7), w, 2, 3, 4 * k, 4, 1), 4, 2, 7);
    for (int k = 0; k < 3; ++k)
        CraftedFrame(image, 0, 0, w, Painted(std::vector<uint8_t>(size_t(w) * h, 7), w, 6 * k, 1, 5, 5, 5), 4,
                     k == 0 ? 2 : 3, 7);
    AddLoop(image);
}

}  // namespace test_util
