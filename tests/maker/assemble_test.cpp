// tabulon --assemble: pictures of several formats and sizes become frames on the web palette,
// checked by decoding the written file with giflib; bad input leaves no file behind.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gif/reduce/reduce.h"
#include "maker/command_line.h"
#include "platform/core/graphics.h"
#include "platform/core/picture.h"
#include "platform/core/streams.h"
#include "platform/jpeg_image.h"
#include "platform/png_image.h"

namespace {

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "assemble_" + std::to_string(::getpid()) + "_" + name;
}

int RunTabulon(std::vector<std::string> args, std::string* errText = nullptr) {
    args.insert(args.begin(), "tabulon");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    const int status = tabulon::RunCommand(int(argv.size()), argv.data(), out, err);
    if (errText != nullptr) *errText = err.str();
    return status;
}

// A photo-like picture: smooth gradients with noise.
QImage Photo(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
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
    if (auto* png = dynamic_cast<platform::TPNGImage*>(picture.Graphic())) return png->Bitmap();
    if (auto* jpeg = dynamic_cast<platform::TJPEGImage*>(picture.Graphic())) return *jpeg->Bitmap();
    return platform::TBitmap();
}

struct GifFile {
    GifFileType* gif = nullptr;
    explicit GifFile(const std::string& file) {
        int error = 0;
        gif = DGifOpenFileName(file.c_str(), &error);
        if (gif != nullptr && DGifSlurp(gif) != GIF_OK) {
            DGifCloseFile(gif, &error);
            gif = nullptr;
        }
    }
    ~GifFile() {
        int error = 0;
        if (gif != nullptr) DGifCloseFile(gif, &error);
    }
};

TEST(Assemble, FramesAreTheWebColoursOfTheirPictures) {
    const std::string photo = TempPath("photo.jpg"), drawing = TempPath("drawing.png"),
                      keyed = TempPath("keyed.png"), out = TempPath("out.gif");
    ASSERT_TRUE(Photo(64, 48).save(QString::fromStdString(photo), "JPG", 90));
    ASSERT_TRUE(Drawing(50, 30).save(QString::fromStdString(drawing), "PNG"));
    ASSERT_TRUE(TransparentColour(20, 60).save(QString::fromStdString(keyed), "PNG"));
    std::string err;
    ASSERT_EQ(RunTabulon({"--assemble", out, photo, drawing, keyed, "--delay", "7", "--loop", "0"}, &err), 0) << err;
    EXPECT_EQ(err, "");

    GifFile file(out);
    ASSERT_NE(file.gif, nullptr);
    EXPECT_EQ(file.gif->SWidth, 64);
    EXPECT_EQ(file.gif->SHeight, 60);
    ASSERT_EQ(file.gif->ImageCount, 3);
    const std::string sources[] = {photo, drawing, keyed};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(sources[i]);
        const SavedImage& frame = file.gif->SavedImages[i];
        const platform::TBitmap source = Source(sources[i]);
        ASSERT_EQ(frame.ImageDesc.Left, 0);
        ASSERT_EQ(frame.ImageDesc.Top, 0);
        ASSERT_EQ(frame.ImageDesc.Width, source.Width());
        ASSERT_EQ(frame.ImageDesc.Height, source.Height());
        const ColorMapObject* map = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : file.gif->SColorMap;
        ASSERT_NE(map, nullptr);
        int mismatches = 0;
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x) {
                const platform::TColor c = source.Pixel(x, y);
                const GifColorType& got = map->Colors[frame.RasterBits[y * source.Width() + x]];
                const int r = (platform::GetRValue(c) + 3) / 51 * 51, g = (platform::GetGValue(c) + 3) / 51 * 51,
                          b = (platform::GetBValue(c) + 3) / 51 * 51;
                mismatches += got.Red != r || got.Green != g || got.Blue != b;
            }
        EXPECT_EQ(mismatches, 0);
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(file.gif, i, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DelayTime, 7);
    }
    // The looping block comes first on frame 0.
    const SavedImage& first = file.gif->SavedImages[0];
    ASSERT_GE(first.ExtensionBlockCount, 2);
    EXPECT_EQ(first.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(first.ExtensionBlocks[0].Bytes), 11), "NETSCAPE2.0");
    EXPECT_EQ(file.gif->SavedImages[1].ExtensionBlockCount, 1);
    for (const auto& f : {photo, drawing, keyed, out}) std::remove(f.c_str());
}

struct BadCase {
    const char* name;
    std::vector<std::string> args;  // after --assemble OUT
    int status;
};

TEST(Assemble, BadInputGivesOneLineAndKeepsTheOldFile) {
    const std::string out = TempPath("kept.gif"), good = TempPath("good.png"), broken = TempPath("broken.png");
    ASSERT_TRUE(Drawing(8, 8).save(QString::fromStdString(good), "PNG"));
    { std::ofstream(broken) << "not a picture"; }
    const BadCase cases[] = {
        {"missing picture", {good, TempPath("missing.png")}, 1},
        {"damaged picture", {good, broken}, 1},
        {"unknown extension", {TempPath("notes.txt")}, 1},
        {"no picture", {}, 2},
        {"bad delay", {good, "--delay", "x"}, 2},
        {"delay too large", {good, "--delay", "70000"}, 2},
        {"unknown option", {good, "--fast"}, 2},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(out) << "old"; }
        std::vector<std::string> args = {"--assemble", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string err;
        EXPECT_EQ(RunTabulon(args, &err), c.status);
        EXPECT_EQ(err.rfind("tabulon: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        std::ifstream in(out);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "old");
    }
    for (const auto& f : {out, good, broken}) std::remove(f.c_str());
}

}  // namespace

namespace {

// The frames carry the colours the reduction driver gives for the loaded picture.
TEST(Assemble, ReductionSwitchesChooseMethodDitherAndBits) {
    const std::string photo = TempPath("rphoto.png"), out = TempPath("rout.gif");
    ASSERT_TRUE(Photo(41, 23).save(QString::fromStdString(photo), "PNG"));
    const struct {
        std::vector<std::string> switches;
        tabulon::TColorReduction method;
        tabulon::TDitherKind kind;
        int bits;
    } cases[] = {
        {{"--reduce", "quantize", "--dither", "floyd-steinberg", "--bits", "4"},
         tabulon::TColorReduction::Quantize,
         tabulon::TDitherKind::FloydSteinberg,
         4},
        {{"--reduce", "7", "--dither", "2"}, tabulon::TColorReduction::Quantize, tabulon::TDitherKind::Stucki, 8},
        {{"--reduce", "grayscale", "--dither", "burkes"},
         tabulon::TColorReduction::GrayScale,
         tabulon::TDitherKind::Burkes,
         8},
        {{"--reduce", "monochrome", "--dither", "stevenson-arce"},
         tabulon::TColorReduction::Monochrome,
         tabulon::TDitherKind::StevensonArce,
         8},
        {{"--reduce", "quantizesystem", "--dither", "jarvis"},
         tabulon::TColorReduction::QuantizeSystem,
         tabulon::TDitherKind::Jarvis,
         8},
        {{"--dither", "sierra"}, tabulon::TColorReduction::Web216, tabulon::TDitherKind::Sierra, 8},
        {{"--reduce", "systemgray4"}, tabulon::TColorReduction::SystemGray4, tabulon::TDitherKind::None, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches[1]);
        std::vector<std::string> args = {"--assemble", out, photo};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        std::string err;
        ASSERT_EQ(RunTabulon(args, &err), 0) << err;
        platform::TBitmap source = Source(photo);
        const auto reduced = tabulon::ReduceBitmapColors(source, c.method, c.kind, c.bits, nullptr);
        ASSERT_FALSE(reduced->Empty());
        GifFile file(out);
        ASSERT_NE(file.gif, nullptr);
        ASSERT_EQ(file.gif->ImageCount, 1);
        const SavedImage& frame = file.gif->SavedImages[0];
        const ColorMapObject* map = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : file.gif->SColorMap;
        ASSERT_NE(map, nullptr);
        int mismatches = 0;
        for (int y = 0; y < reduced->Height(); ++y)
            for (int x = 0; x < reduced->Width(); ++x) {
                const platform::TColor want = reduced->Pixel(x, y);
                const GifColorType& got = map->Colors[frame.RasterBits[y * reduced->Width() + x]];
                mismatches += platform::RGB(got.Red, got.Green, got.Blue) != want;
            }
        EXPECT_EQ(mismatches, 0);
    }
    std::remove(photo.c_str());
    std::remove(out.c_str());
}

TEST(Assemble, BadReductionSwitchesNameTheValidValues) {
    const std::string out = TempPath("rbad.gif"), good = TempPath("rgood.png");
    ASSERT_TRUE(Drawing(8, 8).save(QString::fromStdString(good), "PNG"));
    const struct {
        std::vector<std::string> switches;
        const char* mention;
    } cases[] = {
        {{"--reduce", "web"}, "web216, quantize"},
        {{"--reduce", "10"}, "from 0 to 9"},
        {{"--dither", "floyd"}, "floyd-steinberg, stucki"},
        {{"--dither", "7"}, "from 0 to 6"},
        {{"--bits", "9"}, "from 1 to 8"},
        {{"--bits", "0"}, "from 1 to 8"},
        {{"--bits"}, "needs a value"},
        {{"--reduce", "custompalette"}, "needs a palette"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mention);
        std::vector<std::string> args = {"--assemble", out, good};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        std::string err;
        EXPECT_EQ(RunTabulon(args, &err), 2);
        EXPECT_EQ(err.rfind("tabulon: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.mention), std::string::npos) << err;
        std::ifstream in(out);
        EXPECT_FALSE(in.good());
    }
    std::remove(good.c_str());
}

}  // namespace

namespace {

// The coalesced screen of every frame, as giflib shows the file.
std::vector<std::vector<uint32_t>> Screens(const std::string& file) {
    GifFile g(file);
    std::vector<std::vector<uint32_t>> screens;
    if (g.gif == nullptr) return screens;
    std::vector<uint32_t> screen(size_t(g.gif->SWidth) * size_t(g.gif->SHeight), 0);
    for (int f = 0; f < g.gif->ImageCount; ++f) {
        const SavedImage& image = g.gif->SavedImages[f];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(g.gif, f, &control);
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : g.gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index == control.TransparentColor) continue;
                const GifColorType c = map->Colors[index];
                screen[size_t(d.Top + y) * size_t(g.gif->SWidth) + size_t(d.Left + x)] =
                    uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
        screens.push_back(screen);
    }
    return screens;
}

}  // namespace

// The optimiser switches run on the assembled frames: one global table, smaller data, the same
// pictures on screen.
TEST(Assemble, OptimiserSwitchesKeepThePictures) {
    const std::string first = TempPath("first.png"), second = TempPath("second.png"),
                      plain = TempPath("plain.gif"), optimised = TempPath("optimised.gif");
    QImage a = Drawing(80, 40), b = a;
    for (int y = 10; y < 20; ++y)
        for (int x = 30; x < 50; ++x) b.setPixel(x, y, qRgb(255, 255, 255));
    ASSERT_TRUE(a.save(QString::fromStdString(first), "PNG"));
    ASSERT_TRUE(b.save(QString::fromStdString(second), "PNG"));
    std::string err;
    ASSERT_EQ(RunTabulon({"--assemble", plain, first, second, first}, &err), 0) << err;
    ASSERT_EQ(RunTabulon({"--assemble", optimised, first, second, first, "--palette", "--merge", "--crop",
                          "--smallest"},
                         &err),
              0)
        << err;
    const auto before = Screens(plain), after = Screens(optimised);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(after, before);
    GifFile g(optimised);
    ASSERT_NE(g.gif, nullptr);
    EXPECT_NE(g.gif->SColorMap, nullptr);
    for (int f = 0; f < g.gif->ImageCount; ++f) EXPECT_EQ(g.gif->SavedImages[f].ImageDesc.ColorMap, nullptr);
    EXPECT_LT(platform::ReadFileBytes(optimised).size(), platform::ReadFileBytes(plain).size());
    EXPECT_EQ(RunTabulon({"--assemble", plain, first, "--coder", "lzh"}, &err), 2);
    std::remove(first.c_str());
    std::remove(second.c_str());
    std::remove(plain.c_str());
    std::remove(optimised.c_str());
}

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
        for (auto& a : args) argv.push_back(a.data());
        EXPECT_EQ(tabulon::NeedsToolkit(int(argv.size()), argv.data()), c.needed) << args[1] << " " << args.back();
    }
}
