#pragma once
// A status bar of fixed-width panels that also holds child controls, such as
// a progress bar laid over one of its panels.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace tabulon {

struct TStatusPanel {
    int Width = 50;  // 0: the panel takes what the others leave
    std::string Text;
    std::string Hint;  // shown as a tool tip over the panel
};

class TAdvStatusBar : public QWidget {
    Q_OBJECT

public:
    explicit TAdvStatusBar(QWidget* parent = nullptr);

    int PanelCount() const { return int(panels_.size()); }
    // Replaces the panels by panels of these widths, without texts; a width of 0 stretches.
    void SetPanels(const std::vector<int>& widths);
    const TStatusPanel& Panel(int i) const { return panels_.at(size_t(i)); }
    void SetPanelText(int i, const std::string& text);
    void SetPanelHint(int i, const std::string& hint) { panels_.at(size_t(i)).Hint = hint; }
    // The panel at a point of the bar, -1 for none.
    int PanelAt(const QPoint& p) const;
    // A click on a panel.
    std::function<void(int panel)> OnPanelClick;
    // The area of panel i inside the bar (its frame included).
    QRect PanelRect(int i) const;
    // Makes control a child of the bar lying over panel i; it follows the
    // panel when the bar is resized.
    void PlaceOver(QWidget* control, int panel);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Layout();

    std::vector<TStatusPanel> panels_;
    struct Placed {
        QPointer<QWidget> control;
        int panel;
    };
    std::vector<Placed> placed_;
};

}  // namespace tabulon
