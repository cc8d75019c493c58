/*
 * Drives a QTimer whose countdown starts afresh whenever the interval or the enabled state
 * actually changes.
 */
#include "platform/timer.h"

#include <limits>

namespace platform {

TTimer::TTimer() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (OnTimer) OnTimer();
    });
    Update();
}

void TTimer::SetInterval(int64_t ms) {
    // -1 becomes 4294967295, which Update() then caps at 2147483647, the largest 32-bit int.
    if (ms < 0) ms = int64_t(uint32_t(ms));
    if (ms == interval_) return;
    interval_ = ms;
    Update();
}

void TTimer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Update();
}

void TTimer::Update() {
    timer_.stop();
    if (!enabled_ || interval_ == 0) return;
    timer_.start(int(std::min<int64_t>(interval_, std::numeric_limits<int>::max())));
}

}  // namespace platform
