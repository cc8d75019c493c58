#pragma once
// Installation mode of the program: "-install" or "-uninstall" as the first
// argument shows only the install window.
#include <string>

#include "finder/install_form.h"

namespace lumsift {

// True for exactly "-install" and "-uninstall".
bool IsInstallArgument(const std::string& argument);

// Creates the install window only, runs the message loop and returns the
// exit code it ended with. The application must be initialised. `exit`
// replaces DefaultExit (tests observe the code instead of the process ending).
int RunInstallMode(const std::string& firstArgument, TExitFunction exit = {});

}  // namespace lumsift
