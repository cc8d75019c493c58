#include "maker/cli/window_program.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/core/process.h"

#ifndef TABULON_WINDOW_DIR
#define TABULON_WINDOW_DIR "."
#endif

namespace tabulon {

namespace {

// Beside this program in a build tree; in the install, TABULON_WINDOW_DIR from the binaries.
std::filesystem::path WindowProgramPath() {
    std::error_code ec;
    const auto dir = platform::ProgramFolder();
    const auto beside = dir / "tabulon-window";
    if (std::filesystem::exists(beside, ec)) return beside;
    return (dir / TABULON_WINDOW_DIR / "tabulon-window").lexically_normal();
}

}  // namespace

int RunWindowProgram(char** argv) {
    const auto path = WindowProgramPath();
    const std::string reason = platform::ReplaceProcess(path, argv);
    std::cerr << "tabulon: cannot start " << path.string() << ": " << reason << '\n';
    return 127;
}

}  // namespace tabulon
