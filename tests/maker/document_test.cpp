// The window's document: a failed open keeps it and its name, a missing picture or end marker is
// said, the text comes back exactly, long lines are cut only between characters, Clear and
// Wrap to Fit can be undone.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "form_fixture.h"
#include "maker/flip_file.h"
#include "platform/core/exceptions.h"

namespace tabulon {
namespace {

using test_util::FormTest;
using test_util::ReadAll;

// A flip file of start settings with these lines and one value replaced ("Key=value").
std::string FlipText(const std::vector<std::string>& lines, const std::string& replace = {}) {
    TFlipSettings s;
    s.Lines = lines;
    s.Interval = "60";
    s.Alignment = taCenter;
    std::string text = FlipFileText(s);
    if (!replace.empty()) {
        const std::string key = replace.substr(0, replace.find('=') + 1);
        const size_t at = text.find("\r\n" + key) + 2;
        text.replace(at, text.find("\r\n", at) - at, replace);
    }
    return text;
}

class DocumentTest : public FormTest {
protected:
    QTemporaryDir dir;
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    std::string Write(const char* name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
};

// Fault: a flip file that fails to load took over the window's file name with half of its
// settings, so Save rewrote it. Now the window keeps its document and its name.
TEST_F(DocumentTest, AFailedOpenKeepsTheDocumentAndItsName) {
    const std::string mine = Write("mine.flp", FlipText({"mine"}));
    answers = {mine};
    form->tbOpen->click();
    ASSERT_TRUE(errors.empty()) << errors.front();
    const std::string badText = FlipText({"theirs"}, "FontColor=yellow");
    const std::string bad = Write("bad.flp", badText);
    std::string withOtherValues = badText;
    withOtherValues.replace(withOtherValues.find("Interval=60"), 11, "Interval=90");
    Write("bad.flp", withOtherValues);

    answers = {bad};
    form->tbOpen->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "FontColor: 'yellow' is not a valid integer value.");
    EXPECT_EQ(form->FlipFileName, mine);
    EXPECT_EQ(form->Caption(), mine + " - Tabulon");
    EXPECT_EQ(MemoLines(*form->Memo1), std::vector<std::string>{"mine"});
    EXPECT_EQ(form->Edit1->Text(), "60");
    EXPECT_EQ(form->FlipLabel2->Interval(), 60);

    form->tbSave->click();
    EXPECT_EQ(ReadAll(bad), withOtherValues);
    EXPECT_EQ(ReadAll(mine), FlipText({"mine"}));
}

// The same file named on the command line: the window starts without a name, so Save asks.
TEST_F(DocumentTest, ABadFileNamedAtStartIsNotTakenOver) {
    const std::string text = FlipText({"theirs"}, "BackColor=dark");
    const std::string bad = Write("bad.flp", text);
    TForm1 started;
    EXPECT_THROW(started.FormCreate({bad}), platform::EConvertError);
    EXPECT_EQ(started.FlipFileName, "");
    EXPECT_EQ(started.Caption(), "Tabulon");
    started.tbSave->click();  // the save dialog, cancelled
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(ReadAll(bad), text);
}

TEST_F(DocumentTest, AMissingPictureOrEndMarkerIsSaidInTheStatusBar) {
    const std::string lost = "/nowhere/at/all/back.bmp";
    answers = {Write("lost.flp", FlipText({"a"}, "Bitmap=" + lost))};
    form->tbOpen->click();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(MemoLines(*form->Memo1), std::vector<std::string>{"a"});
    EXPECT_EQ(form->BitmapFileName, lost);
    EXPECT_EQ(form->StatusText(), "Picture not found: " + lost);
    form->tbSave->click();
    EXPECT_NE(ReadAll(form->FlipFileName).find("\r\nBitmap=" + lost + "\r\n"), std::string::npos);

    std::string open = FlipText({"one", "two"});
    open.resize(open.find("Line2=EndOfText"));
    answers = {Write("open.flp", open)};
    form->tbOpen->click();
    EXPECT_EQ(MemoLines(*form->Memo1), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(form->StatusText(), "The file ends before its end marker: 2 lines read");
}

// Fault: no-break spaces became spaces and U+2028 split a line.
TEST_F(DocumentTest, TextComesBackExactly) {
    const std::vector<std::string> lines = {"no\xC2\xA0" "break", "one\xE2\x80\xA8line", "\xF0\x9F\x98\x80 smile", "  "};
    SetMemoLines(*form->Memo1, lines);
    EXPECT_EQ(MemoLines(*form->Memo1), lines);
    const std::string file = Path("exact.flp");
    answers = {file};
    form->SaveAs1Click();
    SetMemoLines(*form->Memo1, {"other"});
    form->LoadFlipFile(file);
    EXPECT_EQ(MemoLines(*form->Memo1), lines);
}

// Fault: a line cut at the length limit could end in half a character, written as "?".
TEST_F(DocumentTest, LongLinesAreCutAtCharacterBoundaries) {
    const std::string a4095(4095, 'a');
    const struct {
        const char* name;
        std::string line, kept;
    } cases[] = {
        {"a pair of UTF-16 units", a4095 + "\xF0\x9F\x98\x80" "b", a4095},
        {"a letter and its accent", a4095 + "e\xCC\x81" "b", a4095},
        {"exactly the limit", a4095 + "z", a4095 + "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetMemoLines(*form->Memo1, {c.line});
        EXPECT_EQ(MemoLines(*form->Memo1), std::vector<std::string>{c.kept});
    }
    const std::string file = Path("long.flp");
    answers = {file};
    form->SaveAs1Click();
    SetMemoLines(*form->Memo1, {cases[0].line});
    form->tbSave->click();
    EXPECT_EQ(form->StatusText(), "1 line was cut to 4096 characters");
    EXPECT_EQ(ReadAll(file).find('?'), std::string::npos);
}

// Fault: a pasted 6 000-character line lost 2 000 characters to Wrap to Fit without a word.
TEST_F(DocumentTest, WrapToFitKeepsAWholeLongLineAndPastingSaysItIsLong) {
    std::string line;
    while (line.size() < 6000) line += "word" + std::to_string(line.size() % 97) + " ";
    form->Memo1->clear();
    form->Memo1->insertPlainText(QString::fromStdString(line));
    EXPECT_EQ(form->StatusText(), "Line 1 is cut to 4096 characters; Wrap to Fit splits it");
    form->Button1->click();
    std::string joined;
    for (const std::string& l : MemoLines(*form->Memo1)) {
        EXPECT_LE(l.size(), 4096u);
        joined += l;
    }
    EXPECT_EQ(joined, line);
}

TEST_F(DocumentTest, ClearAndWrapToFitCanBeUndone) {
    const std::vector<std::string> lines = {"a line much too long to fit into a label of one hundred pixels", "two"};
    SetMemoLines(*form->Memo1, lines);
    form->ToolbarButton975->click();
    EXPECT_TRUE(MemoLines(*form->Memo1).empty());
    form->Memo1->undo();
    EXPECT_EQ(MemoLines(*form->Memo1), lines);
    form->Edit6->SetText("100");
    form->Button1->click();
    EXPECT_GT(MemoLines(*form->Memo1).size(), 2u);
    form->Memo1->undo();
    EXPECT_EQ(MemoLines(*form->Memo1), lines);
}

}  // namespace
}  // namespace tabulon
