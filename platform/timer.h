#pragma once
// A message timer: ticks on the user-interface thread while enabled.
#include <QTimer>
#include <cstdint>
#include <functional>

namespace platform {

class TTimer {
public:
    TTimer();
    // Milliseconds; 0 never ticks, a negative value counts as unsigned 32 bits.
    int64_t Interval() const { return interval_; }
    void SetInterval(int64_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    std::function<void()> OnTimer;
    QTimer& Native() { return timer_; }

private:
    void Update();
    QTimer timer_;
    int64_t interval_ = 1000;
    bool enabled_ = true;
};

}  // namespace platform
