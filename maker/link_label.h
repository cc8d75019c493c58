#pragma once
// A label that behaves like a hyperlink: it highlights while the mouse is
// over it and a click opens its web address, or a new mail to its address,
// through the desktop.
#include <QLabel>
#include <string>

#include "flip/control_events.h"
#include "platform/core/canvas.h"
#include "platform/core/graphics.h"

namespace tabulon {

enum TAdressType { atMail, atWWW };

class TLegacy : public QLabel {
    Q_OBJECT

public:
    explicit TLegacy(QWidget* parent = nullptr);

    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& v) { setText(QString::fromStdString(v)); }
    const platform::TFont& Font() const { return font_; }
    void SetFont(const platform::TFont& v);
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor v);
    // With ParentColor the label shows its parent's background.
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

    const std::string& Adress() const { return adress_; }
    void SetAdress(const std::string& v) { adress_ = v; }
    TAdressType AdressType() const { return adressType_; }
    void SetAdressType(TAdressType v) { adressType_ = v; }
    platform::TColor ActiveColor() const { return activeColor_; }
    void SetActiveColor(platform::TColor v) { activeColor_ = v; }
    bool Highlighted() const { return highlighted_; }

    TNotifyEvent OnClick, OnMouseEnter, OnMouseExit;

    // What the widget's events run.
    void Click();
    void MouseEnter();
    void MouseLeave();

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void ApplyLook();

    platform::TFont font_;
    platform::TColor color_ = platform::clBtnFace;
    bool parentColor_ = true;
    bool transparent_ = false;
    std::string adress_;
    TAdressType adressType_ = atWWW;
    platform::TColor activeColor_ = platform::clRed;
    bool highlighted_ = false;
    platform::TColor savedColor_ = platform::clBlack;
    unsigned savedStyle_ = 0;
    bool pressed_ = false;
};

}  // namespace tabulon
