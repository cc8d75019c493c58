#include "maker/command_line.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "maker/assemble.h"
#include "maker/cli/gif_commands.h"
#include "maker/cli/optimize_switches.h"
#include "maker/main_form.h"
#include "platform/application.h"
#include "platform/core/exceptions.h"
#include "platform/core/heap.h"
#include "platform/core/picture.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/toolkit.h"

namespace tabulon {

namespace {

// Renders with a main window that is never shown, exactly as the window's render does.
int Render(const std::vector<std::string>& args, std::ostream& err) {
    std::vector<std::string> files;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].size() > 1 && args[i][0] == '-') return UsageError(err, "unknown option '" + args[i] + "'");
        files.push_back(args[i]);
    }
    if (files.empty() || files.size() > 2) return UsageError(err, "--render needs OUT.gif and at most one flip file");
    const std::string& output = files[0];
    TForm1 form;
    form.FormCreate({});
    if (files.size() == 2) {
        try {
            form.LoadFlipFile(files[1]);
        } catch (const std::exception& e) {
            err << "tabulon: " << files[1] << ": " << e.what() << '\n';
            return 1;
        }
    }
    // The label takes the values the boxes show.
    form.ApplySettingsBoxes();
    int lastPercent = -1;
    form.OnRenderProgress = [&](int position, int maximum) {
        const int percent = ProgressPercent(position, maximum);
        if (percent == lastPercent && position != maximum) return;
        lastPercent = percent;
        err << "\rtabulon: rendering frame " << position << " of " << maximum << " (" << percent << "%)";
        if (position == maximum) err << '\n';
        err.flush();
    };
    form.OnDelayClamped = [&err](int frame, int delay) {
        err << "\ntabulon: frame " << frame << ": delay " << delay << " does not fit 0 to 65535 and was limited\n";
    };
    try {
        if (!form.RenderAnimation()) {
            err << "tabulon: rendering cancelled\n";
            return 1;
        }
        form.SaveRenderedGIF(output);
    } catch (const std::exception& e) {
        err << "tabulon: " << output << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

bool NeedsToolkit(int argc, char** argv) {
    // The render draws the label's text with the toolkit's fonts, and so may vector pictures;
    // reading, reducing and writing pictures needs no toolkit.
    const std::string mode = argv[1];
    if (mode == "--render") return true;
    if (mode != "--assemble") return false;
    for (int i = 2; i < argc; ++i)
        if (platform::LowerCase(platform::ExtractFileExtension(argv[i])) == "svg") return true;
    return false;
}

bool IsCommandLineMode(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string first = argv[1];
    return first.size() > 1 && first[0] == '-';
}

int RunCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto status = RunGIFCommand(args, out, err)) return *status;
    const std::string& mode = args.at(0);
    if (mode == "--render") return Render(args, err);
    if (mode == "--assemble") return Assemble(args, err);
    return UsageError(err, "unknown option '" + mode + "'");
}

std::optional<int> RunCommandLine(int argc, char** argv) {
    if (!IsCommandLineMode(argc, argv)) return std::nullopt;
    platform::ReserveHeap(size_t(256) << 20);
    // The toolkit's picture formats read pictures with or without its application object.
    platform::InstallToolkit();
    if (NeedsToolkit(argc, argv)) platform::Application().Initialize(argc, argv, true);
    const int status = RunCommand(argc, argv, std::cout, std::cerr);
    std::cout.flush();
    platform::Application().Finalize();
    return status;
}

}  // namespace tabulon
