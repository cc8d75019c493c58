#pragma once
// The full-size picture window.
#include <QDialog>

#include "platform/controls.h"

namespace lumsift {

class TImageForm : public QDialog {
public:
    explicit TImageForm(QWidget* parent = nullptr);
    platform::TImage* Image;
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace lumsift
