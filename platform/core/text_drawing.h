#pragma once
// A line of text drawn on a canvas by the toolkit, lent to the core by a program that links one.
// Without it, drawing text raises ENoTextDrawing.
#include <string>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"

namespace platform {

class ENoTextDrawing : public Exception {
    using Exception::Exception;
};

// Draws text on one line from r's top left in the canvas's font and colour over its brush,
// clipped to r.
using TLineDrawer = void (*)(TCanvas& canvas, const std::string& text, const TRect& r);

// Lends the drawer to the core; null takes it back.
void LendLineDrawer(TLineDrawer drawer);

// Draws through the lent drawer; raises ENoTextDrawing when none is lent.
void DrawLine(TCanvas& canvas, const std::string& text, const TRect& r);

}  // namespace platform
