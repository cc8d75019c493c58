/*
 * Draws a text label in its own font and colours, and turns mouse events into highlighting and the
 * opening of an address. The setters here store a value and call ApplyLook, which derives font,
 * palette and background from the fields again. Entering saves the font's colour and style and
 * leaving puts them back, so the two calls have to come in pairs.
 */
#include "maker/link_label.h"

#include <QMouseEvent>
#include <QPalette>
#include <QUrl>

#include "platform/application.h"
#include "platform/gui/canvas_text.h"
#include "platform/shell.h"

namespace tabulon {

using namespace platform;

namespace {

QColor ToQColor(TColor c) {
    // System colours such as clBtnFace have to be resolved to real RGB values before the
    // components are taken.
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

TLegacy::TLegacy(QWidget* parent) : QLabel(parent) { ApplyLook(); }

void TLegacy::SetFont(const TFont& v) {
    font_ = v;
    ApplyLook();
}

void TLegacy::SetColor(TColor v) {
    color_ = v;
    // A colour of the label's own would not show while the parent's background is in use, so
    // setting one turns that off.
    parentColor_ = false;
    ApplyLook();
}

void TLegacy::SetParentColor(bool v) {
    parentColor_ = v;
    ApplyLook();
}

void TLegacy::SetTransparent(bool v) {
    transparent_ = v;
    ApplyLook();
}

void TLegacy::ApplyLook() {
    QLabel::setFont(ToQFont(font_));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(font_.Color));
    p.setColor(QPalette::Window, ToQColor(color_));
    setPalette(p);
    setAutoFillBackground(!transparent_ && !parentColor_);
}

void TLegacy::Click() {
    setCursor(Qt::BusyCursor);
    // Lets the busy cursor appear before the call to ShellOpen.
    Application().ProcessMessages();
    std::string target;
    if (adressType_ == atWWW && !adress_.empty()) {
        // An address without a scheme ("www.example.org") is a web address.
        const QUrl url = QUrl::fromUserInput(QString::fromStdString(adress_));
        target = url.isValid() ? url.toString().toStdString() : adress_;
    } else {
        target = "mailto:" + adress_;
    }
    ShellOpen(target);
    setCursor(Qt::PointingHandCursor);
    if (OnClick) OnClick(this);
}

void TLegacy::MouseEnter() {
    savedColor_ = font_.Color;
    savedStyle_ = font_.Style;
    font_.Style |= fsUnderline;
    setCursor(Qt::PointingHandCursor);
    Application().ProcessMessages();
    font_.Color = activeColor_;
    highlighted_ = true;
    ApplyLook();
    if (OnMouseEnter) OnMouseEnter(this);
}

void TLegacy::MouseLeave() {
    unsetCursor();
    font_.Style &= ~unsigned(fsUnderline);
    Application().ProcessMessages();
    font_.Color = savedColor_;
    font_.Style = savedStyle_;
    highlighted_ = false;
    ApplyLook();
    if (OnMouseExit) OnMouseExit(this);
}

void TLegacy::enterEvent(QEnterEvent* e) {
    QLabel::enterEvent(e);
    Application().Guard([this] { MouseEnter(); });
}

void TLegacy::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    Application().Guard([this] { MouseLeave(); });
}

void TLegacy::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void TLegacy::mouseReleaseEvent(QMouseEvent* e) {
    // A click needs the left button pressed and released inside the label; dragging out before
    // letting go cancels it.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click) Application().Guard([this] { Click(); });
}

}  // namespace tabulon
