#include "maker/status_bar.h"

#include <QPainter>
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
    for (int w : widths) panels_.push_back(TStatusPanel{w, {}});
    Layout();
    update();
}

void TAdvStatusBar::SetPanelText(int i, const std::string& text) {
    panels_.at(size_t(i)).Text = text;
    update(PanelRect(i));
}

QRect TAdvStatusBar::PanelRect(int i) const {
    int x = 0;
    for (int j = 0; j < i; ++j) x += panels_.at(size_t(j)).Width;
    const int w = panels_.at(size_t(i)).Width;
    return QRect(x, kGap, std::max(0, w - kGap), std::max(0, height() - kGap));
}

void TAdvStatusBar::PlaceOver(QWidget* control, int panel) {
    control->setParent(this);
    placed_.push_back({control, panel});
    Layout();
    control->show();
}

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
        p.drawText(r.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromStdString(panels_[size_t(i)].Text));
    }
}

}  // namespace tabulon
