// What is checked before a render (the values each box takes, named by key and box), the delays
// a render gives, and what a load says besides the settings.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "maker/flip_file.h"

using namespace platform;
using namespace tabulon;

namespace {

// What keeps settings from rendering, named by key and box, before anything is drawn.
TEST(FlipRenderChecks, ProblemsNameTheKeyAndTheBox) {
    struct Case {
        std::string TFlipSettings::*field;
        std::string value;
        bool continuous;
        const char* key;  // nullptr: no problem
        const char* box;
        std::string message;
    };
    const Case cases[] = {
        {&TFlipSettings::Width, "0", false, "Width", "Width", "'0' is not a whole number from 1 to 65535"},
        {&TFlipSettings::Width, "-3", false, "Width", "Width", "'-3' is not a whole number from 1 to 65535"},
        {&TFlipSettings::Width, "70000", false, "Width", "Width", "'70000' is not a whole number from 1 to 65535"},
        {&TFlipSettings::Width, "65535", false, nullptr, nullptr, ""},
        {&TFlipSettings::Width, "0.6", false, nullptr, nullptr, ""},  // rounds to 1
        {&TFlipSettings::Height, "abc", false, "Height", "Height", "'abc' is not a whole number from 1 to 65535"},
        {&TFlipSettings::Interval, "0", false, "Interval", "Frame Interval (ms)", "'0' is not a whole number from 1 to 65535"},
        {&TFlipSettings::FramesPerLine, "", false, "FramesPerLine", "Line Frames", "'' is not a whole number from 1 to 65535"},
        {&TFlipSettings::HingeSize, "0", false, nullptr, nullptr, ""},
        {&TFlipSettings::HingeSize, "-1", false, "HingeSize", "Hinge Size", "'-1' is not a whole number from 0 to 65535"},
        {&TFlipSettings::TimePerLine, "1.5s", false, "TimePerLine", "Time per line (ms)",
         "'1.5s' is not a whole number from 0 to 2147483647"},
        {&TFlipSettings::TimePerLine, "1.5s", true, nullptr, nullptr, ""},  // not used with Continuous
    };
    for (const Case& c : cases) {
        TFlipSettings s;
        s.*c.field = c.value;
        SCOPED_TRACE(c.value);
        const auto problem = CheckRenderSettings(s, c.continuous);
        ASSERT_EQ(problem.has_value(), c.key != nullptr);
        if (!problem) continue;
        EXPECT_EQ(problem->Key, c.key);
        EXPECT_EQ(problem->Box, c.box);
        EXPECT_EQ(problem->Message, c.message);
    }
    TFlipSettings empty;
    empty.Lines.clear();
    const auto problem = CheckRenderSettings(empty, false);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->Key, "Line0");
}

// Delays in hundredths: Interval div 10, a line's last frame what remains of the time per line,
// in 64 bits (65535 ms x 65535 frames does not wrap) and brought into the GIF's 16 bits.
TEST(FlipRenderChecks, DelaysAndWhatViewersMakeOfThem) {
    const struct {
        int interval, frames;
        int64_t timePerLine;
        bool continuous;
        int normal, last;
        size_t warnings;
    } cases[] = {
        {50, 14, 1500, false, 5, 80, 0},
        {55, 14, 1500, false, 5, 73, 0},
        {50, 14, 1500, true, 5, 0, 1},       // Continuous: browsers play the 0 as 10
        {20, 8, 100, false, 2, 0, 1},        // a time per line shorter than the flip
        {10, 8, 2000, false, 1, 192, 1},     // 1 hundredth a frame
        {65535, 65535, 2000000000, false, 6553, 0, 1},
        {1, 1, 2000000000, false, 0, 65535, 2},  // cut to the longest delay, and 0 a frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.interval << " " << c.frames << " " << c.timePerLine << " " << c.continuous);
        const TRenderDelays d = RenderDelays(c.interval, c.frames, c.timePerLine, c.continuous);
        EXPECT_EQ(d.Normal, c.normal);
        EXPECT_EQ(d.Last, c.last);
        EXPECT_EQ(DelayWarnings(d, c.continuous).size(), c.warnings);
    }
}

// A load says when the text had no end marker and what became of the background picture.
TEST(FlipLoadNotes, EndMarkerAndPicture) {
    QTemporaryDir dir;
    const std::string beside = dir.filePath("back.bmp").toStdString();
    TBitmap(2, 2, TPixelFormat::pf24bit).SaveToFile(beside);
    const struct {
        const char* name;
        std::string bitmap, lines;
        bool endMissing, pictureMissing;
        std::string note;
    } cases[] = {
        {"whole", beside, "Line0=a\r\nLine1=EndOfText\r\n", false, false, ""},
        {"no end marker", "", "Line0=a\r\nLine1=b\r\n", true, false, ""},
        {"picture moved", "/old/place/back.bmp", "Line0=EndOfText\r\n", false, false,
         "Picture back.bmp taken from beside the flip file"},
        {"picture lost", "/old/place/lost.bmp", "Line0=EndOfText\r\n", false, true, "Picture not found: /old/place/lost.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "Bitmap=" + c.bitmap + "\r\nBackColor=1\r\nHingeColor=2\r\nFontColor=3\r\nFontSize=9\r\n" + c.lines;
        const QString file = dir.filePath("notes.flp");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        f.close();
        TFlipSettings s;
        TBitmap picture;
        const TFlipLoadNotes n = LoadFlipFile(file.toStdString(), s, picture);
        EXPECT_EQ(n.EndMarkerMissing, c.endMissing);
        EXPECT_EQ(n.PictureMissing, c.pictureMissing);
        EXPECT_EQ(n.PictureNote, c.note);
    }
}

}  // namespace
