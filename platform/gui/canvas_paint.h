#pragma once
// A canvas painted by the toolkit's painter: rectangles, lines and painter callbacks.
#include <functional>

#include "platform/core/canvas.h"

class QPainter;

namespace platform {

// Runs f with a painter on the canvas's pixels.
void Paint(TCanvas& canvas, const std::function<void(QPainter&)>& f);
// A rectangle filled with the brush and outlined with the pen.
void Rectangle(TCanvas& canvas, const TRect& r);
// A line with the pen from the pen's position to (x, y), which becomes the pen's position.
void LineTo(TCanvas& canvas, int x, int y);

}  // namespace platform
