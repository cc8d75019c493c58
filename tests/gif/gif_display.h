/*
 * Turns GIF bytes into a timeline of pictures, so that two files can be compared by what a viewer
 * sees and not by how their frames are cut. Show reads the bytes through a giflib callback,
 * replays the frames on one screen buffer and records each picture before that frame's disposal is
 * applied. DisplayDifference then walks two such timelines and returns text fit for a test
 * message. Data that giflib cannot read leaves Ok false and the timeline empty, so Ok has to be
 * looked at first.
 */
#pragma once
// What a GIF shows over time, decoded by giflib: every frame composed on the screen with its
// disposal, then runs of equal pictures joined with their delays added.
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gif_test_util.h"

namespace gif_test {

// Drawn pixels have a zero top byte, so no colour equals this value: a pixel drawn black is 0 and
// still differs from an untouched one.
constexpr uint32_t kNothing = 0xFF000000;  // a screen pixel not drawn, or restored to the background

struct Shown {
    std::vector<uint32_t> Picture;  // 0x00BBGGRR per screen pixel
    int Delay = 0;                  // hundredths of a second
};

struct Display {
    bool Ok = false;
    int Frames = 0;
    std::vector<Shown> Timeline;
    int TotalDelay() const {
        int t = 0;
        for (const Shown& s : Timeline) t += s.Delay;
        return t;
    }
};

inline Display Show(const Bytes& data) {
    struct Src {
        const Bytes* d;
        size_t pos;
    } src{&data, 0};
    auto read = [](GifFileType* f, GifByteType* buf, int n) -> int {
        auto* s = static_cast<Src*>(f->UserData);
        const size_t k = std::min(size_t(n), s->d->size() - s->pos);
        std::memcpy(buf, s->d->data() + s->pos, k);
        s->pos += k;
        return int(k);
    };
    Display out;
    int err = 0;
    GifFileType* gif = DGifOpen(&src, read, &err);
    if (gif == nullptr) return out;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &err);
        return out;
    }
    const int W = gif->SWidth, H = gif->SHeight;
    std::vector<uint32_t> screen(size_t(W) * H, kNothing), saved;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& si = gif->SavedImages[i];
        // These defaults stand when a frame has no graphic control extension, since the call below
        // then leaves the block as it is.
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map = si.ImageDesc.ColorMap != nullptr ? si.ImageDesc.ColorMap : gif->SColorMap;
        const int l = si.ImageDesc.Left, t = si.ImageDesc.Top, w = si.ImageDesc.Width, h = si.ImageDesc.Height;
        // The copy has to be taken before the frame is drawn, or the restore below would bring the
        // frame itself back.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = screen;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = si.RasterBits[size_t(y) * w + x];
                if (v == gcb.TransparentColor || l + x >= W || t + y >= H) continue;
                // An index past the map, or a frame with no map at all, is drawn black.
                const GifColorType c = map != nullptr && v < map->ColorCount ? map->Colors[v] : GifColorType{0, 0, 0};
                screen[size_t(t + y) * W + l + x] = uint32_t(c.Red) | uint32_t(c.Green) << 8 | uint32_t(c.Blue) << 16;
            }
        // Comparing before disposal matters: the timeline holds what was on view during the delay,
        // not what is left for the next frame.
        if (!out.Timeline.empty() && out.Timeline.back().Picture == screen)
            out.Timeline.back().Delay += gcb.DelayTime;
        else
            out.Timeline.push_back(Shown{screen, gcb.DelayTime});
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = t; y < std::min(H, t + h); ++y)
                for (int x = l; x < std::min(W, l + w); ++x) screen[size_t(y) * W + x] = kNothing;
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            screen = saved;
        }
    }
    out.Frames = gif->ImageCount;
    out.Ok = true;
    DGifCloseFile(gif, &err);
    return out;
}

// Empty when both show the same pictures for the same times, else where they first differ.
inline std::string DisplayDifference(const Display& a, const Display& b) {
    if (!a.Ok || !b.Ok) return "giflib could not read a file";
    for (size_t i = 0; i < std::min(a.Timeline.size(), b.Timeline.size()); ++i) {
        if (a.Timeline[i].Picture != b.Timeline[i].Picture) return "picture " + std::to_string(i) + " differs";
        if (a.Timeline[i].Delay != b.Timeline[i].Delay)
            return "picture " + std::to_string(i) + " shown for " + std::to_string(a.Timeline[i].Delay) + " and " +
                   std::to_string(b.Timeline[i].Delay);
    }
    // Reached only when the shared pictures agree, so one timeline is the other with more pictures
    // at its end.
    if (a.Timeline.size() != b.Timeline.size())
        return std::to_string(a.Timeline.size()) + " and " + std::to_string(b.Timeline.size()) + " pictures";
    return {};
}

}  // namespace gif_test
