#pragma once
// Text and number conversions with the class library's error texts.
#include <cstdint>
#include <string>

namespace platform {

// Decimal or "$"/"0x" hexadecimal, optional sign, leading blanks allowed.
// Raises EConvertError "'%s' is not a valid integer value".
int StrToInt(const std::string& s);
// The same rules for a signed 64-bit value.
int64_t StrToInt64(const std::string& s);
int StrToIntDef(const std::string& s, int fallback);
bool TryStrToInt(const std::string& s, int& value);
std::string IntToStr(long long value);
std::string Trim(const std::string& s);
std::string UpperCase(const std::string& s);  // ASCII letters only
std::string LowerCase(const std::string& s);  // ASCII letters only

}  // namespace platform
