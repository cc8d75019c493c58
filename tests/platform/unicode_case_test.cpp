// Case of names without the toolkit, checked against the toolkit itself.
#include <gtest/gtest.h>

#include <QString>
#include <random>
#include <string>

#include "platform/core/unicode_case.h"

using platform::CompareIgnoringCase;
using platform::ToolkitText;
using platform::UpperCaseText;

namespace {
std::string Utf8(char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); }
// Decoding into QString comes first, so malformed bytes are already replacement characters by the
// time toUpper sees them.
std::string ToolkitUpper(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }
int ToolkitCompare(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
}
// Only the direction of a comparison is compared, since two correct implementations may return
// different magnitudes: -32 and -1 both become -1.
int Sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

TEST(UnicodeCase, EveryCodePointAsTheToolkitHasIt) {
    int upperMismatches = 0, foldMismatches = 0;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        // Surrogates are not characters by themselves and have no valid UTF-8 form, so they cannot
        // be fed in as single code points.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string s = Utf8(c);
        // The counter moves only on a mismatch, because && evaluates it last. The first five are
        // reported by code point, and the total is checked after the loop.
        if (UpperCaseText(s) != ToolkitUpper(s) && ++upperMismatches <= 5) ADD_FAILURE() << "upper of U+" << std::hex << unsigned(c);
        const std::string folded = Utf8(QChar::toCaseFolded(c));
        // The folded and upper-case forms probe equality, while the next code point probes
        // ordering. The last code point has no successor, so it is paired with U+0001.
        for (const std::string& other : {folded, Utf8(c + 1 <= 0x10FFFF ? c + 1 : 1), ToolkitUpper(s)})
            if (Sign(CompareIgnoringCase(s, other)) != Sign(ToolkitCompare(s, other)) && ++foldMismatches <= 5)
                ADD_FAILURE() << "comparison of U+" << std::hex << unsigned(c);
    }
    EXPECT_EQ(upperMismatches, 0);
    EXPECT_EQ(foldMismatches, 0);
}

TEST(UnicodeCase, MalformedTextReadsAsTheToolkitReadsIt) {
    struct Case {
        // Literals are split after some hex escapes because an escape takes in every hex digit
        // that follows: "\x9fe" would be one escape, not a byte and an "e".
        const char* text;
        const char* upper;
    } cases[] = {
        {"stra\xc3\x9f" "e.gif", "STRASSE.GIF"},
        {"bad\xffname", "BAD\xef\xbf\xbdNAME"},        // one replacement per bad byte
        {"k\xc3(", "K\xef\xbf\xbd("},                   // a sequence cut short
        {"\xed\xa0\x80z", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdZ"},  // a surrogate
        {"\xef\xbb\xbf" "a\xef\xbb\xbf", "A\xef\xbb\xbf"},  // a leading byte-order mark goes
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},       // an overlong form
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpperCaseText(c.text), c.upper) << c.text;
        // Checking the toolkit as well shows whether the expected text in the table still matches
        // it.
        EXPECT_EQ(UpperCaseText(c.text), ToolkitUpper(c.text)) << c.text;
        EXPECT_EQ(ToolkitText(c.text, std::string::npos), QString::fromStdString(c.text).toStdString()) << c.text;
    }
    // The limit counts UTF-16 units. The emoji takes two, so "ab" plus the pair is 4: a limit of 3
    // falls inside the pair and drops it whole, while 5 leaves room for "c".
    EXPECT_EQ(ToolkitText("ab\xf0\x9f\x98\x80" "cd", 3), "ab");  // a pair is never cut
    EXPECT_EQ(ToolkitText("ab\xf0\x9f\x98\x80" "cd", 5), "ab\xf0\x9f\x98\x80" "c");
}

// Random names from bytes that make trouble: their upper case and order as the toolkit's.
TEST(UnicodeCase, RandomNamesAgreeWithTheToolkit) {
    // Whole characters are mixed with fragments that can join up: "\xc3" followed by "\x80"
    // decodes as one valid letter.
    const std::string pieces[] = {"a", "Z", ".", "\xc3\x9f", "\xc3\x84", "\xc3\xa4", "\xef\xbb\xbf", "\xff", "\xc3",
                                  "\xe2\x84\xaa", "\xf0\x90\x90\x80", "\xf0\x90\x90\xa8", "\xef\xbc\xa1", "\xef\xbd\x81",
                                  "\xc7\x85", "\xef\xac\x81", "\x80", "\xed\xa0\x80", "\xf0\x9f\x98\x80", "\xce\xa3"};
    // The fixed seed gives the same names on each run, so a failure can be repeated.
    std::mt19937 random(23);
    auto name = [&] {
        std::string s;
        // Zero to five pieces, so empty names are covered too.
        for (size_t n = random() % 6; n > 0; --n) s += pieces[random() % std::size(pieces)];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = name(), b = name();
        ASSERT_EQ(UpperCaseText(a), ToolkitUpper(a)) << a;
        ASSERT_EQ(Sign(CompareIgnoringCase(a, b)), Sign(ToolkitCompare(a, b))) << a << " / " << b;
        ASSERT_EQ(ToolkitText(a, std::string::npos), QString::fromStdString(a).toStdString()) << a;
    }
}
