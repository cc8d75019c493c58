#pragma once
// Text on a canvas, laid out and drawn by the toolkit.
#include <QFont>
#include <string>

#include "platform/core/canvas.h"

namespace platform {

// Text drawing flags.
enum : unsigned {
    DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8, DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800
};

// The toolkit's font for the canvas font (faces resolved to installed ones).
QFont ToQFont(const TFont& font);

// Text at (x, y) in the canvas's font and colour over its brush; the pen moves past the text.
void TextOut(TCanvas& canvas, int x, int y, const std::string& text);
int TextWidth(TCanvas& canvas, const std::string& text);
int TextHeight(TCanvas& canvas, const std::string& text);
// Draws text into r with the DT_ flags; with DT_CALCRECT only measures and sets r's right and
// bottom. Returns the height of the text.
int DrawText(TCanvas& canvas, const std::string& text, TRect& r, unsigned flags);

// Lends the core this text drawing for its single lines (platform/core/text_drawing.h).
void LendTextDrawing();

}  // namespace platform
