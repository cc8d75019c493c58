#pragma once
// What a GIF shows over time, decoded by giflib: every frame composed on the screen with its
// disposal, then runs of equal pictures joined with their delays added.
#include <cstdint>
#include <string>
#include <vector>

#include "gif_test_util.h"

namespace test_util {

constexpr uint32_t kNothing = Decoded::Unset;  // a screen pixel not drawn, or disposed of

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
    const Decoded decoded = DecodeWithGiflib(data);
    Display out;
    if (!decoded.Ok) return out;
    const std::vector<std::vector<uint32_t>> pictures = decoded.Coalesced();
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int delay = decoded.Frames[i].Delay;
        if (!out.Timeline.empty() && out.Timeline.back().Picture == pictures[i])
            out.Timeline.back().Delay += delay;
        else
            out.Timeline.push_back(Shown{pictures[i], delay});
    }
    out.Frames = int(decoded.Frames.size());
    out.Ok = true;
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
    if (a.Timeline.size() != b.Timeline.size())
        return std::to_string(a.Timeline.size()) + " and " + std::to_string(b.Timeline.size()) + " pictures";
    return {};
}

}  // namespace test_util
