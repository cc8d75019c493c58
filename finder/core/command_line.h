#pragma once
// lumsift's modes without a window: --help, --version, --find, and the
// checks of the arguments that send --preview elsewhere.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumsift {

// A mistake in the arguments: one line and where to read more.
struct TUsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Runs a mode, turning what it raises into the error lines and exit status of
// the command line (2 for a mistake in the arguments, else 1).
int RunReported(const std::function<int()>& mode);

// Runs the command-line modes; --preview (its arguments without the program's
// name) goes to preview. Returns the exit status, or nothing when the
// arguments ask for the window.
std::optional<int> RunCommandLine(int argc, char** argv,
                                  const std::function<int(const std::vector<std::string>&)>& preview);

}  // namespace lumsift
