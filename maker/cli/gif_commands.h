#pragma once
// tabulon's command-line modes that need no toolkit: --help, --version, --info and --optimize.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tabulon {

// Writes "tabulon: MESSAGE (see tabulon --help)" to err and answers the usage status, 2.
int UsageError(std::ostream& err, const std::string& message);

int Info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int Optimize(const std::vector<std::string>& args, std::ostream& err);

// Whether mode (the first argument) is one of these modes.
bool IsGIFCommand(const std::string& mode);

// Runs args (the arguments after the program's name) when they ask for one of these modes;
// answers nothing for any other mode.
std::optional<int> RunGIFCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tabulon
