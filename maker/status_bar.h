#pragma once
// A status bar of fixed-width panels that also holds child controls, such as
// a progress bar laid over one of its panels.
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

namespace tabulon {

struct TStatusPanel {
    int Width = 50;
    std::string Text;
};

class TAdvStatusBar : public QWidget {
    Q_OBJECT

public:
    explicit TAdvStatusBar(QWidget* parent = nullptr);

    int PanelCount() const { return int(panels_.size()); }
    // Replaces the panels by panels of these widths, without texts.
    void SetPanels(const std::vector<int>& widths);
    const TStatusPanel& Panel(int i) const { return panels_.at(size_t(i)); }
    void SetPanelText(int i, const std::string& text);
    // The area of panel i inside the bar (its frame included).
    QRect PanelRect(int i) const;
    // Makes control a child of the bar lying over panel i; it follows the
    // panel when the bar is resized.
    void PlaceOver(QWidget* control, int panel);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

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
