/*
 * Puts Qt's file, colour and font dialogs and the save-changes question behind small objects and
 * functions: the caller fills the fields, calls Execute, and reads the choice from the same fields
 * when it answers true. Each dialog looks at its hook first, and a hook that is set answers in
 * place of the Qt window. For files, Execute loops around Ask and adds the extension and the
 * overwrite question to what Ask brought back, from a hook or a window alike. The hooks are shared
 * by the whole process, so code that sets one for a while has to put the old one back.
 */
#include "maker/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QStringList>

#include "platform/application.h"
#include "platform/gui/canvas_text.h"
#include "platform/open_picture_dialog.h"

namespace tabulon {

using namespace platform;

std::function<bool(TOpenDialog&)> TOpenDialog::Hook;
std::function<bool(TColorDialog&)> TColorDialog::Hook;
std::function<bool(TFontDialog&)> TFontDialog::Hook;

// Takes the parts in pairs, so "Text|*.txt;*.log" becomes "Text (*.txt *.log)". A last name
// without a pattern is dropped, and an empty filter gives an empty text.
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

std::function<TSaveChanges(const std::string&)> SaveChangesHook;

std::string WithDefaultExtension(const std::string& fileName, const std::string& ext) {
    if (ext.empty() || fileName.empty()) return fileName;
    const QFileInfo info(QString::fromStdString(fileName));
    // "v1.2" counts as having the extension "2" and stays as it is. A path that ends in a slash
    // has no file name to extend.
    if (!info.suffix().isEmpty() || info.fileName().isEmpty()) return fileName;
    return fileName + "." + QString::fromStdString(ext).toLower().toStdString();
}

TSaveChanges AskSaveChanges(const std::string& name, QWidget* parent) {
    if (SaveChangesHook) return SaveChangesHook(name);
    QMessageBox box(QMessageBox::Question, QString::fromStdString(Application().Title),
                    QString("Save changes to %1?").arg(QString::fromStdString(name)),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    // Escape or closing the box gives Cancel, so without a hook Discard comes back only from its
    // own button.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save: return TSaveChanges::Save;
        case QMessageBox::Discard: return TSaveChanges::Discard;
        default: return TSaveChanges::Cancel;
    }
}

bool TOpenDialog::Execute(QWidget* parent) {
    for (;;) {
        if (!Ask(parent)) return false;
        // The extension comes before the existence check, so the question is about the final name:
        // "out" with DefaultExt "GIF" asks about "out.gif".
        if (Saving()) FileName = WithDefaultExtension(FileName, DefaultExt);
        const QFileInfo chosen(QString::fromStdString(FileName));
        // Any answer but Yes goes round again with FileName still holding the refused name, from
        // which the next dialog starts.
        if (Saving() && OverwritePrompt && chosen.exists() &&
            Application().MessageBox(chosen.fileName().toStdString() + " already exists.\nDo you want to replace it?",
                                     Application().Title, TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
            continue;
        InitialDir = chosen.absolutePath().toStdString();
        return true;
    }
}

bool TOpenDialog::Ask(QWidget* parent) {
    if (Hook) return Hook(*this);
    const QStringList filters = QString::fromStdString(QtNameFilters(Filter)).split(";;");
    // A save dialog ignores PicturePreview and takes the plain file dialog below.
    if (PicturePreview && !Saving()) {
        platform::TOpenPictureDialog pictures(parent);
        pictures.Files().setNameFilters(filters);
        if (!InitialDir.empty()) pictures.Files().setDirectory(QString::fromStdString(InitialDir));
        if (!FileName.empty()) pictures.Files().selectFile(QString::fromStdString(FileName));
        if (!pictures.Execute()) return false;
        FileName = pictures.FileName;
        return true;
    }
    QFileDialog dialog(parent, QString::fromStdString(Title));
    dialog.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(DefaultExt).toLower());
    // Replacing a file is asked by Execute, after the extension is added.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!InitialDir.empty()) dialog.setDirectory(QString::fromStdString(InitialDir));
    if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = dialog.selectedFiles().first().toStdString();
    return true;
}

bool TColorDialog::Execute(QWidget* parent) {
    if (Hook) return Hook(*this);
    const TColor c = ColorToRGB(Color);
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), parent);
    // A cancelled dialog answers an invalid colour; Color then keeps its value.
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
    // A QFont holds its size in pixels or in points, and pixelSize() is -1 when it is points.
    // Pixels go to Height as a negative number, 16 as -16; points are rounded, 10.5 to 11.
    if (chosen.pixelSize() > 0)
        Font.Height = -chosen.pixelSize();
    else
        Font.SetSize(int(chosen.pointSizeF() + 0.5));
    Font.Style = (chosen.bold() ? fsBold : 0u) | (chosen.italic() ? fsItalic : 0u) |
                 (chosen.underline() ? fsUnderline : 0u) | (chosen.strikeOut() ? fsStrikeOut : 0u);
    return true;
}

}  // namespace tabulon
