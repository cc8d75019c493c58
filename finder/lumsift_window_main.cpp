// lumsift-window: the picture finder's window and its installation mode (--preview goes on to
// lumsift-preview).
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <string>
#include <vector>

#include "finder/about_box.h"
#include "finder/core/command_line.h"
#include "finder/core/window_program.h"
#include "finder/image_form.h"
#include "finder/install_mode.h"
#include "finder/language.h"
#include "finder/main_form.h"
#include "finder/picture/picture_formats.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    const auto preview = [&](const std::vector<std::string>&) { return lumsift::RunPreviewProgram(argv); };
    // A status from RunCommandLine ends the program here, before the application is initialised;
    // without one the window or the installation mode follows.
    if (auto status = lumsift::RunCommandLine(argc, argv, preview)) return *status;
    auto& app = platform::Application();
    app.Initialize(argc, argv);
    app.Title = "Lumisift";
    QApplication::setWindowIcon(QIcon(":/finder/lumsift.png"));
    // This branch returns early, so it calls Finalize itself.
    if (argc > 1 && lumsift::IsInstallArgument(argv[1])) {
        const int code = lumsift::RunInstallMode(argv[1]);
        app.Finalize();
        return code;
    }
    lumsift::RegisterPictureFormats();
    int status = 0;
    {
        // Locals are destroyed in reverse order, so the about box and the image form go before the
        // main form they were given. The enclosing block makes all three go before Finalize.
        std::unique_ptr<lumsift::TForm1> form;
        std::unique_ptr<lumsift::TImageForm> imageForm;
        std::unique_ptr<lumsift::TAboutBox> aboutBox;
        // Set as the last step inside Guard: if building a window throws, it stays false, and
        // neither the argument nor the event loop below is reached.
        bool started = false;
        app.Guard([&] {
            const bool russian = lumsift::ReadLanguageChoice();
            form = std::make_unique<lumsift::TForm1>(russian);
            app.MainForm = form.get();
            imageForm = std::make_unique<lumsift::TImageForm>(form.get());
            aboutBox = std::make_unique<lumsift::TAboutBox>(russian, form.get());
            form->ImageForm = imageForm.get();
            form->AboutBox = aboutBox.get();
            lumsift::ApplyTexts(*form, imageForm.get(), aboutBox.get());
            started = true;
        });
        // lumsift DIR starts in DIR; lumsift FILE searches its folder and shows it.
        if (started && argc > 1) {
            // Handled outside Guard: a folder that cannot be read ends the start with a line on
            // standard error and status 1, before a window appears.
            try {
                form->OpenArgument(argv[1]);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "lumsift: %s: %s\n", argv[1], e.what());
                started = false;
                status = 1;
            }
        }
        if (started) form->show();
        if (started) status = app.Run();
    }
    app.Finalize();
    return status;
}
