// tabulon --render of the start settings, decoded by giflib: every frame the
// flip label shows, reduced to the web palette, in order and with its time.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "flip/flip_label.h"
#include "maker/flip_file.h"
#include "platform/core/graphics.h"

namespace tabulon::testing {
namespace {

using platform::TColor;

struct TabulonRun {
    int exitCode = -1;
    std::string err;
};

TabulonRun Tabulon(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(TABULON_BINARY, args);
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError().toStdString()};
}

// 0xRRGGBB of a colour value on the 216-colour web palette: each component
// becomes 51 x ((c + 3) div 51), the importer's lookup.
uint32_t Web(TColor c) {
    auto web = [](int v) { return uint32_t((v + 3) / 51 * 51); };
    return (web(platform::GetRValue(c)) << 16) | (web(platform::GetGValue(c)) << 8) | web(platform::GetBValue(c));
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

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::vector<uint32_t>> frames;  // coalesced, 0xRRGGBB
    std::vector<int> delays;
    std::vector<int> loopCounts;  // per frame: -1 without a loop block
};

Decoded DecodeWithGiflib(const std::string& file) {
    Decoded d;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    if (!gif) return d;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    d.width = gif->SWidth;
    d.height = gif->SHeight;
    std::vector<uint32_t> canvas(size_t(d.width) * size_t(d.height), 0), saved;
    int lastDisposal = 0;
    GifImageDesc last{};
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& s = gif->SavedImages[i];
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        int loop = -1;
        for (int e = 0; e < s.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = s.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 && std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 &&
                e + 1 < s.ExtensionBlockCount && s.ExtensionBlocks[e + 1].ByteCount >= 3) {
                const auto* sub = s.ExtensionBlocks[e + 1].Bytes;
                if (sub[0] == 1) loop = sub[1] | (sub[2] << 8);
            }
        }
        // The previous frame's disposal first.
        if (lastDisposal == DISPOSE_BACKGROUND) {
            for (int y = last.Top; y < last.Top + last.Height; ++y)
                for (int x = last.Left; x < last.Left + last.Width; ++x) canvas[size_t(y) * size_t(d.width) + size_t(x)] = 0;
        } else if (lastDisposal == DISPOSE_PREVIOUS && !saved.empty()) {
            canvas = saved;
        }
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        const GifImageDesc& desc = s.ImageDesc;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        EXPECT_NE(map, nullptr);
        for (int y = 0; y < desc.Height && map; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                const int index = s.RasterBits[size_t(y) * size_t(desc.Width) + size_t(x)];
                if (index == gcb.TransparentColor) continue;
                const GifColorType c = map->Colors[index < map->ColorCount ? index : 0];
                canvas[size_t(desc.Top + y) * size_t(d.width) + size_t(desc.Left + x)] =
                    (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
            }
        d.frames.push_back(canvas);
        d.delays.push_back(gcb.DelayTime);
        d.loopCounts.push_back(loop);
        lastDisposal = gcb.DisposalMode;
        last = desc;
    }
    DGifCloseFile(gif, &error);
    return d;
}

TEST(RenderCommand, StartSettingsDecodeToTheLabelsFramesOnTheWebPalette) {
    QTemporaryDir dir;
    const std::string out = dir.filePath("start.gif").toStdString();
    const TabulonRun run = Tabulon({"--render", QString::fromStdString(out)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("60 of 60"), std::string::npos) << run.err;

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

TEST(RenderCommand, ArgumentErrorsAreOneLineAndWriteNothing) {
    QTemporaryDir dir;
    const QString out = dir.filePath("x.gif");
    const QStringList cases[] = {{"--render"}, {"--render", out, "a.flp", "b.flp"}, {"--render", out, "--bogus"}};
    for (const QStringList& args : cases) {
        const TabulonRun run = Tabulon(args);
        EXPECT_NE(run.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_EQ(run.err.rfind("tabulon: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(QFile::exists(out));
    }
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
    const TabulonRun run = Tabulon({"--render", QString::fromStdString(out), QString::fromStdString(flp)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Decoded gif = DecodeWithGiflib(out);
    EXPECT_EQ(gif.width, 120);
    EXPECT_EQ(gif.height, 40);
    ASSERT_EQ(gif.frames.size(), 3u * 6u);  // nothing optimised away
    EXPECT_EQ(gif.delays[0], 3);
    EXPECT_EQ(gif.delays[5], (1500 - 150) / 10);
}

TEST(RenderCommand, ABrokenFlipFileFailsWithTheLoadsError) {
    QTemporaryDir dir;
    const QString flp = dir.filePath("broken.Flp");
    QFile f(flp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Alignment=Left\r\nBackColor=grey\r\nLine0=x\r\nLine1=EndOfText\r\n");
    f.close();
    const QString out = dir.filePath("broken.gif");
    const TabulonRun run = Tabulon({"--render", out, flp});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err, "tabulon: " + flp.toStdString() + ": 'grey' is not a valid integer value\n");
    EXPECT_FALSE(QFile::exists(out));
}

TEST(RenderCommand, AnUnwritableTargetFailsWithItsPath) {
    const TabulonRun run = Tabulon({"--render", "/nonexistent-folder/out.gif"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("tabulon: /nonexistent-folder/out.gif"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tabulon::testing
