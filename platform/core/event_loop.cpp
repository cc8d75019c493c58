/*
 * Passes calls on to a lent event loop, held in an atomic pointer. Each function loads the pointer
 * once, so its null test and its call use the same loop.
 */
#include "platform/core/event_loop.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<TEventLoop*> lent{nullptr};
}  // namespace

void SetEventLoop(TEventLoop* loop) { lent.store(loop); }

std::optional<bool> OnEventLoopThread() {
    TEventLoop* loop = lent.load();
    return loop != nullptr ? loop->OnLoopThread() : std::nullopt;
}

bool PostToEventLoop(std::function<void()> call) {
    TEventLoop* loop = lent.load();
    return loop != nullptr && loop->Post(std::move(call));
}

void ProcessEvents() {
    if (TEventLoop* loop = lent.load()) loop->ProcessEvents();
}

}  // namespace platform
