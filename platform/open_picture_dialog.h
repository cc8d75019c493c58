#pragma once
// The picture-opening dialog: a file chooser filtered to the registered picture formats, with a
// preview pane that draws the selected picture through the picture loader (animated pictures
// keep drawing while they change).
#include <QDialog>
#include <memory>
#include <string>

#include "platform/core/graphics.h"
#include "platform/core/picture.h"

class QFileDialog;
class QLabel;

namespace platform {

class TPicturePreview : public QWidget {
public:
    explicit TPicturePreview(QWidget* parent = nullptr);
    ~TPicturePreview() override;
    // Loads the file (nothing shown when it cannot be read) and draws it fitted into the pane.
    void ShowFile(const std::string& fileName);
    TPicture& Picture() { return picture_; }
    TBitmap& Canvas() { return bitmap_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPicture picture_;
    TBitmap bitmap_;
    TRect target_;
};

class TOpenPictureDialog : public QDialog {
public:
    explicit TOpenPictureDialog(QWidget* parent = nullptr);
    // Shows the dialog; true when a file was chosen (FileName holds it).
    bool Execute();
    std::string FileName;
    std::string InitialDir;
    // "All pictures" and one entry per registered extension.
    static QString Filter();
    TPicturePreview& Preview() { return *preview_; }
    QFileDialog& Files() { return *files_; }

private:
    QFileDialog* files_;
    TPicturePreview* preview_;
    QLabel* size_;
};

}  // namespace platform
