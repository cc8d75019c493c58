// The Debian package cpack builds: lintian reports no error and no warning, it holds what a
// distribution's package holds, and its version is the programs' --version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installed_tree.h"

using namespace test_util;

namespace {

// Text after the last newline is dropped, so a final line without one is not returned.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) lines.push_back(text.substr(start, end - start));
    return lines;
}

// Builds the package once for all tests of the suite, as cpack is slow, and shares the result
// through static members, because a new fixture object is made for each test.
class Lintian : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        work_ = fs::temp_directory_path() / ("lumsift-tabulon-deb-" + std::to_string(std::random_device{}()));
        fs::create_directories(work_);
        // The -B folder receives the package, so the build tree's own packages can't be mistaken
        // for it.
        const ProgramRun r = test_util::Run({"cpack", "-G", "DEB", "--config", std::string(PROJECT_BUILD_DIR) + "/CPackConfig.cmake",
                                  "-B", work_.string()});
        // Kept rather than checked here: SetUp shows it when no package came out.
        cpackOutput_ = r.Out + r.Err;
        for (const auto& entry : fs::directory_iterator(work_))
            if (entry.path().extension() == ".deb") deb_ = entry.path();
    }
    static void TearDownTestSuite() {
        // The error code overload keeps a failed clean-up from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(work_, ec);
    }
    // A fatal failure in SetUp keeps the test body from running, so the tests may rely on deb_
    // naming a file.
    void SetUp() override { ASSERT_FALSE(deb_.empty()) << "cpack made no package:\n" << cpackOutput_; }

    static inline fs::path work_, deb_;
    static inline std::string cpackOutput_;
};

}  // namespace

TEST_F(Lintian, ReportsNoErrorAndNoWarning) {
    EXPECT_EQ(deb_.filename().string(), std::string("lumsift-tabulon_") + PROJECT_VERSION_TEXT + "_amd64.deb");
    // A limit of 0 lifts the cap on how often one tag is shown, so the failure text lists each
    // occurrence.
    const ProgramRun r = test_util::Run({"lintian", "--tag-display-limit", "0", deb_.string()});
    std::string complaints;
    // Only lines starting with the error or warning prefix count; rfind from position 0 matches at
    // the start alone. Collecting them makes one failure show them all.
    for (const std::string& line : Lines(r.Out + r.Err))
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) complaints += line + "\n";
    EXPECT_EQ(complaints, "");
    EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
}

TEST_F(Lintian, VersionAndContentsAreTheProgramsOwn) {
    const ProgramRun version = test_util::Run({"dpkg-deb", "--field", deb_.string(), "Version"});
    // dpkg-deb ends the field's value with a newline, which is part of the exact comparison.
    EXPECT_EQ(version.Out, std::string(PROJECT_VERSION_TEXT) + "\n");
    const ProgramRun maintainer = test_util::Run({"dpkg-deb", "--field", deb_.string(), "Maintainer"});
    EXPECT_NE(maintainer.Out.find(" <"), std::string::npos) << "a name before the address: " << maintainer.Out;

    const fs::path root = work_ / "root";
    // Unpacks without installing, so no root rights are needed. Everything below reads from this
    // folder, hence ASSERT.
    ASSERT_EQ(test_util::Run({"dpkg-deb", "-x", deb_.string(), root.string()}).Status, 0);
    for (const char* file : {"usr/bin/lumsift", "usr/bin/tabulon", "usr/libexec/tabulon/tabulon-window", "usr/libexec/lumsift/lumsift-window",
                             "usr/libexec/lumsift/lumsift-preview",
                             "usr/share/man/man1/lumsift.1.gz", "usr/share/man/man1/tabulon.1.gz",
                             "usr/share/bash-completion/completions/lumsift", "usr/share/bash-completion/completions/tabulon",
                             "usr/share/metainfo/org.example.lumsift.metainfo.xml",
                             "usr/share/metainfo/org.example.tabulon.metainfo.xml",
                             "usr/share/doc/lumsift-tabulon/copyright", "usr/share/doc/lumsift-tabulon/changelog.gz",
                             "usr/share/applications/lumsift.desktop", "usr/share/applications/tabulon.desktop"})
        EXPECT_TRUE(fs::exists(root / file)) << file;
    // The packaged programs print the package's version.
    for (const char* program : {"lumsift", "tabulon"}) {
        // The offscreen platform lets the Qt programs run on a machine without a display.
        const ProgramRun r = test_util::Run({(root / "usr/bin" / program).string(), "--version"},
                                 {{{"QT_QPA_PLATFORM", "offscreen"}}});
        EXPECT_EQ(r.Out, std::string(program) + " " + PROJECT_VERSION_TEXT + "\n") << r.Err;
    }
    // The packaged front finds its preview program.
    const fs::path drawn = work_ / "preview.png";
    // Runs the unpacked program from a folder other than its final /usr, so it passes only if the
    // preview program is found from there.
    const ProgramRun preview =
        test_util::Run({(root / "usr/bin/lumsift").string(), "--preview",
                        std::string(TEST_DATA_DIR) + "/gif/conformance/static_nontransparent.gif", "--output", drawn.string()},
                       {{{"QT_QPA_PLATFORM", "offscreen"}}});
    EXPECT_EQ(preview.Status, 0) << preview.Err;
    // The existence test comes first because file_size throws for a missing file.
    EXPECT_TRUE(fs::exists(drawn) && fs::file_size(drawn) > 0);
    // The changelog's latest entry is of this version.
    const ProgramRun head = test_util::Run({"gzip", "-dc", (root / "usr/share/doc/lumsift-tabulon/changelog.gz").string()});
    // A result of 0 means the text begins with the expected entry, so an older version on top
    // fails even if this one follows further down.
    EXPECT_EQ(head.Out.rfind(std::string("lumsift-tabulon (") + PROJECT_VERSION_TEXT + ") ", 0), 0u) << head.Out;
}
