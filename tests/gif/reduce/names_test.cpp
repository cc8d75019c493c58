/*
 * Checks the conversion between text and the reduction settings: method, dither kind and number of
 * colour bits. Accepted texts are compared with the enum values they stand for, and every value is
 * sent through its name and back again, so that the name functions and the parsers cannot drift
 * apart. Rejected texts must raise EConvertError, whose message is checked because it tells the
 * user what may be written instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "gif/reduce/reduce.h"
#include "gif/reduce/reduction_names.h"
#include "platform/core/exceptions.h"

using namespace tabulon;

namespace {

// "Web216" next to "web216" shows that case does not matter. A number is taken as the enum's own
// value, so the order of the enumerators is part of what users can type.
TEST(ReductionNames, MethodsByNameOrNumber) {
    const struct {
        const char* text;
        TColorReduction method;
    } cases[] = {{"none", TColorReduction::None},
                 {"system20", TColorReduction::System20},
                 {"halftone256", TColorReduction::Halftone256},
                 {"systemgray4", TColorReduction::SystemGray4},
                 {"monochrome", TColorReduction::Monochrome},
                 {"grayscale", TColorReduction::GrayScale},
                 {"web216", TColorReduction::Web216},
                 {"quantize", TColorReduction::Quantize},
                 {"quantizesystem", TColorReduction::QuantizeSystem},
                 {"custompalette", TColorReduction::CustomPalette},
                 {"Web216", TColorReduction::Web216},
                 {"0", TColorReduction(0)},
                 {"7", TColorReduction(7)},
                 {"9", TColorReduction(9)}};
    for (const auto& c : cases) EXPECT_EQ(ParseReductionMethod(c.text), c.method) << c.text;
    for (int m = 0; m <= 9; ++m)
        EXPECT_EQ(ParseReductionMethod(ReductionMethodName(TColorReduction(m))), TColorReduction(m));
    // 10 is one past the last method. It gives an empty name, and an empty text is refused by the
    // parser, so such a value cannot make the round trip.
    EXPECT_EQ(ReductionMethodName(TColorReduction(10)), "");
}

TEST(ReductionNames, DitherKindsByNameOrNumber) {
    const struct {
        const char* text;
        TDitherKind kind;
    } cases[] = {{"none", TDitherKind::None},     {"floyd-steinberg", TDitherKind::FloydSteinberg},
                 {"stucki", TDitherKind::Stucki}, {"sierra", TDitherKind::Sierra},
                 {"jarvis", TDitherKind::Jarvis}, {"stevenson-arce", TDitherKind::StevensonArce},
                 {"burkes", TDitherKind::Burkes}, {"BURKES", TDitherKind::Burkes},
                 {"6", TDitherKind(6)},           {"1", TDitherKind(1)}};
    for (const auto& c : cases) EXPECT_EQ(ParseDitherKind(c.text), c.kind) << c.text;
    for (int k = 0; k <= 6; ++k) EXPECT_EQ(ParseDitherKind(DitherKindName(TDitherKind(k))), TDitherKind(k));
}

TEST(ReductionNames, UnknownNamesListTheValidOnes) {
    using TParse = void (*)(std::string_view);
    // The lambdas drop the differing return types so that both parsers fit one function pointer
    // type. Each local name hides the function it wraps, hence the tabulon:: in the call.
    const TParse ParseReductionMethod = [](std::string_view text) { tabulon::ParseReductionMethod(text); };
    const TParse ParseDitherKind = [](std::string_view text) { tabulon::ParseDitherKind(text); };
    const struct {
        TParse parse;
        const char* text;
        // Null where only the refusal matters and the full wording is already covered by another
        // row for the same parser.
        const char* expected;
    } cases[] = {
        {ParseReductionMethod, "web",
         "unknown reduction method 'web'; use one of none, system20, halftone256, systemgray4, monochrome, grayscale, "
         "web216, quantize, quantizesystem, custompalette or a number from 0 to 9"},
        {ParseReductionMethod, "10", nullptr},
        {ParseReductionMethod, "-1", nullptr},
        {ParseReductionMethod, "", nullptr},
        {ParseDitherKind, "floyd",
         "unknown dither kind 'floyd'; use one of none, floyd-steinberg, stucki, sierra, jarvis, stevenson-arce, "
         "burkes or a number from 0 to 6"},
        {ParseDitherKind, "7", nullptr},
        {ParseDitherKind, "1x", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            c.parse(c.text);
            // Reached only if the parser did not throw. ADD_FAILURE lets the loop go on to the
            // remaining rows, where FAIL would end the test.
            ADD_FAILURE() << "accepted";
        } catch (const platform::EConvertError& e) {
            if (c.expected) {
                EXPECT_STREQ(e.what(), c.expected);
            }
            // Both lists start with "none,", so this one search shows for either parser that the
            // valid names were listed.
            EXPECT_NE(std::string(e.what()).find("none,"), std::string::npos);
        }
    }
}

TEST(ReductionNames, BitsFromOneToEight) {
    for (int bits = 1; bits <= 8; ++bits) EXPECT_EQ(ParseReductionBits(std::to_string(bits)), bits);
    // The neighbours of the range, a sign, a word, nothing, a fraction and a leading blank: the
    // whole text has to be a plain number.
    for (const char* bad : {"0", "9", "-3", "eight", "", "8.0", " 4"}) {
        SCOPED_TRACE(bad);
        try {
            ParseReductionBits(bad);
            ADD_FAILURE() << "accepted";
        } catch (const platform::EConvertError& e) {
            // The refused text is quoted unchanged, so " 4" must keep its blank.
            EXPECT_EQ(std::string(e.what()), "colour bits must be a whole number from 1 to 8, not '" + std::string(bad) + "'");
        }
    }
}

}  // namespace
