#include <gtest/gtest.h>

#include <string>

#include "gif/reduce/reduce.h"
#include "gif/reduce/reduction_names.h"
#include "platform/core/exceptions.h"

using namespace tabulon;

namespace {

TEST(ReductionNames, MethodsByNameOrNumber) {
    const struct {
        const char* text;
        uint8_t method;
    } cases[] = {{"none", ReduceNone},           {"system20", ReduceSystem20},
                 {"halftone256", ReduceHalftone256}, {"systemgray4", ReduceSystemGray4},
                 {"monochrome", ReduceMonochrome}, {"grayscale", ReduceGrayScale},
                 {"web216", ReduceWeb216},       {"quantize", ReduceQuantize},
                 {"quantizesystem", ReduceQuantizeSystem}, {"custompalette", ReduceCustomPalette},
                 {"Web216", ReduceWeb216},       {"0", 0}, {"7", 7}, {"9", 9}};
    for (const auto& c : cases) EXPECT_EQ(ParseReductionMethod(c.text), c.method) << c.text;
    for (uint8_t m = 0; m <= 9; ++m) EXPECT_EQ(ParseReductionMethod(ReductionMethodName(m)), m);
    EXPECT_EQ(ReductionMethodName(10), "");
}

TEST(ReductionNames, DitherKindsByNameOrNumber) {
    const struct {
        const char* text;
        uint8_t kind;
    } cases[] = {{"none", DitherNone},       {"floyd-steinberg", DitherFloydSteinberg}, {"stucki", DitherStucki},
                 {"sierra", DitherSierra},   {"jarvis", DitherJarvis}, {"stevenson-arce", DitherStevensonArce},
                 {"burkes", DitherBurkes},   {"BURKES", DitherBurkes}, {"6", 6}, {"1", 1}};
    for (const auto& c : cases) EXPECT_EQ(ParseDitherKind(c.text), c.kind) << c.text;
    for (uint8_t k = 0; k <= 6; ++k) EXPECT_EQ(ParseDitherKind(DitherKindName(k)), k);
}

TEST(ReductionNames, UnknownNamesListTheValidOnes) {
    const struct {
        uint8_t (*parse)(std::string_view);
        const char* text;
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
            ADD_FAILURE() << "accepted";
        } catch (const platform::EConvertError& e) {
            if (c.expected) {
                EXPECT_STREQ(e.what(), c.expected);
            }
            EXPECT_NE(std::string(e.what()).find("none,"), std::string::npos);
        }
    }
}

TEST(ReductionNames, BitsFromOneToEight) {
    for (int bits = 1; bits <= 8; ++bits) EXPECT_EQ(ParseReductionBits(std::to_string(bits)), bits);
    for (const char* bad : {"0", "9", "-3", "eight", "", "8.0", " 4"}) {
        SCOPED_TRACE(bad);
        try {
            ParseReductionBits(bad);
            ADD_FAILURE() << "accepted";
        } catch (const platform::EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "colour bits must be a whole number from 1 to 8, not '" + std::string(bad) + "'");
        }
    }
}

}  // namespace
