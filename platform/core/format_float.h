#pragma once
// The class library's float formatting with patterns: "0" and "#" digit
// placeholders, "." decimal point, "," thousands separators, quoted literals
// and up to three ";" sections (positive; negative; zero). Values are rounded
// half away from zero on their 15 significant decimal digits.
#include <string>

namespace platform {

std::string FormatFloat(const std::string& format, double value);

}  // namespace platform
