// cmake --install puts the programs, menu entries, icons, help pages and the
// flip file type where the desktop finds them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Runs a program; answers its exit status (-1 when it did not run) and output.
int RunProgram(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return -1;
    if (output) *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString Text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Install, ProgramsMenuEntriesIconsHelpAndFileType) {
    const QString cmake = QStandardPaths::findExecutable("cmake");
    if (cmake.isEmpty()) GTEST_SKIP() << "no cmake";
    QTemporaryDir prefix;
    const QString build = QFileInfo(TABULON_BINARY).absolutePath();
    QString log;
    ASSERT_EQ(RunProgram(cmake, {"--install", build, "--prefix", prefix.path()}, &log), 0) << log.toStdString();
    const QDir root(prefix.path());
    for (const char* file : {"bin/tabulon", "libexec/tabulon/tabulon-window", "bin/lumsift", "share/applications/tabulon.desktop",
                             "share/applications/lumsift.desktop", "share/icons/hicolor/scalable/apps/tabulon.svg",
                             "share/icons/hicolor/scalable/apps/lumsift.svg",
                             "share/icons/hicolor/scalable/mimetypes/application-x-tabulon-flip.svg",
                             "share/mime/packages/tabulon-flip.xml", "share/tabulon/help/index.html",
                             "share/tabulon/help/timing.html"})
        EXPECT_TRUE(QFileInfo::exists(root.filePath(file))) << file;
    EXPECT_TRUE(QFileInfo(root.filePath("bin/tabulon")).isExecutable());

    // The installed program runs.
    QString version;
    EXPECT_EQ(RunProgram(root.filePath("bin/tabulon"), {"--version"}, &version), 0) << version.toStdString();
    // It finds tabulon-window for the modes that need the toolkit.
    QString usage;
    EXPECT_EQ(RunProgram(root.filePath("bin/tabulon"), {"--assemble"}, &usage), 2) << usage.toStdString();
    EXPECT_TRUE(usage.contains("--assemble needs OUT.gif")) << usage.toStdString();

    // Menu entries: tabulon opens flip files.
    const QString entry = Text(root.filePath("share/applications/tabulon.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=tabulon %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-tabulon-flip;\n"));
    EXPECT_TRUE(entry.contains("\nIcon=tabulon\n"));
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validate.isEmpty()) {
        QString out;
        EXPECT_EQ(RunProgram(validate, {root.filePath("share/applications/tabulon.desktop"),
                                 root.filePath("share/applications/lumsift.desktop")},
                      &out),
                  0)
            << out.toStdString();
    }

    // The file type: *.flp is a flip file once the MIME database is built.
    const QString mime = QStandardPaths::findExecutable("update-mime-database");
    if (!mime.isEmpty()) {
        QString out;
        ASSERT_EQ(RunProgram(mime, {root.filePath("share/mime")}, &out), 0) << out.toStdString();
        EXPECT_TRUE(Text(root.filePath("share/mime/globs2")).contains("application/x-tabulon-flip:*.flp"));
    }
}

}  // namespace
