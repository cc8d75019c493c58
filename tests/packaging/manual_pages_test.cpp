// The installed manual pages: they render, the formatter warns of nothing, and they describe
// every option the programs' --help names.
#include <gtest/gtest.h>

#include <string>

#include "installed_tree.h"

using namespace test_util;

namespace {

struct Page {
    const char* program;
    const char* binary;
};
const Page kPages[] = {{"lumsift", LUMSIFT_BINARY}, {"tabulon", TABULON_BINARY}};

// man's rendering without a pager, 200 columns wide so that no option is split.
ProgramRun Render(const fs::path& page, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"man"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-E", "UTF-8", "-l", page.string()});
    return test_util::Run(args, {{{"MANWIDTH", "200"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LC_ALL", "C.UTF-8"}}});
}

// Typographic hyphens and minus signs as the ASCII hyphen the user types.
std::string Plain(std::string text) {
    for (const char* dash : {"\u2010", "\u2011", "\u2212"})
        for (size_t at; (at = text.find(dash)) != std::string::npos;) text.replace(at, std::string(dash).size(), "-");
    return text;
}

}  // namespace

TEST(ManualPages, InstalledCompressedAndRenderedWithoutWarnings) {
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.program);
        const fs::path page = InstalledTree::File(std::string("share/man/man1/") + p.program + ".1.gz");
        ASSERT_TRUE(fs::exists(page));
        // man-db passes the formatter's warnings on with --warnings, as the package checker asks.
        const ProgramRun r = Render(page, {"--warnings"});
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, "");
        const std::string text = Plain(r.Out);
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
                                    "EXAMPLES", "SEE ALSO", "QT_QPA_PLATFORM"})
            EXPECT_NE(text.find(section), std::string::npos) << section;
        EXPECT_NE(text.find(std::string(p.program) + " " + PROJECT_VERSION_TEXT), std::string::npos);
    }
}

TEST(ManualPages, TheFormatterFindsNothingToWarnAbout) {
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.program);
        const std::string page = std::string(PROJECT_BUILD_DIR) + "/share/man/" + p.program + ".1";
        const ProgramRun r = test_util::Run({"groff", "-ww", "-z", "-man", "-t", page});
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, "");
    }
}

TEST(ManualPages, EveryOptionOfTheHelpIsDescribed) {
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.program);
        const ProgramRun help = test_util::Run({p.binary, "--help"});
        ASSERT_EQ(help.Status, 0);
        const std::set<std::string> options = OptionsIn(help.Out);
        ASSERT_GE(options.size(), 8u) << help.Out;
        const std::string text =
            Plain(Render(InstalledTree::File(std::string("share/man/man1/") + p.program + ".1.gz")).Out);
        const size_t described = text.find("OPTIONS");
        ASSERT_NE(described, std::string::npos);
        // An entry's tag starts a line, indented as man sets the tags of .TP.
        for (const std::string& option : options)
            EXPECT_TRUE(text.find("\n       " + option, described) != std::string::npos ||
                        text.find("\n       -h, " + option, described) != std::string::npos)
                << option << " has no entry";
        for (const char* always : {"--help", "--version"})
            EXPECT_NE(text.find(always, described), std::string::npos) << always;
    }
}
