/*
 * Pins down how text becomes an integer, which texts are refused and with what message, and how an
 * error message is punctuated for display.
 */
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/core/exceptions.h"
#include "platform/core/sysutils.h"

using namespace platform;

TEST(Conversions, IntegersAndTheirErrorText) {
    // Leading blanks are accepted but a trailing one is not; "$" and "0x" both introduce
    // hexadecimal, so "$FF" gives 255. 2147483647 is the largest int, and one more is refused
    // rather than wrapped.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"1000", true, 1000},  {"  42", true, 42},   {"-7", true, -7},        {"$FF", true, 255},
                 {"0x10", true, 16},    {"2147483647", true, 2147483647},              {"2147483648", false, 0},
                 {"12a", false, 0},     {"", false, 0},      {"1000 ", false, 0},     {"-", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok) {
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            // A try block instead of EXPECT_THROW, because the message must quote the text exactly
            // as given.
            try {
                StrToInt(c.text);
                FAIL() << "no error";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), "'" + std::string(c.text) + "' is not a valid integer value");
            }
        }
    }
}

// The stop is added when the last character is a letter; text ending in punctuation, and empty
// text, stay as they are.
TEST(Conversions, ErrorDisplayAddsFullStopAfterLetters) {
    EXPECT_EQ(ErrorDisplayText("File access denied"), "File access denied.");
    EXPECT_EQ(ErrorDisplayText("'x' is not a valid integer value"), "'x' is not a valid integer value.");
    EXPECT_EQ(ErrorDisplayText("Done."), "Done.");
    EXPECT_EQ(ErrorDisplayText("I/O error 5!"), "I/O error 5!");  // '!' sorts before '.'
    EXPECT_EQ(ErrorDisplayText("(.)"), "(.)");
    EXPECT_EQ(ErrorDisplayText(""), "");
}
