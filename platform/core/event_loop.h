#pragma once
// The main thread's event loop, lent to the core at start-up by a program that runs one.
// Without one there is nothing to wake and nothing to handle.
#include <functional>
#include <optional>

namespace platform {

class TEventLoop {
public:
    virtual ~TEventLoop() = default;
    // Whether the calling thread runs the loop; nothing while no loop exists.
    virtual std::optional<bool> OnLoopThread() const = 0;
    // Has the loop run call soon; false when there is no loop to run it.
    virtual bool Post(std::function<void()> call) = 0;
    // Handles the events waiting in the loop.
    virtual void ProcessEvents() = 0;
};

// Lends the loop to the core; it must outlive every use.
void SetEventLoop(TEventLoop* loop);

// The lent loop's answers; without one: nothing, false, and nothing to do.
std::optional<bool> OnEventLoopThread();
bool PostToEventLoop(std::function<void()> call);
void ProcessEvents();

}  // namespace platform
