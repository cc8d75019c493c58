/*
 * Runs the install window as the whole program: it wraps the exit function, creates the window and
 * stays in the message loop until an exit code arrives.
 */
#include "finder/install_mode.h"

#include "platform/application.h"

namespace lumsift {

bool IsInstallArgument(const std::string& argument) { return argument == "-install" || argument == "-uninstall"; }

int RunInstallMode(const std::string& firstArgument, TExitFunction exit) {
    bool ending = false;
    TInstallSettings settings;
    settings.FirstArgument = firstArgument;
    const TExitFunction forward = exit ? std::move(exit) : TExitFunction(DefaultExit);
    // Notes the request before passing it on. The flag is captured by reference, so it is declared
    // outside the block and outlives the form.
    settings.Exit = [&ending, forward](int code, TExitKind kind) {
        ending = true;
        forward(code, kind);
    };
    int code = 0;
    {
        TINSTALL form(std::move(settings));
        platform::Application().MainForm = &form;
        // An uninstallation ends from inside the window's creation; the
        // window is then never shown.
        if (!ending) form.show();
        code = platform::Application().Run();
        platform::Application().MainForm = nullptr;
    }
    return code;
}

}  // namespace lumsift
