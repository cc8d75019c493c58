#include "finder/image_form.h"

#include "platform/application.h"

namespace lumsift {

TImageForm::TImageForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Image");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    move(234, 121);
    Image = new platform::TImage(this);
    Image->move(0, 0);
    Image->AutoSize = true;
    Image->OnPaintError = [](const std::exception& e) { platform::Application().ShowException(e); };
}

void TImageForm::FormShow() {
    setFixedSize(Image->width(), Image->height());
    // A picture without pixels is never painted: its drawing error shows now.
    if (Image->width() <= 0 || Image->height() <= 0) Image->Render();
}

void TImageForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

}  // namespace lumsift
