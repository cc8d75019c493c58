#include "gif/reduce/reduction_names.h"

#include <array>
#include <cctype>
#include <charconv>

#include "platform/core/exceptions.h"

namespace tabulon {

namespace {

constexpr std::array<const char*, 10> kMethods = {"none",      "system20", "halftone256", "systemgray4",
                                                  "monochrome", "grayscale", "web216",      "quantize",
                                                  "quantizesystem", "custompalette"};
constexpr std::array<const char*, 7> kKinds = {"none",   "floyd-steinberg", "stucki", "sierra",
                                               "jarvis", "stevenson-arce",  "burkes"};

bool Number(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

std::string Lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

template <size_t N>
uint8_t Parse(std::string_view text, const std::array<const char*, N>& names, const char* what) {
    int value = 0;
    if (Number(text, value) && value >= 0 && value < int(N)) return uint8_t(value);
    const std::string lower = Lower(text);
    for (size_t i = 0; i < N; ++i)
        if (lower == names[i]) return uint8_t(i);
    std::string message = "unknown " + std::string(what) + " '" + std::string(text) + "'; use one of ";
    for (size_t i = 0; i < N; ++i) message += std::string(names[i]) + (i + 1 < N ? ", " : "");
    message += " or a number from 0 to " + std::to_string(N - 1);
    throw platform::EConvertError(message);
}

}  // namespace

uint8_t ParseReductionMethod(std::string_view text) { return Parse(text, kMethods, "reduction method"); }

uint8_t ParseDitherKind(std::string_view text) { return Parse(text, kKinds, "dither kind"); }

int ParseReductionBits(std::string_view text) {
    int value = 0;
    if (Number(text, value) && value >= 1 && value <= 8) return value;
    throw platform::EConvertError("colour bits must be a whole number from 1 to 8, not '" + std::string(text) + "'");
}

std::string ReductionMethodName(uint8_t method) { return method < kMethods.size() ? kMethods[method] : ""; }

std::string DitherKindName(uint8_t kind) { return kind < kKinds.size() ? kKinds[kind] : ""; }

}  // namespace tabulon
