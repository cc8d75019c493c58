#include "platform/core/thread_priority.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

void SetIdlePriority() {
    const sched_param param{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
}

}  // namespace platform
