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
// Whether standard error goes to a terminal (not to a file or a pipe).
bool StandardErrorIsTerminal();

}  // namespace platform
