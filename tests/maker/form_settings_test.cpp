// The main window with its rulers, flip files, status bar and help topics.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "form_fixture.h"
#include "maker/flip_file.h"

namespace tabulon {
namespace {

using test_util::FormTest;
using test_util::ReadAll;

// Works the main window through its boxes, rulers, buttons and start-up, and reads the outcome
// from the label, the controls, the title and the files. FormTest builds the window before each
// test and answers its dialogs in code: a name queued in answers goes to the next file dialog, and
// an empty queue cancels it. A size lives in three places, as box text, as label pixels and as a
// ruler value of a tenth of the pixels, and the tests check that a change in one reaches the
// others.
TEST_F(FormTest, TypedSizesMoveTheRulers) {
    EXPECT_DOUBLE_EQ(form->Ruler2->StartValue(), 75.7);
    EXPECT_DOUBLE_EQ(form->Ruler1->StartValue(), 9.0);
    // The ruler shows the rounded size, not the typed one: 100.5 goes to the even 100 and reads
    // 10.0, while 101.5 goes to 102 and reads 10.2.
    form->Edit6->SetText("100.5");
    EXPECT_DOUBLE_EQ(form->Ruler2->StartValue(), 10.0);
    form->Edit6->SetText("101.5");
    EXPECT_DOUBLE_EQ(form->Ruler2->StartValue(), 10.2);
    form->Edit7->SetText("120");
    EXPECT_DOUBLE_EQ(form->Ruler1->StartValue(), 12.0);
}

TEST_F(FormTest, RollingARulerTypesTheSize) {
    // Ten pixels to a ruler unit: 30.04 is 300.4 pixels and becomes 300, and 4.56 further down is
    // 45.6 and becomes 46.
    double start = 30.04;
    form->Ruler2->OnScroll(form->Ruler2, start, 0);
    EXPECT_EQ(form->Edit6->Text(), "300");
    EXPECT_EQ(form->FlipLabel2->width(), 300);
    start = 4.56;
    form->Ruler1->OnScroll(form->Ruler1, start, 0);
    EXPECT_EQ(form->Edit7->Text(), "46");
    EXPECT_EQ(form->FlipLabel2->height(), 46);
    // Down to 0: the box empties and the label keeps its size.
    start = 0;
    form->Ruler1->OnScroll(form->Ruler1, start, 0);
    EXPECT_EQ(form->Edit7->Text(), "");
    EXPECT_EQ(form->FlipLabel2->height(), 46);
}

TEST_F(FormTest, RulerNumbersReadInLabelPixels) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{8, "80"}, {9, "90"}, {75, "750"}, {0, ""}};
    for (const auto& c : cases) {
        // Starts as "x" so that the empty text expected for 0 can only come from the handler. It
        // is set again before the second ruler, since the first call has overwritten it.
        std::string text = "x";
        form->Ruler1->OnTick(form->Ruler1, text, c.value);
        EXPECT_EQ(text, c.text) << c.value;
        text = "x";
        form->Ruler2->OnTick(form->Ruler2, text, c.value);
        EXPECT_EQ(text, c.text) << c.value;
    }
}

TEST_F(FormTest, SaveAsThenSaveWritesTheWindowsSettings) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("a.Flp").toStdString();
    form->tbCenter->click();
    // No number, yet it has to reach the file as typed. The memo line "Width=3" likewise has to be
    // saved as text, under Line0.
    form->Edit1->SetText("7x");
    SetMemoLines(*form->Memo1, {"Width=3", "two"});
    form->tbSave->click();  // no file yet: asks, and a cancelled dialog saves nothing
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "Flip File|*.Flp|All Files|*.*");
    EXPECT_EQ(form->FlipFileName, "");
    // The same click now gets a name from its dialog. That uses up the queue, so the count of
    // dialogs further down shows that the next save did not ask.
    answers = {file};
    form->tbSave->click();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(form->FlipFileName, file);
    EXPECT_EQ(form->Caption(), file + " - Tabulon");
    EXPECT_EQ(form->AdvStatusBar1->Panel(2).Text, "a.Flp");
    const std::string text = ReadAll(file);
    // rfind with position 0 matches only at the very start, so these must be the first two lines
    // of the file.
    EXPECT_EQ(text.rfind("Alignment=Center\r\nInterval=7x\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("Line0=Width=3\r\nLine1=two\r\nLine2=EndOfText\r\n"), std::string::npos);
    EXPECT_NE(text.find("Smallest=True\r\n"), std::string::npos);

    SetMemoLines(*form->Memo1, {"changed"});
    form->tbSave->click();  // a file name now: no dialog
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_NE(ReadAll(file).find("Line0=changed\r\nLine1=EndOfText"), std::string::npos);
}

TEST_F(FormTest, OpeningAFileAppliesItToTheWindow) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("b.Flp").toStdString();
    TFlipSettings s;
    s.Alignment = taRightJustify;
    // This value and the hinge, width and height below differ from the start values 50, 2, 757 and
    // 90, so the checks after opening show a real change.
    s.Interval = "60";
    s.FramesPerLine = "14";  // what the box shows already
    s.HingeSize = "3";
    s.Width = "320";
    s.Height = "70";
    s.Merge = false;
    s.Smallest = false;
    s.BackColor = 255;
    s.FontName = "DejaVu Sans";
    s.Bold = true;
    s.Lines = {"x", "y"};
    SaveFlipFile(file, s);
    answers = {file};
    form->tbOpen->click();
    // The message after the macro is built only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(dialogs.back(), "FlipFile|*.Flp|All Files|*.*");
    EXPECT_TRUE(form->tbRight->Down());
    EXPECT_FALSE(form->tbLeft->Down());
    EXPECT_EQ(form->FlipLabel2->Alignment(), taRightJustify);
    EXPECT_EQ(form->FlipLabel2->Interval(), 60);
    // Fault: a value equal to what the box showed did not reach the label (it kept 10 frames).
    EXPECT_EQ(form->FlipLabel2->Frames(), 14);
    EXPECT_EQ(form->FlipLabel2->HingeSize(), 3);
    EXPECT_EQ(form->FlipLabel2->width(), 320);
    EXPECT_EQ(form->FlipLabel2->height(), 70);
    EXPECT_DOUBLE_EQ(form->Ruler2->StartValue(), 32.0);
    EXPECT_FALSE(form->CheckBoxMerge->isChecked());
    EXPECT_FALSE(form->CheckBoxSmallest->isChecked());
    EXPECT_TRUE(form->CheckBoxCrop->isChecked());
    EXPECT_EQ(form->FlipLabel2->Color(), 255);
    EXPECT_EQ(form->FlipLabel2->Font().Name, "DejaVu Sans");
    EXPECT_EQ(form->FlipLabel2->Font().Style, unsigned(platform::fsBold));
    EXPECT_EQ(MemoLines(*form->Memo1), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(form->FlipFileName, file);
    EXPECT_EQ(form->Caption(), file + " - Tabulon");
}

TEST_F(FormTest, AFileNamedOnTheCommandLineIsOpenedAtStart) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("start.Flp").toStdString();
    TFlipSettings s;
    s.Lines = {"from the command line"};
    SaveFlipFile(file, s);
    // A second window, because the fixture has already run FormCreate on its own one without a
    // file name.
    TForm1 started;
    started.FormCreate({file});
    EXPECT_EQ(MemoLines(*started.Memo1), s.Lines);
    EXPECT_EQ(started.FlipFileName, file);
}

TEST_F(FormTest, HelpTopicOfTheFocusedControl) {
    form->show();
    // Keyboard focus goes to a widget only in the active window, so the form is shown and
    // activated before the loop sets it.
    QApplication::setActiveWindow(form.get());
    const struct {
        QWidget* widget;
        int topic;
    } cases[] = {{form->Edit1, 440}, {form->Edit4, 440}, {form->cbContinuous, 440}, {form->Edit6, 240},
                 {form->Edit7, 230}, {form->CheckBoxCrop, 250}, {form->CheckBoxSmallest, 250}, {form->Memo1, 0}};
    for (const auto& c : cases) {
        c.widget->setFocus();
        // Lets the pending events of the focus change run before the topic is read.
        platform::Application().ProcessMessages();
        EXPECT_EQ(form->FocusedHelpContext(), c.topic) << c.widget->objectName().toStdString();
    }
}

}  // namespace
}  // namespace tabulon
