#pragma once
// lumsift --preview with the toolkit's graphics: pictures the front does not draw itself.
#include <string>
#include <vector>

namespace lumsift {

// Runs --preview with its arguments (the program's name left out) and returns the exit status.
int RunPreviewMode(int& argc, char** argv, const std::vector<std::string>& args);

}  // namespace lumsift
