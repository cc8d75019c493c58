/*
 * Locates the running executable through /proc and replaces the process image with execv, turning
 * a failure into a message and an exit status.
 */
#include "platform/core/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace platform {

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

std::string ReplaceProcess(const std::filesystem::path& path, char** argv) {
    // A successful execv does not return, so the next line runs only on failure, while errno still
    // holds its cause.
    execv(path.c_str(), argv);
    return std::strerror(errno);
}

int HandOver(const std::string& program, const std::string& helper, const std::string& installedDir, char** argv) {
    std::error_code ec;
    const auto dir = ProgramFolder();
    auto path = dir / helper;
    // Normalizing works on the text alone: "bin/../lib" becomes "lib" without following links.
    if (!std::filesystem::exists(path, ec)) path = (dir / installedDir / helper).lexically_normal();
    const std::string reason = ReplaceProcess(path, argv);
    std::fprintf(stderr, "%s: cannot start %s: %s\n", program.c_str(), path.c_str(), reason.c_str());
    return 127;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace platform
