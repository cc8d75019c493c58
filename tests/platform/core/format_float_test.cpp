// Float formatting with the class library's patterns.
#include <gtest/gtest.h>

#include "platform/core/format_float.h"

using platform::FormatFloat;

namespace {

struct Case {
    const char* format;
    double value;
    const char* expected;
};

TEST(FormatFloat, Patterns) {
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3, judged on the decimal digits: 1.005
    // gives 1.01 although the nearest double lies just below it. A # drops a zero digit, so 0.4
    // under "#" leaves an empty string and -0.4 not even a sign, while the pattern 0 keeps the
    // digit.
    const Case cases[] = {
        {"#.#", 8, "8"},          {"#.#", 8.5, "8.5"},       {"#.#", 0, ""},           {"#.#", 0.5, ".5"},
        {"#.#", 8.25, "8.3"},     {"#.#", -8, "-8"},         {"#.#", 12.04, "12"},     {"#.#", 9.96, "10"},
        {"#", 0, ""},             {"#", 90, "90"},           {"#", 90.4, "90"},        {"#", 12.5, "13"},
        {"#", 2.5, "3"},          {"#", -2.5, "-3"},         {"#", 1005, "1005"},      {"#", 0.4, ""},
        {"#", -0.4, ""},          {"0", 0, "0"},             {"0.00", 1.005, "1.01"},  {"00.0", 3.14159, "03.1"},
        {"#,##0", 1234567, "1,234,567"}, {"#,##0.00", 1234.5, "1,234.50"}, {"0.0;(0.0)", -2.25, "(2.3)"},
        {"0;-0;'zero'", 0, "zero"}, {"'x='0", 7, "x=7"},     {"0' px'", 12, "12 px"},  {"#.##", 100.0, "100"},
        {"#", 1e15, "1000000000000000"}, {"#.#", 0.05, ".1"}, {"#.#", 0.04, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
}

}  // namespace
