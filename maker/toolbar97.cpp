/*
 * Gives tool buttons a group behaviour in which pressing one releases its checked siblings. Qt
 * calls nextCheckState on a click before it emits clicked, so OnClick already sees the new state.
 */
#include "maker/toolbar97.h"

#include <QEvent>

#include "platform/application.h"

namespace tabulon {

TToolbarButton97::TToolbarButton97(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick) platform::Application().Guard(OnClick);
    });
}

void TToolbarButton97::SetGroupIndex(int index) {
    groupIndex_ = index;
    setCheckable(index != 0);
}

void TToolbarButton97::SetDown(bool down) {
    // A button without a group is not checkable and has no down state to set.
    if (groupIndex_ == 0) return;
    setChecked(down);
    // setChecked does not pass through nextCheckState, so the siblings are released here.
    if (down) ReleaseGroup();
}

void TToolbarButton97::ReleaseGroup() {
    if (!parentWidget()) return;
    for (auto* other : parentWidget()->findChildren<TToolbarButton97*>(Qt::FindDirectChildrenOnly))
        if (other != this && other->groupIndex_ == groupIndex_ && other->isChecked()) other->setChecked(false);
}

void TToolbarButton97::nextCheckState() {
    // A down button of a group stays down unless all may be up.
    if (isChecked()) {
        if (allowAllUp_) setChecked(false);
        return;
    }
    setChecked(true);
    ReleaseGroup();
}

bool TToolbarButton97::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && !showHint_) return true;
    return QToolButton::event(e);
}

}  // namespace tabulon
