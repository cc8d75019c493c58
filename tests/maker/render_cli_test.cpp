// tabulon --render of the start settings, decoded by giflib: every frame the
// flip label shows, reduced to the web palette, in order and with its time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sstream>
#include <string>
#include <vector>

#include "common/giflib_oracle.h"
#include "common/run_program.h"
#include "flip/flip_label.h"
#include "maker/command_line.h"
#include "maker/flip_file.h"
#include "platform/application.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

namespace tabulon {
namespace {

using platform::TColor;

test_util::ProgramRun Tabulon(std::vector<std::string> args) {
    args.insert(args.begin(), TABULON_BINARY);
    return test_util::Run(args, {{{"QT_QPA_PLATFORM", "offscreen"}}});
}

// A colour value on the 216-colour web palette: each component becomes 51 x ((c + 3) div 51),
// the importer's lookup.
uint32_t Web(TColor c) {
    auto web = [](int v) { return uint8_t((v + 3) / 51 * 51); };
    return uint32_t(platform::RGB(web(platform::GetRValue(c)), web(platform::GetGValue(c)), web(platform::GetBValue(c))));
}

// The frames the flip label shows for the start settings, line after line,
// starting from the last line, reduced to the web palette.
std::vector<std::vector<uint32_t>> LabelFrames(const std::vector<std::string>& lines, int frames) {
    TFlipLabel label;
    label.resize(757, 90);
    label.SetCenter(true);
    ApplyToLabel(TFlipSettings{}, label);
    label.SetHingeSize(2);
    label.SetFrames(frames);
    label.SetInterval(50);
    label.SetAutoAnimate(false);
    auto shown = [&label] {
        const platform::TBitmap& s = label.Surface();
        std::vector<uint32_t> rgb(size_t(s.Width()) * size_t(s.Height()));
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x) rgb[size_t(y) * size_t(s.Width()) + size_t(x)] = Web(s.Pixel(x, y));
        return rgb;
    };
    label.SetCaption(lines.back());
    label.SetCurrentFrame(frames);
    label.Update();
    std::vector<std::vector<uint32_t>> out;
    for (const std::string& line : lines) {
        label.SetCaption(line);
        for (int v = 0; v <= frames; ++v) {
            label.SetCurrentFrame(v);
            label.Update();
            out.push_back(shown());
        }
    }
    return out;
}

// The file as giflib shows it: what is on the screen after each frame (black where nothing is
// drawn), each frame's delay and looping count.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::vector<uint32_t>> frames;
    std::vector<int> delays;
    std::vector<int> loopCounts;  // per frame: -1 without a loop block
};

Decoded DecodeWithGiflib(const std::string& file) {
    const test_util::Decoded gif = test_util::DecodeWithGiflib(platform::ReadFileBytes(file));
    EXPECT_TRUE(gif.Ok) << GifErrorString(gif.Error);
    Decoded d{gif.Width, gif.Height, gif.Coalesced(platform::clBlack), {}, {}};
    for (const test_util::DecodedFrame& f : gif.Frames) {
        d.delays.push_back(f.Delay);
        d.loopCounts.push_back(f.Loop);
    }
    return d;
}

TEST(RenderCommand, StartSettingsDecodeToTheLabelsFramesOnTheWebPalette) {
    QTemporaryDir dir;
    const std::string out = dir.filePath("start.gif").toStdString();
    const test_util::ProgramRun run = Tabulon({"--render", out});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("60 of 60"), std::string::npos) << run.Err;

    const Decoded gif = DecodeWithGiflib(out);
    ASSERT_EQ(gif.width, 757);
    ASSERT_EQ(gif.height, 90);
    const std::vector<std::string> lines = TFlipSettings::StartText();
    const std::vector<std::vector<uint32_t>> expected = LabelFrames(lines, 14);
    ASSERT_EQ(expected.size(), 60u);

    // A label frame equal to the one before it may be folded into it by the
    // optimisers, its time added to that frame's.
    int g = -1, delaySum = 0, expectedDelaySum = 0;
    std::vector<int> wantedDelays;
    for (size_t k = 0; k < expected.size(); ++k) {
        const int delay = k % 15 == 14 ? 80 : 5;
        expectedDelaySum += delay;
        if (k > 0 && expected[k] == expected[k - 1] && (g + 1 >= int(gif.frames.size()) || gif.frames[size_t(g + 1)] != expected[k])) {
            wantedDelays.back() += delay;
            continue;
        }
        ++g;
        ASSERT_LT(g, int(gif.frames.size())) << "label frame " << k;
        size_t differing = 0;
        for (size_t p = 0; p < expected[k].size(); ++p) differing += gif.frames[size_t(g)][p] != expected[k][p];
        EXPECT_EQ(differing, 0u) << "GIF frame " << g << ", label frame " << k;
        wantedDelays.push_back(delay);
    }
    EXPECT_EQ(g + 1, int(gif.frames.size()));
    EXPECT_EQ(gif.delays, wantedDelays);
    for (int d : gif.delays) delaySum += d;
    EXPECT_EQ(delaySum, 4 * 150);
    EXPECT_EQ(expectedDelaySum, 4 * 150);
    ASSERT_FALSE(gif.loopCounts.empty());
    EXPECT_EQ(gif.loopCounts[0], 0);
    for (size_t i = 1; i < gif.loopCounts.size(); ++i) EXPECT_EQ(gif.loopCounts[i], -1) << i;
}

TEST(RenderCommand, AFlipFileGivesItsLinesSettingsAndOptimisations) {
    QTemporaryDir dir;
    const std::string flp = dir.filePath("three.Flp").toStdString();
    TFlipSettings s;
    s.Lines = {"one", "two", "three"};
    s.FramesPerLine = "5";
    s.Interval = "30";
    s.Width = "120";
    s.Height = "40";
    s.Merge = s.Crop = s.Palette = s.Smallest = false;
    SaveFlipFile(flp, s);
    const std::string out = dir.filePath("three.gif").toStdString();
    const test_util::ProgramRun run = Tabulon({"--render", out, flp});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Decoded gif = DecodeWithGiflib(out);
    EXPECT_EQ(gif.width, 120);
    EXPECT_EQ(gif.height, 40);
    ASSERT_EQ(gif.frames.size(), 3u * 6u);  // nothing optimised away
    EXPECT_EQ(gif.delays[0], 3);
    EXPECT_EQ(gif.delays[5], (1500 - 150) / 10);
}

// Mistakes in the arguments exit with 2, a flip file that does not load or a target that cannot
// be written with 1; the last line of standard error says why, and nothing is written.
TEST(RenderCommand, FailuresExitWithTheirStatusAndOneLine) {
    QTemporaryDir dir;
    const std::string out = dir.filePath("x.gif").toStdString(), flp = dir.filePath("broken.Flp").toStdString();
    {
        QFile f(QString::fromStdString(flp));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Alignment=Left\r\nBackColor=grey\r\nLine0=x\r\nLine1=EndOfText\r\n");
    }
    const std::string usage = "tabulon: --render needs OUT.gif and at most one flip file (see tabulon --help)";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string lastLine;
        bool progressFirst;  // the render ran, so progress lines come first
    } cases[] = {
        {{"--render"}, 2, usage, false},
        {{"--render", out, "a.flp", "b.flp"}, 2, usage, false},
        {{"--render", out, "--bogus"}, 2, "tabulon: unknown option '--bogus' (see tabulon --help)", false},
        {{"--render", out, flp}, 1, "tabulon: " + flp + ": BackColor: 'grey' is not a valid integer value", false},
        {{"--render", "/nonexistent-folder/out.gif"}, 1,
         "tabulon: /nonexistent-folder/out.gif: Cannot create file /nonexistent-folder/out.gif", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const test_util::ProgramRun run = Tabulon(c.args);
        EXPECT_EQ(run.Status, c.status) << run.Err;
        if (c.progressFirst) {
            const size_t last = run.Err.rfind('\n', run.Err.size() - 2);
            ASSERT_NE(last, std::string::npos) << run.Err;
            EXPECT_EQ(run.Err.substr(last + 1), c.lastLine + "\n");
        } else {
            EXPECT_EQ(run.Err, c.lastLine + "\n");
        }
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    }
}

// Fault: a size of 0 wrote a GIF with no image ("Done", exit 0), 70 000 wrapped to 4 464, and
// an empty text failed only when writing. Now one line names the key, the status is 1 and
// nothing is written.
TEST(RenderCommand, SettingsThatCannotRenderAreRefusedBeforehand) {
    QTemporaryDir dir;
    const std::string out = dir.filePath("x.gif").toStdString(), flp = dir.filePath("bad.flp").toStdString();
    const struct {
        std::string TFlipSettings::*field;
        std::string value;
        std::string line;
    } cases[] = {
        {&TFlipSettings::Width, "0", "Width: '0' is not a whole number from 1 to 65535"},
        {&TFlipSettings::Width, "70000", "Width: '70000' is not a whole number from 1 to 65535"},
        {&TFlipSettings::Height, "-2", "Height: '-2' is not a whole number from 1 to 65535"},
        {&TFlipSettings::FramesPerLine, "0", "FramesPerLine: '0' is not a whole number from 1 to 65535"},
        {&TFlipSettings::TimePerLine, "soon", "TimePerLine: 'soon' is not a whole number from 0 to 2147483647"},
        {nullptr, "", "Line0: there is no text to render"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TFlipSettings s;
        s.Lines = {"one"};
        if (c.field)
            s.*c.field = c.value;
        else
            s.Lines.clear();
        SaveFlipFile(flp, s);
        const test_util::ProgramRun run = Tabulon({"--render", out, flp});
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, "tabulon: " + flp + ": " + c.line + "\n");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    }
}

// A flip file of two lines on a 40 x 20 label, 2 frames a flip: a quick render.
std::string SmallFlipFile(const QTemporaryDir& dir) {
    const std::string flp = dir.filePath("small.flp").toStdString();
    TFlipSettings s;
    s.Lines = {"a", "b"};
    s.Width = "40";
    s.Height = "20";
    s.FramesPerLine = "2";
    SaveFlipFile(flp, s);
    return flp;
}

// Fault: an error raised inside a window handler during --render opened the window's modal error
// box, which nobody can close without a display. Now it goes to standard error, the status is 1
// and no dialog is made.
TEST(RenderCommand, AnErrorInAHandlerGoesToStandardErrorNotToADialog) {
    QTemporaryDir dir;
    const std::string out = dir.filePath("x.gif").toStdString(), flp = SmallFlipFile(dir);
    // A handler that fails while the render lets messages run, guarded as the window's are.
    QTimer::singleShot(0, [] { platform::Application().Guard([] { throw platform::Exception("handler failed"); }); });
    // Any dialog that does appear is counted and closed, so the test ends either way.
    int dialogs = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                ++dialogs;
                box->reject();
            }
    });
    watch.start(50);
    std::vector<std::string> args = {"tabulon", "--render", out, flp};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream output, err;
    const int status = RunCommand(int(argv.size()), argv.data(), output, err);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str().rfind("tabulon: " + flp + ": handler failed\n", 0), 0u) << err.str();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

// Fault: with QT_QPA_PLATFORM set to xcb or wayland and no display the render aborted (exit 134).
TEST(RenderCommand, NeedsNoDisplayWhateverPlatformIsAsked) {
    QTemporaryDir dir;
    const std::string flp = SmallFlipFile(dir);
    // The same render drawn off screen, to compare with.
    const std::string offscreen = dir.filePath("offscreen.gif").toStdString();
    ASSERT_EQ(Tabulon({"--render", offscreen, flp}).Status, 0);
    for (const char* asked : {"xcb", "wayland"}) {
        SCOPED_TRACE(asked);
        const std::string out = dir.filePath(QString("%1.gif").arg(asked)).toStdString();
        test_util::RunOptions options = test_util::WithoutDisplay();
        options.Environment["QT_QPA_PLATFORM"] = asked;
        options.TimeoutSeconds = 120;
        const test_util::ProgramRun run = test_util::Run({TABULON_BINARY, "--render", out, flp}, options);
        EXPECT_EQ(run.Status, 0) << run.Err;
        const Decoded gif = DecodeWithGiflib(out);
        EXPECT_EQ(gif.width, 40);
        EXPECT_EQ(platform::ReadFileBytes(out), platform::ReadFileBytes(offscreen));
    }
}

// In a log (standard error not a terminal): one line per tenth of the work, no carriage
// returns, and a last line naming the file, its frames and its bytes.
TEST(RenderCommand, ProgressInALog) {
    QTemporaryDir dir;
    const std::string out = dir.filePath("log.gif").toStdString();
    const test_util::ProgramRun run = Tabulon({"--render", out});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err.find('\r'), std::string::npos);
    std::vector<std::string> lines;
    for (size_t at = 0; at < run.Err.size();) {
        const size_t end = run.Err.find('\n', at);
        ASSERT_NE(end, std::string::npos) << run.Err;
        lines.push_back(run.Err.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 11u) << run.Err;
    for (int tenth = 1; tenth <= 10; ++tenth)
        EXPECT_EQ(lines[size_t(tenth - 1)],
                  "tabulon: rendering frame " + std::to_string(tenth * 6) + " of 60 (" + std::to_string(tenth * 10) + "%)");
    const test_util::Decoded gif = test_util::DecodeWithGiflib(platform::ReadFileBytes(out));
    ASSERT_TRUE(gif.Ok);
    EXPECT_EQ(lines.back(), "tabulon: wrote " + out + ": " + std::to_string(gif.Frames.size()) + " frames, " +
                                std::to_string(QFileInfo(QString::fromStdString(out)).size()) + " bytes");
}

}  // namespace
}  // namespace tabulon
