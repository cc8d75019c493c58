#pragma once
// Command-line names of the reduction settings: methods, dither kinds and colour bits.
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

// "none", "system20", ... "custompalette" or a number 0 to 9; any case.
// Throws platform::EConvertError with a message listing the valid names.
uint8_t ParseReductionMethod(std::string_view text);
// "none", "floyd-steinberg", "stucki", "sierra", "jarvis", "stevenson-arce", "burkes" or 0 to 6.
uint8_t ParseDitherKind(std::string_view text);
// A whole number from 1 to 8.
int ParseReductionBits(std::string_view text);

// The name of a method or kind; empty when it has none.
std::string ReductionMethodName(uint8_t method);
std::string DitherKindName(uint8_t kind);

}  // namespace tabulon
