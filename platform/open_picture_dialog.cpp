/*
 * Lets the user pick a picture file with a live preview beside the chooser. A change of the
 * highlighted file goes to ShowFile, which loads it and hooks the graphic's change callback to a
 * repaint; paintEvent then composes the pane in an off-screen bitmap and copies it to the widget.
 * The size label is read from the same loaded picture, so it has to be set after ShowFile.
 */
#include "platform/open_picture_dialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/gui/qt_image.h"

namespace platform {

TPicturePreview::TPicturePreview(QWidget* parent) : QWidget(parent) { setMinimumSize(180, 180); }

TPicturePreview::~TPicturePreview() {
    // The callback captures this widget, so it is detached before the picture is torn down; a late
    // change would otherwise call update() on a widget being destroyed.
    if (picture_.Graphic() != nullptr) picture_.Graphic()->OnChange = nullptr;
    picture_.Clear();
}

void TPicturePreview::ShowFile(const std::string& fileName) {
    if (picture_.Graphic() != nullptr) picture_.Graphic()->OnChange = nullptr;
    picture_.Clear();
    try {
        picture_.LoadFromFile(fileName);
    } catch (const Exception&) {
        // An unreadable file counts as no picture, so browsing goes on without a message.
        picture_.Clear();
    }
    if (TGraphic* g = picture_.Graphic()) g->OnChange = [this](TGraphic&) { update(); };
    target_ = TRect{};
    update();
}

void TPicturePreview::paintEvent(QPaintEvent*) {
    if (bitmap_.Width() != width() || bitmap_.Height() != height()) {
        bitmap_ = TBitmap(width(), height(), TPixelFormat::pf32bit);
        target_ = TRect{};
    }
    bitmap_.Canvas().Brush.Color = clBtnFace;
    bitmap_.Canvas().FillRect(Rect(0, 0, width(), height()));
    if (TGraphic* g = picture_.Graphic(); g != nullptr && !g->Empty()) {
        // Fitted into the pane, never enlarged, centred.
        const double scale = std::min({1.0, double(width()) / g->Width(), double(height()) / g->Height()});
        // Truncation could give 0 for a very thin picture, hence the floor of 1. A 360 x 90
        // picture in a 180 x 180 pane gets scale 0.5, so it is 180 x 45 and drawn from (0, 67) to
        // (180, 112).
        const int w = std::max(1, int(g->Width() * scale)), h = std::max(1, int(g->Height() * scale));
        const int l = (width() - w) / 2, t = (height() - h) / 2;
        target_ = Rect(l, t, l + w, t + h);
        try {
            g->Draw(bitmap_.Canvas(), target_);
        } catch (const std::exception&) {
        }
    }
    QPainter p(this);
    p.drawImage(0, 0, ToQImage(bitmap_));
}

QString TOpenPictureDialog::Filter() {
    QString all, each;
    for (const TFileFormat& f : FileFormats()) {
        const QString pattern = "*." + QString::fromStdString(f.Extension);
        all += (all.isEmpty() ? "" : " ") + pattern;
        each += ";;" + QString::fromStdString(f.Description) + " (" + pattern + ")";
    }
    return "All pictures (" + all + ")" + each + ";;All files (*)";
}

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Open");
    files_ = new QFileDialog(this);
    // A native dialog is a window of its own; Qt's widget version, with its flags reduced to a
    // plain child, can sit in this layout.
    files_->setOption(QFileDialog::DontUseNativeDialog, true);
    files_->setWindowFlags(Qt::Widget);
    files_->setFileMode(QFileDialog::ExistingFile);
    files_->setNameFilter(Filter());
    preview_ = new TPicturePreview(this);
    size_ = new QLabel(this);
    auto* side = new QVBoxLayout;
    side->addWidget(preview_, 1);
    side->addWidget(size_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(files_, 1);
    layout->addLayout(side);
    connect(files_, &QFileDialog::currentChanged, this, [this](const QString& path) {
        preview_->ShowFile(path.toStdString());
        const TPicture& p = preview_->Picture();
        size_->setText(p.Graphic() != nullptr ? QString("(%1 x %2)").arg(p.Width()).arg(p.Height()) : "(None)");
    });
    connect(files_, &QFileDialog::accepted, this, &QDialog::accept);
    connect(files_, &QFileDialog::rejected, this, &QDialog::reject);
    resize(820, 420);
}

bool TOpenPictureDialog::Execute() {
    if (!InitialDir.empty()) files_->setDirectory(QString::fromStdString(InitialDir));
    // Cancelling leaves FileName as it was.
    if (exec() != QDialog::Accepted || files_->selectedFiles().isEmpty()) return false;
    FileName = files_->selectedFiles().first().toStdString();
    return true;
}

}  // namespace platform
