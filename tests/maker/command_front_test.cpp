// tabulon's command-line front: the GIF modes run without the toolkit, every other
// mode goes to tabulon-window, and a missing tabulon-window is reported.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

ProgramRun RunProgram(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

TEST(CommandFront, LoadsNoToolkit) {
    const QString readelf = QStandardPaths::findExecutable("readelf");
    if (readelf.isEmpty()) GTEST_SKIP() << "no readelf";
    const ProgramRun r = RunProgram(readelf, {"-d", TABULON_BINARY});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(r.out.find("(NEEDED)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libQt6"), std::string::npos) << r.out;
}

TEST(CommandFront, HandsOtherModesToTheWindowProgram) {
    struct Case {
        QStringList args;
        std::string message;
    };
    const Case cases[] = {
        {{"--assemble"}, "tabulon: --assemble needs OUT.gif and at least one picture"},
        {{"--render"}, "tabulon: --render needs OUT.gif and at most one flip file"},
        {{"--bogus"}, "tabulon: unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = RunProgram(TABULON_BINARY, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(CommandFront, ReportsAMissingWindowProgram) {
    QTemporaryDir dir;
    const QString alone = dir.filePath("tabulon");
    ASSERT_TRUE(QFile::copy(TABULON_BINARY, alone));
    const QString output = dir.filePath("out.gif");

    const ProgramRun render = RunProgram(alone, {"--render", output});
    EXPECT_EQ(render.exitCode, 127);
    EXPECT_EQ(render.err.rfind("tabulon: cannot start ", 0), 0u) << render.err;
    EXPECT_NE(render.err.find("tabulon-window"), std::string::npos) << render.err;
    EXPECT_FALSE(QFileInfo::exists(output));

    // The modes it runs itself still work.
    const ProgramRun version = RunProgram(alone, {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out.rfind("tabulon ", 0), 0u) << version.out;
}

}  // namespace
