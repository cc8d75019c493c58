// What the README promises of lumsift's command lines, run as a user runs them: --find with
// --mask and --no-subdirs, also from /, --preview to a BMP, --help and --version, all with no
// display at all; lumsift DIR starting the window in DIR, and its error.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "finder_fixture.h"
#include "platform/core/streams.h"

using namespace test_util;

namespace {

// Each case runs the program to its end with its own arguments and compares status, output and
// errors. Results come out one to a line as name, tab, folder, tab, size. The tree holds a text
// file and a subfolder so that a wrong type or an unwanted descent shows up as an extra line.
TEST(ReadmeCommandLines, Lumsift) {
    TempTree t;
    t.File("a.gif", 3);
    t.File("ab.jpg", 5);
    t.File("b.gif", 7);
    t.File("notes.txt");
    t.File("sub/a2.bmp", 2);
    t.File("sub/c.ico", 4);
    platform::TBitmap picture(40, 20, platform::TPixelFormat::pf24bit);
    picture.SaveToFile(t.Path("black.bmp"));
    // Both end in a slash because the program prints folders that way, and the expected lines are
    // built from them.
    const std::string r = t.Path() + "/", s = t.Path() + "/sub/";

    // Files right in / with a picture's extension, as an independent listing finds them.
    std::set<std::string> inRoot;
    for (const auto& e : std::filesystem::directory_iterator("/")) {
        std::error_code ec;
        // is_regular_file follows links, so a link to a picture would pass it; the second test
        // drops those. With the error_code overloads, an entry that cannot be examined is passed
        // over and does not throw.
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        std::string ext = e.path().extension().string();
        // std::tolower is undefined for negative values other than EOF, hence the unsigned char
        // parameter for names with bytes above 127.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".gif" || ext == ".jpg" || ext == ".bmp" || ext == ".ico")
            inRoot.insert(e.path().filename().string() + "\t/\t" + std::to_string(e.file_size()) + "\n");
    }

    // The checks capture the locals above by reference, so the table must not outlive this scope.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::function<void(const ProgramRun&)> check;
    } cases[] = {
        {"--find --mask", {"--find", t.Path(), "--mask", "a*"}, 0,
         [&](const ProgramRun& run) { EXPECT_EQ(run.Out, "a.gif\t" + r + "\t3\nab.jpg\t" + r + "\t5\na2.bmp\t" + s + "\t2\n"); }},
        {"--find --no-subdirs", {"--find", t.Path(), "--no-subdirs"}, 0,
         [&](const ProgramRun& run) {
             // The size of black.bmp is read from disk, so the expectation does not depend on how
             // many bytes the bitmap writer produces. The pictures in sub must be absent.
             EXPECT_EQ(run.Out, "a.gif\t" + r + "\t3\nab.jpg\t" + r + "\t5\nb.gif\t" + r + "\t7\nblack.bmp\t" + r + "\t" +
                                    std::to_string(std::filesystem::file_size(t.Path("black.bmp"))) + "\n");
         }},
        {"--find from /", {"--find", "/", "--no-subdirs"}, 0,
         [&](const ProgramRun& run) {
             // A multiset keeps repeated lines. The set comparison below ignores repeats, and the
             // size comparison then fails if a file was printed twice.
             std::multiset<std::string> lines;
             // Each piece keeps its newline, so it can be compared whole with the entries of
             // inRoot. Text after the last newline would not become a line.
             for (size_t at = 0, nl; (nl = run.Out.find('\n', at)) != std::string::npos; at = nl + 1) {
                 const std::string line = run.Out.substr(at, nl - at + 1);
                 // The folder column must be exactly one slash: joining / with another separator
                 // would give // and fail here.
                 EXPECT_TRUE(std::regex_match(line, std::regex("[^\t/]+\t/\t[0-9]+\n"))) << line;
                 lines.insert(line);
             }
             EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), inRoot);
             EXPECT_EQ(lines.size(), inRoot.size());
         }},
        {"--find of a missing folder", {"--find", t.Path("missing")}, 1,
         [&](const ProgramRun& run) { EXPECT_EQ(run.Err, "lumsift: " + t.Path("missing") + ": Invalid filename\n"); }},
        {"--preview to a BMP", {"--preview", t.Path("black.bmp"), "--output", t.Path("preview.bmp")}, 0,
         [&](const ProgramRun&) {
             const std::vector<uint8_t> bytes = platform::ReadFileBytes(t.Path("preview.bmp"));
             // The assertion leaves only this lambda when it fails, but that is enough to keep the
             // two-byte read below within the vector.
             ASSERT_GT(bytes.size(), 2u);
             EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "BM");
             const QImage preview(QString::fromStdString(t.Path("preview.bmp")));
             EXPECT_EQ(preview.size(), QSize(254, 280));
             EXPECT_EQ(preview.pixel(0, 0), qRgb(0, 0, 0));  // the picture, fitted at the top left
         }},
        {"--help", {"--help"}, 0,
         [&](const ProgramRun& run) {
             // rfind with position 0 can match only at the start, so a result of 0 means the
             // output begins with this text.
             EXPECT_EQ(run.Out.rfind("usage: lumsift [DIR]", 0), 0u) << run.Out;
             EXPECT_NE(run.Out.find("lumsift --preview FILE --output OUT.png|OUT.bmp"), std::string::npos) << run.Out;
         }},
        {"--version", {"--version"}, 0, [&](const ProgramRun& run) { EXPECT_EQ(run.Out, "lumsift 1.38\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Lumsift(c.args, WithoutDisplay());
        EXPECT_EQ(run.Status, c.status) << run.Err;
        // A failing case is expected to write to standard error, and its own check compares the
        // text.
        if (c.status == 0) {
            EXPECT_EQ(run.Err, "");
        }
        c.check(run);
    }
}

// lumsift DIR starts the window in DIR: the working folder follows the folder list. A folder that
// cannot be opened ends the program with status 1 and one line.
TEST(ReadmeCommandLines, LumsiftStartsTheWindowInDir) {
    TempTree t;
    const std::string start = t.Dir("start here"), runtime = t.Dir("runtime");
    // Qt warns on standard error when the runtime folder is open to others, and the test ends by
    // expecting that stream to be empty.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const RunOptions window = {{{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", runtime}}};
    const ProgramRun missing = Lumsift({t.Path("missing")}, window);
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, "lumsift: " + t.Path("missing") + ": Invalid filename\n");

    Child started({LUMSIFT_BINARY, start}, window);
    // On Linux this link names the working folder of the running process, which lets the test
    // watch it from outside.
    const std::string cwd = "/proc/" + std::to_string(started.Pid()) + "/cwd";
    std::error_code ec;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The wait ends when the folder is reached, the program exits or 120 seconds pass. With ec, a
    // process that disappears between the two checks gives an empty path and no exception.
    while (started.Running() && std::filesystem::read_symlink(cwd, ec).string() != start &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The streamed Wait() is evaluated only when the assertion fails, that is, when the program
    // has already ended and its error text explains why.
    ASSERT_TRUE(started.Running()) << started.Wait().Err;
    EXPECT_EQ(std::filesystem::read_symlink(cwd, ec).string(), start);
    // The window would stay open by itself, so the signal has to come before Wait().
    started.Signal(SIGTERM);
    EXPECT_EQ(started.Wait().Err, "");
}

}  // namespace
