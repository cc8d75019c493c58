#pragma once
// The flip label: a label that shows its caption as a split-flap sign. A new
// caption folds in around a horizontal hinge in the middle of the control,
// frame by frame, driven by the label's own timer; any single frame of a flip
// can also be drawn on demand through CurrentFrame.
//
// All drawing goes to off-screen bitmaps. DrawFrame composes a frame in
// FrameBuffer and copies it to the label's surface (Canvas()), a bitmap the
// widget shows in one copy per paint, so nothing flickers and the shown frame
// is available as pixels with or without a display.
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "flip/control_events.h"
#include "flip/flip_frame.h"
#include "platform/core/canvas.h"
#include "platform/core/graphics.h"
#include "platform/timer.h"

class QShortcut;

namespace tabulon {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TDragMode { dmManual, dmAutomatic };

// Fired when a flip has finished.
using TDone = TNotifyEvent;

class TCustomFlipLabel : public QWidget {
    Q_OBJECT

public:
    explicit TCustomFlipLabel(QWidget* parent = nullptr);
    ~TCustomFlipLabel() override;

    // The label's drawing surface: the picture it shows, W x H.
    platform::TCanvas& Canvas() {
        SyncSurface();
        return screen_.Canvas();
    }
    const platform::TBitmap& Surface() {
        SyncSurface();
        return screen_;
    }
    // The frame last composed by DrawFrame (what the label shows, except right
    // after a flip was interrupted, when the surface shows the interrupted target).
    const platform::TBitmap& FrameBuffer() const { return frameBuffer_; }

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
        Invalidate();
    }

    // Asks for a paint: the text picture is rendered again at the next paint.
    void Invalidate();
    // Runs a pending paint now, also when the label is not on screen.
    void Update();
    void Repaint() {
        Invalidate();
        Update();
    }

    // Property loading: while loading, ResizeImages does nothing; Loaded ends
    // loading and sizes the working pictures to the control.
    void BeginLoading() { loading_ = true; }
    virtual void Loaded();
    bool Loading() const { return loading_; }

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on) { setEnabled(on); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool on) { setVisible(on); }

    // Mouse events, inherited by every label.
    TNotifyEvent OnClick, OnDblClick;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    // ---- properties (TFlipLabel publishes them) ----
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool AutoAnimate() const { return autoAnimate_; }
    void SetAutoAnimate(bool v);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    bool Center() const { return center_; }
    void SetCenter(bool v) { center_ = v; }
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor v);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    int CurrentFrame() const { return currentFrame_; }
    void SetCurrentFrame(int v);
    platform::TColor HingeColor() const { return hingeColor_; }
    void SetHingeColor(platform::TColor v);
    QWidget* FocusControl() const { return focusControl_.data(); }
    void SetFocusControl(QWidget* v) { focusControl_ = v; }
    const platform::TFont& Font() const { return font_; }
    void SetFont(const platform::TFont& v);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    int Frames() const { return frames_; }
    // At least 1: the frame geometry divides by the frame count.
    void SetFrames(int v) { frames_ = v < 1 ? 1 : v; }
    int HingeSize() const { return hingeSize_; }
    void SetHingeSize(int v);
    int Interval() const { return interval_; }
    void SetInterval(int v);
    // The background picture; loading into it directly does not repaint.
    platform::TBitmap& picture() { return picture_; }
    void SetPicture(const platform::TBitmap* v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign v);
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode v) { dragMode_ = v; }
    Qt::CursorShape DragCursor() const { return dragCursor_; }
    void SetDragCursor(Qt::CursorShape v) { dragCursor_ = v; }
    QMenu* PopupMenu() const { return popupMenu_.data(); }
    void SetPopupMenu(QMenu* v) { popupMenu_ = v; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) {
        showHint_ = v;
        parentShowHint_ = false;
    }
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v) { parentShowHint_ = v; }
    std::string Hint() const { return toolTip().toStdString(); }
    void SetHint(const std::string& v) { setToolTip(QString::fromStdString(v)); }
    TDone OnDone;

    // ---- behaviour ----
    virtual std::string GetDisplayText() const { return caption_; }
    bool ImagesTrackSize() const { return imagesTrackSize_; }
    virtual void SetImagesTrackSize(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }

    // Renders the text picture; with no flip running, draws CurrentFrame.
    virtual void Paint();
    // Draws background picture, text and hinge into TextImage; with
    // DT_CALCRECT in flags it only measures the text into rect.
    void RenderTextImage(platform::TRect& rect, unsigned flags);
    // Composes frame k in FrameBuffer and shows it; full draws every region,
    // otherwise the old lower half is taken to be in FrameBuffer already.
    void DrawFrame(int k, bool full);
    void ResizeImages();
    void TimerTick();
    // The text-changed and font-changed notifications.
    void TextChanged();
    void FontChanged();
    // An accelerator key: focuses FocusControl; true when handled.
    bool DialogChar(QChar c);

    const platform::TBitmap& PreviousImage() const { return previousImage_; }
    const platform::TBitmap& TextImage() const { return textImage_; }
    int RemainingFrames() const { return remainingFrames_; }
    platform::TTimer& FlipTimer() { return *flipTimer_; }

    // Qt events.
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void ShowOnSurface(const platform::TBitmap& source);
    void SyncSurface();
    void ApplyAlign();
    void UpdateShortcut();
    void WatchParent();

    platform::TBitmap previousImage_, textImage_, frameBuffer_;
    platform::TBitmap picture_;
    platform::TBitmap screen_;
    std::unique_ptr<platform::TTimer> flipTimer_;
    int remainingFrames_ = 0;
    bool imagesTrackSize_ = true;
    bool wordWrap_ = false;

    std::string caption_;
    TAlignment alignment_ = taLeftJustify;
    bool autoAnimate_ = true;
    bool center_ = false;
    platform::TColor color_ = platform::clBtnFace;
    bool parentColor_ = true;
    int currentFrame_ = 0;
    platform::TColor hingeColor_ = platform::clBlack;
    QPointer<QWidget> focusControl_;
    platform::TFont font_;
    bool parentFont_ = true;
    int frames_ = 10;
    int hingeSize_ = 1;
    int interval_ = 100;
    bool showAccelChar_ = true;
    bool stretch_ = false;
    bool transparent_ = false;
    TTextLayout layout_ = tlTop;
    TAlign align_ = alNone;
    TDragMode dragMode_ = dmManual;
    Qt::CursorShape dragCursor_ = Qt::DragMoveCursor;
    QPointer<QMenu> popupMenu_;
    bool showHint_ = false;
    bool parentShowHint_ = true;

    bool loading_ = false;
    bool needsPaint_ = true;
    bool inPaintEvent_ = false;
    bool pressed_ = false;
    QPointer<QWidget> watchedParent_;
    QShortcut* shortcut_ = nullptr;
};

// The flip label with its properties published.
class TFlipLabel : public TCustomFlipLabel {
    Q_OBJECT

public:
    explicit TFlipLabel(QWidget* parent = nullptr) : TCustomFlipLabel(parent) {}

    using TCustomFlipLabel::Align;
    using TCustomFlipLabel::Alignment;
    using TCustomFlipLabel::AutoAnimate;
    using TCustomFlipLabel::Caption;
    using TCustomFlipLabel::Center;
    using TCustomFlipLabel::Color;
    using TCustomFlipLabel::CurrentFrame;
    using TCustomFlipLabel::DragCursor;
    using TCustomFlipLabel::DragMode;
    using TCustomFlipLabel::FocusControl;
    using TCustomFlipLabel::Font;
    using TCustomFlipLabel::Frames;
    using TCustomFlipLabel::HingeColor;
    using TCustomFlipLabel::HingeSize;
    using TCustomFlipLabel::Hint;
    using TCustomFlipLabel::Interval;
    using TCustomFlipLabel::Layout;
    using TCustomFlipLabel::OnDone;
    using TCustomFlipLabel::ParentColor;
    using TCustomFlipLabel::ParentFont;
    using TCustomFlipLabel::ParentShowHint;
    using TCustomFlipLabel::picture;
    using TCustomFlipLabel::PopupMenu;
    using TCustomFlipLabel::SetAlign;
    using TCustomFlipLabel::SetAlignment;
    using TCustomFlipLabel::SetAutoAnimate;
    using TCustomFlipLabel::SetCaption;
    using TCustomFlipLabel::SetCenter;
    using TCustomFlipLabel::SetColor;
    using TCustomFlipLabel::SetCurrentFrame;
    using TCustomFlipLabel::SetDragCursor;
    using TCustomFlipLabel::SetDragMode;
    using TCustomFlipLabel::SetFocusControl;
    using TCustomFlipLabel::SetFont;
    using TCustomFlipLabel::SetFrames;
    using TCustomFlipLabel::SetHingeColor;
    using TCustomFlipLabel::SetHingeSize;
    using TCustomFlipLabel::SetHint;
    using TCustomFlipLabel::SetInterval;
    using TCustomFlipLabel::SetLayout;
    using TCustomFlipLabel::SetParentColor;
    using TCustomFlipLabel::SetParentFont;
    using TCustomFlipLabel::SetParentShowHint;
    using TCustomFlipLabel::SetPicture;
    using TCustomFlipLabel::SetPopupMenu;
    using TCustomFlipLabel::SetShowAccelChar;
    using TCustomFlipLabel::SetShowHint;
    using TCustomFlipLabel::SetStretch;
    using TCustomFlipLabel::SetTransparent;
    using TCustomFlipLabel::ShowAccelChar;
    using TCustomFlipLabel::ShowHint;
    using TCustomFlipLabel::Stretch;
    using TCustomFlipLabel::Transparent;
};

// The accelerator character of a caption: the one after the first single
// "&" ("&&" is a plain ampersand); a null character when there is none.
QChar AccelChar(const std::string& caption);

}  // namespace tabulon
