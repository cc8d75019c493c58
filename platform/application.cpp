/*
 * Wraps QApplication and gives errors one route to the user: Guard catches, ShowException and
 * ShowError format, and MessageBox displays or hands over to OnMessageBox. Initialize has to come
 * before any box is shown without that handler, since Qt widgets need a QApplication.
 */
#include "platform/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "platform/core/event_loop.h"
#include "platform/core/exceptions.h"
#include "platform/gui/graphics_session.h"
#include "platform/toolkit.h"

namespace platform {

TApplication& Application() {
    static TApplication app;
    return app;
}

// "File not found" gains a point because 'd' sorts after '.', while "Stop!" stays as it is because
// '!' sorts before. The unsigned cast makes bytes of 128 and up, as in UTF-8 text, count as after
// it.
std::string ErrorDisplayText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void TApplication::Initialize(int& argc, char** argv, bool headless) {
    InstallToolkit();
    // If a QApplication made elsewhere exists, qt_ stays empty and Finalize leaves that one alone.
    if (qt_ || QApplication::instance()) return;
    // Must come before the constructor below, where Qt chooses its platform plugin.
    if (headless) PrepareHeadlessRun();
    qt_ = std::make_unique<QApplication>(argc, argv);
}

void TApplication::Finalize() {
    MainForm = nullptr;
    qt_.reset();
}

bool TApplication::Initialized() const { return QApplication::instance() != nullptr; }

void TApplication::ProcessMessages() { ProcessEvents(); }

int TApplication::Run() { return QApplication::exec(); }

void TApplication::Terminate() { QApplication::quit(); }

void TApplication::ShowException(const std::exception& e) { ShowError(e.what()); }

void TApplication::ShowError(const std::string& message) {
    MessageBox(ErrorDisplayText(message), Title, TMsgDlgType::mtError, mbOK);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, TMsgDlgType type, unsigned buttons) {
    if (OnMessageBox) return OnMessageBox(text, caption, type, buttons);
    QMessageBox box(MainForm);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (type) {
        case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
        case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
        case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
        case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
        default: break;
    }
    QMessageBox::StandardButtons qb;
    if (buttons & mbYes) qb |= QMessageBox::Yes;
    if (buttons & mbNo) qb |= QMessageBox::No;
    if (buttons & mbOK) qb |= QMessageBox::Ok;
    if (buttons & mbCancel) qb |= QMessageBox::Cancel;
    box.setStandardButtons(qb);
    if (buttons & mbDefaultNo) box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
        case QMessageBox::Yes: return mrYes;
        case QMessageBox::No: return mrNo;
        case QMessageBox::Ok: return mrOk;
        // Closing the box without a button also ends here.
        default: return mrCancel;
    }
}

void TApplication::Guard(const std::function<void()>& f) {
    try {
        // Only exceptions derived from std::exception are caught; others pass through to the
        // caller.
        f();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

}  // namespace platform
