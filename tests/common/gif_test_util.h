#pragma once
// Helpers of the GIF codec tests: building images in code, decoding with giflib as an oracle,
// and a small standard LZW code reader that records the code widths it sees.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/gif_bytes.h"
#include "common/giflib_oracle.h"
#include "gif/extensions.h"
#include "gif/gif_image.h"
#include "platform/core/streams.h"

namespace test_util {

using Bytes = std::vector<uint8_t>;

inline Bytes Save(tabulon::TGIFImage& image) {
    platform::TMemoryStream s;
    image.SaveToStream(s);
    return s.Bytes();
}

inline tabulon::TGIFSubImage* AddFrame(tabulon::TGIFImage& image, int left, int top, int width, int height) {
    auto* frame = new tabulon::TGIFSubImage(&image);
    image.Frames->Add(frame);
    frame->SetFrameRect(left, top, width, height);
    return frame;
}

// A graphic control with the delay and disposal, added to the frame.
inline tabulon::TGIFGraphicControlExtension* AddControl(tabulon::TGIFSubImage* f, int delay, int disposal = 0) {
    auto* gce = new tabulon::TGIFGraphicControlExtension(f);
    f->Extensions.Add(gce);
    gce->SetDelay(delay);
    gce->SetDisposal(tabulon::TGIFDisposal(disposal));
    return gce;
}

inline void SetColors(tabulon::TGIFColorMap& map, int count) {
    std::vector<uint8_t> rgb(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
        rgb[size_t(i) * 3] = uint8_t(i);
        rgb[size_t(i) * 3 + 1] = uint8_t(255 - i);
        rgb[size_t(i) * 3 + 2] = uint8_t(i * 7);
    }
    map.LoadFromRGBTriples(rgb.data(), count);
}

inline Bytes RandomPixels(size_t n, int colors, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes p(n);
    for (auto& v : p) v = uint8_t(rng() % unsigned(colors));
    return p;
}

// Pixel sequences for coder tests. 300 x 200 runs of varying length in 16 values.
inline Bytes RunsPixels() {
    Bytes runs(300 * 200);
    for (size_t i = 0; i < runs.size(); ++i) runs[i] = uint8_t((i / (1 + i % 53)) % 16);
    return runs;
}
// 400 x 300 grain over a gradient, so about every other pixel ends a string.
inline Bytes GrainPixels() {
    Bytes grain = RandomPixels(400 * 300, 5, 15);
    for (size_t i = 0; i < grain.size(); ++i) grain[i] = uint8_t(grain[i] + (i % 400 + i / 400) / 3);
    return grain;
}
// 400 x 300 flat stretches, grain and noise by turns: a coder switches between its ways, and the
// table fills and clears in each.
inline Bytes TurnsPixels() {
    const Bytes grain = GrainPixels();
    Bytes turns = RandomPixels(400 * 300, 256, 14);
    for (size_t i = 0; i < turns.size(); ++i) {
        if (i / 7000 % 3 == 0) turns[i] = uint8_t(i / 7000);
        if (i / 7000 % 3 == 1) turns[i] = grain[i];
    }
    return turns;
}

// Image data of one frame (minimum code size, sub-blocks, terminator) read as LZW codes with the
// standard decoder's width rules.
struct CodeTrace {
    int MinCodeSize = 0;
    std::vector<int> Codes;
    std::vector<int> Widths;
    std::vector<int> NextFreeAt;  // the decoder's next free entry when each code arrived
    Bytes Pixels;
    std::vector<int> SubBlockSizes;
    bool Terminated = false;
};

inline CodeTrace TraceCodes(const uint8_t* p, size_t size) {
    CodeTrace t;
    size_t pos = 0;
    t.MinCodeSize = p[pos++];
    Bytes data;
    while (pos < size) {
        const int n = p[pos++];
        if (n == 0) {
            t.Terminated = true;
            break;
        }
        t.SubBlockSizes.push_back(n);
        data.insert(data.end(), p + pos, p + std::min(size, pos + size_t(n)));
        pos += size_t(n);
    }
    const int clear = 1 << t.MinCodeSize, end = clear + 1;
    int width = t.MinCodeSize + 1, next = clear + 2;
    std::vector<Bytes> table(4096);
    auto reset = [&] {
        for (int i = 0; i < 4096; ++i) table[size_t(i)] = i < clear ? Bytes{uint8_t(i)} : Bytes{};
        width = t.MinCodeSize + 1;
        next = clear + 2;
    };
    reset();
    size_t bit = 0;
    int prev = -1;
    while (bit + size_t(width) <= data.size() * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            if (data[bit / 8] & (1 << (bit % 8))) code |= 1 << i;
        t.Codes.push_back(code);
        t.Widths.push_back(width);
        t.NextFreeAt.push_back(next);
        if (code == clear) {
            reset();
            prev = -1;
            continue;
        }
        if (code == end) break;
        Bytes entry;
        if (code < next && !table[size_t(code)].empty()) {
            entry = table[size_t(code)];
        } else if (prev >= 0) {
            entry = table[size_t(prev)];
            entry.push_back(table[size_t(prev)][0]);
        } else {
            break;  // invalid
        }
        t.Pixels.insert(t.Pixels.end(), entry.begin(), entry.end());
        if (prev >= 0 && next < 4096) {
            Bytes e = table[size_t(prev)];
            e.push_back(entry[0]);
            table[size_t(next++)] = std::move(e);
            if (next == (1 << width) && width < 12) ++width;
        }
        prev = code;
    }
    return t;
}

}  // namespace test_util
