#pragma once
// Calls from worker threads run on the main thread: Synchronize waits until the main thread has
// run the call, either from its event loop or from CheckSynchronize or ServeUntil while it waits
// for workers.
#include <functional>

namespace platform {

// Runs f on the main thread and waits for it; on the main thread it runs at once. An exception
// raised by f is raised again in the calling thread.
void Synchronize(const std::function<void()>& f);
// On the main thread: runs every waiting call; answers whether one was run.
bool CheckSynchronize();
// On the main thread: runs the waiting calls until done() holds, sleeping on the queue in
// between. A worker wakes it by queueing a call, or by NotifySynchronize once it has changed
// what done() reads.
void ServeUntil(const std::function<bool()>& done);
void NotifySynchronize();
bool IsMainThread();

}  // namespace platform
