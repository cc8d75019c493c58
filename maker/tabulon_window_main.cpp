// tabulon-window: the split-flap GIF maker's window, render and picture assembly.
#include <string>
#include <vector>

#include "gif/gif_image.h"
#include "maker/command_line.h"
#include "maker/main_form.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    // Command-line modes run headless and never create a window.
    if (const auto status = tabulon::RunCommandLine(argc, argv)) return *status;

    auto& app = platform::Application();
    app.Initialize(argc, argv);
    app.Title = "Tabulon";
    app.HelpFile = "Tabulon.hlp";
    // GIF files open (and preview, animated) through the picture loader.
    tabulon::RegisterGIFImage();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    int status = 0;
    {
        tabulon::TForm1 form;
        app.MainForm = &form;
        app.Guard([&] { form.FormCreate(arguments); });
        form.show();
        status = app.Run();
        app.MainForm = nullptr;
    }
    app.Finalize();
    return status;
}
