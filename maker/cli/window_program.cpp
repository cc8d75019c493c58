/*
 * Hands the process over to tabulon-window, giving the launcher a directory the build can set.
 */
#include "maker/cli/window_program.h"

#include "platform/core/process.h"

#ifndef TABULON_WINDOW_DIR
#define TABULON_WINDOW_DIR "."
#endif

namespace tabulon {

int RunWindowProgram(char** argv) { return platform::HandOver("tabulon", "tabulon-window", TABULON_WINDOW_DIR, argv); }

}  // namespace tabulon
