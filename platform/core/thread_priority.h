#pragma once
// Scheduling of the calling thread.

namespace platform {

// The calling thread runs only when nothing else wants the processor.
void SetIdlePriority();

}  // namespace platform
