#include <gtest/gtest.h>

#include "platform/core/exceptions.h"
#include "platform/listing.h"

using namespace platform;

TEST(Listing, WildcardsWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;  // upper case, as the file list box passes it
        bool match;
    } cases[] = {
        {"a.GIF", "*.GIF", true},      {"a.gif", "*.GIF", true},     {"a.gift", "*.GIF", false},
        {"a.gif.bmp", "*.GIF", false}, {"a.gif.gif", "*.GIF.GIF", true}, {"abc.jpg", "A*.JPG", true},
        {"xabc.jpg", "A*.JPG", false}, {"ab.ico", "A?.ICO", true},   {"a.ico", "A?.ICO", false},
        {"noext", "*.*", true},        {"any", "*", true},           {"a.gif", "", false},
        {"aXbXc.gif", "*X*X*.GIF", true}, {"aXb.gif", "*X*X*.GIF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(Listing, NamesOrderWithoutRegardToCase) {
    EXPECT_TRUE(NameLess("B", "c"));
    EXPECT_TRUE(NameLess("a", "B"));
    EXPECT_FALSE(NameLess("c", "B"));
    EXPECT_TRUE(NameLess("ab", "ABC"));
    // Names equal but for case still have a fixed order.
    EXPECT_NE(NameLess("a", "A"), NameLess("A", "a"));
}

TEST(Listing, MissingFolderIsAnInvalidFilename) {
    try {
        ReadDirectory("/no/such/folder/here");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Invalid filename");
    }
}
