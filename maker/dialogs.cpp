#include "maker/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QStringList>

#include "platform/canvas_text.h"
#include "platform/open_picture_dialog.h"

namespace tabulon {

using namespace platform;

std::function<bool(TOpenDialog&)> TOpenDialog::Hook;
std::function<bool(TColorDialog&)> TColorDialog::Hook;
std::function<bool(TFontDialog&)> TFontDialog::Hook;

std::string QtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << parts[i] + " (" + patterns + ")";
    }
    return filters.join(";;").toStdString();
}

bool TOpenDialog::Execute(QWidget* parent) {
    if (Hook) return Hook(*this);
    const QStringList filters = QString::fromStdString(QtNameFilters(Filter)).split(";;");
    if (PicturePreview && !Saving()) {
        platform::TOpenPictureDialog pictures(parent);
        pictures.Files().setNameFilters(filters);
        if (!FileName.empty()) pictures.Files().selectFile(QString::fromStdString(FileName));
        if (!pictures.Execute()) return false;
        FileName = pictures.FileName;
        return true;
    }
    QFileDialog dialog(parent, QString::fromStdString(Title));
    dialog.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !OverwritePrompt);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = dialog.selectedFiles().first().toStdString();
    return true;
}

bool TColorDialog::Execute(QWidget* parent) {
    if (Hook) return Hook(*this);
    const TColor c = ColorToRGB(Color);
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), parent);
    if (!chosen.isValid()) return false;
    Color = RGB(uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue()));
    return true;
}

bool TFontDialog::Execute(QWidget* parent) {
    if (Hook) return Hook(*this);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(Font), parent);
    if (!ok) return false;
    Font.Name = chosen.family().toStdString();
    if (chosen.pixelSize() > 0)
        Font.Height = -chosen.pixelSize();
    else
        Font.SetSize(int(chosen.pointSizeF() + 0.5));
    Font.Style = (chosen.bold() ? fsBold : 0u) | (chosen.italic() ? fsItalic : 0u) |
                 (chosen.underline() ? fsUnderline : 0u) | (chosen.strikeOut() ? fsStrikeOut : 0u);
    return true;
}

}  // namespace tabulon
