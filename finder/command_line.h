#pragma once
#include <optional>

namespace lumsift {

// Runs the headless modes (--find, --preview, --help, --version). Returns
// the exit status, or nothing when the arguments ask for the window.
std::optional<int> RunCommandLine(int& argc, char** argv);

}  // namespace lumsift
