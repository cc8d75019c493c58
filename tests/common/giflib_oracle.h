#pragma once
// giflib (test-only) as the oracle of both GIF readers and the writer: a GIF in memory decoded
// into frames of palette indices, or giflib's error.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace giftest_oracle {

// Colours as the class library holds them: red in the low byte, then green, then blue.
inline uint32_t ColorValue(const GifColorType& c) { return uint32_t(c.Red) | uint32_t(c.Green) << 8 | uint32_t(c.Blue) << 16; }

struct DecodedFrame {
    int Left, Top, Width, Height;
    bool Interlaced;
    std::vector<uint8_t> Pixels;  // in row order (giflib de-interlaces)
    std::vector<uint32_t> Colors;  // the frame's colour table (local, else global)
    int Transparent = -1;          // transparent index, -1 for none
    int Disposal = 0;
    int Delay = 0;  // hundredths of a second
};

struct Decoded {
    bool Ok = false;
    int Error = 0;
    int Width = 0, Height = 0;
    uint32_t Background = 0;  // the global table's background colour, black without one
    std::vector<DecodedFrame> Frames;

    // The logical screen with frame i at its place: the background where the frame does not
    // reach and at its transparent pixels; indices outside the table are black.
    std::vector<uint32_t> Screen(size_t i) const {
        std::vector<uint32_t> out(size_t(Width) * size_t(Height), Background);
        const DecodedFrame& f = Frames.at(i);
        for (int y = 0; y < f.Height; ++y)
            for (int x = 0; x < f.Width; ++x) {
                const int sx = f.Left + x, sy = f.Top + y;
                if (sx >= Width || sy >= Height) continue;
                const uint8_t v = f.Pixels[size_t(y) * size_t(f.Width) + size_t(x)];
                out[size_t(sy) * size_t(Width) + size_t(sx)] =
                    v == f.Transparent ? Background : v < f.Colors.size() ? f.Colors[v] : 0;
            }
        return out;
    }

    // What a viewer shows after each frame: frames drawn over the ones before them (transparent
    // pixels left alone), then disposed of as their graphic control says. Pixels no frame has
    // drawn hold Unset.
    static constexpr uint32_t Unset = 0xFF000000u;
    std::vector<std::vector<uint32_t>> Coalesced() const {
        std::vector<std::vector<uint32_t>> shown;
        std::vector<uint32_t> canvas(size_t(Width) * size_t(Height), Unset);
        for (const DecodedFrame& f : Frames) {
            const std::vector<uint32_t> before = canvas;
            auto each = [&](auto&& pixel) {
                for (int y = 0; y < f.Height; ++y)
                    for (int x = 0; x < f.Width; ++x) {
                        const int sx = f.Left + x, sy = f.Top + y;
                        if (sx < Width && sy < Height)
                            pixel(canvas[size_t(sy) * size_t(Width) + size_t(sx)],
                                  f.Pixels[size_t(y) * size_t(f.Width) + size_t(x)], size_t(sy) * size_t(Width) + size_t(sx));
                    }
            };
            each([&](uint32_t& c, uint8_t v, size_t) {
                if (v != f.Transparent) c = v < f.Colors.size() ? f.Colors[v] : 0;
            });
            shown.push_back(canvas);
            if (f.Disposal == 2) each([&](uint32_t& c, uint8_t, size_t) { c = Unset; });
            if (f.Disposal == 3) canvas = before;
        }
        return shown;
    }
};

inline Decoded DecodeWithGiflib(const std::vector<uint8_t>& data) {
    struct Src {
        const std::vector<uint8_t>* d;
        size_t pos;
    } src{&data, 0};
    auto read = [](GifFileType* f, GifByteType* buf, int n) -> int {
        auto* s = static_cast<Src*>(f->UserData);
        const size_t k = std::min(size_t(n), s->d->size() - s->pos);
        std::memcpy(buf, s->d->data() + s->pos, k);
        s->pos += k;
        return int(k);
    };
    Decoded out;
    int err = 0;
    GifFileType* gif = DGifOpen(&src, read, &err);
    if (gif == nullptr) {
        out.Error = err;
        return out;
    }
    if (DGifSlurp(gif) == GIF_OK) {
        out.Ok = true;
        out.Width = gif->SWidth;
        out.Height = gif->SHeight;
        if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount)
            out.Background = ColorValue(gif->SColorMap->Colors[gif->SBackGroundColor]);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& si = gif->SavedImages[i];
            DecodedFrame f{si.ImageDesc.Left, si.ImageDesc.Top, si.ImageDesc.Width, si.ImageDesc.Height,
                           si.ImageDesc.Interlace, {}, {}, -1};
            f.Pixels.assign(si.RasterBits, si.RasterBits + size_t(f.Width) * size_t(f.Height));
            const ColorMapObject* map = si.ImageDesc.ColorMap ? si.ImageDesc.ColorMap : gif->SColorMap;
            if (map)
                for (int c = 0; c < map->ColorCount; ++c) f.Colors.push_back(ColorValue(map->Colors[c]));
            GraphicsControlBlock gcb;
            if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
                f.Transparent = gcb.TransparentColor;
                f.Disposal = gcb.DisposalMode;
                f.Delay = gcb.DelayTime;
            }
            out.Frames.push_back(std::move(f));
        }
    } else {
        out.Error = gif->Error;
    }
    DGifCloseFile(gif, &err);
    return out;
}

}  // namespace giftest_oracle
