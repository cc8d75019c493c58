#pragma once
// tabulon's headless command-line modes.
#include <iosfwd>
#include <optional>

namespace tabulon {

// Runs a command-line mode (--help, --version, --info, --optimize) and answers its exit
// status; answers nothing when the arguments ask for the window.
std::optional<int> RunCommandLine(int argc, char** argv);

// The same with explicit output streams and no application object (for tests and embedding).
int RunCommand(int argc, char** argv, std::ostream& out, std::ostream& err);
bool IsCommandLineMode(int argc, char** argv);
// Whether the command-line mode needs the toolkit's application object (fonts).
bool NeedsToolkit(int argc, char** argv);

}  // namespace tabulon
