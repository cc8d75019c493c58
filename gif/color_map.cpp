#include "gif/color_map.h"

#include <algorithm>
#include <cstring>

#include "gif/extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_items.h"

namespace tabulon {

int TGIFColorMap::Depth() const {
    if (count_ == 0) return 0;
    int b = 1;
    while ((1 << b) < count_) ++b;
    return b;
}

void TGIFColorMap::Grow(int count) {
    if (count <= capacity_) return;
    int c = count <= 16 ? 16 : (count + 31) / 32 * 32;
    capacity_ = std::min(c, 256);
}

void TGIFColorMap::Clear() {
    count_ = 0;
    Sorted = false;
}

void TGIFColorMap::SetCount(int count) {
    count = std::clamp(count, 0, 256);
    Grow(count);
    for (int i = count_; i < count; ++i) entries_[static_cast<size_t>(i)] = TGIFColor{0, 0, 0};
    count_ = count;
}

void TGIFColorMap::LoadFromRGBTriples(const uint8_t* rgb, int count) {
    uint8_t copy[768];
    std::memcpy(copy, rgb, static_cast<size_t>(std::clamp(count, 0, 256)) * 3);
    Clear();
    SetCount(count);
    std::memcpy(entries_.data(), copy, static_cast<size_t>(count_) * 3);
    if (count_ > 0) Changed();
}

void TGIFColorMap::SaveToStream(platform::TStream& stream) const {
    if (count_ == 0) return;
    uint8_t bytes[768] = {};
    std::memcpy(bytes, entries_.data(), static_cast<size_t>(count_) * 3);
    stream.WriteBuffer(bytes, int64_t(3) << Depth());
}

void TGIFColorMap::LoadFromStream(platform::TStream& stream, int count) {
    Clear();
    count = std::clamp(count, 0, 256);
    uint8_t bytes[768];
    ReadCheck(stream, bytes, int64_t(count) * 3);
    SetCount(count);
    std::memcpy(entries_.data(), bytes, static_cast<size_t>(count) * 3);
}

namespace {
void RemapFrame(TGIFSubImage& frame, const TColorRemap& map) {
    for (uint8_t& p : frame.Pixels) p = map[p];
    if (frame.Transparent && frame.GraphicControl != nullptr) {
        TGIFGraphicControlExtension* gce = frame.GraphicControl;
        gce->SetTransparentColorIndex(map[gce->TransparentIndex]);
    }
}
}  // namespace

// ---- global table ----

void TGIFGlobalColorMap::Warn(int severity, const std::string& message) {
    if (Header != nullptr) Header->Warn(severity, message);
}

void TGIFGlobalColorMap::CountUsage(TColorHistogram& histogram) {
    for (int i = 0; i < 256; ++i) histogram[static_cast<size_t>(i)] = TUsageCount{0, i};
    if (Header == nullptr || Header->Image == nullptr) return;
    auto& frames = *Header->Image->Frames;
    for (int f = 0; f < frames.Count(); ++f) {
        TGIFSubImage* frame = frames[f];
        if (&frame->EffectiveColorMap() != this) continue;
        for (uint8_t p : frame->Pixels) ++histogram[p].Count;
    }
}

void TGIFGlobalColorMap::RemapIndices(const TColorRemap& map) {
    if (Header == nullptr || Header->Image == nullptr) return;
    auto& frames = *Header->Image->Frames;
    for (int f = 0; f < frames.Count(); ++f) {
        TGIFSubImage* frame = frames[f];
        if (&frame->EffectiveColorMap() == this) RemapFrame(*frame, map);
    }
}

// Cached palettes come with the container's drawing; nothing to release yet.
void TGIFGlobalColorMap::Changed() {}

// ---- local table ----

void TGIFLocalColorMap::Warn(int severity, const std::string& message) {
    if (Frame != nullptr) Frame->Warn(severity, message);
}

void TGIFLocalColorMap::CountUsage(TColorHistogram& histogram) {
    for (int i = 0; i < 256; ++i) histogram[static_cast<size_t>(i)] = TUsageCount{0, i};
    if (Frame == nullptr) return;
    for (uint8_t p : Frame->Pixels) ++histogram[p].Count;
}

void TGIFLocalColorMap::RemapIndices(const TColorRemap& map) {
    if (Frame != nullptr) RemapFrame(*Frame, map);
}

void TGIFLocalColorMap::Changed() {}

}  // namespace tabulon
