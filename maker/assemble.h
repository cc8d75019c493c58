#pragma once
// tabulon --assemble: an animated GIF built from pictures.
#include <iosfwd>
#include <string>
#include <vector>

namespace tabulon {

// args: "--assemble" OUT.gif PICTURE... [--delay CS] [--loop N]; answers the exit status.
int Assemble(const std::vector<std::string>& args, std::ostream& err);

}  // namespace tabulon
