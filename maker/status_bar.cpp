/*
 * Lays panels out from left to right, paints them as sunken frames and keeps child controls fitted
 * over them. PanelRect is the single source of positions: painting, hit testing and Layout all ask
 * it, so nothing is cached and a change of width or panels only needs Layout for the children and
 * an update for the picture.
 */
#include "maker/status_bar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace tabulon {

namespace {
constexpr int kGap = 2;  // between panels
}

TAdvStatusBar::TAdvStatusBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(fontMetrics().height() + 6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TAdvStatusBar::SetPanels(const std::vector<int>& widths) {
    panels_.clear();
    for (int w : widths) panels_.push_back(TStatusPanel{w, {}, {}});
    Layout();
    update();
}

// An index out of range throws std::out_of_range here, before the repaint is requested.
void TAdvStatusBar::SetPanelText(int i, const std::string& text) {
    panels_.at(size_t(i)).Text = text;
    update(PanelRect(i));
}

// Panels of width 0 add nothing to the fixed sum and get the rest, but at least 100. With widths
// 50, 0, 80 in a bar 400 wide, the rest is 270, so panel 1 starts at 50 and is 268 wide after the
// gap.
QRect TAdvStatusBar::PanelRect(int i) const {
    int fixed = 0;
    for (const TStatusPanel& p : panels_) fixed += p.Width;
    const int stretch = std::max(100, width() - fixed);
    auto widthOf = [&](int j) { return panels_.at(size_t(j)).Width > 0 ? panels_[size_t(j)].Width : stretch; };
    int x = 0;
    for (int j = 0; j < i; ++j) x += widthOf(j);
    return QRect(x, kGap, std::max(0, widthOf(i) - kGap), std::max(0, height() - kGap));
}

int TAdvStatusBar::PanelAt(const QPoint& p) const {
    for (int i = 0; i < PanelCount(); ++i)
        if (PanelRect(i).contains(p)) return i;
    return -1;
}

void TAdvStatusBar::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    const int panel = PanelAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && panel >= 0 && OnPanelClick) OnPanelClick(panel);
}

bool TAdvStatusBar::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int panel = PanelAt(help->pos());
        if (panel >= 0 && !panels_[size_t(panel)].Hint.empty())
            QToolTip::showText(help->globalPos(), QString::fromStdString(panels_[size_t(panel)].Hint), this);
        else
            QToolTip::hideText();
        // Reported as handled in both cases, so QWidget does not process the tip again.
        return true;
    }
    return QWidget::event(e);
}

// Qt hides a widget when its parent changes, so show() is needed, and it comes last so that the
// control appears already in place.
void TAdvStatusBar::PlaceOver(QWidget* control, int panel) {
    control->setParent(this);
    placed_.push_back({control, panel});
    Layout();
    control->show();
}

// A control deleted elsewhere leaves a null QPointer and is skipped, as is one whose panel no
// longer exists.
void TAdvStatusBar::Layout() {
    for (const Placed& p : placed_)
        if (p.control && p.panel >= 0 && p.panel < PanelCount()) p.control->setGeometry(PanelRect(p.panel).adjusted(1, 1, -1, -1));
}

void TAdvStatusBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Layout();
}

void TAdvStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QColor shadow = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect r = PanelRect(i);
        if (r.width() <= 1 || r.height() <= 1) continue;
        // A sunken frame: dark top and left, light bottom and right.
        p.setPen(shadow);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(palette().color(QPalette::WindowText));
        const QRect inside = r.adjusted(3, 1, -2, -1);
        const QString text = fontMetrics().elidedText(QString::fromStdString(panels_[size_t(i)].Text), Qt::ElideMiddle,
                                                      inside.width());
        p.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

}  // namespace tabulon
