#pragma once
// The main thread's event loop, when the program runs one. Programs without a toolkit supply
// their own definitions of these (there is no loop: nothing to wake, nothing to handle).
#include <functional>
#include <optional>

namespace platform {

// Whether the calling thread runs the event loop; nothing when there is no loop.
std::optional<bool> OnEventLoopThread();
// Has the event loop run call soon; false when there is no loop.
bool PostToEventLoop(std::function<void()> call);
// Handles the events waiting in the loop, when there is one.
void ProcessEvents();

}  // namespace platform
