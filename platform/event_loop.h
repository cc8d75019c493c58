#pragma once
// The toolkit's event loop, lent to the core's thread synchronisation.
#include "platform/core/event_loop.h"

namespace platform {

class TQtEventLoop : public TEventLoop {
public:
    std::optional<bool> OnLoopThread() const override;
    bool Post(std::function<void()> call) override;
    void ProcessEvents() override;
};

}  // namespace platform
