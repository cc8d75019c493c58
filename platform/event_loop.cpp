#include "platform/event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {

std::optional<bool> TQtEventLoop::OnLoopThread() const {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return std::nullopt;
    return QThread::currentThread() == app->thread();
}

bool TQtEventLoop::Post(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    return true;
}

void TQtEventLoop::ProcessEvents() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace platform
