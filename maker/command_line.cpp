#include "maker/command_line.h"

#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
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
#include "platform/core/process.h"
#include "platform/core/scope_exit.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/toolkit.h"

namespace tabulon {

namespace {

// Renders with a main window that is never shown, exactly as the window's render does. Nothing
// waits for a person: a message the window would show goes to err and fails the run, and no
// dialog is ever opened.
int Render(const std::vector<std::string>& args, std::ostream& err) {
    std::vector<std::string> files;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].size() > 1 && args[i][0] == '-') return UsageError(err, "unknown option '" + args[i] + "'");
        files.push_back(args[i]);
    }
    if (files.empty() || files.size() > 2) return UsageError(err, "--render needs OUT.gif and at most one flip file");
    const std::string& output = files[0];
    const std::string source = files.size() == 2 ? files[1] + ": " : std::string();

    bool failed = false;
    TForm1* running = nullptr;
    auto& app = platform::Application();
    const auto messageBox = app.OnMessageBox;
    const auto fileDialog = TOpenDialog::Hook;
    const auto saveChanges = SaveChangesHook;
    app.OnMessageBox = [&](const std::string& text, const std::string&, platform::TMsgDlgType, unsigned) {
        // The error display ends its text with a full stop; error lines here have none.
        const bool stop = !text.empty() && text.back() == '.';
        err << "tabulon: " << source << (stop ? text.substr(0, text.size() - 1) : text) << '\n';
        failed = true;
        // A render in progress stops at its next frame.
        if (running) running->KeepRendering = false;
        return int(platform::mrCancel);
    };
    TOpenDialog::Hook = [&](TOpenDialog&) {
        err << "tabulon: a file dialog was asked for\n";
        failed = true;
        return false;
    };
    SaveChangesHook = [](const std::string&) { return TSaveChanges::Discard; };
    auto unhook = platform::OnScopeExit([&] {
        app.OnMessageBox = messageBox;
        TOpenDialog::Hook = fileDialog;
        SaveChangesHook = saveChanges;
    });

    TForm1 form;
    running = &form;
    auto forget = platform::OnScopeExit([&] { running = nullptr; });
    try {
        form.FormCreate({});
        if (files.size() == 2) {
            const TFlipLoadNotes notes = form.LoadFlipFile(files[1]);
            if (notes.PictureMissing) {
                err << "tabulon: " << source << "Bitmap: " << notes.PictureNote << '\n';
                return 1;
            }
            if (!notes.PictureNote.empty()) err << "tabulon: " << source << "warning: " << notes.PictureNote << '\n';
            if (notes.EndMarkerMissing)
                err << "tabulon: " << source << "warning: the file ends before its end marker (EndOfText)\n";
        }
    } catch (const std::exception& e) {
        err << "tabulon: " << (source.empty() ? std::string() : source) << e.what() << '\n';
        return 1;
    }
    if (failed) return 1;
    // Everything that would stop the render is found before it starts.
    int cut = 0;
    const TFlipSettings settings = form.CollectSettings(&cut);
    if (const auto problem = CheckRenderSettings(settings, form.cbContinuous->isChecked())) {
        err << "tabulon: " << source << problem->Key << ": " << problem->Message << '\n';
        return 1;
    }
    if (cut > 0)
        err << "tabulon: " << source << "warning: " << cut << (cut == 1 ? " line was" : " lines were") << " cut to "
            << kMaxLineLength << " characters\n";
    for (const std::string& warning : form.RenderWarnings()) err << "tabulon: " << source << "warning: " << warning << '\n';

    // The label takes the values the boxes show.
    form.ApplySettingsBoxes();
    // On a terminal one line that updates; in a log one line per tenth of the work.
    const bool terminal = platform::StandardErrorIsTerminal();
    // In a log, the first line comes at a tenth of the work.
    int lastShown = terminal ? -1 : 0;
    form.OnRenderProgress = [&](int position, int maximum) {
        const int percent = ProgressPercent(position, maximum);
        const int step = terminal ? percent : int(int64_t(position) * 10 / std::max(1, maximum));
        if (step == lastShown && position != maximum) return;
        lastShown = step;
        if (terminal) {
            err << "\rtabulon: rendering frame " << position << " of " << maximum << " (" << percent << "%)";
            if (position == maximum) err << '\n';
        } else {
            err << "tabulon: rendering frame " << position << " of " << maximum << " (" << percent << "%)\n";
        }
        err.flush();
    };
    try {
        if (!form.RenderAnimation() || failed) {
            if (!failed) err << "tabulon: rendering cancelled\n";
            return 1;
        }
        form.SaveRenderedGIF(output);
    } catch (const std::exception& e) {
        err << "tabulon: " << output << ": " << e.what() << '\n';
        return 1;
    }
    if (failed) return 1;
    err << "tabulon: wrote " << output << ": " << form.RenderedGIF->Frames->Count() << " frames, "
        << QFileInfo(QString::fromStdString(output)).size() << " bytes\n";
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
    if (NeedsToolkit(argc, argv)) {
        // Nothing is shown: the offscreen platform needs no display, whatever the environment
        // asks for.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        platform::Application().Initialize(argc, argv, true);
    }
    const int status = RunCommand(argc, argv, std::cout, std::cerr);
    std::cout.flush();
    platform::Application().Finalize();
    return status;
}

}  // namespace tabulon
