/*
 * Translates the reduction settings between text and enum values. Both enums share one pair of
 * templates, driven by a table whose index is the enum's value: parsing tries a number first and
 * then the lower-cased name, and naming indexes the table directly. Text that fits neither is
 * reported by an exception whose message is built from the same table.
 */
#include "gif/reduce/reduction_names.h"

#include <array>
#include <cctype>
#include <charconv>

#include "platform/core/exceptions.h"

namespace tabulon {

namespace {

// The names must be lower case, since the text is lowered before it is compared.
constexpr std::array<const char*, 10> kMethods = {"none",      "system20", "halftone256", "systemgray4",
                                                  "monochrome", "grayscale", "web216",      "quantize",
                                                  "quantizesystem", "custompalette"};
constexpr std::array<const char*, 7> kKinds = {"none",   "floyd-steinberg", "stucki", "sierra",
                                               "jarvis", "stevenson-arce",  "burkes"};
// Each name stands at its value's index.
static_assert(kMethods.size() == size_t(TColorReduction::CustomPalette) + 1);
// The asserts check only the number of names, so a new value also needs its name put at the right
// place.
static_assert(kKinds.size() == size_t(TDitherKind::Burkes) + 1);

// True only when the whole text is one number: "7x" stops before the end, while " 7" and "+7" do
// not parse at all, and a number too big for int sets ec.
bool Number(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

std::string Lower(std::string_view text) {
    std::string s(text);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // above 127 may have.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of type T whose number or name (at that index of names) the text is.
template <class T, size_t N>
T Parse(std::string_view text, const std::array<const char*, N>& names, const char* what) {
    int value = 0;
    // "5" gives the value 5 directly; "12" is out of range, goes on to the names, matches none and
    // ends in the exception.
    if (Number(text, value) && value >= 0 && value < int(N)) return static_cast<T>(value);
    const std::string lower = Lower(text);
    for (size_t i = 0; i < N; ++i)
        if (lower == names[i]) return static_cast<T>(i);
    std::string message = "unknown " + std::string(what) + " '" + std::string(text) + "'; use one of ";
    for (size_t i = 0; i < N; ++i) message += std::string(names[i]) + (i + 1 < N ? ", " : "");
    message += " or a number from 0 to " + std::to_string(N - 1);
    throw platform::EConvertError(message);
}

// The name at the value's index; empty beyond the names.
template <class T, size_t N>
std::string Name(T value, const std::array<const char*, N>& names) {
    const auto i = static_cast<size_t>(value);
    return i < N ? names[i] : "";
}

}  // namespace

TColorReduction ParseReductionMethod(std::string_view text) {
    return Parse<TColorReduction>(text, kMethods, "reduction method");
}

TDitherKind ParseDitherKind(std::string_view text) { return Parse<TDitherKind>(text, kKinds, "dither kind"); }

int ParseReductionBits(std::string_view text) {
    int value = 0;
    if (Number(text, value) && value >= 1 && value <= 8) return value;
    throw platform::EConvertError("colour bits must be a whole number from 1 to 8, not '" + std::string(text) + "'");
}

std::string ReductionMethodName(TColorReduction method) { return Name(method, kMethods); }

std::string DitherKindName(TDitherKind kind) { return Name(kind, kKinds); }

}  // namespace tabulon
