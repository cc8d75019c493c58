#include "finder/core/window_program.h"

#include "platform/core/process.h"

#ifndef LUMSIFT_WINDOW_DIR
#define LUMSIFT_WINDOW_DIR "."
#endif

namespace lumsift {

int RunWindowProgram(char** argv) { return platform::HandOver("lumsift", "lumsift-window", LUMSIFT_WINDOW_DIR, argv); }

}  // namespace lumsift
