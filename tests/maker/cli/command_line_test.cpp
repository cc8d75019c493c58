// tabulon's headless GIF modes, run as a program.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "gif/extensions.h"
#include "gif/gif_encoder.h"
#include "gif/gif_image.h"
#include "common/crafted_animations.h"
#include "common/gif_display.h"
#include "common/gif_test_util.h"
#include "common/run_program.h"
#include "common/sample_animations.h"

using namespace tabulon;
using test_util::Bytes;

namespace {

using test_util::ProgramRun;

// Starts the real binary as a child process and returns its exit status, standard output and
// standard error. The binary's path goes in first, since a program's argument list begins with the
// program itself.
ProgramRun Tabulon(const QStringList& args) {
    std::vector<std::string> argv = {TABULON_BINARY};
    for (const QString& a : args) argv.push_back(a.toStdString());
    return test_util::Run(argv);
}

// Lines of stderr that are not the toolkit's own notes.
std::vector<std::string> OurLines(const std::string& text) {
    // Keeps the lines in their order, so callers can compare a whole run's messages with one
    // expected list. For "note\ntabulon: a" the result is {"tabulon: a"}; empty text gives an
    // empty list. A message without the "tabulon: " prefix goes unseen by these tests.
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind("tabulon: ", 0) == 0) lines.push_back(line);
        if (nl == std::string::npos) break;
        // When the text ends in a newline, pos now equals its size and the loop ends without
        // adding an empty line.
        pos = nl + 1;
    }
    return lines;
}

void WriteFile(const QString& path, const Bytes& b) { platform::WriteFileAtomically(path.toStdString(), b.data(), int64_t(b.size())); }

// Two frames on a 3 by 2 screen: the first uses the global table and carries a loop and a graphic
// control extension, the second has a local table and a comment. Other tests depend on this exact
// layout: the --info listing spells it out, and the damaged files are made by cutting at fixed
// byte offsets.
Bytes SampleGif() {
    TGIFImage image;
    // Two colours take 6 bytes, so the global table ends at byte 13 + 6 = 19 of the saved file.
    test_util::SetColors(image.Header->ColorMap, 2);
    TGIFSubImage* f = test_util::AddFrame(image, 0, 0, 3, 2);
    auto* loop = new TGIFAppExtNSLoop(f);
    loop->LoopCount = 3;
    f->Extensions.Add(loop);
    auto* gce = new TGIFGraphicControlExtension(f);
    f->Extensions.Add(gce);
    gce->SetDelay(7);
    gce->SetDisposal(TGIFDisposal::RestoreBackground);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(1);
    // Row by row, 3 pixels each: 0 1 0, then 1 1 0. Index 1 is the transparent one set above.
    f->Pixels = {0, 1, 0, 1, 1, 0};
    TGIFSubImage* g = test_util::AddFrame(image, 1, 1, 2, 1);
    // The frame needs a table of its own, because its indices 3 and 2 lie beyond the 2-entry
    // global table.
    test_util::SetColors(g->ColorMap, 4);
    g->Pixels = {3, 2};
    auto* c = new TGIFCommentExtension(g);
    c->Lines = {"x"};
    g->Extensions.Add(c);
    return test_util::Save(image);
}

// One frame over a 2-entry global table whose 2-bit data holds index 3: it loads, but cannot be
// written back.
Bytes GifWithIndexBeyondTable() {
    TGIFImage image;
    test_util::SetColors(image.Header->ColorMap, 2);
    test_util::AddFrame(image, 0, 0, 3, 2);
    Bytes b = test_util::Save(image);
    // Keeps 29 bytes: 13 for the signature and screen descriptor, 6 for the two global colours and
    // 10 for the image descriptor. The valid pixel data is cut off to make room for the data
    // encoded below. The sum holds only while the frame has no extensions and no local table.
    b.resize(13 + 6 + 10);
    platform::TMemoryStream s;
    // One index for each pixel of the 3 by 2 frame, all of them 3, while the table ends at index
    // 1.
    const Bytes pixels(6, 3);
    CreateEncoder(TGIFCoder::LZW)->Encode(s, 2, 3, 2, false, pixels.data(), 4);
    b.insert(b.end(), s.Bytes().begin(), s.Bytes().end());
    // The GIF trailer. Without it --optimize would refuse the file because reading stopped early,
    // and the failure wanted here, the one while saving, would not be reached.
    b.push_back(0x3B);
    return b;
}

}  // namespace

TEST(TabulonCommandLine, InfoListsItemsInStreamOrder) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.gif");
    Bytes b = SampleGif();
    b.back() = 0x00;  // trailer replaced: a stray zero, then the stream ends
    // 0x99 starts no GIF block: an image begins with 0x2C, an extension with 0x21 and the trailer
    // is 0x3B. Both frames come before this point, so they are still listed.
    b.push_back(0x99);
    WriteFile(in, b);
    const ProgramRun r = Tabulon({"--info", in});
    // Damage after the last frame gives warnings only, and --info still succeeds.
    EXPECT_EQ(r.Status, 0);
    // The whole output is compared, so order counts: extensions come before the frame they belong
    // to, in the order they were added. "local-colors 0" marks a frame that uses the global table.
    EXPECT_EQ(r.Out,
              "version 89a\n"
              "screen 3 2\n"
              "global-colors 2\n"
              "loop count 3\n"
              "graphic-control disposal 2 delay 7 transparent 1 index 1\n"
              "frame 0 left 0 top 0 width 3 height 2 local-colors 0 interlaced 0\n"
              "comment\n"
              "frame 1 left 1 top 1 width 2 height 1 local-colors 4 interlaced 0\n");
    EXPECT_EQ(OurLines(r.Err), (std::vector<std::string>{"tabulon: warning: Unknown GIF block type",
                                                          "tabulon: warning: Invalid Image trailer"}));
}

TEST(TabulonCommandLine, LoadErrors) {
    QTemporaryDir dir;
    const QString in = dir.filePath("bad.gif");
    // These 14 bytes are longer than the 13 of a signature and screen descriptor, so the error is
    // about the signature and not about a file that is too short.
    WriteFile(in, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f', '!', '!', '!', '!', '!'});
    // Status 1 means a file could not be read, status 2 a mistake in the arguments. The status 2
    // cases with --optimize also name the bad file, yet expect only the message about the option,
    // so the arguments must be checked before the input is read.
    const struct {
        QStringList args;
        int status;
        std::string err;
    } cases[] = {
        {{"--info", in}, 1, "tabulon: Invalid GIF signature"},
        {{"--info", dir.filePath("missing.gif")}, 1, "tabulon: Cannot open file " + dir.filePath("missing.gif").toStdString()},
        {{"--optimize", dir.filePath("o.gif"), in}, 1, "tabulon: Invalid GIF signature"},
        {{"--optimize", dir.filePath("o.gif"), in, "--merge"}, 1, "tabulon: Invalid GIF signature"},
        {{"--optimize", dir.filePath("o.gif"), in, "--coder"}, 2, "tabulon: --coder needs lzw or rle (see tabulon --help)"},
        {{"--optimize", dir.filePath("o.gif"), in, "--shrink"}, 2, "tabulon: unknown option '--shrink' (see tabulon --help)"},
        {{"--optimize", dir.filePath("o.gif"), in, "--coder", "zip"}, 2,
         "tabulon: unknown coder 'zip' (see tabulon --help)"},
        {{"--frobnicate"}, 2, "tabulon: unknown option '--frobnicate' (see tabulon --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramRun r = Tabulon(c.args);
        EXPECT_EQ(r.Status, c.status);
        // Exactly one message is allowed, so an error must not be followed by a second one.
        EXPECT_EQ(OurLines(r.Err), std::vector<std::string>{c.err});
        EXPECT_EQ(r.Out, "");
    }
    // Checked once after all the cases, since none of them may create the output file.
    EXPECT_FALSE(QFile::exists(dir.filePath("o.gif")));
}

TEST(TabulonCommandLine, HelpAndVersion) {
    const ProgramRun help = Tabulon({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("--optimize OUT.gif IN.gif"), std::string::npos);
    const ProgramRun version = Tabulon({"--version"});
    EXPECT_EQ(version.Status, 0);
    // Only the start is compared, so a new version number does not break the test.
    EXPECT_EQ(version.Out.rfind("tabulon ", 0), 0u);
}

TEST(TabulonCommandLine, OptimizeWritesTheFramesAgain) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.gif"), out = dir.filePath("out.gif");
    const Bytes original = SampleGif();
    WriteFile(in, original);
    // Both passes write to the same path, so the second also shows that an existing output is
    // replaced.
    for (const char* coder : {"lzw", "rle"}) {
        SCOPED_TRACE(coder);
        const ProgramRun r = Tabulon({"--optimize", out, in, "--coder", coder});
        EXPECT_EQ(r.Status, 0) << r.Err;
        // The files are compared as giflib decodes them, not byte by byte, because the coders
        // store the same pixels as different bytes. It also checks the output with a decoder other
        // than tabulon's own.
        const auto got = test_util::DecodeWithGiflib(platform::ReadFileBytes(out.toStdString()));
        const auto expected = test_util::DecodeWithGiflib(original);
        ASSERT_TRUE(got.Ok);
        // Without optimiser switches both frames must remain. The assertion also guards the
        // indexing below.
        ASSERT_EQ(got.Frames.size(), 2u);
        EXPECT_EQ(got.Frames[0].Pixels, expected.Frames[0].Pixels);
        EXPECT_EQ(got.Frames[1].Pixels, expected.Frames[1].Pixels);
    }
}

TEST(TabulonCommandLine, FailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.gif"), out = dir.filePath("out.gif");
    WriteFile(in, GifWithIndexBeyondTable());
    const Bytes old = {'o', 'l', 'd'};
    WriteFile(out, old);
    const ProgramRun r = Tabulon({"--optimize", out, in});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(OurLines(r.Err), std::vector<std::string>{"tabulon: Color not in color table"});
    // The failure comes after the input was loaded, and the three old bytes must survive it: the
    // output may be replaced only once the new file is complete.
    EXPECT_EQ(platform::ReadFileBytes(out.toStdString()), old);
}

// The optimiser switches rewrite the file through the optimisers; what it shows stays the same.
TEST(TabulonCommandLine, OptimizeSwitchesKeepTheAnimation) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.gif");
    TGIFImage image;
    test_util::MakeFlipAnimation(image, 160, 32, 2, 5, 0);
    const Bytes original = test_util::Save(image);
    WriteFile(in, original);
    const struct {
        QStringList switches;
        // True when --palette is given, so that all frames are expected to share the global table.
        bool globalOnly;
    } cases[] = {
        {{"--palette", "--merge", "--crop"}, true},
        {{"--palette", "--merge", "--crop", "--smallest", "--clean-up", "--sort"}, true},
        {{"--merge", "--crop", "--coder", "rle"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches.join(' ').toStdString());
        const QString out = dir.filePath("out.gif");
        const ProgramRun r = Tabulon(QStringList{"--optimize", out, in} + c.switches);
        ASSERT_EQ(r.Status, 0) << r.Err;
        // Also no note about frames keeping their tables, which --palette prints when the colours
        // do not fit one table.
        EXPECT_EQ(OurLines(r.Err), std::vector<std::string>{});
        const Bytes written = platform::ReadFileBytes(out.toStdString());
        if (c.globalOnly) {
            EXPECT_LT(written.size(), original.size());
        }
        // Merging and cropping change the stored frames, so what is displayed is compared; an
        // empty string means no difference.
        EXPECT_EQ(test_util::DisplayDifference(test_util::Show(original), test_util::Show(written)), "");
        const ProgramRun info = Tabulon({"--info", out});
        // Each check works both ways. With --palette some frame must show "local-colors 0" and
        // none "local-colors 256"; without it no frame may use the global table and at least one
        // must keep 256 local colours.
        EXPECT_EQ(info.Out.find("local-colors 0") != std::string::npos, c.globalOnly);
        EXPECT_EQ(info.Out.find("local-colors 256") == std::string::npos, c.globalOnly);
    }
}

// With --smallest the written file is never larger than the one read: when run lengths would
// be larger than the LZW data read, the input's bytes are written unchanged.
TEST(TabulonCommandLine, SmallestNeverGrowsAFile) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.gif"), out = dir.filePath("out.gif");
    TGIFImage image;
    test_util::MakeFlipAnimation(image, 160, 32, 2, 5, 0);
    // The input is optimised beforehand, so that the coder is what decides the size in the runs
    // below.
    image.BuildGlobalColorMap();
    image.OptimizeFrames(TGIFOptimizeOption::MergeFrames | TGIFOptimizeOption::CropFrames);
    const Bytes original = test_util::Save(image);
    WriteFile(in, original);
    const ProgramRun grows = Tabulon({"--optimize", out, in, "--coder", "rle"});
    ASSERT_EQ(grows.Status, 0) << grows.Err;
    // Proves that run lengths really are larger for this input. Otherwise the run with --smallest
    // would show nothing.
    EXPECT_GT(platform::ReadFileBytes(out.toStdString()).size(), original.size());
    const ProgramRun kept = Tabulon({"--optimize", out, in, "--smallest", "--coder", "rle"});
    ASSERT_EQ(kept.Status, 0) << kept.Err;
    EXPECT_EQ(platform::ReadFileBytes(out.toStdString()), original);
}

// Colours that do not fit one table: the frames showing the others keep their own tables,
// and standard error says how many.
TEST(TabulonCommandLine, PaletteSaysWhichFramesKeepTheirTables) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.gif"), out = dir.filePath("out.gif");
    TGIFImage image;
    test_util::Make300Colors(image);
    const Bytes original = test_util::Save(image);
    WriteFile(in, original);
    const ProgramRun r = Tabulon({"--optimize", out, in, "--palette", "--merge", "--crop"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // A GIF colour table holds at most 256 colours. The leftover frame is reported as a note, and
    // the exit status stays 0.
    EXPECT_EQ(OurLines(r.Err), std::vector<std::string>{
                                   "tabulon: 1 frame keeps a colour table of its own: the colours do not fit one table"});
    const Bytes written = platform::ReadFileBytes(out.toStdString());
    EXPECT_EQ(test_util::DisplayDifference(test_util::Show(original), test_util::Show(written)), "");
}

// Reading that stopped before the trailer may have lost frames: nothing is written. Nor is an
// image without any frame. Every warning is printed.
TEST(TabulonCommandLine, OptimizeWritesNothingWhenFramesMayBeLost) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.gif"), out = dir.filePath("out.gif");
    const std::string inName = in.toStdString();
    Bytes junk = SampleGif();
    // The trailer is still in the file, but reading stops at the unknown byte in front of it.
    junk.insert(junk.end() - 1, 0x99);  // before the trailer
    Bytes cut = SampleGif();
    // The four bytes removed are two of LZW data, the block terminator and the trailer.
    cut.resize(cut.size() - 4);  // after the last frame's first sub-block length
    Bytes frameless = SampleGif();
    frameless.resize(13 + 6);  // the screen and the global table
    // A complete comment extension, holding the 2-byte block "hi" and its terminator, then the
    // trailer. Reading ends normally, so no warning is expected, only the refusal.
    frameless.insert(frameless.end(), {0x21, 0xFE, 2, 'h', 'i', 0, 0x3B});
    const struct {
        const char* name;
        Bytes bytes;
        // The last entry must be the refusal and those before it the warnings, because the loop
        // drops the last one to get what --info prints.
        std::vector<std::string> err;
    } cases[] = {
        {"unknown block",
         junk,
         {"tabulon: warning: Unknown GIF block type", "tabulon: warning: Invalid Image trailer",
          "tabulon: " + inName + ": reading stopped before the trailer (Unknown GIF block type), frames may be lost; "
                                 "nothing written"}},
        {"cut short",
         cut,
         {"tabulon: warning: Premature end of data", "tabulon: warning: Decoder bit buffer under-run",
          "tabulon: " + inName + ": reading stopped before the trailer (Premature end of data), frames may be lost; "
                                 "nothing written"}},
        {"no frame", frameless, {"tabulon: " + inName + ": no frame left to write; nothing written"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(in, c.bytes);
        const ProgramRun r = Tabulon({"--optimize", out, in});
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(OurLines(r.Err), c.err);
        // The output path is never created, so this check holds its meaning from one case to the
        // next.
        EXPECT_FALSE(QFile::exists(out));
        const ProgramRun info = Tabulon({"--info", in});
        EXPECT_EQ(info.Status, 0);
        std::vector<std::string> warnings = c.err;
        // --info reads the same file but writes nothing, so it gives the warnings without the
        // refusal. For the file without frames this leaves an empty list.
        warnings.pop_back();
        EXPECT_EQ(OurLines(info.Err), warnings);
    }
}
