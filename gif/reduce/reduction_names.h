#pragma once
// Command-line names of the reduction settings: methods, dither kinds and colour bits.
#include <cstdint>
#include <string>
#include <string_view>

#include "gif/reduce/reduction_kinds.h"

namespace tabulon {

// "none", "system20", ... "custompalette" or a number 0 to 9; any case.
// Throws platform::EConvertError with a message listing the valid names.
TColorReduction ParseReductionMethod(std::string_view text);
// "none", "floyd-steinberg", "stucki", "sierra", "jarvis", "stevenson-arce", "burkes" or 0 to 6.
TDitherKind ParseDitherKind(std::string_view text);
// A whole number from 1 to 8.
int ParseReductionBits(std::string_view text);

// The name of a method or kind; empty when it has none.
std::string ReductionMethodName(TColorReduction method);
std::string DitherKindName(TDitherKind kind);

}  // namespace tabulon
