/*
 * Stores, locates and removes an application's icon files in the user's hicolor theme, one folder
 * per size. Writing and removing build their paths from the same folder and the same cleaned name,
 * so a name given to both reaches the same files.
 */
#include "platform/icon_theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <exception>

#include "platform/core/streams.h"
#include "platform/program_manager.h"

namespace platform {

namespace {
QString ThemeFolder() { return QString::fromStdString(TProgramManager::DataHome()) + "/icons/hicolor"; }
}  // namespace

std::string ThemeIconFile(const std::string& name, const std::string& size, const std::string& extension) {
    // For size "16x16", extension "png" and a cleaned name "editor" the path ends in
    // /icons/hicolor/16x16/apps/editor.png.
    return (ThemeFolder() + "/" + QString::fromStdString(size) + "/apps/" +
            QString::fromStdString(SafeFileName(name) + "." + extension))
        .toStdString();
}

bool InstallThemeIcon(const std::string& name, const std::vector<TThemeIconFile>& files) {
    bool all = true;
    for (const TThemeIconFile& f : files) {
        const std::string path = ThemeIconFile(name, f.Size, f.Extension);
        try {
            QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
            WriteFileAtomically(path, f.Bytes.data(), int64_t(f.Bytes.size()));
        } catch (const std::exception&) {
            // A failed file does not stop the others; those already written stay in place.
            all = false;
        }
    }
    return all;
}

void RemoveThemeIcon(const std::string& name) {
    const QString base = QString::fromStdString(SafeFileName(name));
    // Goes by the size folders found on disk, so no list of installed sizes is needed. Removing a
    // file that does not exist fails quietly.
    for (const QString& size : QDir(ThemeFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const char* extension : {"png", "svg", "xpm"})
            QFile::remove(ThemeFolder() + "/" + size + "/apps/" + base + "." + extension);
}

}  // namespace platform
