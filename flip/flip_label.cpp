/*
 * Shows a caption that flips from its old picture to its new one under a timer. Paint draws
 * background, text and hinge into textImage_; DrawFrame composes rows of that and of
 * previousImage_ into frameBuffer_ and copies them to screen_, which is what paintEvent puts on
 * the widget. A caption change sets remainingFrames_, and TimerTick counts it down. The last frame
 * copies textImage_ into previousImage_, from where the next flip starts. Most setters only call
 * Invalidate, so the drawing itself happens later, in paintEvent or Update.
 */
#include "flip/flip_label.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

#include "platform/application.h"
#include "platform/gui/canvas_text.h"

namespace tabulon {

using namespace platform;

namespace {

// Fills rows [y0, y1) and columns [x0, x1), cut to the bitmap; an empty range does nothing. A
// 32-bit pixel holds blue in its lowest byte, so red 255, green 128, blue 0 becomes 0xFF8000.
void FillRows(TBitmap& b, int y0, int y1, int x0, int x1, TColor color) {
    color = ColorToRGB(color);
    const uint32_t v = uint32_t(GetBValue(color)) | (uint32_t(GetGValue(color)) << 8) | (uint32_t(GetRValue(color)) << 16);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, b.Height());
    x0 = std::max(x0, 0);
    x1 = std::min(x1, b.Width());
    if (y0 >= y1 || x0 >= x1) return;
    if (b.BitsPerPixel() == 32) {
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(b.ScanLine(y));
            std::fill(row + x0, row + x1, v);
        }
        return;
    }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) b.SetPixel(x, y, color);
}

// Sets a working picture's size; the part that was not there before is white.
void ResizeKeeping(TBitmap& b, int w, int h) {
    const int oldW = b.Width(), oldH = b.Height();
    if (w == oldW && h == oldH) return;
    b.SetSize(w, h);
    // Growing from 65 x 17 to 80 x 20 whitens columns 65 to 79 of the old rows here, then rows 17
    // to 19 in full below. When shrinking, both ranges are empty.
    FillRows(b, 0, std::min(oldH, h), oldW, w, clWhite);
    FillRows(b, oldH, h, 0, w, clWhite);
}

}  // namespace

// Finds the character after the first single '&'; "&&" stands for a plain ampersand and is stepped
// over, so "A&&B&C" gives C. A lone '&' at the end gives the null character.
QChar AccelChar(const std::string& caption) {
    const QString s = QString::fromStdString(caption);
    for (int i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '&') continue;
        if (s[i + 1] == '&') {
            ++i;
            continue;
        }
        return s[i + 1];
    }
    return QChar();
}

// ---- construction ----

TCustomFlipLabel::TCustomFlipLabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(65, 17);
    for (TBitmap* b : {&previousImage_, &textImage_, &frameBuffer_, &screen_}) {
        ResizeKeeping(*b, width(), height());
    }
    flipTimer_ = std::make_unique<TTimer>();
    flipTimer_->SetEnabled(false);
    flipTimer_->SetInterval(interval_);
    flipTimer_->OnTimer = [this] { Application().Guard([this] { TimerTick(); }); };
    // The base constructor cannot reach this class's changeEvent, so the first parent is picked up
    // here.
    WatchParent();
}

TCustomFlipLabel::~TCustomFlipLabel() = default;

void TCustomFlipLabel::Loaded() {
    // Must be cleared first: ResizeImages does nothing while loading_ is set.
    loading_ = false;
    ResizeImages();
}

// ---- property setters ----

void TCustomFlipLabel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TCustomFlipLabel::SetAutoAnimate(bool v) {
    autoAnimate_ = v;
    // With the timer off, the next Paint shows currentFrame_ in place of the running flip.
    // Switching the property on starts nothing by itself; the next caption change does.
    if (!v) flipTimer_->SetEnabled(false);
    Invalidate();
}

void TCustomFlipLabel::SetCaption(const std::string& v) {
    if (v == caption_) return;
    caption_ = v;
    TextChanged();
}

void TCustomFlipLabel::SetColor(TColor v) {
    // Naming a colour ends following the parent, even when the colour is the one already set.
    parentColor_ = false;
    if (v == color_) return;
    color_ = v;
    Invalidate();
}

void TCustomFlipLabel::SetParentColor(bool v) {
    parentColor_ = v;
    if (v && color_ != clBtnFace) {
        color_ = clBtnFace;
        Invalidate();
    }
}

void TCustomFlipLabel::SetCurrentFrame(int v) {
    if (v == currentFrame_) return;
    // Limited to 0 up to frames_: with 10 frames, 99 becomes 10 and -1 becomes 0.
    v = std::max(std::min(v, frames_), 0);
    currentFrame_ = v;
    // A jump may skip frames, so the old lower half has to be drawn as well. Jumping to the last
    // frame also makes the text picture the previous one.
    DrawFrame(v, true);
    Invalidate();
}

void TCustomFlipLabel::SetHingeColor(TColor v) {
    hingeColor_ = v;
    Invalidate();
}

void TCustomFlipLabel::SetFont(const TFont& v) {
    // Cleared before the comparison, so setting an equal font still ends following the parent.
    parentFont_ = false;
    if (v == font_) return;
    font_ = v;
    FontChanged();
}

void TCustomFlipLabel::SetParentFont(bool v) {
    parentFont_ = v;
    if (v && !(font_ == TFont{})) {
        font_ = TFont{};
        FontChanged();
    }
}

void TCustomFlipLabel::SetHingeSize(int v) {
    if (v == hingeSize_) return;
    // Zero or less draws no hinge.
    hingeSize_ = v;
    Invalidate();
}

void TCustomFlipLabel::SetInterval(int v) {
    flipTimer_->SetInterval(v);
    interval_ = v;
}

void TCustomFlipLabel::SetPicture(const TBitmap* v) {
    if (v)
        picture_.Assign(*v);
    else
        picture_.SetSize(0, 0);
    Invalidate();
}

void TCustomFlipLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    UpdateShortcut();
    Invalidate();
}

void TCustomFlipLabel::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TCustomFlipLabel::SetLayout(TTextLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

void TCustomFlipLabel::SetAlign(TAlign v) {
    if (v == align_) return;
    align_ = v;
    ApplyAlign();
}

void TCustomFlipLabel::SetImagesTrackSize(bool v) {
    if (v == imagesTrackSize_) return;
    imagesTrackSize_ = v;
    ResizeImages();
}

// ---- notifications ----

void TCustomFlipLabel::TextChanged() {
    // This only asks for painting, so textImage_ still holds the old target when it is shown
    // below.
    Invalidate();
    ResizeImages();
    // A flip still running: show its target at once; the next flip starts
    // from the unchanged previous picture.
    if (remainingFrames_ > 0) ShowOnSurface(textImage_);
    // The first tick draws frame frames_ - remainingFrames_, which is 0. Without autoAnimate_ the
    // count is set but no tick follows.
    remainingFrames_ = frames_;
    if (autoAnimate_) flipTimer_->SetEnabled(true);
    UpdateShortcut();
}

void TCustomFlipLabel::FontChanged() {
    Invalidate();
    ResizeImages();
}

// Returns whether the key was this label's, which is true even when focusControl_ cannot take the
// focus at that moment. Case is ignored.
bool TCustomFlipLabel::DialogChar(QChar c) {
    if (!focusControl_ || !isEnabled() || !showAccelChar_) return false;
    const QChar accel = AccelChar(caption_);
    if (accel.isNull() || accel.toUpper() != c.toUpper()) return false;
    if (focusControl_->isEnabled() && focusControl_->isVisible() && focusControl_->focusPolicy() != Qt::NoFocus)
        focusControl_->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void TCustomFlipLabel::UpdateShortcut() {
    const QChar accel = showAccelChar_ ? AccelChar(caption_) : QChar();
    if (accel.isNull()) {
        // Without an accelerator the shortcut must go, or the old key would still be caught.
        delete shortcut_;
        shortcut_ = nullptr;
        return;
    }
    const QKeySequence key = QKeySequence::mnemonic(QString::fromStdString(caption_));
    if (key.isEmpty()) return;
    if (!shortcut_) {
        shortcut_ = new QShortcut(this);
        shortcut_->setContext(Qt::WindowShortcut);
        // Reads caption_ when the key is pressed, so one connection serves later captions too.
        connect(shortcut_, &QShortcut::activated, this, [this] { DialogChar(AccelChar(caption_)); });
    }
    shortcut_->setKey(key);
}

// ---- painting ----

void TCustomFlipLabel::Invalidate() {
    // Tells a stale text picture from a plain update(), after which paintEvent only copies screen_
    // again.
    needsPaint_ = true;
    update();
}

void TCustomFlipLabel::Update() {
    if (!needsPaint_) return;
    // repaint runs paintEvent before it returns, and that clears needsPaint_; a flag still set
    // afterwards means that no paint event came.
    if (isVisible() && updatesEnabled()) repaint();
    if (needsPaint_) {
        // Not on screen: paint without a window.
        needsPaint_ = false;
        Paint();
        update();
    }
}

void TCustomFlipLabel::ResizeImages() {
    // screen_ is not in this list because SyncSurface keeps it at the widget's size, even when the
    // other pictures do not track it.
    if (loading_ || !imagesTrackSize_) return;
    for (TBitmap* b : {&previousImage_, &textImage_, &frameBuffer_}) ResizeKeeping(*b, width(), height());
}

void TCustomFlipLabel::Paint() {
    const int w = width(), h = height();
    TCanvas& canvas = textImage_.Canvas();
    if (!transparent_) {
        canvas.Brush.Color = color_;
        canvas.Brush.Style = TBrushStyle::bsSolid;
        canvas.FillRect(Rect(0, 0, textImage_.Width(), textImage_.Height()));
    }
    canvas.Brush.Style = TBrushStyle::bsClear;
    TRect rect = Rect(0, 0, w, h);
    unsigned flags = DT_EXPANDTABS | (wordWrap_ ? unsigned(DT_WORDBREAK) : 0u);
    flags |= alignment_ == taRightJustify ? DT_RIGHT : alignment_ == taCenter ? DT_CENTER : DT_LEFT;
    if (layout_ != tlTop) {
        // A first pass only measures. In a label 17 high, text measured 13 high moves down 4 for
        // bottom layout and 2 for centre.
        TRect measured = rect;
        RenderTextImage(measured, flags | DT_CALCRECT);
        // Only the height of the block moves the text; the width stays whole
        // so that the alignment still applies.
        const int offset = layout_ == tlBottom ? h - measured.Bottom : (h - measured.Bottom) / 2;
        rect.Top = measured.Top + offset;
        rect.Bottom = measured.Bottom + offset;
    }
    RenderTextImage(rect, flags);
}

// Works in two modes. With DT_CALCRECT it only puts the text's extent into rect; otherwise it
// draws picture, text and hinge, and finally the current frame when no flip is running.
void TCustomFlipLabel::RenderTextImage(TRect& rect, unsigned flags) {
    const int w = width(), h = height();
    const bool measuring = flags & DT_CALCRECT;
    std::string text = GetDisplayText();
    // An empty caption, or a lone '&' that would show nothing, is measured with a space added so
    // that it still has the height of a line.
    if (measuring && (text.empty() || (showAccelChar_ && text == "&"))) text += ' ';
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    TCanvas& canvas = textImage_.Canvas();
    // Set afresh on each call, because the disabled branch below leaves its shadow colour in the
    // canvas font.
    canvas.Font = font_;

    if (measuring) {
        if (center_) rect.Top = (h - TextHeight(canvas, text)) / 2;
        DrawText(canvas, text, rect, flags);
        return;
    }

    if (picture_.Width() > 0) {
        if (stretch_) {
            StretchBlt(textImage_, Rect(0, 0, w, h), picture_, Rect(0, 0, picture_.Width(), picture_.Height()), cmSrcCopy);
        } else {
            // Unscaled: the top-left W x H of the picture; the fill shows where it ends.
            const int cw = std::min(w, picture_.Width()), ch = std::min(h, picture_.Height());
            if (cw > 0 && ch > 0) StretchBlt(textImage_, Rect(0, 0, cw, ch), picture_, Rect(0, 0, cw, ch), cmSrcCopy);
        }
    }

    if (!isEnabled()) {
        // Embossed: a highlight one pixel down and right, the shadow over it.
        rect.Left += 1;
        rect.Top += 1;
        rect.Right += 1;
        rect.Bottom += 1;
        // Centring replaces the shifted top, but the shadow pass then moves one pixel up from
        // here, so the step between the two remains.
        if (center_) rect.Top = (h - TextHeight(canvas, text)) / 2;
        canvas.Font.Color = clBtnHighlight;
        DrawText(canvas, text, rect, flags);
        rect.Left -= 1;
        rect.Top -= 1;
        rect.Right -= 1;
        rect.Bottom -= 1;
        canvas.Font.Color = clBtnShadow;
        DrawText(canvas, text, rect, flags);
    } else {
        if (center_) rect.Top = (h - TextHeight(canvas, text)) / 2;
        DrawText(canvas, text, rect, flags);
    }

    if (hingeSize_ > 0) {
        // A pen of HingeSize pixels centred on row H div 2, across the full width.
        const int y0 = h / 2 - hingeSize_ / 2;
        // With a height of 17 and a hinge of 2, y0 is 8 - 1 = 7 and rows 7 and 8 are filled.
        FillRows(textImage_, y0, y0 + hingeSize_, 0, w, hingeColor_);
        // FillRows may write the pixels directly, so the bitmap is told of the change.
        textImage_.NotifyChanged();
    }

    // While the timer runs, the ticks choose the frame; drawing currentFrame_ here would break
    // into the flip.
    if (!flipTimer_->Enabled()) DrawFrame(currentFrame_, true);
}

// Composes frame k and shows it. full also draws the old lower half, needed whenever the frame
// before k may not be in frameBuffer_.
void TCustomFlipLabel::DrawFrame(int k, bool full) {
    const int w = width(), h = height();
    ComposeFrame(frameBuffer_, textImage_, previousImage_, k, frames_, w, h, full);

    ShowOnSurface(frameBuffer_);

    if (k == frames_) {
        // At the last frame the text picture becomes the start of the next flip. Equal size and
        // format allow a copy row by row; otherwise Assign takes over both along with the pixels.
        if (previousImage_.Width() == textImage_.Width() && previousImage_.Height() == textImage_.Height() &&
            previousImage_.PixelFormat() == textImage_.PixelFormat()) {
            for (int y = 0; y < textImage_.Height(); ++y)
                std::memcpy(previousImage_.ScanLine(y), textImage_.ScanLine(y), size_t(textImage_.BytesPerScanLine()));
            previousImage_.NotifyChanged();
        } else {
            previousImage_.Assign(textImage_);
        }
    }
}

// With 10 frames remainingFrames_ runs from 10 to 0 and draws frames 0 to 10; the next tick finds
// -1, stops the timer and reports. That makes 11 drawing ticks and one for the end.
void TCustomFlipLabel::TimerTick() {
    if (remainingFrames_ < 0) {
        remainingFrames_ = 0;
        // Stopped before OnDone, so a handler that sets a new caption can start the next flip and
        // it keeps running.
        flipTimer_->SetEnabled(false);
        if (OnDone) OnDone(this);
        return;
    }
    // Ticks go through the frames in order, so the old lower half need not be drawn again.
    DrawFrame(frames_ - remainingFrames_, false);
    --remainingFrames_;
}

void TCustomFlipLabel::SyncSurface() {
    // Resize events of hidden widgets come late; the surface follows the size at once.
    ResizeKeeping(screen_, width(), height());
}

void TCustomFlipLabel::ShowOnSurface(const TBitmap& source) {
    // Comes first because the copy below is measured by the surface's size.
    SyncSurface();
    // The surface always has the control's size; the copy covers W x H at (0, 0).
    const int w = std::min(screen_.Width(), source.Width());
    const int rows = std::min(screen_.Height(), source.Height());
    if (w > 0 && source.BitsPerPixel() == 32) {
        for (int y = 0; y < rows; ++y) std::memcpy(screen_.ScanLine(y), source.ScanLine(y), size_t(w) * 4);
        screen_.NotifyChanged();
    } else if (w > 0 && rows > 0) {
        StretchBlt(screen_, Rect(0, 0, w, rows), source, Rect(0, 0, w, rows), cmSrcCopy);
    }
    // During a paint event the surface is about to be drawn anyway, and update() would only queue
    // another round.
    if (!inPaintEvent_) update();
}

// ---- Qt events ----

void TCustomFlipLabel::paintEvent(QPaintEvent* e) {
    if (needsPaint_) {
        // Cleared before Paint, so an Invalidate made while painting is kept for the next event.
        needsPaint_ = false;
        inPaintEvent_ = true;
        try {
            Paint();
        } catch (const std::exception& error) {
            // Reset before the error is shown, so that surface changes made meanwhile ask for an
            // update again.
            inPaintEvent_ = false;
            Application().ShowException(error);
        }
        inPaintEvent_ = false;
    }
    SyncSurface();
    // Without rows there is no first scan line for the view to start from.
    if (screen_.Empty()) return;
    // The surface bits are 32-bit BGRX rows: show them without a copy.
    const QImage view(screen_.ScanLine(0), screen_.Width(), screen_.Height(), screen_.BytesPerScanLine(),
                      QImage::Format_RGB32);
    QPainter painter(this);
    const QRect r = e->rect();
    // Surface and widget have the same size and origin, so one rectangle serves as source and
    // target, and only the exposed part is drawn.
    painter.drawImage(r, view, r);
}

void TCustomFlipLabel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    SyncSurface();
    // Qt sends a paint event after a resize, so marking the text picture as stale is enough.
    needsPaint_ = true;
}

void TCustomFlipLabel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    needsPaint_ = true;
}

void TCustomFlipLabel::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Disabled text is drawn embossed, so the text picture has to be made anew.
    if (e->type() == QEvent::EnabledChange) Invalidate();
    if (e->type() == QEvent::ParentChange) WatchParent();
}

bool TCustomFlipLabel::event(QEvent* e) {
    // Returning true ends the event here, and no hint appears.
    if (e->type() == QEvent::ToolTip && !showHint_) return true;
    return QWidget::event(e);
}

void TCustomFlipLabel::WatchParent() {
    // The old parent is let go first, or its resizes would still move the label.
    if (watchedParent_) watchedParent_->removeEventFilter(this);
    watchedParent_ = parentWidget();
    if (watchedParent_) watchedParent_->installEventFilter(this);
    ApplyAlign();
}

bool TCustomFlipLabel::eventFilter(QObject* watched, QEvent* e) {
    if (watched == watchedParent_ && e->type() == QEvent::Resize) ApplyAlign();
    // The base class does not hold the event back, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, e);
}

// Places the label along the parent's edge, keeping its own thickness: at the bottom of a parent
// 200 high, a label 17 high starts at y = 183. alNone leaves the geometry alone.
void TCustomFlipLabel::ApplyAlign() {
    QWidget* p = parentWidget();
    if (!p || align_ == alNone) return;
    const int pw = p->width(), ph = p->height();
    switch (align_) {
        case alTop: setGeometry(0, 0, pw, height()); break;
        case alBottom: setGeometry(0, ph - height(), pw, height()); break;
        case alLeft: setGeometry(0, 0, width(), ph); break;
        case alRight: setGeometry(pw - width(), 0, width(), ph); break;
        case alClient: setGeometry(0, 0, pw, ph); break;
        case alNone: break;
    }
}

void TCustomFlipLabel::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    if (OnMouseDown) OnMouseDown(this, e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

void TCustomFlipLabel::mouseReleaseEvent(QMouseEvent* e) {
    // A click needs the left button pressed and released on the label; letting go outside gives
    // only OnMouseUp. OnClick comes before OnMouseUp.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click && OnClick) OnClick(this);
    if (OnMouseUp) OnMouseUp(this, e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

void TCustomFlipLabel::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(this, e->modifiers(), int(e->position().x()), int(e->position().y()));
}

void TCustomFlipLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
    // Qt sends this event in place of the second press, so it is passed on as one; the release
    // after it then counts as a click too.
    mousePressEvent(e);
}

void TCustomFlipLabel::contextMenuEvent(QContextMenuEvent* e) {
    if (popupMenu_) {
        popupMenu_->popup(e->globalPos());
        return;
    }
    // Without a menu of its own the label leaves the event to the base class, which lets it go on
    // to the parent.
    QWidget::contextMenuEvent(e);
}

}  // namespace tabulon
