#include "platform/core/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

std::string ReplaceProcess(const std::filesystem::path& path, char** argv) {
    execv(path.c_str(), argv);
    return std::strerror(errno);
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace platform
