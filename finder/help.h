#pragma once
// The help that Homepage and Support open when no web address is set.
#include <string>

namespace lumsift {

// The README installed with the program (share/doc/lumsift-tabulon beside its
// bin folder), else the one of the source tree a build folder lies in; "" when
// there is none.
std::string HelpFile(const std::string& programFolder);
// Opens the help with the desktop; raises noHelp when there is none.
void OpenHelp(const std::string& programFolder, const std::string& noHelp);

}  // namespace lumsift
