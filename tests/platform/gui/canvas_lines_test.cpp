// One-pixel lines and rotated text boxes on a canvas.
#include <gtest/gtest.h>

#include "platform/core/canvas.h"
#include "platform/core/graphics.h"
#include "platform/gui/canvas_paint.h"
#include "platform/gui/canvas_text.h"

using namespace platform;

namespace {

TBitmap White(int w, int h) {
    TBitmap b(w, h, TPixelFormat::pf32bit);
    b.Canvas().Brush.Color = clWhite;
    b.Canvas().FillRect(Rect(0, 0, w, h));
    return b;
}

TEST(CanvasLines, StraightLinesLeaveOutTheirEndPoint) {
    struct Case {
        int x0, y0, x1, y1;
    };
    // Both directions, across and down, one running off the picture.
    const Case cases[] = {{2, 5, 9, 5}, {9, 5, 2, 5}, {4, 1, 4, 8}, {4, 8, 4, 1}, {6, 3, 6, 40}};
    for (const Case& c : cases) {
        TBitmap b = White(12, 12);
        b.Canvas().Pen.Color = clBlack;
        b.Canvas().MoveTo(c.x0, c.y0);
        LineTo(b.Canvas(), c.x1, c.y1);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                bool on;
                if (c.y0 == c.y1)
                    on = y == c.y0 && (c.x0 < c.x1 ? x >= c.x0 && x < c.x1 : x <= c.x0 && x > c.x1);
                else
                    on = x == c.x0 && (c.y0 < c.y1 ? y >= c.y0 && y < c.y1 : y <= c.y0 && y > c.y1);
                EXPECT_EQ(b.Pixel(x, y), on ? clBlack : clWhite) << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1
                                                                 << " at " << x << "," << y;
            }
    }
}

TEST(CanvasText, RotatedTextBoxTurnsWithTheText) {
    TBitmap b = White(80, 80);
    TCanvas& c = b.Canvas();
    c.Font.Name = "DejaVu Sans";
    c.Font.Height = -12;
    c.Font.Color = clBlack;
    c.Brush.Color = clYellow;
    c.Brush.Style = TBrushStyle::bsSolid;
    const int tw = TextWidth(c, "WW"), th = TextHeight(c, "WW");
    ASSERT_GT(tw, 4);
    c.Font.Escapement = 900;  // reads upwards from (10, 50)
    TextOut(c, 10, 50, "WW");
    // The box now spans x 10 .. 10 + th and y 50 - tw .. 50.
    EXPECT_EQ(b.Pixel(10, 50 - 1), clYellow);
    EXPECT_EQ(b.Pixel(10 + th - 1, 50 - tw), clYellow);
    // Nothing is painted where the unturned box would lie.
    EXPECT_EQ(b.Pixel(10 + tw - 1, 50 + 1), clWhite);
    EXPECT_EQ(b.Pixel(10 + tw - 1, 50 + th - 1), clWhite);
}

}  // namespace
