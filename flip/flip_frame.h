#pragma once
// The frames of a flip, without a control: the geometry of frame k and the
// composition of its rows from the previous picture and the text picture.
// The flip label, the render and the benchmark all compose frames here.
#include <array>

#include "platform/core/graphics.h"

namespace tabulon {

// Geometry of frame k of a flip of f frames on a picture of height h.
enum class TFlapPhase { Falling, EdgeOn, Rising };
struct TFrameGeometry {
    double Theta = 0;  // 0 at frame 0, pi at frame f
    int FlapHeight = 0;
    TFlapPhase Phase = TFlapPhase::Falling;
};
TFrameGeometry FrameGeometry(int k, int f, int h);

// One band of a frame: target rows [Top, Top + Rows) take source rows
// [SourceTop, SourceTop + SourceRows), shrunk when Rows < SourceRows.
enum class TFrameSource { Text, Previous };
struct TFrameBand {
    TFrameSource Source = TFrameSource::Text;
    int SourceTop = 0, SourceRows = 0;
    int Top = 0, Rows = 0;
};

// The bands of frame k in drawing order. Without `full` the bands of the old
// lower half are left out: frames drawn in order already hold them.
struct TFrameLayout {
    TFrameGeometry Geometry;
    std::array<TFrameBand, 3> Bands;
    int Count = 0;
};
TFrameLayout FrameLayout(int k, int f, int h, bool full);

// Composes frame k of f for a w x h control into buffer (the layout's rows
// only, w pixels wide) from the previous picture and the text picture.
void ComposeFrame(platform::TBitmap& buffer, const platform::TBitmap& text, const platform::TBitmap& previous, int k,
                  int f, int w, int h, bool full);

}  // namespace tabulon
