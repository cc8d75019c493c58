// What the README promises of tabulon's command lines, run as a user runs them and with no
// display at all: --assemble of BMP, ICO, SVG and GIF pictures, --loop N and no --loop, and
// exit status 1 where the README says 1.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/gif_bytes.h"
#include "common/giflib_oracle.h"
#include "common/run_program.h"
#include "maker/flip_file.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

namespace {

using platform::RGB;

// The colour of every pixel of a frame, 0x00BBGGRR; transparent ones are 0xFF000000.
std::vector<uint32_t> Colours(const test_util::DecodedFrame& f) {
    std::vector<uint32_t> out;
    // Transparency is tested first, since a transparent index may also have a colour in the table.
    // An index beyond the table becomes 0xFE000000, which equals neither a colour nor the
    // transparent mark and so shows up as a mismatch.
    for (uint8_t p : f.Pixels) out.push_back(p == f.Transparent ? 0xFF000000u : p < f.Colors.size() ? f.Colors[p] : 0xFE000000u);
    return out;
}

// A colour on the web palette: each component becomes 51 x ((c + 3) div 51).
uint32_t Web(uint8_t r, uint8_t g, uint8_t b) {
    // The integer division rounds down, except within 3 of the next level: 47 gives 50 / 51 = 0
    // and so 0, 48 gives 51 / 51 = 1 and so 51, and 200 gives 203 / 51 = 3 and so 153.
    auto level = [](int v) { return uint8_t((v + 3) / 51 * 51); };
    return uint32_t(RGB(level(r), level(g), level(b)));
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Binary mode keeps the bytes as they are. The stream is a temporary and closes at the end of
    // the statement, so the file is complete before a program reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(ReadmeCommandLines, Tabulon) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };

    // A 3 x 2 picture of colours off the web palette, as BMP and ICO.
    const uint8_t rgb[6][3] = {{10, 200, 77}, {250, 250, 20}, {47, 48, 99}, {130, 2, 180}, {0, 0, 0}, {255, 255, 255}};
    // Expected colours of picture.bmp and picture.ico, row by row as a decoded frame lists its
    // pixels.
    std::vector<uint32_t> web;
    {
        platform::TBitmap bmp(3, 2, platform::TPixelFormat::pf24bit);
        QImage ico(3, 2, QImage::Format_ARGB32);
        // Both pictures get the same pixels, with i counting along the rows: i = 4 is x = 1, y =
        // 1. One expected list therefore serves both formats.
        for (int i = 0; i < 6; ++i) {
            bmp.SetPixel(i % 3, i / 3, RGB(rgb[i][0], rgb[i][1], rgb[i][2]));
            ico.setPixel(i % 3, i / 3, qRgb(rgb[i][0], rgb[i][1], rgb[i][2]));
            web.push_back(Web(rgb[i][0], rgb[i][1], rgb[i][2]));
        }
        bmp.SaveToFile(path("picture.bmp"));
        ASSERT_TRUE(ico.save(QString::fromStdString(path("picture.ico")), "ICO"));
    }
    // A red square on nothing.
    std::ofstream(path("square.svg")) << "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='3'>"
                                         "<rect x='1' y='1' width='2' height='2' fill='#ff0000'/></svg>";
    // kClear is the mark that Colours gives a transparent pixel. Red is 0x0000FF because the
    // lowest byte holds red.
    constexpr uint32_t kClear = 0xFF000000u, kRed = 0x0000FFu;
    // Three rows of four: the first is empty, and the other two have red in the middle, where the
    // rectangle covers x 1 to 2 and y 1 to 2.
    const std::vector<uint32_t> square = {kClear, kClear, kClear, kClear, kClear, kRed, kRed, kClear, kClear, kRed, kRed, kClear};
    // Two frames; the first one's colours are kept as they are.
    const std::vector<test_util::Rgb> table = {{1, 2, 3}, {200, 100, 50}, {9, 99, 199}, {255, 0, 255}};
    WriteBytes(path("two.gif"), test_util::GifBuilder(2, 2, table)
                                    .Pixels(2, 2, {0, 1, 2, 3}, 2)
                                    .Pixels(2, 2, {3, 3, 3, 3}, 2)
                                    .Trailer()
                                    .Data());
    // The frame's indices are 0, 1, 2, 3, so the expected pixels are the table in its own order.
    // They are not passed through Web, unlike those of the BMP and the ICO.
    const std::vector<uint32_t> firstFrame = {RGB(1, 2, 3), RGB(200, 100, 50), RGB(9, 99, 199), RGB(255, 0, 255)};
    // A GIF cut short inside its frame, and a flip file that does not load.
    std::vector<uint8_t> cut = test_util::GifBuilder(2, 2, table).Pixels(2, 2, {0, 1, 2, 3}, 2).Trailer().Data();
    // The trailer of a GIF is a single byte, so taking four bytes also removes the end of the
    // frame's data.
    cut.resize(cut.size() - 4);
    WriteBytes(path("cut.gif"), cut);
    std::ofstream(path("broken.flp")) << "Alignment=Left\r\nBackColor=grey\r\nLine0=x\r\nLine1=EndOfText\r\n";
    // A small size and two frames per line keep the rendering short; 40 and 20 are looked for
    // again in the finished GIF.
    tabulon::TFlipSettings small;
    small.Lines = {"a"};
    small.FramesPerLine = "2";
    small.Width = "40";
    small.Height = "20";
    tabulon::SaveFlipFile(path("small.flp"), small);

    const std::string out = path("out.gif");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::function<void(const test_util::Decoded&)> check;  // of OUT.gif; without one, no OUT.gif is written
    } cases[] = {
        {"--assemble of a BMP", {"--assemble", out, path("picture.bmp")}, 0,
         [&](const test_util::Decoded& gif) { EXPECT_EQ(Colours(gif.Frames.at(0)), web); }},
        {"--assemble of an ICO", {"--assemble", out, path("picture.ico")}, 0,
         [&](const test_util::Decoded& gif) { EXPECT_EQ(Colours(gif.Frames.at(0)), web); }},
        {"--assemble of an SVG", {"--assemble", out, path("square.svg")}, 0,
         [&](const test_util::Decoded& gif) { EXPECT_EQ(Colours(gif.Frames.at(0)), square); }},
        {"--assemble of a GIF takes its first frame", {"--assemble", out, path("two.gif")}, 0,
         [&](const test_util::Decoded& gif) {
             // Guards the index below. A failed ASSERT leaves this function and not the test, so
             // the other cases still run.
             ASSERT_EQ(gif.Frames.size(), 1u);
             EXPECT_EQ(Colours(gif.Frames[0]), firstFrame);
         }},
        {"--loop 3", {"--assemble", out, path("picture.bmp"), path("two.gif"), "--loop", "3"}, 0,
         [&](const test_util::Decoded& gif) {
             ASSERT_EQ(gif.Frames.size(), 2u);
             // The loop count is reported with the first frame, and -1 stands for no loop entry.
             // The second frame therefore has -1 even when --loop is given.
             EXPECT_EQ(gif.Frames[0].Loop, 3);
             EXPECT_EQ(gif.Frames[1].Loop, -1);
         }},
        {"no --loop", {"--assemble", out, path("picture.bmp"), path("two.gif")}, 0,
         [&](const test_util::Decoded& gif) {
             ASSERT_EQ(gif.Frames.size(), 2u);
             EXPECT_EQ(gif.Frames[0].Loop, -1);
             EXPECT_EQ(gif.Frames[1].Loop, -1);
         }},
        {"--render of a flip file", {"--render", out, path("small.flp")}, 0,
         [&](const test_util::Decoded& gif) {
             EXPECT_EQ(gif.Width, 40);
             EXPECT_EQ(gif.Height, 20);
             // A count of 0 means repeating without end in a GIF's loop extension, which is
             // different from the -1 of a file with no such entry.
             EXPECT_EQ(gif.Frames.at(0).Loop, 0);
         }},
        {"--render of a flip file that does not load", {"--render", out, path("broken.flp")}, 1, nullptr},
        {"--optimize of a file whose reading stopped before the trailer", {"--optimize", out, path("cut.gif")}, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same name. A file left by the case before could pass for this
        // one's result, or make a case that must write nothing fail.
        std::remove(out.c_str());
        std::vector<std::string> args = {TABULON_BINARY};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Runs the program itself in an environment without a display, so a mode that needs a
        // screen would fail here.
        const test_util::ProgramRun r = test_util::Run(args, test_util::WithoutDisplay());
        EXPECT_EQ(r.Status, c.status) << r.Err;
        // An empty function marks a case that must fail, where the absence of the output is
        // checked instead of its content.
        if (c.check) {
            const test_util::Decoded gif = test_util::DecodeWithGiflib(platform::ReadFileBytes(out));
            // Frames of a file that did not decode are not worth comparing. This ASSERT stands in
            // the test itself, so it also ends the cases that follow.
            ASSERT_TRUE(gif.Ok) << gif.Error;
            c.check(gif);
        } else {
            EXPECT_FALSE(std::ifstream(out).good());
        }
    }
}

}  // namespace
