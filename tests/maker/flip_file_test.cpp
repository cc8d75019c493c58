// The flip file: exact text, round trips, key and value rules, the end of
// the text, encodings, and where a broken file stops the load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <string>
#include <vector>

#include "maker/flip_file.h"
#include "platform/core/exceptions.h"

using namespace platform;
using namespace tabulon;

namespace {

// Checks the flip file in its three forms: TFlipSettings in memory, the text FlipFileText makes of
// it, and the bytes that SaveFlipFile and LoadFlipFile put on disk and take from it. Many tests
// write a file into the fixture's temporary folder, load it into new settings and a bitmap, and
// compare either single fields or the whole settings turned into text again. Odd files are written
// as raw bytes, so the saving code has no part in them. The last tests need no folder: they cover
// box texts becoming numbers and settings passing to and from a TFlipLabel.
class FlipFile : public ::testing::Test {
protected:
    // The framework builds a new fixture object for each test, so each starts with an empty folder
    // that is removed afterwards. FailedSaveKeepsTheOldFile depends on this when it lists the
    // whole folder.
    QTemporaryDir dir;
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    // Bytes go out unchanged, without text-mode translation of line ends. The check is an EXPECT
    // because ASSERT can only stand in functions returning void. The file is closed as the
    // function returns, before a caller hands the path to LoadFlipFile.
    std::string Write(const char* name, const std::string& bytes) const {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return Path(name);
    }
    // Takes a full path, where Write and Picture take a name inside the folder.
    std::string ReadBack(const std::string& path) const {
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }
    // A small bitmap file to name in Bitmap.
    std::string Picture(const char* name) const {
        // The width of 4 tells this picture from the 9-pixel one a test passes in and from the 0
        // of no picture; the red pixel lets RoundTrips check the content as well.
        TBitmap b(4, 3, TPixelFormat::pf24bit);
        b.SetPixel(1, 1, clRed);
        b.SaveToFile(Path(name));
        return Path(name);
    }
};

// A file whose lines are these, each ended by CR LF.
std::string Crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// The settings lines of a file with these values for the keys that must convert.
std::vector<std::string> SettingsLines(const std::string& backColor = "1", const std::string& fontSize = "12") {
    // The order matters: BackgroundPictureMovedOrMissing replaces the line at index 7, Bitmap.
    // There is no Smallest line, which MissingEndMarkerStopsAtTheFirstAbsentLine relies on, and no
    // text lines, so callers append Line0 onward themselves.
    return {"Alignment=Right", "Interval=70",      "FramesPerLine=8", "HingeSize=3",       "TimePerLine=900",
            "Width=300",       "Height=60",        "Bitmap=",         "Stretch=True",      "Merge=False",
            "Crop=True",       "Pallete=False",    "BackColor=" + backColor, "HingeColor=255", "FontColor=-2147483640",
            "FontName=Liberation Serif", "FontSize=" + fontSize, "Bold=True", "Italic=False", "Underline=True",
            "StrikeOut=False"};
}

TEST_F(FlipFile, StartSettingsText) {
    // Fixes the order of the keys, the spelling of True and False and the CR LF after the last
    // line too. The end marker takes the number after the last text line: four lines are 0 to 3,
    // so it is Line4.
    const std::string expected =
        "Alignment=Left\r\nInterval=50\r\nFramesPerLine=14\r\nHingeSize=2\r\nTimePerLine=1500\r\nWidth=757\r\n"
        "Height=90\r\nBitmap=\r\nStretch=False\r\nMerge=True\r\nCrop=True\r\nPallete=True\r\nBackColor=3684408\r\n"
        "HingeColor=0\r\nFontColor=54741\r\nFontName=Arial\r\nFontSize=48\r\nBold=False\r\nItalic=False\r\n"
        "Underline=False\r\nStrikeOut=False\r\nSmallest=True\r\nLine0=Welcome to Tabulon V1.0\r\n"
        "Line1=another good idea from:\r\nLine2=" +
        TFlipSettings::StartText()[2] + "\r\nLine3=" + TFlipSettings::StartText()[3] + "\r\nLine4=EndOfText\r\n";
    EXPECT_EQ(FlipFileText(TFlipSettings{}), expected);
    const std::string path = Path("start.flp");
    // The file must equal the text byte for byte, so saving may add no byte-order mark and change
    // no line end.
    SaveFlipFile(path, TFlipSettings{});
    EXPECT_EQ(ReadBack(path), expected);
}

TEST_F(FlipFile, RoundTrips) {
    TFlipSettings s;
    s.Alignment = taCenter;
    // The box values are strings, so a text that is no number, an empty one and a fraction all
    // have to survive the file. Whether they convert matters later, in ApplyBoxesToLabel.
    s.Interval = "fast";  // boxes keep what was typed
    s.FramesPerLine = "";
    s.Width = "100.5";
    s.Bitmap = Picture("back.bmp");
    s.Stretch = true;
    s.Merge = false;
    s.Palette = false;
    s.Smallest = false;
    s.BackColor = RGB(1, 2, 3);
    s.HingeColor = clBtnFace;  // a system colour: negative in the file
    s.FontColor = clRed;
    s.FontName = "DejaVu Sans Mono";
    s.FontSize = 20;
    s.Italic = s.StrikeOut = true;
    // Lines that could be mistaken for settings. The first is stored as "Line0=Width=12", so a key
    // must end at the first equals sign, and "Line7=x" at index 4 becomes "Line4=Line7=x". The
    // blanks and the empty line must come back untrimmed.
    s.Lines = {"Width=12", "a = b = c", "  blanks  ", "", "Line7=x", "Café €"};
    const std::string path = Path("trip.flp");
    SaveFlipFile(path, s);
    // The number is 0x8000000F read as a signed 32-bit integer: -2147483648 + 15. The high bit
    // marks a system colour, so the file keeps the reference and not the RGB value it has on one
    // machine.
    EXPECT_NE(ReadBack(path).find("HingeColor=-2147483633\r\n"), std::string::npos);

    TFlipSettings back;
    TBitmap picture;
    LoadFlipFile(path, back, picture);
    EXPECT_EQ(FlipFileText(back), FlipFileText(s));  // every value, including the text lines
    EXPECT_EQ(back.Width, "100.5");
    EXPECT_EQ(back.Alignment, taCenter);
    EXPECT_EQ(back.Lines, s.Lines);
    EXPECT_EQ(back.Bitmap, s.Bitmap);
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.Pixel(1, 1), clRed);
    // Saving what was read writes the same file again.
    SaveFlipFile(Path("again.flp"), back);
    EXPECT_EQ(ReadBack(Path("again.flp")), ReadBack(path));
}

TEST_F(FlipFile, EndOfTextLineEndsTheText) {
    TFlipSettings s;
    // In the file a text line equal to the marker looks just like the marker, so reading ends at
    // Line1 and "lost" does not come back.
    s.Lines = {"first", "EndOfText", "lost"};
    SaveFlipFile(Path("end.flp"), s);
    TFlipSettings back;
    TBitmap picture;
    LoadFlipFile(Path("end.flp"), back, picture);
    EXPECT_EQ(back.Lines, std::vector<std::string>{"first"});
}

TEST_F(FlipFile, EmptyTextIsOnlyTheEndMarker) {
    TFlipSettings s;
    s.Lines.clear();
    const std::string text = FlipFileText(s);
    // Searching from the CR LF finds a key only at the start of a line, and + 2 steps over those
    // two characters. What remains must be the marker alone, numbered 0 because no text line
    // precedes it.
    EXPECT_EQ(text.substr(text.find("\r\nLine") + 2), "Line0=EndOfText\r\n");
    SaveFlipFile(Path("empty.flp"), s);
    TFlipSettings back;
    TBitmap picture;
    LoadFlipFile(Path("empty.flp"), back, picture);
    // The new settings began with the welcome lines, so an empty list shows that loading replaces
    // the text instead of adding to it.
    EXPECT_TRUE(back.Lines.empty());
}

TEST_F(FlipFile, KeysIgnoreCaseValuesDoNot) {
    std::vector<std::string> lines = {"alignment=Center", "INTERVAL=70", "stretch=true", "MERGE=True",
                                      "crop=TRUE",        "backcolor=5", "HINGECOLOR=6", "fontcolor=7",
                                      "fontsize=9",       "bold=True",   "smallest=True", "line0=one",
                                      "LINE1=two",        "Line2=EndOfText"};
    TFlipSettings s;
    TBitmap picture;
    LoadFlipFile(Write("lower.flp", Crlf(lines)), s, picture);
    EXPECT_EQ(s.Alignment, taCenter);
    EXPECT_EQ(s.Interval, "70");
    EXPECT_FALSE(s.Stretch);  // "true" is not "True"
    EXPECT_TRUE(s.Merge);
    // Crop is True in the start settings, so the load did set it: a value other than exactly
    // "True" counts as False and does not leave the old one standing.
    EXPECT_FALSE(s.Crop);
    EXPECT_EQ(s.BackColor, 5);
    EXPECT_EQ(s.HingeColor, 6);
    EXPECT_EQ(s.FontColor, 7);
    EXPECT_EQ(s.FontSize, 9);
    EXPECT_TRUE(s.Bold);
    EXPECT_TRUE(s.Smallest);
    EXPECT_EQ(s.Lines, (std::vector<std::string>{"one", "two"}));
}

TEST_F(FlipFile, FirstMatchingLineCountsAndLinesWithoutEqualsAreNoKeys) {
    // "Width" has no equals sign and is passed over, so "width=1" is the first match and hides
    // "Width=2". "=3" has an empty key, and "Height==4" is split at its first equals sign, leaving
    // "=4".
    const TFlipFileValues v(Crlf({"Width", "width=1", "Width=2", "=3", "Height==4"}));
    EXPECT_EQ(v.Value("Width"), "1");
    EXPECT_EQ(v.Value(""), "3");
    EXPECT_EQ(v.Value("Height"), "=4");
    // Find can tell an absent key from one with an empty value; Value gives an empty text for the
    // absent one.
    EXPECT_FALSE(v.Find("Bitmap").has_value());
    EXPECT_EQ(v.Value("Bitmap"), "");
}

TEST_F(FlipFile, LineEndsOfEveryKind) {
    // CR, LF and CR LF each end one line, and the pair counts once: the two pairs after C=3 leave
    // a single empty line. D=4 counts although nothing ends it.
    const TFlipFileValues v("A=1\rB=2\nC=3\r\n\r\nD=4");
    EXPECT_EQ(v.Lines(), (std::vector<std::string>{"A=1", "B=2", "C=3", "", "D=4"}));
    EXPECT_EQ(v.Value("D"), "4");
}

TEST_F(FlipFile, MissingEndMarkerStopsAtTheFirstAbsentLine) {
    std::vector<std::string> lines = SettingsLines();
    // Line2 is absent, so reading stops with two lines and never takes Line3. "Line1=" is present
    // with an empty value and is a text line, so the load has to go by presence, not by emptiness.
    lines.insert(lines.end(), {"Line0=a", "Line1=", "Line3=skipped"});
    TFlipSettings s;
    TBitmap picture;
    LoadFlipFile(Write("open.flp", Crlf(lines)), s, picture);
    EXPECT_EQ(s.Lines, (std::vector<std::string>{"a", ""}));
    EXPECT_FALSE(s.Smallest);  // absent: unticked
}

// A byte-order mark before the first key does not hide it, in UTF-8 files.
TEST_F(FlipFile, ByteOrderMarkBeforeTheFirstKey) {
    // The first of these lines is Alignment=Right. A mark left in front of it would make the key
    // unknown and Alignment would stay at its start value, left.
    std::vector<std::string> lines = SettingsLines();
    lines.insert(lines.end(), {"Line0=caf\xC3\xA9", "Line1=EndOfText"});
    TFlipSettings s;
    TBitmap picture;
    LoadFlipFile(Write("bom.flp", "\xEF\xBB\xBF" + Crlf(lines)), s, picture);
    EXPECT_EQ(s.Alignment, taRightJustify);  // the first key
    EXPECT_EQ(s.Lines, std::vector<std::string>{"caf\xC3\xA9"});
    EXPECT_EQ(DecodeFlipText({0xEF, 0xBB, 0xBF, 'A', '=', '1'}), "A=1");
}

TEST_F(FlipFile, AbsentKeysReadAsEmptyOrFalse) {
    TFlipSettings s;
    TBitmap picture;
    // These four keys must be there: an absent key reads as an empty text, which is no valid
    // integer and would fail the load, as the FontSize case of the next test shows.
    LoadFlipFile(Write("few.flp", Crlf({"BackColor=1", "HingeColor=2", "FontColor=3", "FontSize=10"})), s, picture);
    // Alignment alone among the values checked here keeps what it had. Interval started as 50 and
    // Merge, Crop and Palette as True, and all of them are overwritten.
    EXPECT_EQ(s.Alignment, taLeftJustify);  // unchanged
    EXPECT_EQ(s.Interval, "");
    EXPECT_EQ(s.FontName, "");
    EXPECT_FALSE(s.Merge);
    EXPECT_FALSE(s.Crop);
    EXPECT_FALSE(s.Palette);
    EXPECT_TRUE(s.Lines.empty());
}

// A value that does not convert fails the load with the key named, and nothing of the file is
// taken: the settings and the picture stay as they were.
TEST_F(FlipFile, BadValueFailsTheLoadAndChangesNothing) {
    struct Case {
        std::string key, value, message;
    };
    // The message quotes the value as the file has it, even an empty one. "12px" shows that a
    // number with something after it is refused and not cut to 12.
    const Case cases[] = {
        {"BackColor", "red", "BackColor: 'red' is not a valid integer value"},
        {"HingeColor", "12px", "HingeColor: '12px' is not a valid integer value"},
        {"FontColor", "yellow", "FontColor: 'yellow' is not a valid integer value"},
        {"FontSize", "", "FontSize: '' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = SettingsLines();
        // rfind with position 0 is a starts-with test, and the equals sign in it keeps a key from
        // matching a longer one that begins the same way.
        for (std::string& l : lines)
            if (l.rfind(c.key + "=", 0) == 0) l = c.key + "=" + c.value;
        lines.insert(lines.end(), {"Line0=new text", "Line1=EndOfText"});
        TFlipSettings s;
        // 33 is neither the start value 50 nor the 70 in the file, so settings taken over before
        // the bad value was met would show in the comparison below.
        s.Interval = "33";
        const std::string before = FlipFileText(s);
        TBitmap picture(5, 5, TPixelFormat::pf24bit);
        try {
            LoadFlipFile(Write("bad.flp", Crlf(lines)), s, picture);
            // Reached when the load returns normally. It records the failure and goes on, so the
            // checks after the catch still run for this case.
            ADD_FAILURE() << c.key << " raised nothing";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(FlipFileText(s), before) << c.key;
        EXPECT_EQ(picture.Width(), 5) << c.key;
    }
}

// A background picture that cannot be read is no reason to lose the file: it is looked for
// under its name beside the flip file (a moved folder, or a path written on another system),
// else the rest loads and the value stays for the next save.
TEST_F(FlipFile, BackgroundPictureMovedOrMissing) {
    const std::string beside = Picture("back.bmp");
    // bitmap is what s.Bitmap must hold after the load: the path where the picture was found, or
    // the file's own value when none could be read. A width of 0 also shows that the 9-pixel
    // picture passed in is not kept. The path with backslashes is found only if they count as
    // separators on this system too.
    const struct {
        const char* name;
        std::string value, bitmap;
        int width;
    } cases[] = {
        {"where it says", beside, beside, 4},
        {"moved", "/gone/elsewhere/back.bmp", beside, 4},
        {"named the other system's way", "C:\\Pictures\\back.bmp", beside, 4},
        {"nowhere", "/gone/elsewhere/lost.bmp", "/gone/elsewhere/lost.bmp", 0},
        {"not a picture", Write("text.bmp", "not a bitmap"), Path("text.bmp"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = SettingsLines();
        // Index 7 is the Bitmap line of SettingsLines. The flip file goes into the same folder as
        // back.bmp, which makes that picture the one beside it.
        lines[7] = "Bitmap=" + c.value;
        lines.insert(lines.end(), {"Line0=kept", "Line1=EndOfText"});
        TFlipSettings s;
        TBitmap picture(9, 9, TPixelFormat::pf24bit);
        LoadFlipFile(Write("pic.flp", Crlf(lines)), s, picture);
        EXPECT_EQ(s.Bitmap, c.bitmap);
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_TRUE(s.Bold);  // the steps after the picture ran
        EXPECT_EQ(s.Lines, std::vector<std::string>{"kept"});
        // Saved again, the file keeps what it names.
        EXPECT_NE(FlipFileText(s).find("\r\nBitmap=" + c.bitmap + "\r\n"), std::string::npos);
    }
}

TEST_F(FlipFile, UnopenableFileChangesNothing) {
    TFlipSettings s;
    const std::string before = FlipFileText(s);
    TBitmap picture = TBitmap(5, 5, TPixelFormat::pf24bit);
    // Opening fails before a line is read, and with a type of its own, where a bad value raises
    // EConvertError.
    EXPECT_THROW(LoadFlipFile(Path("nothing-here.flp"), s, picture), EFOpenError);
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(FlipFileText(s), before);
}

TEST_F(FlipFile, WindowsCodePageText) {
    // "Café € 5" and a curly quote in Windows-1252; the settings lines are plain ASCII.
    std::vector<std::string> lines = SettingsLines();
    // 0xE9 before a blank is not valid UTF-8, so the text is read as Windows-1252: 0x80 becomes
    // the euro sign, E2 82 AC, and 0x93 and 0x94 become the curly quotes.
    lines.insert(lines.end(), {"Line0=Caf\xE9 \x80 5", "Line1=\x93quoted\x94", "Line2=EndOfText"});
    TFlipSettings s;
    TBitmap picture;
    LoadFlipFile(Write("cp1252.flp", Crlf(lines)), s, picture);
    EXPECT_EQ(s.Lines, (std::vector<std::string>{"Caf\xC3\xA9 \xE2\x82\xAC 5", "\xE2\x80\x9Cquoted\xE2\x80\x9D"}));
    // Valid UTF-8 is kept as it is.
    EXPECT_EQ(DecodeFlipText({0x43, 0x61, 0x66, 0xC3, 0xA9}), "Caf\xC3\xA9");
    // 0x81 has no character in Windows-1252 and becomes U+0081, which is C2 81 in UTF-8. The
    // literal is split because the hex escape would otherwise take the A as one more digit.
    EXPECT_EQ(DecodeFlipText({0x81, 0x41}), "\xC2\x81" "A");  // unassigned bytes stay C1 controls
}

// A save that fails raises, keeps the old file as it was and leaves nothing beside it: the folder
// is missing, the name leaves no room for the temporary file's suffix, or the data goes past the
// file size limit (which binds root too).
TEST_F(FlipFile, FailedSaveKeepsTheOldFile) {
    // exists says that an old file is written first and must survive; without it the folder must
    // stay empty. Where NAME_MAX is 255, 251 letters and ".flp" fill the name exactly, so the old
    // file can be made but a longer name beside it cannot.
    const struct {
        const char* name;
        std::string file;
        bool exists, sizeLimit;
    } cases[] = {
        {"missing folder", "no/such/folder/x.flp", false, false},
        {"name of NAME_MAX bytes", std::string(NAME_MAX - 4, 'k') + ".flp", true, false},
        {"file size limit", "keep.flp", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.file.c_str()), old = FlipFileText(TFlipSettings{});
        // Comes before the limit is set, as 8 bytes would be too few for the old file too.
        if (c.exists) Write(c.file.c_str(), old);
        TFlipSettings s;
        s.Lines = {"new"};
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Only the soft limit is lowered below. A process without privileges may raise that again
        // up to the hard limit, but could not restore a lowered hard limit.
        const rlimit before = limit;
        struct sigaction ignore {}, previous {};
        // Writing past the limit sends SIGXFSZ, which ends the process by default. With the signal
        // ignored the write fails with an error instead, and the save can raise.
        ignore.sa_handler = SIG_IGN;
        if (c.sizeLimit) {
            // Less than the first line needs: "Alignment=Left" and its line end are 16 bytes.
            limit.rlim_cur = 8;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            ::sigaction(SIGXFSZ, &ignore, &previous);
        }
        // Has to be EXPECT: an ASSERT would return here on failure and leave the limit and the
        // ignored signal in force for the tests that follow.
        EXPECT_THROW(SaveFlipFile(path, s), Exception);
        // The limit goes back first, so the signal's earlier handling is never in force together
        // with the 8-byte limit.
        if (c.sizeLimit) {
            ::setrlimit(RLIMIT_FSIZE, &before);
            ::sigaction(SIGXFSZ, &previous, nullptr);
        }
        if (c.exists) {
            EXPECT_EQ(ReadBack(path), old);
            // Listing the folder finds a temporary file left behind. The old file is then removed,
            // because the next case uses the same folder.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QString::fromStdString(c.file)});
            QFile::remove(QString::fromStdString(path));
        } else {
            // Folders are listed as well, so a save that created part of the missing path would be
            // noticed.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
        }
    }
}

TEST(FlipBoxes, SizeTexts) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // A half goes to the even neighbour: 100.5 gives 100, 101.5 gives 102 and -3.5 gives -4.
    // Blanks around the number, a sign and an exponent are accepted; a decimal comma, trailing
    // letters and 1e999, too large for a double, are not.
    const Case cases[] = {{"757", true, 757}, {"100.5", true, 100}, {"101.5", true, 102}, {" 90 ", true, 90},
                          {"-3.5", true, -4}, {"+7", true, 7},      {"1e2", true, 100},   {"abc", false, 0},
                          {"", false, 0},     {".", false, 0},      {"1,5", false, 0},    {"12px", false, 0},
                          {"1e999", false, 0}};
    for (const Case& c : cases) {
        // No case expects -999, so a conversion that reports success without setting v is caught.
        int v = -999;
        EXPECT_EQ(BoxSize(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    int v = 0;
    EXPECT_TRUE(BoxInteger("1500", v));
    EXPECT_EQ(v, 1500);
    // BoxInteger refuses a decimal point even when the value is whole, where BoxSize accepts
    // fractions and rounds them.
    EXPECT_FALSE(BoxInteger("15.0", v));
    EXPECT_FALSE(BoxInteger("", v));
}

TEST(FlipLabelSettings, ApplyAndCollect) {
    TFlipSettings s;
    s.Alignment = taRightJustify;
    s.Stretch = true;
    s.BackColor = RGB(10, 20, 30);
    s.HingeColor = clRed;
    s.FontColor = clBlue;
    s.FontName = "DejaVu Sans";
    s.FontSize = 30;
    s.Bold = s.Underline = true;
    TFlipLabel label;
    ApplyToLabel(s, label);
    EXPECT_EQ(label.Alignment(), taRightJustify);
    EXPECT_EQ(label.Font().Style, unsigned(fsBold | fsUnderline));
    TFlipSettings back;
    // The text lines do not come from the label, so they are cleared on both sides. The box texts
    // hold their start values in both, which leaves the alignment, colours, font and flags to be
    // compared.
    back.Lines.clear();
    CollectFromLabel(label, back);
    s.Lines.clear();
    EXPECT_EQ(FlipFileText(back), FlipFileText(s));
}

TEST(FlipLabelSettings, BoxesThatConvertReachTheLabel) {
    TFlipLabel label;
    // Differs from 757 x 90, so the size checks below can pass only if the boxes were applied.
    label.SetBounds(0, 0, 200, 40);
    TFlipSettings s;  // 50, 14, 2, 757 x 90
    ApplyBoxesToLabel(s, label);
    EXPECT_EQ(label.Interval(), 50);
    EXPECT_EQ(label.Frames(), 14);
    EXPECT_EQ(label.HingeSize(), 2);
    EXPECT_EQ(label.width(), 757);
    EXPECT_EQ(label.height(), 90);
    // Each box is judged by itself: two that do not convert leave the label's 50 and 90 alone,
    // while the width in the same call is applied, with 101.5 rounded to 102.
    s.Interval = "soon";
    s.Height = "";
    s.Width = "101.5";
    ApplyBoxesToLabel(s, label);
    EXPECT_EQ(label.Interval(), 50);  // did not convert: kept
    EXPECT_EQ(label.height(), 90);
    EXPECT_EQ(label.width(), 102);
}

}  // namespace
