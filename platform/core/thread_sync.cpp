#include "platform/core/thread_sync.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/core/event_loop.h"

namespace platform {

namespace {
struct Call {
    const std::function<void()>* f;
    std::exception_ptr error;
    bool done = false;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable done;     // a call has run
    std::condition_variable waiting;  // a call was queued or a worker notified
    std::deque<Call*> calls;
    uint64_t notices = 0;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

const std::thread::id& MainThreadId() {
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}
}  // namespace

bool IsMainThread() {
    if (const auto onLoop = OnEventLoopThread()) return *onLoop;
    return std::this_thread::get_id() == MainThreadId();
}

bool CheckSynchronize() {
    Queue& q = TheQueue();
    bool ran = false;
    for (;;) {
        Call* call;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            if (q.calls.empty()) return ran;
            call = q.calls.front();
            q.calls.pop_front();
        }
        std::exception_ptr error;
        try {
            (*call->f)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            call->error = error;
            call->done = true;
        }
        q.done.notify_all();
        ran = true;
    }
}

void ServeUntil(const std::function<bool()>& done) {
    Queue& q = TheQueue();
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            seen = q.notices;
        }
        CheckSynchronize();
        if (done()) return;
        std::unique_lock<std::mutex> lock(q.mutex);
        q.waiting.wait(lock, [&] { return !q.calls.empty() || q.notices != seen; });
    }
}

void NotifySynchronize() {
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        ++q.notices;
    }
    q.waiting.notify_all();
}

void Synchronize(const std::function<void()>& f) {
    if (IsMainThread()) {
        f();
        return;
    }
    Queue& q = TheQueue();
    Call call{&f, nullptr, false};
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.calls.push_back(&call);
    }
    q.waiting.notify_all();
    PostToEventLoop([] { CheckSynchronize(); });
    std::unique_lock<std::mutex> lock(q.mutex);
    q.done.wait(lock, [&] { return call.done; });
    if (call.error) std::rethrow_exception(call.error);
}

}  // namespace platform
