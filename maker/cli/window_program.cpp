#include "maker/cli/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#ifndef TABULON_WINDOW_DIR
#define TABULON_WINDOW_DIR "."
#endif

namespace tabulon {

namespace {

// Beside this program in a build tree; in the install, TABULON_WINDOW_DIR from the binaries.
std::filesystem::path WindowProgramPath() {
    std::error_code ec;
    const auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    const auto beside = dir / "tabulon-window";
    if (std::filesystem::exists(beside, ec)) return beside;
    return (dir / TABULON_WINDOW_DIR / "tabulon-window").lexically_normal();
}

}  // namespace

int RunWindowProgram(char** argv) {
    const auto path = WindowProgramPath();
    execv(path.c_str(), argv);
    std::cerr << "tabulon: cannot start " << path.string() << ": " << std::strerror(errno) << '\n';
    return 127;
}

}  // namespace tabulon
