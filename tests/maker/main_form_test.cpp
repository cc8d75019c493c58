// The main window: start values, settings boxes, size boxes, live line cycling,
// text editing and re-wrapping, appearance dialogs and background pictures.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <fstream>

#include "form_fixture.h"
#include "platform/core/graphics.h"
#include "platform/gui/canvas_text.h"

namespace tabulon {
namespace {

using platform::TColor;
using test_util::FormTest;

// Compares the start state of the boxes with that of the parts they control. A default changed on
// one side alone, in a box or in the label, fails here.
TEST_F(FormTest, StartValuesOfTheWindowAndTheLabel) {
    EXPECT_EQ(form->Caption(), "Tabulon");
    EXPECT_EQ(form->StatusText(), "Animating");
    EXPECT_EQ(MemoLines(*form->Memo1).size(), 4u);
    EXPECT_EQ(MemoLines(*form->Memo1)[0], "Welcome to Tabulon V1.0");
    EXPECT_EQ(MemoLines(*form->Memo1)[1], "another good idea from:");
    // Fault: the boxes showed 50, 14 and 2 while the label ran with 100, 10 and 1. The label
    // takes the values the boxes show.
    EXPECT_EQ(form->Edit1->Text(), "50");
    EXPECT_EQ(form->Edit2->Text(), "14");
    EXPECT_EQ(form->Edit3->Text(), "2");
    EXPECT_EQ(form->Edit4->Text(), "1500");
    EXPECT_EQ(form->FlipLabel2->Interval(), 50);
    EXPECT_EQ(form->FlipLabel2->Frames(), 14);
    EXPECT_EQ(form->FlipLabel2->HingeSize(), 2);
    EXPECT_EQ(form->FlipLabel2->width(), 757);
    EXPECT_EQ(form->FlipLabel2->height(), 90);
    // The label starts with the colours and font of a new flip file.
    const TFlipSettings start;
    // The expected values come from a default TFlipSettings and not from literals, so the window
    // and a new flip file cannot drift apart unnoticed.
    EXPECT_EQ(form->FlipLabel2->Color(), start.BackColor);
    EXPECT_EQ(form->FlipLabel2->HingeColor(), start.HingeColor);
    EXPECT_EQ(form->FlipLabel2->Font().Color, start.FontColor);
    EXPECT_EQ(form->FlipLabel2->Font().Name, start.FontName);
    // Heights are in pixels at 96 dots per inch: 48 x 96 / 72 = 64. The minus sign marks a
    // character height, as in Windows fonts.
    EXPECT_EQ(form->FlipLabel2->Font().Height, -64);  // 48 points
    EXPECT_TRUE(form->FlipLabel2->Center());
    EXPECT_TRUE(form->FlipLabel2->AutoAnimate());
    EXPECT_EQ(form->FlipLabel2->picture().Width(), 0);
    EXPECT_TRUE(form->Timer2.Enabled());
    // The same number as in Edit4, which sets the time between two lines in milliseconds.
    EXPECT_EQ(form->Timer2.Interval(), 1500);
    EXPECT_TRUE(form->tbAnimate->Down());
    EXPECT_TRUE(form->tbLeft->Down());
    for (QCheckBox* box : {form->CheckBoxMerge, form->CheckBoxCrop, form->CheckBoxPalette, form->CheckBoxSmallest})
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    EXPECT_EQ(form->CheckBoxSmallest->toolTip().toStdString(), "Chooses transparent pixels for the smallest file");
    EXPECT_FALSE(form->cbStretch->isChecked());
    EXPECT_FALSE(form->cbContinuous->isChecked());
}

// Each box applies every text it holds that converts, and ignores the others.
TEST_F(FormTest, NumericBoxesApplyEachIntermediateValueAndIgnoreNonNumbers) {
    // A row pairs a box with a reader of the value it controls. Both are resolved against the form
    // of the running test, so the table itself holds no pointer into a window.
    struct Case {
        TEdit* TForm1::*box;
        std::function<int(TForm1&)> value;
    };
    const Case cases[] = {
        {&TForm1::Edit1, [](TForm1& f) { return f.FlipLabel2->Interval(); }},
        {&TForm1::Edit2, [](TForm1& f) { return f.FlipLabel2->Frames(); }},
        {&TForm1::Edit3, [](TForm1& f) { return f.FlipLabel2->HingeSize(); }},
        {&TForm1::Edit4, [](TForm1& f) { return int(f.Timer2.Interval()); }},
    };
    for (const Case& c : cases) {
        TEdit* box = (*form).*c.box;
        SCOPED_TRACE(box->objectName().toStdString());
        // Starting from an empty box makes the inserted digits build up the number from its first
        // digit.
        box->clear();
        std::vector<int> seen;
        // Digits are inserted one by one as in typing, and each insertion must be applied at once:
        // 1, then 15, 150 and 1500.
        for (QChar ch : QString("1500")) {
            box->insert(QString(ch));
            seen.push_back(c.value(*form));
        }
        EXPECT_EQ(seen, (std::vector<int>{1, 15, 150, 1500}));
        // The text has to convert as a whole. The leading 15 is not taken, the value stays at
        // 1500, and the box keeps what was typed so that the user can correct it.
        box->SetText("15x");
        EXPECT_EQ(c.value(*form), 1500);
        EXPECT_EQ(box->Text(), "15x");
        box->SetText("7");
        EXPECT_EQ(c.value(*form), 7);
    }
}

TEST_F(FormTest, LeavingABoxAppliesItsText) {
    // Changing the label behind the box's back: leaving the box applies the box again.
    form->FlipLabel2->SetFrames(3);
    // The handler is called directly, so the test does not depend on keyboard focus. The box still
    // shows 14, which replaces the 3 set behind it.
    form->Edit2->OnExit();
    EXPECT_EQ(form->FlipLabel2->Frames(), 14);
}

TEST_F(FormTest, TypedSizesRoundTiesToEven) {
    const struct {
        const char* text;
        // The rows run in order on one form. 100.5 goes to the even 100 and 101.5 to the even 102;
        // the last two rows expect 300 because the row before them set it and their text does not
        // convert.
        int width;
    } cases[] = {{"100.5", 100}, {"101.5", 102}, {"300", 300}, {"abc", 300}, {"", 300}};
    for (const auto& c : cases) {
        form->Edit6->SetText(c.text);
        EXPECT_EQ(form->FlipLabel2->width(), c.width) << c.text;
    }
    // The height box follows the same rule: 44.5 lies between 44 and 45 and goes to the even 44.
    form->Edit7->SetText("44.5");
    EXPECT_EQ(form->FlipLabel2->height(), 44);
}

TEST_F(FormTest, TimedCyclingWalksTheLinesAndWrapsAround) {
    // One more tick than there are lines, so the fourth has to come back to the first.
    SetMemoLines(*form->Memo1, {"one", "two", "three"});
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        // Calls the timer's handler by hand, so the order of the lines is tested without waiting
        // for real time.
        form->Timer2Timer();
        shown.push_back(form->FlipLabel2->Caption());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"one", "two", "three", "one"}));
    EXPECT_EQ(form->NextLine, 1);
}

TEST_F(FormTest, EmptyTextCyclesAnEmptyCaption) {
    form->Memo1->clear();
    // A caption that is not empty beforehand proves that the tick really sets the empty one.
    form->FlipLabel2->SetCaption("x");
    form->Timer2Timer();
    EXPECT_EQ(form->FlipLabel2->Caption(), "");
    // With no lines there is nothing to advance to, so the index must stay at 0 and not run past
    // the end.
    EXPECT_EQ(form->NextLine, 0);
}

TEST_F(FormTest, StoppingAndStartingTheAnimation) {
    // The button starts pressed, so the first click stops both the line timer and the label's
    // flips; the second click must bring both back together with the status text.
    form->tbAnimate->click();  // release
    EXPECT_FALSE(form->tbAnimate->Down());
    EXPECT_FALSE(form->Timer2.Enabled());
    EXPECT_FALSE(form->FlipLabel2->AutoAnimate());
    EXPECT_EQ(form->StatusText(), "");
    form->tbAnimate->click();
    EXPECT_TRUE(form->Timer2.Enabled());
    EXPECT_TRUE(form->FlipLabel2->AutoAnimate());
    EXPECT_EQ(form->StatusText(), "Animating");
}

TEST_F(FormTest, ContinuousModeChainsFlipsAndIgnoresTheLineTimer) {
    SetMemoLines(*form->Memo1, {"a", "b"});
    form->cbContinuous->click();
    // In continuous mode the end of a flip picks the next line. A line timer running beside it
    // would change captions in the middle of flips, so it is off and its box is disabled.
    EXPECT_FALSE(form->Timer2.Enabled());
    EXPECT_FALSE(form->Edit4->isEnabled());
    EXPECT_EQ(form->FlipLabel2->Caption(), "a");  // ticking starts the chain at once
    // Stands for the end of a flip and moves the chain on by one line; with two lines the second
    // call wraps back to a.
    form->FlipLabel2Done();
    EXPECT_EQ(form->FlipLabel2->Caption(), "b");
    form->FlipLabel2Done();
    EXPECT_EQ(form->FlipLabel2->Caption(), "a");

    // The label's own end of flip drives the chain.
    form->FlipLabel2->SetFrames(1);
    // One frame and one millisecond make a flip end almost at once, so the wait below is short.
    form->FlipLabel2->SetInterval(1);
    QElapsedTimer wait;
    // The five second limit turns a chain that never moves into a failed check instead of a test
    // that hangs.
    wait.start();
    while (form->FlipLabel2->Caption() == "a" && wait.elapsed() < 5000) platform::Application().ProcessMessages();
    EXPECT_EQ(form->FlipLabel2->Caption(), "b");

    form->cbContinuous->click();  // unticked: the line timer runs again
    EXPECT_TRUE(form->Timer2.Enabled());
    EXPECT_TRUE(form->Edit4->isEnabled());
}

TEST_F(FormTest, ContinuousWhileStoppedWaitsForTheAnimateButton) {
    SetMemoLines(*form->Memo1, {"a", "b"});
    form->tbAnimate->click();  // stopped
    // A caption that is not among the lines shows whether ticking the box has started anything.
    form->FlipLabel2->SetCaption("z");
    form->cbContinuous->click();
    // While stopped, ticking the box must not start the chain; the caption changes only once the
    // animate button is pressed again.
    EXPECT_EQ(form->FlipLabel2->Caption(), "z");
    // Unticking and ticking again leaves the line timer off while continuous.
    form->tbAnimate->click();
    // Pressing the button with the box ticked starts the chain, as the move from z to a shows, and
    // leaves the line timer off.
    EXPECT_EQ(form->StatusText(), "Animating");
    EXPECT_FALSE(form->Timer2.Enabled());
    EXPECT_EQ(form->FlipLabel2->Caption(), "a");
    // The flips run again, so the chain goes on by itself.
    EXPECT_TRUE(form->FlipLabel2->AutoAnimate());
    form->FlipLabel2->SetFrames(1);
    form->FlipLabel2->SetInterval(1);
    QElapsedTimer wait;
    wait.start();
    while (form->FlipLabel2->Caption() == "a" && wait.elapsed() < 5000) platform::Application().ProcessMessages();
    EXPECT_EQ(form->FlipLabel2->Caption(), "b");
}

TEST_F(FormTest, EditingTheTextFlipsToTheLineUnderTheCaret) {
    SetMemoLines(*form->Memo1, {"first", "second", "third"});
    QTextCursor cursor = form->Memo1->textCursor();
    // The line break counts as one character in a text position, so this is 9 and puts the caret
    // behind sec in the second line.
    cursor.setPosition(int(QString("first\nsec").size()));
    form->Memo1->setTextCursor(cursor);
    // The caption already matches the line, so the new one below can only come from the edit.
    form->FlipLabel2->SetCaption("second");
    // An edit made through the widget raises its change signal as typing does. The caption takes
    // the whole line holding the caret and not just the inserted text.
    form->Memo1->insertPlainText("X");
    EXPECT_EQ(form->FlipLabel2->Caption(), "secXond");
    // The caption was emptied first, so a flip starts even for the same text.
    form->Memo1->textCursor().deletePreviousChar();
    EXPECT_EQ(form->FlipLabel2->Caption(), "second");
}

TEST_F(FormTest, WrapToFitSplitsLongLinesToTheLabelWidth) {
    SetMemoLines(*form->Memo1, {"short", "a much longer line of words that cannot fit in a narrow label at all"});
    // The label's width is the limit for wrapping, so it has to be set before the button is
    // clicked.
    form->Edit6->SetText("300");
    form->Button1->click();
    const std::vector<std::string> lines = MemoLines(*form->Memo1);
    // More than two lines means that the long one was split; the checks below would say little
    // about a text left as it was.
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "short");
    std::string joined;
    // The pieces are joined with nothing between them. The sum equals the old line only if
    // wrapping keeps the blanks at the breaks and loses or doubles no character.
    for (size_t i = 1; i < lines.size(); ++i) joined += lines[i];
    EXPECT_EQ(joined, "a much longer line of words that cannot fit in a narrow label at all");
    // Measures with the label's own font, since the memo's font would give other widths.
    const QFontMetrics metrics(ToQFont(form->FlipLabel2->Font()));
    // Blanks left at the end of a piece are not visible, so they are trimmed before measuring.
    for (const std::string& l : lines)
        EXPECT_LT(metrics.horizontalAdvance(QString::fromStdString(l).trimmed()), 300) << l;
}

TEST_F(FormTest, ClearingAndLoadingText) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("lines.txt").toStdString();
    // Written in binary so that the CR LF line ends reach the file unchanged. Loading must drop
    // the CR and must not add an empty third line for the final line end.
    std::ofstream(file, std::ios::binary) << "alpha\r\nbeta\r\n";
    form->ToolbarButton975->click();
    EXPECT_TRUE(MemoLines(*form->Memo1).empty());
    // The file name the next file dialog will return, so no real dialog has to be operated.
    answers = {file};
    form->ToolbarButton976->click();
    EXPECT_EQ(MemoLines(*form->Memo1), (std::vector<std::string>{"alpha", "beta"}));
    // The filter the dialog was opened with, as pairs of description and pattern.
    EXPECT_EQ(dialogs.back(), "Text|*.txt|All Files|*.*");
}

TEST_F(FormTest, AlignmentButtonsFormOneGroup) {
    form->tbCenter->click();
    EXPECT_EQ(form->FlipLabel2->Alignment(), taCenter);
    // Pressing one button of the group must release the one that was down, and the alignment must
    // change with it.
    EXPECT_FALSE(form->tbLeft->Down());
    form->tbRight->click();
    EXPECT_EQ(form->FlipLabel2->Alignment(), taRightJustify);
    form->tbRight->click();  // one always stays down
    EXPECT_TRUE(form->tbRight->Down());
    form->tbLeft->click();
    EXPECT_EQ(form->FlipLabel2->Alignment(), taLeftJustify);
    EXPECT_FALSE(form->tbCenter->Down());
    EXPECT_FALSE(form->tbRight->Down());
}

TEST_F(FormTest, ColourDialogsStartWithTheCurrentColourAndSetItOnOk) {
    struct Case {
        // Button, reader and expected start colour stand together, so that a button wired to the
        // wrong colour fails in its own row.
        TToolbarButton97* TForm1::*button;
        std::function<TColor(TForm1&)> value;
        TColor start;
    };
    const TFlipSettings start;
    const Case cases[] = {
        {&TForm1::ToolbarButton974, [](TForm1& f) { return f.FlipLabel2->Font().Color; }, start.FontColor},
        {&TForm1::tbHingeColor, [](TForm1& f) { return f.FlipLabel2->HingeColor(); }, start.HingeColor},
        {&TForm1::tbBackColor, [](TForm1& f) { return f.FlipLabel2->Color(); }, start.BackColor},
    };
    for (const Case& c : cases) {
        // No answer stands for Cancel. The dialog must still open with the current colour, and
        // that colour must stay.
        colorAnswer.reset();
        ((*form).*c.button)->click();
        EXPECT_EQ(shownColor, c.start);
        EXPECT_EQ(c.value(*form), c.start);  // cancelled
        // With an answer the same click acts as OK, and the colour must reach the property named
        // in the row.
        colorAnswer = 0x123456;
        ((*form).*c.button)->click();
        EXPECT_EQ(c.value(*form), 0x123456);
    }
}

TEST_F(FormTest, FontDialogTakesFaceSizeStyleAndColour) {
    platform::TFont chosen;
    chosen.Name = "DejaVu Serif";
    // A negative height is a character height in pixels. It has to arrive as -30, without a detour
    // through points that could round it.
    chosen.Height = -30;
    chosen.Style = platform::fsBold | platform::fsItalic;
    chosen.Color = 255;
    fontAnswer = chosen;
    form->tbFont->click();
    // The dialog must start from the label's present font, which is still the default face at this
    // point.
    EXPECT_EQ(shownFont.Name, TFlipSettings{}.FontName);
    EXPECT_EQ(form->FlipLabel2->Font().Name, "DejaVu Serif");
    EXPECT_EQ(form->FlipLabel2->Font().Height, -30);
    EXPECT_EQ(form->FlipLabel2->Font().Style, unsigned(platform::fsBold | platform::fsItalic));
    EXPECT_EQ(form->FlipLabel2->Font().Color, 255);
}

TEST_F(FormTest, BackgroundPictureLoadsAndClears) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("back.bmp").toStdString();
    // The picture is made here, so the test needs no data file; the width of 20 is what identifies
    // it after loading.
    platform::TBitmap picture(20, 10, platform::TPixelFormat::pf24bit);
    picture.Canvas().Brush.Color = platform::clRed;
    picture.Canvas().FillRect(platform::Rect(0, 0, 20, 10));
    picture.SaveToFile(file);
    answers = {file};
    form->ToolbarButton971->click();
    EXPECT_EQ(form->FlipLabel2->picture().Width(), 20);
    // The file name is kept beside the picture and has to change with it: set on loading and
    // emptied on clearing, so that the two never disagree here.
    EXPECT_EQ(form->BitmapFileName, file);
    form->ToolbarButton972->click();
    EXPECT_EQ(form->FlipLabel2->picture().Width(), 0);
    EXPECT_EQ(form->BitmapFileName, "");
}

TEST_F(FormTest, AnUnreadablePictureIsReportedAndChangesNothing) {
    answers = {"/nonexistent/picture.bmp"};
    form->ToolbarButton971->click();
    // The failure must reach the user exactly once. The size is asserted before the file name is
    // checked, and the name must stay empty because nothing was loaded.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(form->BitmapFileName, "");
}

TEST_F(FormTest, ExitClosesTheWindow) {
    form->show();
    // Without this check a window that was never shown would pass the last line.
    ASSERT_TRUE(form->isVisible());
    form->Exit1Click();
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace tabulon

namespace tabulon {
namespace {

using test_util::FormTest;

// Menu entries in order; "-" is a separator.
std::vector<std::string> Entries(QMenu* menu) {
    // Texts keep their & marks, so the comparisons below also cover the shortcut letters and the
    // places of the separators.
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

TEST_F(FormTest, MenusAndTheirEntries) {
    // The whole list is compared, so an added, missing or moved entry fails as well as a renamed
    // one.
    EXPECT_EQ(Entries(form->File1),
              (std::vector<std::string>{"&New", "&Open...", "&Save...", "Save &As...", "-", "&Install Tabulon",
                                        "&Uninstall Tabulon", "-", "Save &GIF as...", "-", "&Exit"}));
    EXPECT_EQ(Entries(form->Appearance1), (std::vector<std::string>{"&Font...", "&Hinge Color...", "&Back Color...", "-",
                                                                    "Render GIF", "S&top Rendering"}));
    EXPECT_EQ(Entries(form->Help1), (std::vector<std::string>{"&Contents", "&Index"}));
}

TEST_F(FormTest, ToolBarHintsAndGroups) {
    const struct {
        TToolbarButton97* TForm1::*button;
        const char* hint;
    } cases[] = {
        {&TForm1::tbOpen, "Load Flip File"},           {&TForm1::tbSave, "Save Flip File"},
        {&TForm1::tbAnimate, "Start / Stop Animation"}, {&TForm1::tbRender, "Render Animated GIF"},
        {&TForm1::ToolbarButton973, "Cancel Gif Rendering"}, {&TForm1::tbLeft, "Left Align Text "},
        {&TForm1::tbCenter, "Center Align Text "},     {&TForm1::tbRight, "Right Align Text "},
        {&TForm1::tbFont, "Change Font Properties"},   {&TForm1::ToolbarButton974, "Change Font Color"},
        {&TForm1::tbHingeColor, "Change Seconday Hinge Color"}, {&TForm1::tbBackColor, "Change Background Color"},
        {&TForm1::ToolbarButton971, "Load Background Picture"}, {&TForm1::ToolbarButton972, "Clear Background Picture"},
        {&TForm1::ToolbarButton975, "Clear the text entry area"},
        {&TForm1::ToolbarButton976, "Load a text file into the text entry area"},
    };
    for (const auto& c : cases) {
        TToolbarButton97* b = (*form).*c.button;
        // Hints are compared character by character, including the blank at the end of the
        // alignment hints.
        EXPECT_EQ(b->Hint(), c.hint);
        // A null icon would leave the button without a picture, for example when its resource name
        // is wrong.
        EXPECT_FALSE(b->icon().isNull()) << c.hint;
    }
    // The table above has 16 buttons and the bar holds 14, so at least two of them sit elsewhere
    // in the window.
    EXPECT_EQ(form->tbTabulon->findChildren<TToolbarButton97*>().size(), 14);
}

}  // namespace
}  // namespace tabulon
