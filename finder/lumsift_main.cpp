// lumsift: the picture finder. --help, --version and --find run here without loading the
// toolkit; the window and the installation mode run in lumsift-window, --preview in
// lumsift-preview.
#include "finder/core/command_line.h"
#include "finder/core/window_program.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const auto preview = [&](const std::vector<std::string>&) { return lumsift::RunPreviewProgram(argv); };
    if (auto status = lumsift::RunCommandLine(argc, argv, preview)) return *status;
    return lumsift::RunWindowProgram(argv);
}
