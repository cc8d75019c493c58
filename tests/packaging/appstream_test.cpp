// The installed AppStream metadata: valid, and naming what the install holds.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "installed_tree.h"

using namespace test_util;

namespace {

// The texts of every <tag ...>text</tag> in the XML.
std::vector<std::string> Elements(const std::string& xml, const std::string& tag) {
    std::vector<std::string> texts;
    // Group 1 takes attributes only after white space, so searching for "id" passes over a longer
    // tag name that starts with the same letters. Group 2 stops at the first "<", so an element
    // with child elements is not matched, only one that holds plain text.
    const std::regex element("<" + tag + R"((\s[^>]*)?>([^<]*)</)" + tag + ">");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it)
        texts.push_back((*it)[2]);
    return texts;
}

}  // namespace

TEST(AppStream, BothComponentsAreValidAndMatchTheInstall) {
    // The ids name the metadata files as well as the id elements expected inside them.
    const struct {
        const char* id;
        const char* desktop;
        const char* binary;
        std::vector<std::string> mediatypes;
    } components[] = {
        {"org.example.lumsift", "lumsift.desktop", "lumsift",
         {"image/gif", "image/jpeg", "image/bmp", "image/vnd.microsoft.icon", "image/png", "image/webp"}},
        {"org.example.tabulon", "tabulon.desktop", "tabulon", {"application/x-tabulon-flip"}},
    };
    for (const auto& c : components) {
        SCOPED_TRACE(c.id);
        const fs::path file = InstalledTree::File(std::string("share/metainfo/") + c.id + ".metainfo.xml");
        ASSERT_TRUE(fs::exists(file));
        // With --no-net the result does not depend on the network, and --no-color keeps escape
        // codes out of the text searched below.
        const ProgramRun r = test_util::Run({"appstreamcli", "validate", "--no-net", "--no-color", file.string()});
        EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
        EXPECT_NE(r.Out.find("Validation was successful"), std::string::npos) << r.Out;

        const std::string xml = ReadText(file);
        // Comparing whole lists also proves there is exactly one such element; a second id would
        // fail here.
        EXPECT_EQ(Elements(xml, "id"), std::vector<std::string>{c.id});
        const std::vector<std::string> launchables = Elements(xml, "launchable");
        // The count must hold before element 0 is read, hence ASSERT.
        ASSERT_EQ(launchables.size(), 1u);
        EXPECT_EQ(launchables[0], c.desktop);
        EXPECT_TRUE(fs::exists(InstalledTree::File(std::string("share/applications/") + c.desktop)));
        EXPECT_EQ(Elements(xml, "binary"), std::vector<std::string>{c.binary});
        EXPECT_TRUE(fs::exists(InstalledTree::File(std::string("bin/") + c.binary)));
        // The order counts too: the types must appear in the file as listed in the table above.
        EXPECT_EQ(Elements(xml, "mediatype"), c.mediatypes);
        EXPECT_NE(xml.find("<content_rating type=\"oars-1.1\""), std::string::npos);
        EXPECT_NE(xml.find(std::string("<release version=\"") + PROJECT_VERSION_TEXT + "\""), std::string::npos);
    }
    // The flip file type the tabulon component provides is the one the install defines.
    EXPECT_NE(ReadText(InstalledTree::File("share/mime/packages/tabulon-flip.xml")).find("application/x-tabulon-flip"),
              std::string::npos);
}
