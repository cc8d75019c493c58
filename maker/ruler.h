/*
 * Declares a Qt widget that keeps the settings of a rollable scale strip and draws its ticks and
 * numbers into a bitmap. A setting changed through Store reaches the screen by way of Invalidate,
 * which asks Qt for a later paint, whereas Picture() paints at once. The mouse methods are public
 * beside the protected Qt handlers, so rolling can also be driven by plain calls with control
 * coordinates. The orientation decides which side of the widget counts as the strip's length, and
 * Length, Thickness and TicksPerUnit hold that choice for both directions.
 */
#pragma once
// A scale strip with ticks and numbers that can be rolled along by dragging
// it like a tape measure. The strip is drawn into a bitmap of the control's
// size, which the widget shows.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "flip/control_events.h"
#include "platform/core/canvas.h"
#include "platform/core/graphics.h"

namespace tabulon {

enum TCaptionAlign { caTopLeft, caBottomRight };
enum TFontRotation { fr0, fr90, fr180, fr270 };
enum TNumberAlign { naCenter, naBottomRight, naTopLeft };
enum TOrientation { orHoriz, orVert };
enum TTickAlign { taBottomRight, taTopLeft };

// Bounds for rolling.
struct TValRange {
    // Each bound has its own flag, so one side can be limited while the other stays open, and 0 or
    // a negative number remains an ordinary bound. Both flags start off, whatever Min and Max
    // hold.
    bool MinValid = false;
    double Min = 0;
    bool MaxValid = false;
    double Max = 100.0;
};

using TTick = std::function<void(QObject* sender, std::string& tickValue, double value)>;
using TRScroll = std::function<void(QObject* sender, double& rulerStart, int leftPos)>;

enum class TTickKind { Small, Middle, Big };
struct TRulerTick {
    double Pos = 0;  // along the strip, before rounding
    int Index = 0;   // within the unit
    TTickKind Kind = TTickKind::Small;
    double Value = 0;  // the printed value of a big tick
};

class TRuler : public QWidget {
    Q_OBJECT

public:
    explicit TRuler(QWidget* parent = nullptr);

    // ---- properties ----
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    TCaptionAlign CaptionAlign() const { return captionAlign_; }
    void SetCaptionAlign(TCaptionAlign v);
    int CaptionIndent1() const { return captionIndent1_; }
    void SetCaptionIndent1(int v);
    int CaptionIndent2() const { return captionIndent2_; }
    void SetCaptionIndent2(int v);
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor v);
    bool EnableRepaint() const { return enableRepaint_; }
    // While the flag is off, Store keeps new values but asks for no paint. Switching it on again
    // does not make up for the skipped requests; the changes show with the next paint.
    void SetEnableRepaint(bool v) { enableRepaint_ = v; }
    bool EnableCursor() const { return enableCursor_; }
    void SetEnableCursor(bool v) { enableCursor_ = v; }
    const platform::TFont& Font() const { return font_; }
    void SetFont(const platform::TFont& v);
    TFontRotation FontRotation() const { return fontRotation_; }
    void SetFontRotation(TFontRotation v);
    TNumberAlign NumberAlign() const { return numberAlign_; }
    void SetNumberAlign(TNumberAlign v);
    int NumberIndent() const { return numberIndent_; }
    void SetNumberIndent(int v);
    TOrientation Orientation() const { return orientation_; }
    void SetOrientation(TOrientation v);
    bool RollEnabled() const { return rollEnabled_; }
    void SetRollEnabled(bool v) { rollEnabled_ = v; }
    // Hands out the limits themselves, so a caller can alter one bound in place. Neither this nor
    // SetRollLimits moves startValue_ or asks for a paint.
    TValRange& RollLimits() { return rollLimits_; }
    void SetRollLimits(const TValRange& v) { rollLimits_ = v; }
    double StartValue() const { return startValue_; }
    void SetStartValue(double v);
    double Cursor() const { return cursor_; }
    void SetCursor(double v);
    TTickAlign TickAlign() const { return tickAlign_; }
    void SetTickAlign(TTickAlign v);
    platform::TColor TickColor() const { return tickColor_; }
    void SetTickColor(platform::TColor v) { tickColor_ = v; }
    int TickSizeBig() const { return tickSizeBig_; }
    void SetTickSizeBig(int v);
    int TickSizeMiddle() const { return tickSizeMiddle_; }
    void SetTickSizeMiddle(int v);
    int TickSizeSmall() const { return tickSizeSmall_; }
    void SetTickSizeSmall(int v);
    double UnitSize() const { return unitSize_; }
    void SetUnitSize(double v);
    double UnitPrice() const { return unitPrice_; }
    void SetUnitPrice(double v);
    int MinorTick() const { return minorTick_; }
    void SetMinorTick(int v);
    int MajorTick() const { return majorTick_; }
    void SetMajorTick(int v);
    int UnitPrecision() const { return unitPrecision_; }
    void SetUnitPrecision(int v);
    const std::string& Formating() const { return formating_; }
    void SetFormating(const std::string& v);
    // The text lives in the widget's tool tip, not in a field of the ruler, so a direct setToolTip
    // changes it as well.
    std::string Hint() const { return toolTip().toStdString(); }
    void SetHint(const std::string& v) { setToolTip(QString::fromStdString(v)); }
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v) { parentShowHint_ = v; }
    // Qt also reports a widget as disabled while its parent is, so this can answer false right
    // after SetEnabled(true).
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool v) { setEnabled(v); }

    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown, OnMouseUp;  // published; the ruler never calls them
    TNotifyEvent OnClick;
    // The text comes by reference and the value by copy, so a handler can rewrite the text but not
    // the value.
    TTick OnTick;
    TRScroll OnScroll;

    // The ticks a paint draws, in order (OnTick is not called).
    std::vector<TRulerTick> Ticks() const;
    // Paints the strip now and answers the picture.
    const platform::TBitmap& Picture();

    // The mouse, as the widget's events deliver it (x, y in the control).
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    bool Dragging() const { return dragging_; }

protected:
    // Asks for a paint (setters call it when EnableRepaint is on).
    virtual void Invalidate() { update(); }
    void Paint(platform::TCanvas& canvas);

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // QWidget's own handler treats a double click as another press; this override takes the place
    // of that.
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // Writes a property and asks for a paint only if the value really changes: setting a unit size
    // of 50.0 over 50.0 returns at once. The field is written before Invalidate, so an override
    // that paints immediately sees the new value. Both arguments must have the same type, with ==
    // defined; a string literal for a std::string field does not compile.
    template <typename T>
    void Store(T& field, const T& v) {
        if (field == v) return;
        field = v;
        if (enableRepaint_) Invalidate();
    }
    // Read from the widget at each call, so a resize needs no bookkeeping. A widget of 300 by 40
    // has length 300 and thickness 40 when horizontal, and length 40 and thickness 300 when
    // vertical.
    int Length() const { return orientation_ == orHoriz ? width() : height(); }
    int Thickness() const { return orientation_ == orHoriz ? height() : width(); }
    // Only a horizontal strip follows majorTick_; a vertical one is fixed at 10. With majorTick_
    // at 4 the answers are 4 and 10.
    int TicksPerUnit() const { return orientation_ == orHoriz ? majorTick_ : 10; }
    void DrawTick(platform::TCanvas& canvas, int p, int size) const;

    std::string caption_;
    TCaptionAlign captionAlign_ = caTopLeft;
    int captionIndent1_ = 0, captionIndent2_ = 0;
    platform::TColor color_ = platform::clYellow;
    bool enableRepaint_ = true;
    bool enableCursor_ = false;
    platform::TFont font_;
    TFontRotation fontRotation_ = fr0;
    TNumberAlign numberAlign_ = naCenter;
    int numberIndent_ = 0;
    TOrientation orientation_ = orHoriz;
    bool rollEnabled_ = false;
    TValRange rollLimits_;
    double startValue_ = 0;
    double cursor_ = 0;
    TTickAlign tickAlign_ = taBottomRight;
    platform::TColor tickColor_ = platform::clBlack;
    int tickSizeBig_ = 45, tickSizeMiddle_ = 35, tickSizeSmall_ = 15;
    double unitSize_ = 50.0;
    double unitPrice_ = 1.0;
    int minorTick_ = 5, majorTick_ = 10, unitPrecision_ = 0;
    std::string formating_ = "#.#";
    bool parentShowHint_ = true;

    // Has to be remembered between calls, since MouseMove is told no button.
    bool dragging_ = false;
    int lastPos_ = 0;
    platform::TBitmap picture_;
};

}  // namespace tabulon
