// lumsift's command-line front: --find runs without the toolkit and lists what the window's
// search lists; the window goes to lumsift-window, --preview to lumsift-preview, which draws
// what the window's preview draws without the widget library, and a missing one is reported.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/gif_bytes.h"
#include "finder/picture/picture_formats.h"
#include "finder_fixture.h"
#include "platform/gui/qt_image.h"

using namespace test_util;

namespace {
const std::string Picture = std::string(TEST_DATA_DIR) + "/gif/conformance/animated_loop.gif";
}  // namespace

// readelf comes with binutils, which scripts/setup.sh installs (build-essential).
TEST(CommandFront, LoadsNoToolkit) {
    const ProgramRun r = test_util::Run({"readelf", "-d", LUMSIFT_BINARY});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Guards the check below: if readelf listed no dependencies at all, the absence of libQt6
    // would prove nothing.
    ASSERT_NE(r.Out.find("(NEEDED)"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("libQt6"), std::string::npos) << r.Out;
}

namespace {
// A program beside the front in the build.
std::string BesideTheFront(const char* name) {
    return (std::filesystem::path(LUMSIFT_BINARY).parent_path() / name).string();
}
}  // namespace

TEST(CommandFront, PreviewLoadsNoWidgetLibrary) {
    const std::string program = BesideTheFront("lumsift-preview");
    const ProgramRun needed = test_util::Run({"readelf", "-d", program});
    ASSERT_EQ(needed.Status, 0) << needed.Err;
    // readelf prints a library as "[name]", so the bracket anchors the match at the start of the
    // name. Finding Qt Gui first shows that the listing does name the Qt libraries.
    EXPECT_NE(needed.Out.find("[libQt6Gui.so"), std::string::npos) << needed.Out;
    EXPECT_EQ(needed.Out.find("libQt6Widgets"), std::string::npos) << needed.Out;
    // Nor through the libraries it needs.
    const ProgramRun loaded = test_util::Run({"ldd", program});
    // readelf -d shows direct dependencies alone; ldd resolves the whole tree, so a widget library
    // pulled in by another library shows up here.
    ASSERT_EQ(loaded.Status, 0) << loaded.Err;
    EXPECT_NE(loaded.Out.find("libQt6Gui.so"), std::string::npos) << loaded.Out;
    EXPECT_EQ(loaded.Out.find("libQt6Widgets"), std::string::npos) << loaded.Out;
}

namespace {
// The rows of --find as "name|directory|size", as the window's table holds them.
std::vector<std::string> FoundRows(const std::string& out) {
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < out.size()) {
        // For a last line without a newline, end is npos: substr takes the rest and start jumps to
        // the end of out. "a.gif\td/\t3\n" gives the single row "a.gif|d/|3", with no blank row
        // after the final newline.
        const size_t end = out.find('\n', start);
        std::string line = out.substr(start, end - start);
        for (char& c : line)
            if (c == '\t') c = '|';
        rows.push_back(line);
        start = end == std::string::npos ? out.size() : end + 1;
    }
    return rows;
}
}  // namespace

TEST(CommandFront, FindListsWhatTheWindowFinds) {
    TempTree t;
    // Names where case folding, ordering or decoding could differ between the two programs: sharp
    // s, umlauts in both cases, the fi ligature, a leading byte order mark and a byte that is not
    // UTF-8. The literal of the sharp s is split because the hex escape would otherwise take in
    // the following "e".
    const char* files[] = {"a.gif", "B.GIF", "stra\xc3\x9f" "e.jpg", "\xc3\x84pfel.gif", "\xc3\xa4pfel.bmp", "\xef\xac\x81le.ico",
                           "x.jpg.jpg", "bad\xff.gif", "\xef\xbb\xbfmark.gif", "z/\xc3\xbf.ico", "z/Sub/one.png",
                           "\xc3\x9c/two.webp", "\xc3\x9c/three.GIF", "Zeta/four.jpg", ".hidden/five.gif"};
    size_t size = 1;
    // The 15 files get sizes 1 to 15, so a sort by size has no ties.
    for (const char* f : files) t.File(f, size++);
    // One search, made once in the window and once on the command line. No file name contains "ss"
    // in plain letters, so the mask "*SS*" can find something only through the sharp s.
    struct Case {
        std::string mask;
        lumsift::TPictureTypeSet types;
        bool subdirectories;
        std::vector<lumsift::TSortKey> sorts;
    } cases[] = {
        {"*", {true, true, true, true, false, false}, true, {}},
        {"*", {true, true, true, true, true, true}, true, {lumsift::TSortKey::Size}},
        {"*SS*", {true, true, true, true, false, false}, true, {lumsift::TSortKey::Type, lumsift::TSortKey::Name}},
        {"\xc3\xa4p*", {true, true, true, true, false, false}, false, {lumsift::TSortKey::Directory}},
        {"\xef\xbb\xbf.gif", {true, true, true, true, true, true}, true, {}},
        {"*.JP?", {true, true, true, true, false, false}, true, {lumsift::TSortKey::Name}},
    };
    // Indexed by the numeric value of TSortKey, so the order has to follow that enum.
    const char* keys[] = {"name", "directory", "type", "size"};
    // Entry i names flag i of the type set; {true, true, true, true, false, false} becomes
    // "gif,jpg,bmp,ico".
    const char* types[] = {"gif", "jpg", "bmp", "ico", "png", "webp"};
    for (const Case& c : cases) {
        auto f = SearchIn(t.Path());
        lumsift::TSearchOptions o;
        o.Directory = t.Path();
        o.NameMask = c.mask;
        o.Types = c.types;
        o.Subdirectories = c.subdirectories;
        f->SetSearchOptions(o);
        f->Button2Click();
        // Sorts are applied one after another, and the --sort options below repeat them in the
        // same order.
        for (lumsift::TSortKey k : c.sorts) f->SortResults(k);

        // The empty last element is the value of --types, which the loop fills through
        // args.back(); other options may be appended only after that loop.
        std::vector<std::string> args = {"--find", t.Path(), "--mask", c.mask, "--types", ""};
        for (size_t i = 0; i < std::size(types); ++i)
            if (c.types[i]) args.back() += std::string(args.back().empty() ? "" : ",") + types[i];
        if (!c.subdirectories) args.push_back("--no-subdirs");
        for (lumsift::TSortKey k : c.sorts) args.insert(args.end(), {"--sort", keys[int(k)]});
        const ProgramRun r = Lumsift(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        // Two empty lists would compare equal, so each case must find at least one file.
        EXPECT_FALSE(Rows(*f).empty()) << c.mask;
        EXPECT_EQ(FoundRows(r.Out), Rows(*f)) << c.mask;
    }
}

// A listing of many long lines comes out whole and in order.
TEST(CommandFront, FindWritesEveryLineOfALongListing) {
    TempTree t;
    const std::string stem(200, 'n');
    std::string expected;
    size_t size = 0;
    // Counting from 10 and from 100 keeps the numbers equally wide, so name order is also numeric
    // order and expected can be built in loop order.
    for (int d = 10; d < 40; ++d) {
        const std::string folder = "d" + std::to_string(d);
        for (int f = 100; f < 200; ++f) {
            const std::string name = stem + std::to_string(f) + ".gif";
            // size is raised here, before the expected line reads it, so both use the same value;
            // the sizes run 1 to 6, then 0, and repeat.
            t.File(folder + "/" + name, ++size % 7);
            expected += name + "\t" + t.Path(folder) + "/\t" + std::to_string(size % 7) + "\n";
        }
    }
    // Keeps the test meaningful: 3000 lines with names of 207 bytes come to over 621,000 bytes,
    // above the 524,288 asked for here.
    ASSERT_GT(expected.size(), 512u * 1024);
    const ProgramRun r = Lumsift({"--find", t.Path()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.size(), expected.size());
    // Compared as a bool so that a mismatch does not print two listings of over half a megabyte;
    // the size check above gives the first hint.
    EXPECT_TRUE(r.Out == expected);
}

TEST(CommandFront, HandsThePreviewToThePreviewProgram) {
    QTemporaryDir dir;
    const std::string output = dir.filePath("out.png").toStdString();
    const std::string fromWindow = dir.filePath("window.png").toStdString();
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int status;
        std::string message;  // the start of standard error
    } cases[] = {
        {LUMSIFT_BINARY, {"--preview", Picture}, 2, "lumsift: --preview needs --output OUT.png"},
        {LUMSIFT_BINARY, {"--preview", Picture, "--bogus"}, 2, "lumsift: unknown option '--bogus'"},
        {LUMSIFT_BINARY, {"--preview", Picture, "--output", output}, 0, ""},
        // lumsift-window hands it on as well.
        {BesideTheFront("lumsift-window"), {"--preview", Picture, "--output", fromWindow}, 0, ""},
        // lumsift-preview draws nothing else.
        {BesideTheFront("lumsift-preview"), {Picture}, 2, "lumsift: --preview FILE --output OUT expected"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {c.program};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun r = test_util::Run(args);
        EXPECT_EQ(r.Status, c.status) << r.Err;
        // rfind with position 0 tests for a prefix. An empty message matches anything, so the
        // successful cases do not check standard error.
        EXPECT_EQ(r.Err.rfind(c.message, 0), 0u) << r.Err;
    }
    EXPECT_TRUE(QFileInfo(QString::fromStdString(output)).size() > 0);
    // Two images that fail to load are both null and compare equal, which is why the file size of
    // one is checked first.
    EXPECT_EQ(QImage(QString::fromStdString(fromWindow)), QImage(QString::fromStdString(output)));
}

// Pictures other than SVG are decoded and drawn without the toolkit's graphics session: with a
// platform that does not exist they draw as they do on the offscreen one, while an SVG, which
// needs the session for its text, cannot start. Every PNG says 96 dpi, with a session or without.
TEST(CommandFront, PicturesDrawWithoutAGraphicsSession) {
    TempTree t;
    QImage photo(300, 200, QImage::Format_RGB32);
    // The red channel wraps at column 256 of the 300, and blue depends on both x and y, so shifted
    // or swapped pixels would change the picture.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
    for (const char* name : {"photo.jpg", "photo.bmp", "photo.png"})
        ASSERT_TRUE(photo.save(QString::fromStdString(t.Path(name))));
    std::ofstream(t.Path("text.svg"))
        << "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='30'><text x='2' y='20'>Hi</text></svg>";
    RunOptions noPlatform;
    noPlatform.Environment["QT_QPA_PLATFORM"] = "no-such-platform";
    for (const std::string& file : {Picture, t.Path("photo.jpg"), t.Path("photo.bmp"), t.Path("photo.png")}) {
        SCOPED_TRACE(file);
        const std::string onScreen = t.Path("offscreen.png"), without = t.Path("without.png");
        // Both output paths are reused for each file, so the status is asserted: going on after a
        // failure could compare pictures left from the round before.
        ASSERT_EQ(Lumsift({"--preview", file, "--output", onScreen}).Status, 0);
        const ProgramRun r = Lumsift({"--preview", file, "--output", without}, noPlatform);
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        const QImage drawn(QString::fromStdString(without));
        EXPECT_EQ(drawn, QImage(QString::fromStdString(onScreen)));
        // PNG stores dots per metre: 96 / 0.0254 = 3779.5, rounded to 3780.
        EXPECT_EQ(drawn.dotsPerMeterX(), 3780);
    }
    // The failing run comes first, while svg.png does not exist yet, so the file read below comes
    // from the second run.
    EXPECT_NE(Lumsift({"--preview", t.Path("text.svg"), "--output", t.Path("svg.png")}, noPlatform).Status, 0);
    ASSERT_EQ(Lumsift({"--preview", t.Path("text.svg"), "--output", t.Path("svg.png")}).Status, 0);
    EXPECT_EQ(QImage(QString::fromStdString(t.Path("svg.png"))).dotsPerMeterX(), 3780);
}

// lumsift-preview's picture is the window's preview, pixel for pixel, with the window's reason
// when it shows the "BAD FILE" picture.
TEST(CommandFront, PreviewDrawsWhatTheWindowShows) {
    // The form below draws in this test process, apart from the programs that Lumsift starts, so
    // the formats are registered here too.
    lumsift::RegisterPictureFormats();
    TempTree t;
    std::ofstream(t.Path("notes.jpg"), std::ios::binary) << "plain text\n";
    // The explicit length is needed because the bytes contain zeros, which would end a plain
    // literal. The 19 bytes are a 10 x 10 screen header and a global table of black and white.
    const std::string gifHead("GIF89a\x0a\x00\x0a\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
    // A full image descriptor, then a data block that announces 5 bytes and holds 2, so the file
    // ends in the middle of the pixels.
    std::ofstream(t.Path("cut.gif"), std::ios::binary)
        << gifHead + std::string("\x2c\x00\x00\x00\x00\x0a\x00\x0a\x00\x00\x02\x05\x84\x8f", 14);
    // Plain text on the first frame: drawn with the toolkit's fonts.
    const std::vector<uint8_t> grid = {2, 0, 3, 0, 50, 0, 14, 0, 8, 14, 1, 0};
    const std::string hello = "Hello";
    const std::vector<uint8_t> text = GifBuilder(60, 20, {{0, 0, 0}, {255, 255, 255}})
                                          .Extension(0x01, {grid, {hello.begin(), hello.end()}})
                                          .Pixels(60, 20, std::vector<uint8_t>(1200, 0), 2)
                                          .Trailer()
                                          .Data();
    std::ofstream(t.Path("text.gif"), std::ios::binary).write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size()));
    const std::string files[] = {
        Picture,
        std::string(TEST_DATA_DIR) + "/gif/conformance/animated_loop_interlaced.gif",
        std::string(TEST_DATA_DIR) + "/gif/conformance/static_transparent.gif",
        t.Path("notes.jpg"),
        t.Path("cut.gif"),
        t.Path("text.gif"),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::exists(file));
        const std::string out = t.Path("out.png");
        const ProgramRun r = Lumsift({"--preview", file, "--output", out});
        lumsift::TForm1 f;
        f.ShowPreview(file);
        // QImage's comparison also looks at the pixel format, so both sides are converted to
        // RGB888 first.
        const QImage shown = platform::ToQImage(f.Image1->Bitmap()).convertToFormat(QImage::Format_RGB888);
        EXPECT_EQ(QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB888), shown);
        // Status 3 still comes with a picture: the one written to the output is compared above
        // even when the file could not be shown.
        EXPECT_EQ(r.Status, f.LastPreviewError.empty() ? 0 : 3) << r.Err;
        EXPECT_EQ(r.Err, f.LastPreviewError.empty() ? "" : "lumsift: " + file + ": " + f.LastPreviewError + "\n");
    }
}

TEST(CommandFront, ReportsAMissingWindowProgram) {
    QTemporaryDir dir;
    const QString alone = dir.filePath("lumsift");
    // Copied into a directory of its own, the front has no lumsift-preview or lumsift-window
    // beside it.
    ASSERT_TRUE(QFile::copy(LUMSIFT_BINARY, alone));
    const QString photo = dir.filePath("photo.jpg");
    ASSERT_TRUE(QImage(20, 10, QImage::Format_RGB32).save(photo));
    const QString output = dir.filePath("out.png");
    const ProgramRun preview =
        test_util::Run({alone.toStdString(), "--preview", photo.toStdString(), "--output", output.toStdString()});
    // 127 is the status shells use for a command that was not found.
    EXPECT_EQ(preview.Status, 127);
    EXPECT_EQ(preview.Err.rfind("lumsift: cannot start ", 0), 0u) << preview.Err;
    EXPECT_NE(preview.Err.find("lumsift-preview"), std::string::npos) << preview.Err;
    // Has to come before the GIF preview below, which writes to this same path.
    EXPECT_FALSE(QFileInfo::exists(output));

    // The modes it runs itself still work: --find, and the preview of a GIF into a PNG.
    const ProgramRun gif = test_util::Run({alone.toStdString(), "--preview", Picture, "--output", output.toStdString()});
    EXPECT_EQ(gif.Status, 0) << gif.Err;
    // The output has the fixed size of the preview area, 254 x 280, and not that of the GIF.
    EXPECT_EQ(QImage(output).size(), QSize(254, 280));
    TempTree t;
    t.File("a.gif", 3);
    const ProgramRun find = test_util::Run({alone.toStdString(), "--find", t.Path()});
    EXPECT_EQ(find.Status, 0) << find.Err;
    EXPECT_EQ(find.Out, "a.gif\t" + t.Path() + "/\t3\n");
}
