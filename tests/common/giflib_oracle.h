#pragma once
// giflib (test-only) as the oracle of both GIF readers and the writer: a GIF in memory decoded
// into frames of palette indices, or giflib's error, and the one model of what a viewer shows.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace test_util {

// Colours as the class library holds them: red in the low byte, then green, then blue.
inline uint32_t ColorValue(const GifColorType& c) { return uint32_t(c.Red) | uint32_t(c.Green) << 8 | uint32_t(c.Blue) << 16; }

struct DecodedFrame {
    int Left, Top, Width, Height;
    bool Interlaced;
    std::vector<uint8_t> Pixels;  // in row order (giflib de-interlaces)
    std::vector<uint32_t> Colors;  // the frame's colour table (local, else global)
    bool LocalTable = false;       // the frame has a table of its own
    int Transparent = -1;          // transparent index, -1 for none
    int Disposal = 0;
    int Delay = 0;  // hundredths of a second
    int Loop = -1;  // the looping block's count, -1 for none
};

struct Decoded {
    bool Ok = false;
    int Error = 0;
    int Width = 0, Height = 0;
    bool GlobalTable = false;
    uint32_t Background = 0;  // the global table's background colour, black without one
    std::vector<DecodedFrame> Frames;

    // What a viewer shows after each frame: frames drawn over the ones before them (transparent
    // pixels left alone), then disposed of as their graphic control says. Pixels no frame has
    // drawn, and those a frame restored to the background, hold `undrawn`.
    static constexpr uint32_t Unset = 0xFF000000u;
    std::vector<std::vector<uint32_t>> Coalesced(uint32_t undrawn = Unset) const {
        std::vector<std::vector<uint32_t>> shown;
        std::vector<uint32_t> canvas(size_t(Width) * size_t(Height), undrawn);
        for (const DecodedFrame& f : Frames) {
            const std::vector<uint32_t> before = canvas;
            auto each = [&](auto&& pixel) {
                for (int y = 0; y < f.Height; ++y)
                    for (int x = 0; x < f.Width; ++x) {
                        const int sx = f.Left + x, sy = f.Top + y;
                        if (sx < Width && sy < Height)
                            pixel(canvas[size_t(sy) * size_t(Width) + size_t(sx)],
                                  f.Pixels[size_t(y) * size_t(f.Width) + size_t(x)]);
                    }
            };
            each([&](uint32_t& c, uint8_t v) {
                if (v != f.Transparent) c = v < f.Colors.size() ? f.Colors[v] : 0;
            });
            shown.push_back(canvas);
            if (f.Disposal == 2) each([&](uint32_t& c, uint8_t) { c = undrawn; });
            if (f.Disposal == 3) canvas = before;
        }
        return shown;
    }
};

// One frame of indices (in row order) encoded by giflib behind a grey global table of
// `colors` entries (2 to 256), interlaced when asked.
inline std::vector<uint8_t> EncodeWithGiflib(int width, int height, int colors, const std::vector<uint8_t>& rows,
                                             bool interlaced) {
    std::vector<uint8_t> out;
    auto write = [](GifFileType* gif, const GifByteType* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(gif->UserData);
        bytes->insert(bytes->end(), data, data + size);
        return size;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write, &error);
    if (!gif) return {};
    int size = 2;
    while (size < colors) size *= 2;
    std::vector<GifColorType> table(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) table[size_t(i)] = {GifByteType(i), GifByteType(i), GifByteType(i)};
    ColorMapObject* map = GifMakeMapObject(size, table.data());
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr) == GIF_OK;
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int pass = interlaced ? 0 : 3; ok && pass < 4; ++pass)
        for (int y = interlaced ? start[pass] : 0; ok && y < height; y += interlaced ? step[pass] : 1) {
            std::memcpy(line.data(), rows.data() + size_t(y) * size_t(width), size_t(width));
            ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
        }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return ok ? out : std::vector<uint8_t>{};
}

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
        out.GlobalTable = gif->SColorMap != nullptr;
        if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount)
            out.Background = ColorValue(gif->SColorMap->Colors[gif->SBackGroundColor]);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& si = gif->SavedImages[i];
            DecodedFrame f{si.ImageDesc.Left, si.ImageDesc.Top, si.ImageDesc.Width, si.ImageDesc.Height,
                           si.ImageDesc.Interlace, {}, {}};
            f.Pixels.assign(si.RasterBits, si.RasterBits + size_t(f.Width) * size_t(f.Height));
            f.LocalTable = si.ImageDesc.ColorMap != nullptr;
            const ColorMapObject* map = si.ImageDesc.ColorMap ? si.ImageDesc.ColorMap : gif->SColorMap;
            if (map)
                for (int c = 0; c < map->ColorCount; ++c) f.Colors.push_back(ColorValue(map->Colors[c]));
            for (int e = 0; e + 1 < si.ExtensionBlockCount; ++e) {
                const ExtensionBlock& b = si.ExtensionBlocks[e];
                const ExtensionBlock& sub = si.ExtensionBlocks[e + 1];
                if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                    std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && sub.ByteCount >= 3 && sub.Bytes[0] == 1)
                    f.Loop = sub.Bytes[1] | sub.Bytes[2] << 8;
            }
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

}  // namespace test_util
