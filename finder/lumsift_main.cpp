// lumsift: the picture finder. --help, --version, --find and the preview of GIF and BMP files
// into PNG run here without loading the toolkit; the window and the installation mode run in
// lumsift-window, other previews in lumsift-preview.
#include "finder/core/command_line.h"
#include "finder/core/window_program.h"
#include "finder/preview/preview_file.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const auto preview = [&](const std::vector<std::string>& args) {
        bool handOver = false;
        const int status = lumsift::RunReported([&] {
            const std::optional<int> drawn = lumsift::RunPreviewWithoutToolkit(args);
            handOver = !drawn;
            return drawn.value_or(0);
        });
        return handOver ? lumsift::RunPreviewProgram(argv) : status;
    };
    if (auto status = lumsift::RunCommandLine(argc, argv, preview)) return *status;
    return lumsift::RunWindowProgram(argv);
}
