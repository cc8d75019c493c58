#pragma once
// Hand-over from the command-line front to lumsift-window, the program with the toolkit.

namespace lumsift {

// Replaces this process with lumsift-window, passing argv on. Returns only when that fails,
// after one line on standard error, with the exit status 127.
int RunWindowProgram(char** argv);

}  // namespace lumsift
