// tabulon --assemble: pictures of several formats and sizes become frames on the web palette,
// checked by decoding the written file with giflib; bad input leaves no file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/giflib_oracle.h"
#include "maker/command_line.h"
#include "platform/core/graphics.h"
#include "platform/core/picture.h"
#include "platform/core/streams.h"
#include "platform/gui/jpeg_image.h"
#include "platform/gui/reader_image.h"

namespace {

// The process id keeps test processes running side by side apart. The same name gives the same
// path again within one process, so the tests remove their files when they are done.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "assemble_" + std::to_string(::getpid()) + "_" + name;
}

// Runs the program's command in this process and returns its exit status. Standard output is
// dropped; error text is handed over only if asked for.
int RunTabulon(std::vector<std::string> args, std::string* errText = nullptr) {
    args.insert(args.begin(), "tabulon");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until the
    // command has returned. That is why the program name is inserted first.
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    const int status = tabulon::RunCommand(int(argv.size()), argv.data(), out, err);
    if (errText != nullptr) *errText = err.str();
    return status;
}

test_util::Decoded Decode(const std::string& file) { return test_util::DecodeWithGiflib(platform::ReadFileBytes(file)); }

// The colour of every pixel of a frame, 0x00BBGGRR.
std::vector<uint32_t> FrameColours(const test_util::DecodedFrame& f) {
    std::vector<uint32_t> out;
    // An index beyond the table gives a value with its top byte set, which no 0x00BBGGRR colour
    // has, so it fails the comparison instead of reading past the table.
    for (uint8_t p : f.Pixels) out.push_back(p < f.Colors.size() ? f.Colors[p] : 0xFF000000u);
    return out;
}

// A photo-like picture: smooth gradients with noise.
QImage Photo(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // A fixed seed makes the noise the same in every run. The generator's upper bits are used
    // below because the low bits of such a generator repeat quickly.
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int n = int((seed >> 16) % 40);
            image.setPixel(x, y, qRgb((x * 4 + n) % 256, (y * 5 + n) % 256, (x * y / 8 + n) % 256));
        }
    return image;
}

// A drawing: a few flat colours, none of them on the web palette.
QImage Drawing(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(10, 200, 77), qRgb(250, 250, 20), qRgb(47, 48, 99), qRgb(130, 2, 180)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, colours[(x / 10 + y / 7) % 4]);
    // Blocks 10 wide and 7 high whose colours move on by one with each step to the right or down.
    return image;
}

// A paletted picture whose entry 1 is a transparent colour (no alpha channel of its own).
QImage TransparentColour(int w, int h) {
    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable({qRgb(200, 30, 30), qRgba(40, 220, 160, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, uint((x + 2 * y) % 3));
    return image;
}

// The picture as our loader gives it.
platform::TBitmap Source(const std::string& file) {
    platform::TPicture picture;
    picture.LoadFromFile(file);
    // The concrete image class depends on the loader's choice for the file, so it is found out
    // here. For other classes the empty bitmap returned at the end makes the caller's size checks
    // fail.
    if (auto* png = dynamic_cast<platform::TPNGImage*>(picture.Graphic())) return png->Bitmap();
    if (auto* jpeg = dynamic_cast<platform::TJPEGImage*>(picture.Graphic())) return *jpeg->Bitmap();
    return platform::TBitmap();
}

TEST(Assemble, FramesAreTheWebColoursOfTheirPictures) {
    const std::string photo = TempPath("photo.jpg"), drawing = TempPath("drawing.png"),
                      keyed = TempPath("keyed.png"), out = TempPath("out.gif");
    ASSERT_TRUE(Photo(64, 48).save(QString::fromStdString(photo), "JPG", 90));
    ASSERT_TRUE(Drawing(50, 30).save(QString::fromStdString(drawing), "PNG"));
    ASSERT_TRUE(TransparentColour(20, 60).save(QString::fromStdString(keyed), "PNG"));
    std::string err;
    ASSERT_EQ(RunTabulon({"--assemble", out, photo, drawing, keyed, "--delay", "7", "--loop", "0"}, &err), 0) << err;
    EXPECT_EQ(err, "");

    const test_util::Decoded file = Decode(out);
    ASSERT_TRUE(file.Ok);
    // The screen takes the widest and the tallest picture separately: 64 from the photo and 60
    // from the keyed picture.
    EXPECT_EQ(file.Width, 64);
    EXPECT_EQ(file.Height, 60);
    ASSERT_EQ(file.Frames.size(), 3u);
    const std::string sources[] = {photo, drawing, keyed};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(sources[i]);
        const test_util::DecodedFrame& frame = file.Frames[size_t(i)];
        const platform::TBitmap source = Source(sources[i]);
        ASSERT_EQ(frame.Left, 0);
        ASSERT_EQ(frame.Top, 0);
        ASSERT_EQ(frame.Width, source.Width());
        ASSERT_EQ(frame.Height, source.Height());
        const std::vector<uint32_t> got = FrameColours(frame);
        int mismatches = 0;
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x) {
                const platform::TColor c = source.Pixel(x, y);
                // Web levels are multiples of 51, and the integer division picks one: 47 gives 50
                // / 51 = 0 and stays 0, while 48 gives 51 / 51 = 1 and becomes 51. The drawing
                // holds both values in one colour to catch a shifted limit.
                const platform::TColor web = platform::RGB(uint8_t((platform::GetRValue(c) + 3) / 51 * 51),
                                                           uint8_t((platform::GetGValue(c) + 3) / 51 * 51),
                                                           uint8_t((platform::GetBValue(c) + 3) / 51 * 51));
                // Counted rather than checked one by one, so that a wrong palette gives one
                // failure and not one for each pixel.
                mismatches += got[size_t(y * source.Width() + x)] != uint32_t(web);
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(frame.Delay, 7);
    }
    // The looping block comes first on frame 0, before its graphic control, and only there.
    EXPECT_EQ(file.Frames[0].Loop, 0);
    // -1 stands for a frame without a looping block, as opposed to 0 on frame 0, the value given
    // with --loop.
    EXPECT_EQ(file.Frames[1].Loop, -1);
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(out);
    const std::string text(bytes.begin(), bytes.end());
    // Searched in the raw bytes because the order of the two blocks matters here. A missing
    // looping block gives npos, the largest value, and fails the comparison.
    EXPECT_LT(text.find("\x21\xFF\x0BNETSCAPE2.0"), text.find("\x21\xF9\x04"));
    for (const auto& f : {photo, drawing, keyed, out}) std::remove(f.c_str());
}

// Bad input: one line on standard error, exit status 1 for a picture that cannot be read and 2
// for a mistake in the arguments (naming what is wanted), and the old file stays as it was.
TEST(Assemble, BadInputGivesOneLineAndKeepsTheOldFile) {
    const std::string out = TempPath("kept.gif"), good = TempPath("good.png"), broken = TempPath("broken.png");
    ASSERT_TRUE(Drawing(8, 8).save(QString::fromStdString(good), "PNG"));
    { std::ofstream(broken) << "not a picture"; }
    const struct {
        const char* name;
        std::vector<std::string> args;  // after --assemble OUT
        int status;
        // A piece of text the error line has to contain: the offending file or value, or what
        // would be accepted.
        const char* mention;
    } cases[] = {
        {"missing picture", {good, TempPath("missing.png")}, 1, "missing.png"},
        {"damaged picture", {good, broken}, 1, "broken.png"},
        {"unknown extension", {TempPath("notes.txt")}, 1, "notes.txt"},
        {"no picture", {}, 2, "needs OUT.gif and at least one picture"},
        {"bad delay", {good, "--delay", "x"}, 2, "--delay needs a whole number from 0 to 65535, not 'x'"},
        {"delay too large", {good, "--delay", "70000"}, 2, "not '70000'"},
        {"unknown option", {good, "--fast"}, 2, "unknown option '--fast'"},
        {"unknown method", {good, "--reduce", "web"}, 2, "web216, quantize"},
        {"method number too large", {good, "--reduce", "10"}, 2, "from 0 to 9"},
        {"unknown dither", {good, "--dither", "floyd"}, 2, "floyd-steinberg, stucki"},
        {"dither number too large", {good, "--dither", "7"}, 2, "from 0 to 6"},
        {"bits above 8", {good, "--bits", "9"}, 2, "from 1 to 8"},
        {"bits 0", {good, "--bits", "0"}, 2, "from 1 to 8"},
        {"bits without a value", {good, "--bits"}, 2, "needs a value"},
        {"custom palette", {good, "--reduce", "custompalette"}, 2, "needs a palette"},
    };
    // The output file is written afresh for every case, so a case that destroyed it could not
    // affect the next one. The extra braces close the stream before the command runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(out) << "old"; }
        std::vector<std::string> args = {"--assemble", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string err;
        EXPECT_EQ(RunTabulon(args, &err), c.status);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(err.rfind("tabulon: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.mention), std::string::npos) << err;
        std::ifstream in(out);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "old");
    }
    for (const auto& f : {out, good, broken}) std::remove(f.c_str());
}

using Rows = std::vector<std::vector<int>>;

// The first row sets the width, so there must be at least one row and all rows must be equally
// long.
QImage GreyPicture(const Rows& rows) {
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = rows[size_t(y)][size_t(x)];
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// The greys of the rows, row after row.
std::vector<uint32_t> Greys(const Rows& rows) {
    // Same order and same 0x00BBGGRR form as FrameColours, so the two vectors can be compared
    // directly.
    std::vector<uint32_t> out;
    for (const auto& row : rows)
        for (int v : row) out.push_back(uint32_t(platform::RGB(uint8_t(v), uint8_t(v), uint8_t(v))));
    return out;
}

// The colours of the only frame of `--assemble OUT picture switches`.
std::vector<uint32_t> Assembled(const QImage& picture, const std::vector<std::string>& switches) {
    const std::string file = TempPath("rpicture.png"), out = TempPath("rout.gif");
    // PNG keeps the colours exactly, which the results worked out by hand depend on. The checks
    // here are EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(picture.save(QString::fromStdString(file), "PNG"));
    std::vector<std::string> args = {"--assemble", out, file};
    args.insert(args.end(), switches.begin(), switches.end());
    std::string err;
    EXPECT_EQ(RunTabulon(args, &err), 0) << err;
    const test_util::Decoded gif = Decode(out);
    std::remove(file.c_str());
    std::remove(out.c_str());
    EXPECT_TRUE(gif.Ok);
    EXPECT_EQ(gif.Frames.size(), 1u);
    // An empty vector on failure makes the caller's comparison fail too, instead of reading a
    // frame that does not exist.
    return gif.Ok && !gif.Frames.empty() ? FrameColours(gif.Frames[0]) : std::vector<uint32_t>{};
}

// Each switch reaches its reduction, seen on pictures whose reduced colours are known by hand:
// every dither kind on two grey rows against black and white (as worked out for the engines),
// by name and by number.
TEST(Assemble, DitherSwitchesChooseTheKind) {
    // Undithered, 120 turns black and 130 white. Dithering moves pixels across that limit: with
    // stucki the error 100 of the first pixel passes 8/42 on, about 19, so 120 becomes 139 and
    // turns white.
    const Rows ramp = {{100, 120, 140, 160, 180}, {110, 130, 150, 170, 90}};
    const Rows floydRamp = {{40, 90, 250, 190}, {60, 110, 160, 210}};
    const struct {
        std::vector<std::string> switches;
        Rows picture;
        Rows blackOrWhite;
    } cases[] = {
        {{"--reduce", "monochrome"}, ramp, {{0, 0, 255, 255, 255}, {0, 255, 255, 255, 0}}},
        {{"--reduce", "monochrome", "--dither", "floyd-steinberg"}, floydRamp, {{0, 0, 255, 255}, {0, 255, 0, 255}}},
        {{"--reduce", "monochrome", "--dither", "stucki"}, ramp, {{0, 255, 255, 0, 255}, {0, 255, 0, 255, 0}}},
        {{"--reduce", "monochrome", "--dither", "sierra"}, ramp, {{0, 255, 255, 255, 255}, {0, 255, 0, 0, 0}}},
        {{"--reduce", "monochrome", "--dither", "jarvis"}, ramp, {{0, 255, 255, 255, 255}, {255, 0, 0, 255, 0}}},
        {{"--reduce", "monochrome", "--dither", "stevenson-arce"}, ramp, {{0, 0, 255, 255, 255}, {0, 0, 255, 255, 0}}},
        {{"--reduce", "monochrome", "--dither", "burkes"}, ramp, {{0, 255, 0, 255, 255}, {255, 0, 255, 255, 0}}},
        {{"--reduce", "4", "--dither", "6"}, ramp, {{0, 255, 0, 255, 255}, {255, 0, 255, 255, 0}}},
    };
    for (const auto& c : cases) {
        // The trace names only the last switch. "6" is the last case, which repeats the burkes one
        // with numbers for method and kind and must give the same pixels.
        SCOPED_TRACE(c.switches.back());
        EXPECT_EQ(Assembled(GreyPicture(c.picture), c.switches), Greys(c.blackOrWhite));
    }
}

// The methods and bits, on pictures whose reduced colours are known by hand: grey levels the grey
// scale keeps and the four greys 0, 128, 192 and 255 take to the nearest; twelve colours the
// quantizer keeps with 4 bits or more and cuts to four with 2; web levels (c + 3) / 51 by default.
TEST(Assemble, ReductionSwitchesChooseMethodAndBits) {
    const Rows greys = {{0, 37, 128, 200, 255}, {10, 120, 185, 250, 70}};
    // All of these greys exist in the grey scale, so no error arises and the dithering has nothing
    // to spread.
    EXPECT_EQ(Assembled(GreyPicture(greys), {"--reduce", "grayscale", "--dither", "burkes"}), Greys(greys));
    // The nearest grey wins: 70 is 58 away from 128 but 70 away from 0, so it becomes 128, while
    // 37 falls to 0.
    EXPECT_EQ(Assembled(GreyPicture(greys), {"--reduce", "systemgray4"}),
              Greys({{0, 0, 128, 192, 255}, {0, 128, 192, 255, 128}}));

    QImage twelve(6, 2, QImage::Format_RGB32);
    std::vector<uint32_t> colours, web;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) {
            // Red rises from 10 to 210, green falls from 250 to 25 and blue is 100 or 190, which
            // gives twelve different colours.
            const int r = 40 * x + 10, g = 250 - 45 * x, b = 100 + 90 * y;
            twelve.setPixel(x, y, qRgb(r, g, b));
            colours.push_back(uint32_t(platform::RGB(uint8_t(r), uint8_t(g), uint8_t(b))));
            web.push_back(
                uint32_t(platform::RGB(uint8_t((r + 3) / 51 * 51), uint8_t((g + 3) / 51 * 51), uint8_t((b + 3) / 51 * 51))));
        }
    // Four bits allow 16 colours, more than the twelve present, so nothing is merged and every
    // colour comes back exactly.
    EXPECT_EQ(Assembled(twelve, {"--reduce", "quantize", "--bits", "4"}), colours);
    EXPECT_EQ(Assembled(twelve, {"--reduce", "7", "--dither", "0"}), colours);
    const std::vector<uint32_t> four = Assembled(twelve, {"--reduce", "quantize", "--bits", "2"});
    EXPECT_EQ(four.size(), colours.size());
    // With two bits only the number of colours is fixed by the switch. Which averages come out is
    // the quantizer's affair and is left open.
    EXPECT_LE(std::set<uint32_t>(four.begin(), four.end()).size(), 4u);
    EXPECT_EQ(Assembled(twelve, {}), web);
}

}  // namespace

// The optimiser switches run on the assembled frames: one global table, smaller data, the same
// pictures on screen.
TEST(Assemble, OptimiserSwitchesKeepThePictures) {
    const std::string first = TempPath("first.png"), second = TempPath("second.png"),
                      plain = TempPath("plain.gif"), optimised = TempPath("optimised.gif");
    // QImage shares its pixels between copies until one is changed; the first setPixel gives b its
    // own, so a stays the plain drawing.
    QImage a = Drawing(80, 40), b = a;
    for (int y = 10; y < 20; ++y)
        for (int x = 30; x < 50; ++x) b.setPixel(x, y, qRgb(255, 255, 255));
    ASSERT_TRUE(a.save(QString::fromStdString(first), "PNG"));
    ASSERT_TRUE(b.save(QString::fromStdString(second), "PNG"));
    std::string err;
    // The first picture comes again as the third, so the white patch has to appear and vanish
    // again, and the optimiser must restore what lay beneath it.
    ASSERT_EQ(RunTabulon({"--assemble", plain, first, second, first}, &err), 0) << err;
    ASSERT_EQ(RunTabulon({"--assemble", optimised, first, second, first, "--palette", "--merge", "--crop",
                          "--smallest"},
                         &err),
              0)
        << err;
    const test_util::Decoded before = Decode(plain), after = Decode(optimised);
    ASSERT_EQ(before.Frames.size(), 3u);
    // Cropped frames cover only part of the screen, so the composed screens are compared and not
    // the frames themselves.
    EXPECT_EQ(after.Coalesced(), before.Coalesced());
    EXPECT_TRUE(after.GlobalTable);
    for (const test_util::DecodedFrame& f : after.Frames) EXPECT_FALSE(f.LocalTable);
    EXPECT_LT(platform::ReadFileBytes(optimised).size(), platform::ReadFileBytes(plain).size());
    // An unknown coder is a mistake in the arguments and ends with status 2. It comes last because
    // it names plain as its output, which the lines above still read.
    EXPECT_EQ(RunTabulon({"--assemble", plain, first, "--coder", "lzh"}, &err), 2);
    std::remove(first.c_str());
    std::remove(second.c_str());
    std::remove(plain.c_str());
    std::remove(optimised.c_str());
}

// The decision is made from the arguments alone; none of the files named here is created. One SVG
// among the pictures is enough, whatever the case of its extension, and --render needs the toolkit
// without any picture.
TEST(Assemble, OnlyVectorPicturesStartTheToolkit) {
    struct Case {
        std::vector<std::string> args;
        bool needed;
    };
    const Case cases[] = {
        {{"--assemble", "out.gif", "a.png", "b.jpg", "c.bmp", "d.ico", "e.gif"}, false},
        {{"--assemble", "out.gif", "a.png", "drawing.SVG"}, true},
        {{"--render", "out.gif"}, true},
        {{"--optimize", "out.gif", "in.gif"}, false},
        {{"--version"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "tabulon");
        std::vector<char*> argv;
        // As in RunTabulon, the pointers lead into args, which has to stay unchanged until the
        // call below is over.
        for (auto& a : args) argv.push_back(a.data());
        EXPECT_EQ(tabulon::NeedsToolkit(int(argv.size()), argv.data()), c.needed) << args[1] << " " << args.back();
    }
}
