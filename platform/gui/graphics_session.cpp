/*
 * Gives a program without a window the GUI application object that its drawing needs. The
 * constructor installs the picture formats and text drawing, settles the platform, then either
 * starts the application or parks itself in waiting, where RequireGraphicsSession finds it.
 */
#include "platform/gui/graphics_session.h"

#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "platform/gui/canvas_text.h"
#include "platform/gui/picture_formats.h"

namespace platform {

namespace {
// Headless runs keep standard error for their own messages.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg || type == QtCriticalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
}  // namespace

void PrepareHeadlessRun() {
    qInstallMessageHandler(QuietHandler);
    // Even an empty value counts as a choice already made and is left alone.
    if (std::getenv("QT_QPA_PLATFORM")) return;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Here an empty variable counts as no display.
    if ((!display || !*display) && (!wayland || !*wayland)) qputenv("QT_QPA_PLATFORM", "offscreen");
}

namespace {
TGraphicsSession* waiting = nullptr;  // the session started on demand, while it waits
}  // namespace

TGraphicsSession::TGraphicsSession(int& argc, char** argv, TStart start) : argc_(argc), argv_(argv) {
    InstallPictureFormats();
    LendTextDrawing();
    PrepareHeadlessRun();
    if (start == TStart::Now) Start();
    else waiting = this;
}

TGraphicsSession::~TGraphicsSession() {
    if (waiting == this) waiting = nullptr;
}

void TGraphicsSession::Start() {
    if (waiting == this) waiting = nullptr;
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

void RequireGraphicsSession() {
    // An application made elsewhere serves as well, and Qt allows just one at a time.
    if (waiting && !QCoreApplication::instance()) waiting->Start();
}

}  // namespace platform
