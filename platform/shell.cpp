/*
 * Passes desktop requests to Qt, unless a hook set in the one shared table takes over opening or
 * starting; the clipboard calls have no hook.
 */
#include "platform/shell.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace platform {

// Built on first use, so hooks can be set even during static initialisation.
TShellHooks& ShellHooks() {
    static TShellHooks hooks;
    return hooks;
}

void ShellOpen(const std::string& target) {
    if (ShellHooks().Open) return ShellHooks().Open(target);
    const QString t = QString::fromStdString(target);
    const QUrl url = (t.contains("://") || t.startsWith("mailto:")) ? QUrl(t) : QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
    QDesktopServices::openUrl(url);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory) {
    if (ShellHooks().Start) return ShellHooks().Start(program, arguments, workingDirectory);
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    // True means only that the program started; it runs on independently of this process.
    return QProcess::startDetached(QString::fromStdString(program), args, QString::fromStdString(workingDirectory));
}

void SetClipboardText(const std::string& text) {
    if (auto* c = QGuiApplication::clipboard()) c->setText(QString::fromStdString(text));
}

std::string ClipboardText() {
    if (auto* c = QGuiApplication::clipboard()) return c->text().toStdString();
    return {};
}

}  // namespace platform
