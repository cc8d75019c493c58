/*
 * Looks for a README at three places relative to the program's folder and hands the first one
 * found to the desktop; when there is none, opening raises the caller's text as an exception.
 */
#include "finder/help.h"

#include <filesystem>

#include "platform/core/exceptions.h"
#include "platform/shell.h"

namespace lumsift {

std::string HelpFile(const std::string& programFolder) {
    namespace fs = std::filesystem;
    // With an empty folder the candidates would be resolved against the current directory.
    if (programFolder.empty()) return {};
    const fs::path folder(programFolder);
    // Installed beside the programs (bin/) or among their helpers (libexec/lumsift/); in a build tree.
    for (const fs::path& candidate : {folder / "../share/doc/lumsift-tabulon/README.md",
                                      folder / "../../share/doc/lumsift-tabulon/README.md", folder / "../README.md"}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return fs::weakly_canonical(candidate, ec).generic_string();
    }
    return {};
}

void OpenHelp(const std::string& programFolder, const std::string& noHelp) {
    const std::string file = HelpFile(programFolder);
    if (file.empty()) throw platform::Exception(noHelp);
    platform::ShellOpen(file);
}

}  // namespace lumsift
