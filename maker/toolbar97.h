#pragma once
// Tool bar buttons: flat buttons with a hint that can be switched off, a
// down state and grouping (buttons of one non-zero group index on the same
// tool bar release each other; AllowAllUp lets the down one be released).
#include <QToolButton>
#include <functional>
#include <string>

namespace tabulon {

class TToolbarButton97 : public QToolButton {
    Q_OBJECT

public:
    explicit TToolbarButton97(QWidget* parent = nullptr);

    std::string Hint() const { return toolTip().toStdString(); }
    void SetHint(const std::string& hint) { setToolTip(QString::fromStdString(hint)); }
    // While off, the hint is not shown.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on) { showHint_ = on; }

    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool on) { allowAllUp_ = on; }
    bool Down() const { return isChecked(); }
    // Pressing a grouped button releases the others of its group.
    void SetDown(bool down);

    // A user click (or Click()): the down state changes first, then OnClick runs.
    std::function<void()> OnClick;
    void Click() { click(); }

protected:
    bool event(QEvent* e) override;
    void nextCheckState() override;

private:
    void ReleaseGroup();
    bool showHint_ = true;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
};

}  // namespace tabulon
