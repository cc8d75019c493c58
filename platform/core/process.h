#pragma once
// This program's place and its hand-over to another program.
#include <filesystem>
#include <string>

namespace platform {

// The folder holding the running program.
std::filesystem::path ProgramFolder();
// Replaces this process with the program at path, passing argv on (argv[0] included). Returns
// only when that fails, with the system's reason.
std::string ReplaceProcess(const std::filesystem::path& path, char** argv);
// Replaces this process with the helper program named helper, found beside this program (a
// build tree) or in installedDir relative to its folder (an install), passing argv on.
// Returns only when that fails, after "program: cannot start PATH: reason" on standard
// error, with the exit status 127.
int HandOver(const std::string& program, const std::string& helper, const std::string& installedDir, char** argv);
// Whether standard error goes to a terminal (not to a file or a pipe).
bool StandardErrorIsTerminal();

}  // namespace platform
