#pragma once
// Hand-over from the command-line front to tabulon-window, the program with the toolkit.

namespace tabulon {

// Replaces this process with tabulon-window, passing argv on. Returns only when that fails,
// after one line on standard error, with the exit status 127.
int RunWindowProgram(char** argv);

}  // namespace tabulon
