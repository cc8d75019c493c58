/*
 * Draws a ruler strip with ticks, numbers, a caption and a cursor mark, and lets the mouse roll
 * its scale. Painting asks Ticks for positions computed from the start value and unit size, draws
 * them into a bitmap kept by the control, and copies that bitmap to the widget. Rolling changes
 * the same start value, so the next paint shows the moved scale. Positions along the strip are
 * pixels, and the start value and cursor are in units; the unit price scales only the printed
 * numbers.
 */
#include "maker/ruler.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/core/format_float.h"
#include "platform/gui/canvas_paint.h"
#include "platform/gui/canvas_text.h"

namespace tabulon {

using namespace platform;

namespace {

int Round(double v) { return int(std::llrint(v)); }  // nearest, ties to even

// Where a number's text starts (its reference corner before rotation).
TPoint NumberPlace(TNumberAlign a, TFontRotation r, TOrientation o, int p, int ni, int tw, int th) {
    // p is the tick's pixel along the ruler and ni the indent across it; tw and th are the text's
    // size before rotation. A turned text starts at another corner, so the offsets change with the
    // rotation. Centred on a horizontal ruler with p = 100, tw = 20 and th = 10, unrotated text
    // starts at x = 90. At fr90 it runs upwards, so it starts at x = 95 and a full text width
    // below the indent.
    if (o == orHoriz) {
        switch (a) {
            case naCenter:
                switch (r) {
                    case fr0: return {p - tw / 2, ni - 1};
                    case fr90: return {p - th / 2, ni + tw};
                    case fr180: return {p + tw / 2, ni + th};
                    case fr270: return {p + th / 2, ni};
                }
                break;
            case naBottomRight:
                switch (r) {
                    case fr0: return {p + 2, ni};
                    case fr90: return {p, ni + tw};
                    case fr180: return {p + tw + 1, ni + th};
                    case fr270: return {p + th + 1, ni};
                }
                break;
            case naTopLeft:
                switch (r) {
                    case fr0: return {p - tw, ni};
                    case fr90: return {p - th, ni + tw};
                    case fr180: return {p, ni + th};
                    case fr270: return {p, ni};
                }
                break;
        }
    } else {
        switch (a) {
            case naCenter:
                switch (r) {
                    case fr0: return {ni + 1, p - th / 2};
                    case fr90: return {ni - 1, p + tw / 2 + 1};
                    case fr180: return {ni + tw, p + th / 2 + 1};
                    case fr270: return {ni + th, p - tw / 2 + 1};
                }
                break;
            case naBottomRight:
                switch (r) {
                    case fr0: return {ni + 1, p};
                    case fr90: return {ni, p + tw + 1};
                    case fr180: return {ni + tw, p + th + 1};
                    case fr270: return {ni + th, p + 2};
                }
                break;
            case naTopLeft:
                switch (r) {
                    case fr0: return {ni, p - th};
                    case fr90: return {ni, p - 1};
                    case fr180: return {ni + tw, p};
                    case fr270: return {ni + th, p + 2};
                }
                break;
        }
    }
    return {};
}

// Where the caption starts; w, h are the control's size.
TPoint CaptionPlace(TCaptionAlign a, TFontRotation r, TOrientation o, int c1, int c2, int tw, int th, int w, int h) {
    // c1 is the indent along the ruler and c2 the one across it. caTopLeft measures c1 from the
    // near end, other alignments from the far end: with w = 200, c1 = 4 and tw = 30, unrotated
    // text starts at x = 166 and ends 4 pixels short of the edge.
    if (o == orHoriz) {
        if (a == caTopLeft) switch (r) {
                case fr0: return {c1, c2};
                case fr90: return {c1, c2 + tw};
                case fr180: return {c1 + tw, c2 + th};
                case fr270: return {c1 + th, c2};
            }
        switch (r) {
            case fr0: return {w - c1 - tw, c2};
            case fr90: return {w - c1 - th, c2 + tw};
            case fr180: return {w - c1, c2 + th};
            case fr270: return {w - c1, c2};
        }
    } else {
        if (a == caTopLeft) switch (r) {
                case fr0: return {c2, c1};
                case fr90: return {c2, c1 + tw};
                case fr180: return {c2 + tw, c1 + th};
                case fr270: return {c2 + th, c1};
            }
        switch (r) {
            case fr0: return {c2, h - c1 - th};
            case fr90: return {c2, h - c1};
            case fr180: return {c2 + tw, h - c1};
            case fr270: return {c2 + th, h - c1 - tw};
        }
    }
    return {};
}

}  // namespace

TRuler::TRuler(QWidget* parent) : QWidget(parent) {
    // Paint fills the whole area itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    font_.Name = "Tahoma";
    font_.Height = -9;
    font_.Color = clBlack;
    resize(200, 16);
}

// ---- setters ----

void TRuler::SetCaption(const std::string& v) { Store(caption_, v); }
void TRuler::SetCaptionAlign(TCaptionAlign v) { Store(captionAlign_, v); }
void TRuler::SetCaptionIndent1(int v) { Store(captionIndent1_, v); }
void TRuler::SetCaptionIndent2(int v) { Store(captionIndent2_, v); }
void TRuler::SetColor(TColor v) { Store(color_, v); }
void TRuler::SetFontRotation(TFontRotation v) { Store(fontRotation_, v); }
void TRuler::SetNumberAlign(TNumberAlign v) { Store(numberAlign_, v); }
void TRuler::SetNumberIndent(int v) { Store(numberIndent_, v); }
void TRuler::SetOrientation(TOrientation v) { Store(orientation_, v); }
void TRuler::SetStartValue(double v) { Store(startValue_, v); }
void TRuler::SetTickAlign(TTickAlign v) { Store(tickAlign_, v); }
void TRuler::SetTickSizeBig(int v) { Store(tickSizeBig_, v); }
void TRuler::SetTickSizeMiddle(int v) { Store(tickSizeMiddle_, v); }
void TRuler::SetTickSizeSmall(int v) { Store(tickSizeSmall_, v); }
void TRuler::SetUnitSize(double v) { Store(unitSize_, v); }
void TRuler::SetUnitPrice(double v) { Store(unitPrice_, v); }
// Negative counts become 0 here and in the two setters below.
void TRuler::SetMinorTick(int v) { Store(minorTick_, v < 0 ? 0 : v); }
void TRuler::SetMajorTick(int v) { Store(majorTick_, v < 0 ? 0 : v); }
void TRuler::SetUnitPrecision(int v) { Store(unitPrecision_, v < 0 ? 0 : v); }

// Stores without comparing, so setting an equal font repaints too. While enableRepaint_ is off the
// new font waits for the next repaint from elsewhere.
void TRuler::SetFont(const TFont& v) {
    font_ = v;
    if (enableRepaint_) Invalidate();
}

void TRuler::SetFormating(const std::string& v) {
    formating_ = v;
    if (enableRepaint_) Invalidate();
}

void TRuler::SetCursor(double v) {
    // With the cursor off the value is dropped, not kept for later.
    if (!enableCursor_) return;
    cursor_ = v;
    Invalidate();
}

// ---- painting ----

std::vector<TRulerTick> TRuler::Ticks() const {
    std::vector<TRulerTick> ticks;
    const int n = TicksPerUnit();
    const double step = n > 0 ? unitSize_ / n : 0;
    // No ticks per unit or no unit length: nothing to space the ticks by.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(startValue_)) return ticks;
    // The first tick at or after the start value, in units. With n = 10 and a start of 2.25,
    // ceil(22.5) / 10 gives 2.3.
    const double first = std::ceil(n * startValue_) / n;
    // Begins one unit before that tick, so a number whose tick lies off the near end can still
    // reach into the strip. With a unit of 50 pixels the example starts at (2.3 - 2.25 - 1) * 50 =
    // -47.5.
    double pos = (first - startValue_ - 1) * unitSize_;
    // The tick's place within its unit: 3 in the example. A start of 2.95 gives n itself, which
    // the loop wraps to 0.
    int idx = Round((first - std::floor(startValue_)) * n);
    // The value of the first big tick: ceil(1.25) = 2. The example reaches index 0 after seven
    // steps of 5 pixels, at -12.5, which is where 2 lies when the strip starts at 2.25.
    double unit = std::ceil(startValue_ - 1);
    const int length = Length();
    while (pos < length - 1) {
        if (idx > n - 1) idx = 0;
        TRulerTick t;
        t.Pos = pos;
        t.Index = idx;
        if (idx == 0) {
            t.Kind = TTickKind::Big;
            t.Value = unit * unitPrice_;
            unit += 1;
        } else {
            // Index 0 is already a big tick, so a minorTick_ of 0 gives no middle ticks.
            t.Kind = idx == minorTick_ ? TTickKind::Middle : TTickKind::Small;
        }
        ticks.push_back(t);
        ++idx;
        pos += step;
    }
    return ticks;
}

void TRuler::DrawTick(TCanvas& canvas, int p, int size) const {
    // Ticks grow from one edge towards the other. With a thickness of 16 and a size of 8,
    // taBottomRight runs from 15 to 7, otherwise from 0 to 8.
    const int base = tickAlign_ == taBottomRight ? Thickness() - 1 : 0;
    const int end = tickAlign_ == taBottomRight ? base - size : size;
    if (orientation_ == orHoriz) {
        canvas.MoveTo(p, base);
        LineTo(canvas, p, end);
    } else {
        canvas.MoveTo(base, p);
        LineTo(canvas, end, p);
    }
}

void TRuler::Paint(TCanvas& canvas) {
    const int thickness = Thickness();
    // Tick sizes are percentages of the thickness, rounded down: 60 of 16 pixels gives 9.
    const int big = tickSizeBig_ * thickness / 100, middle = tickSizeMiddle_ * thickness / 100,
              small = tickSizeSmall_ * thickness / 100;
    canvas.Pen.Color = tickColor_;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    TFont f = font_;
    // Escapement counts tenths of a degree, so each rotation step adds a quarter turn.
    f.Escapement = int(fontRotation_) * 900;
    canvas.Font = f;
    canvas.Brush.Color = color_;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect(Rect(0, 0, width(), height()));
    // Measured once, after the font is set, and used for the numbers and the caption alike.
    const int th = TextHeight(canvas, "0");

    for (const TRulerTick& t : Ticks()) {
        const int p = Round(t.Pos);
        switch (t.Kind) {
            case TTickKind::Big: {
                std::string text = FormatFloat(formating_, t.Value);
                // The handler runs before the text is measured, so the placement fits whatever the
                // text holds afterwards.
                if (OnTick) OnTick(this, text, t.Value);
                const int tw = TextWidth(canvas, text);
                const TPoint at = NumberPlace(numberAlign_, fontRotation_, orientation_, p, numberIndent_, tw, th);
                TextOut(canvas, at.X, at.Y, text);
                // Drawn after the number, so the tick stays visible where the two overlap.
                DrawTick(canvas, p, big);
                break;
            }
            case TTickKind::Middle: DrawTick(canvas, p, middle); break;
            case TTickKind::Small: DrawTick(canvas, p, small); break;
        }
    }

    if (!caption_.empty()) {
        const int tw = TextWidth(canvas, caption_);
        const TPoint at = CaptionPlace(captionAlign_, fontRotation_, orientation_, captionIndent1_, captionIndent2_, tw,
                                       th, width(), height());
        canvas.Brush.Color = color_;
        TextOut(canvas, at.X, at.Y, caption_);
    }

    if (enableCursor_) {
        // Uses the same scale as the ticks: a cursor of 3 with a start of 2.25 and 50 pixels per
        // unit lands at 37.5, rounded to 38. The mark is drawn last, over ticks and caption.
        const int c = Round((cursor_ - startValue_) * unitSize_);
        const int base = tickAlign_ == taBottomRight ? thickness - 1 : 0;
        const int bigEnd = tickAlign_ == taBottomRight ? base - big : big;
        if (orientation_ == orHoriz) {
            canvas.MoveTo(c, base);
            LineTo(canvas, c, bigEnd / 2);
        } else {
            canvas.MoveTo(base, c);
            LineTo(canvas, bigEnd / 2, c);
        }
    }
}

const TBitmap& TRuler::Picture() {
    // The bitmap is replaced only when its size or format no longer fits, but its content is
    // redrawn on each call.
    if (picture_.Width() != width() || picture_.Height() != height() || picture_.PixelFormat() != TPixelFormat::pf32bit) {
        picture_ = TBitmap(width(), height(), TPixelFormat::pf32bit);
    }
    Paint(picture_.Canvas());
    return picture_;
}

void TRuler::paintEvent(QPaintEvent*) {
    const TBitmap& b = Picture();
    if (b.Empty()) return;
    // The image wraps the bitmap's memory without copying it, so picture_ must stay unchanged
    // until the drawing is done.
    const QImage view(b.ScanLine(0), b.Width(), b.Height(), b.BytesPerScanLine(), QImage::Format_RGB32);
    QPainter(this).drawImage(0, 0, view);
}

// ---- rolling ----

void TRuler::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    lastPos_ = orientation_ == orHoriz ? x : y;
    if (rollEnabled_) dragging_ = true;
}

void TRuler::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    if (!dragging_) return;
    const int pos = orientation_ == orHoriz ? x : y;
    const int delta = pos - lastPos_;
    // Moves on even when a limit holds the scale, so turning back at the limit rolls at once.
    lastPos_ = pos;
    if (delta != 0) {
        // The scale follows the pointer.
        double next = startValue_ - delta / unitSize_;
        if (rollLimits_.MinValid && next < rollLimits_.Min) next = rollLimits_.Min;
        // The far end of the strip never passes Max.
        const double farthest = rollLimits_.Max - Length() / unitSize_;
        // Applied after Min, so Max wins when the allowed range is shorter than the strip.
        if (rollLimits_.MaxValid && next > farthest) next = farthest;
        if (next != startValue_) {
            // startValue_ still holds the old value while the handler runs, and next overwrites it
            // afterwards. The last argument is the new start in pixels: 2.5 units of 50 give 125.
            if (OnScroll) OnScroll(this, next, Round(next * unitSize_));
            Invalidate();
        }
        startValue_ = next;
    }
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TRuler::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    // Needs a press made with rolling enabled; whether the pointer moved in between makes no
    // difference.
    if (dragging_ && OnClick) OnClick(this);
    dragging_ = false;
}

void TRuler::mousePressEvent(QMouseEvent* e) {
    MouseDown(e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

void TRuler::mouseMoveEvent(QMouseEvent* e) {
    MouseMove(e->modifiers(), int(e->position().x()), int(e->position().y()));
}

void TRuler::mouseReleaseEvent(QMouseEvent* e) {
    MouseUp(e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

// Qt sends a double click in place of the second press, so forwarding it lets that press start a
// roll too.
void TRuler::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

}  // namespace tabulon
