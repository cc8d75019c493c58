#pragma once
// lumsift --find: the search without a window, one line per picture found.
#include <string>
#include <vector>

namespace lumsift {

// Runs --find with its arguments ("--find DIR ..."), printing the rows and the folders
// skipped; returns the exit status. Raises TUsageError for a mistake in the arguments.
int Find(const std::vector<std::string>& args);

}  // namespace lumsift
