#pragma once
// Case of file names without the toolkit: UTF-8 read as the toolkit reads it
// (a leading byte-order mark dropped, each byte of a malformed sequence one
// U+FFFD), with its case tables.
#include <string>

namespace platform {

// Upper case of every character, "ß" becoming "SS".
std::string UpperCaseText(const std::string& text);
// Compares the texts' case-folded UTF-16 code units: negative, 0 or positive.
int CompareIgnoringCase(const std::string& a, const std::string& b);
// The text as the toolkit reads and writes it back, at most maxUnits UTF-16 code units long.
std::string ToolkitText(const std::string& text, size_t maxUnits);

}  // namespace platform
