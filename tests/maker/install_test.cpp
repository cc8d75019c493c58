// cmake --install puts the programs, menu entries, icons, help pages and the
// flip file type where the desktop finds them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "common/run_program.h"

namespace {

QString Text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// cmake, desktop-file-validate and update-mime-database are required: scripts/setup.sh installs
// them (cmake, desktop-file-utils, and shared-mime-info with Qt).
TEST(Install, ProgramsMenuEntriesIconsHelpAndFileType) {
    QTemporaryDir prefix;
    const std::string build = QFileInfo(TABULON_BINARY).absolutePath().toStdString();
    const test_util::ProgramRun install = test_util::Run({"cmake", "--install", build, "--prefix", prefix.path().toStdString()});
    ASSERT_EQ(install.Status, 0) << install.Out << install.Err;
    const QDir root(prefix.path());
    for (const char* file : {"bin/tabulon", "libexec/tabulon/tabulon-window", "bin/lumsift", "libexec/lumsift/lumsift-window",
                             "libexec/lumsift/lumsift-preview",
                             "share/applications/tabulon.desktop",
                             "share/applications/lumsift.desktop", "share/icons/hicolor/scalable/apps/tabulon.svg",
                             "share/icons/hicolor/scalable/apps/lumsift.svg",
                             "share/icons/hicolor/scalable/mimetypes/application-x-tabulon-flip.svg",
                             "share/mime/packages/tabulon-flip.xml", "share/tabulon/help/index.html",
                             "share/tabulon/help/timing.html"})
        EXPECT_TRUE(QFileInfo::exists(root.filePath(file))) << file;
    EXPECT_TRUE(QFileInfo(root.filePath("bin/tabulon")).isExecutable());

    // The installed program runs.
    const std::string tabulon = root.filePath("bin/tabulon").toStdString();
    const test_util::ProgramRun version = test_util::Run({tabulon, "--version"});
    EXPECT_EQ(version.Status, 0) << version.Err;
    // It finds tabulon-window for the modes that need the toolkit.
    const test_util::ProgramRun usage = test_util::Run({tabulon, "--assemble"}, {{{"QT_QPA_PLATFORM", "offscreen"}}});
    EXPECT_EQ(usage.Status, 2) << usage.Err;
    EXPECT_NE(usage.Err.find("--assemble needs OUT.gif"), std::string::npos) << usage.Err;
    // And lumsift finds lumsift-preview for --preview.
    const QString drawn = prefix.filePath("preview.png");
    const test_util::ProgramRun preview =
        test_util::Run({root.filePath("bin/lumsift").toStdString(), "--preview",
                        std::string(TEST_DATA_DIR) + "/gif/conformance/static_nontransparent.gif", "--output", drawn.toStdString()},
                       {{{"QT_QPA_PLATFORM", "offscreen"}}});
    EXPECT_EQ(preview.Status, 0) << preview.Err;
    EXPECT_GT(QFileInfo(drawn).size(), 0);

    // Menu entries: tabulon opens flip files.
    const QString entry = Text(root.filePath("share/applications/tabulon.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=tabulon %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-tabulon-flip;\n"));
    EXPECT_TRUE(entry.contains("\nIcon=tabulon\n"));
    const test_util::ProgramRun validate =
        test_util::Run({"desktop-file-validate", root.filePath("share/applications/tabulon.desktop").toStdString(),
                        root.filePath("share/applications/lumsift.desktop").toStdString()});
    EXPECT_EQ(validate.Status, 0) << validate.Out << validate.Err;

    // The file type: *.flp is a flip file once the MIME database is built.
    const test_util::ProgramRun mime = test_util::Run({"update-mime-database", root.filePath("share/mime").toStdString()});
    ASSERT_EQ(mime.Status, 0) << mime.Out << mime.Err;
    EXPECT_TRUE(Text(root.filePath("share/mime/globs2")).contains("application/x-tabulon-flip:*.flp"));
}

}  // namespace
