// tabulon's command-line front: the GIF modes run without the toolkit, every other
// mode goes to tabulon-window, and a missing tabulon-window is reported.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "common/run_program.h"

namespace {

using test_util::ProgramRun;

// Takes args by value so that the program can be put in front without changing the caller's list.
// Qt's offscreen platform lets the window program start on a machine without a display.
ProgramRun RunProgram(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    return test_util::Run(args, {{{"QT_QPA_PLATFORM", "offscreen"}}});
}

// readelf comes with binutils, which scripts/setup.sh installs (build-essential).
TEST(CommandFront, LoadsNoToolkit) {
    const ProgramRun r = RunProgram("readelf", {"-d", TABULON_BINARY});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Makes sure the dynamic section was really listed; on empty output the check for Qt below
    // would pass without proving anything.
    ASSERT_NE(r.Out.find("(NEEDED)"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("libQt6"), std::string::npos) << r.Out;
}

TEST(CommandFront, HandsOtherModesToTheWindowProgram) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--assemble"}, "tabulon: --assemble needs OUT.gif and at least one picture"},
        {{"--render"}, "tabulon: --render needs OUT.gif and at most one flip file"},
        {{"--bogus"}, "tabulon: unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = RunProgram(TABULON_BINARY, c.args);
        // The window program finds these mistakes, so the front must pass its exit status and
        // messages back to the caller.
        EXPECT_EQ(r.Status, 2) << c.message;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    }
}

TEST(CommandFront, ReportsAMissingWindowProgram) {
    QTemporaryDir dir;
    const QString alone = dir.filePath("tabulon");
    // Only the front is copied, into an empty directory, so no tabulon-window lies beside it.
    // QFile::copy keeps the permissions, so the copy can be run.
    ASSERT_TRUE(QFile::copy(TABULON_BINARY, alone));
    const QString output = dir.filePath("out.gif");

    const ProgramRun render = RunProgram(alone.toStdString(), {"--render", output.toStdString()});
    // 127 is the status shells use for a command that was not found.
    EXPECT_EQ(render.Status, 127);
    EXPECT_EQ(render.Err.rfind("tabulon: cannot start ", 0), 0u) << render.Err;
    EXPECT_NE(render.Err.find("tabulon-window"), std::string::npos) << render.Err;
    EXPECT_FALSE(QFileInfo::exists(output));

    // The modes it runs itself still work.
    const ProgramRun version = RunProgram(alone.toStdString(), {"--version"});
    EXPECT_EQ(version.Status, 0) << version.Err;
    EXPECT_EQ(version.Out.rfind("tabulon ", 0), 0u) << version.Out;
}

}  // namespace
