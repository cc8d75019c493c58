// Whole-file writes: the new content replaces the old in one step, keeping the file's mode
// and a link to it; a failed write leaves the old file and no stray file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

namespace platform {
namespace {

std::string Write(const std::string& path, const std::string& text) {
    WriteFileAtomically(path, text.data(), int64_t(text.size()));
    const auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class AtomicWrite : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }
};

TEST_F(AtomicWrite, NewFileGetsTheUmaskModeAndOldFileKeepsItsMode) {
    const mode_t mask = ::umask(022);
    EXPECT_EQ(Write(Path("new.gif"), "GIF89a"), "GIF89a");
    EXPECT_EQ(Mode(Path("new.gif")), 0644u);
    ::umask(mask);

    ASSERT_EQ(::chmod(Path("new.gif").c_str(), 0600), 0);
    EXPECT_EQ(Write(Path("new.gif"), "second, longer content"), "second, longer content");
    EXPECT_EQ(Mode(Path("new.gif")), 0600u);
    EXPECT_EQ(Write(Path("new.gif"), ""), "");
    EXPECT_EQ(Entries(), QStringList{"new.gif"});
}

TEST_F(AtomicWrite, ALinkStaysALinkToTheNewContent) {
    Write(Path("target.gif"), "old");
    std::filesystem::create_symlink(Path("target.gif"), Path("link.gif"));
    EXPECT_EQ(Write(Path("link.gif"), "new"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.gif")));
    const auto target = ReadFileBytes(Path("target.gif"));
    EXPECT_EQ(std::string(target.begin(), target.end()), "new");
    EXPECT_EQ(Entries(), (QStringList{"link.gif", "target.gif"}));
}

TEST_F(AtomicWrite, FailuresLeaveNothingBehind) {
    // No folder to write in.
    EXPECT_THROW(Write(Path("missing/x.gif"), "x"), EStreamError);
    // A folder where the file should go: the new content cannot take its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.gif"));
    EXPECT_THROW(Write(Path("taken.gif"), "x"), EStreamError);
    EXPECT_EQ(Entries(), QStringList{"taken.gif"});
    EXPECT_TRUE(std::filesystem::is_directory(Path("taken.gif")));
}

}  // namespace
}  // namespace platform
