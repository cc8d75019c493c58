// lumsift-preview: lumsift --preview, drawn with the toolkit's graphics and no widgets.
#include <string>
#include <vector>

#include "finder/core/command_line.h"
#include "finder/picture/preview_command.h"

int main(int argc, char** argv) {
    const auto preview = [&](const std::vector<std::string>& args) { return lumsift::RunPreviewMode(argc, argv, args); };
    if (auto status = lumsift::RunCommandLine(argc, argv, preview)) return *status;
    // The window is lumsift-window's.
    return lumsift::RunReported([]() -> int { throw lumsift::TUsageError("--preview FILE --output OUT expected"); });
}
