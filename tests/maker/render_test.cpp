// The render: frame order and count, delays, the loop block, cancelling,
// the optimisation boxes, the status texts and saving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>

#include "common/run_program.h"
#include "form_fixture.h"
#include "gif/extensions.h"
#include "platform/core/exceptions.h"
#include "platform/shell.h"

namespace tabulon {
namespace {

using test_util::FormTest;

class RenderTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // A small label keeps the renders quick: the start font, smaller.
        form->Edit6->SetText("64");
        form->Edit7->SetText("24");
        platform::TFont f = form->FlipLabel2->Font();
        f.Height = -16;
        form->FlipLabel2->SetFont(f);
    }
    void Settings(int interval, int frames, const char* timePerLine, bool continuous) {
        form->Edit1->SetText(std::to_string(interval));
        form->Edit2->SetText(std::to_string(frames));
        form->Edit4->SetText(timePerLine);
        if (form->cbContinuous->isChecked() != continuous) form->cbContinuous->click();
        // A box showing the same text applies nothing: apply them all.
        form->ApplySettingsBoxes();
    }
    void NoOptimisation() {
        for (QCheckBox* box : {form->CheckBoxMerge, form->CheckBoxCrop, form->CheckBoxPalette, form->CheckBoxSmallest})
            box->setChecked(false);
    }
    TGIFImage& gif() { return *form->RenderedGIF; }
    TGIFSubImage& frame(int i) { return *(*gif().Frames)[i]; }
    static TGIFGraphicControlExtension* Control(TGIFSubImage& f) {
        for (int e = 0; e < f.Extensions.Count(); ++e)
            if (auto* g = dynamic_cast<TGIFGraphicControlExtension*>(f.Extensions[e])) return g;
        return nullptr;
    }
};

// Delays: interval div 10, the last frame of a line what remains of the time per line.
TEST_F(RenderTest, DelaysOfEachFrameOfALine) {
    const struct {
        int interval, frames;
        const char* timePerLine;
        bool continuous;
        int normal, last;
    } cases[] = {
        {50, 14, "1500", false, 5, 80},  // 14 x 5 + 80 = 150: the 1500 ms of the live animation
        {50, 14, "1500", true, 5, 0},
        {55, 14, "1500", false, 5, 73},  // 55 div 10 = 5, (1500 - 770) div 10 = 73
        {50, 14, "500", false, 5, 0},    // 500 - 700 is negative: stored as 0
        {40, 3, "1000", false, 4, 88},
    };
    NoOptimisation();
    SetMemoLines(*form->Memo1, {"A", "B"});
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.interval << " " << c.frames << " " << c.timePerLine << " " << c.continuous);
        Settings(c.interval, c.frames, c.timePerLine, c.continuous);
        ASSERT_TRUE(form->RenderAnimation());
        ASSERT_EQ(gif().Frames->Count(), 2 * (c.frames + 1));
        for (int i = 0; i < gif().Frames->Count(); ++i) {
            TGIFGraphicControlExtension* g = Control(frame(i));
            ASSERT_NE(g, nullptr) << i;
            EXPECT_EQ(g->Delay(), i % (c.frames + 1) == c.frames ? c.last : c.normal) << "frame " << i;
            EXPECT_FALSE(g->Transparent());
        }
        // A last frame that waits less than 2 hundredths is pointed out before a render.
        EXPECT_EQ(form->RenderWarnings().size(), c.last < 2 ? 1u : 0u);
    }
}

// Fault: Interval x Frames was worked out in 32 bits; 65535 ms x 65535 frames wrapped around
// and the last frame of a line waited 65535 instead of 0.
TEST_F(RenderTest, TheLastDelayDoesNotOverflow) {
    Settings(65535, 65535, "2000000000", false);
    ASSERT_EQ(form->FlipLabel2->Frames(), 65535);
    form->FlipLabel2->SetAutoAnimate(false);
    form->FlipLabel2->SetCurrentFrame(65535);
    platform::TBitmap capture(64, 24, platform::TPixelFormat::pf24bit);
    const int index = form->AddBitmap(gif(), capture, false);
    ASSERT_NE(Control(frame(index)), nullptr);
    EXPECT_EQ(Control(frame(index))->Delay(), 0);
    form->FlipLabel2->SetCurrentFrame(3);
    EXPECT_EQ(Control(frame(form->AddBitmap(gif(), capture, false)))->Delay(), 6553);
}

TEST_F(RenderTest, OneLineGivesFramesPlusOneFramesAndTheLoopBlockLeadsFrameZero) {
    NoOptimisation();
    Settings(50, 14, "1500", false);
    SetMemoLines(*form->Memo1, {"Only"});
    ASSERT_TRUE(form->RenderAnimation());
    ASSERT_EQ(gif().Frames->Count(), 15);
    ASSERT_EQ(frame(0).Extensions.Count(), 2);
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(frame(0).Extensions[0]);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->LoopCount, 0);
    EXPECT_NE(dynamic_cast<TGIFGraphicControlExtension*>(frame(0).Extensions[1]), nullptr);
    for (int i = 1; i < 15; ++i) {
        ASSERT_EQ(frame(i).Extensions.Count(), 1) << i;
        EXPECT_EQ(dynamic_cast<TGIFAppExtNSLoop*>(frame(i).Extensions[0]), nullptr);
    }
    // The line flips from itself to itself: both ends show it whole, the frames between fold it.
    EXPECT_TRUE(frame(14).Pixels == frame(0).Pixels);
    EXPECT_FALSE(frame(3).Pixels == frame(0).Pixels);
    EXPECT_EQ(frame(0).Width(), 64);
    EXPECT_EQ(frame(0).Height(), 24);
}

TEST_F(RenderTest, TheFirstFlipStartsFromTheLastLine) {
    NoOptimisation();
    Settings(50, 4, "1500", false);
    SetMemoLines(*form->Memo1, {"A", "W", "X"});
    ASSERT_TRUE(form->RenderAnimation());
    ASSERT_EQ(gif().Frames->Count(), 15);
    // Frame 0 shows the last line whole, as the very last frame does; the ends of
    // each line's flip show that line.
    EXPECT_TRUE(frame(0).Pixels == frame(14).Pixels);
    EXPECT_FALSE(frame(4).Pixels == frame(9).Pixels);
    EXPECT_FALSE(frame(4).Pixels == frame(14).Pixels);
    EXPECT_TRUE(frame(5).Pixels == frame(4).Pixels);  // frame 0 of a flip is the previous line
    EXPECT_TRUE(frame(10).Pixels == frame(9).Pixels);
    // The render leaves live animation stopped and the label showing the last line.
    EXPECT_FALSE(form->Timer2.Enabled());
    EXPECT_FALSE(form->tbAnimate->Down());
    EXPECT_TRUE(form->FlipLabel2->AutoAnimate());
    EXPECT_EQ(form->FlipLabel2->Caption(), "X");
    EXPECT_EQ(form->NextLine, 0);
    EXPECT_EQ(form->StatusText(), "Done");
}

TEST_F(RenderTest, RenderClickSavesWhereTheDialogSaysAndRestoresHints) {
    Settings(50, 4, "1500", false);
    SetMemoLines(*form->Memo1, {"A", "B"});
    QTemporaryDir dir;
    const std::string file = dir.filePath("out.gif").toStdString();
    answers = {file};
    bool hintsOffDuringRender = true;
    int lastMax = 0;
    form->OnRenderProgress = [&](int, int max) {
        lastMax = max;
        for (auto* b : form->tbTabulon->findChildren<TToolbarButton97*>()) hintsOffDuringRender &= !b->ShowHint();
    };
    form->tbRender->click();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(hintsOffDuringRender);
    EXPECT_EQ(lastMax, 2 * 5);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "GIF|*.GIF|All Files|*.*");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
    for (auto* b : form->tbTabulon->findChildren<TToolbarButton97*>()) EXPECT_TRUE(b->ShowHint());
    EXPECT_EQ(form->ProgressBar->value(), 0);
    // The status names the file written; a click on it opens the file.
    const qint64 bytes = QFileInfo(QString::fromStdString(file)).size();
    EXPECT_EQ(form->StatusText(), "Wrote out.gif: " + std::to_string(gif().Frames->Count()) + " frames, " +
                                      (bytes >= 1000 ? std::to_string(bytes / 1000) + " " : "") +
                                      (bytes >= 1000 ? QString("%1").arg(bytes % 1000, 3, 10, QChar('0')).toStdString()
                                                     : std::to_string(bytes)) +
                                      " bytes");
    std::vector<std::string> opened;
    platform::ShellHooks().Open = [&](const std::string& target) { opened.push_back(target); };
    form->show();
    QTest::mouseClick(form->AdvStatusBar1, Qt::LeftButton, {}, form->AdvStatusBar1->PanelRect(0).center());
    platform::ShellHooks().Open = nullptr;
    EXPECT_EQ(opened, std::vector<std::string>{file});
}

TEST_F(RenderTest, ADialogClosedWithoutANameSavesNothingAndKeepsTheRender) {
    NoOptimisation();
    Settings(50, 2, "1500", false);
    SetMemoLines(*form->Memo1, {"A"});
    form->tbRender->click();
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(gif().Frames->Count(), 3);
    EXPECT_TRUE(errors.empty());
}

// Fault: an empty text failed with "Unsupported GIF version." after the save dialog, and a bad
// time per line after a whole line was rendered, leaving the status, the hints and the progress
// bar as the render had set them. Both are said before anything starts; the window stays as it was.
TEST_F(RenderTest, ErrorsComeBeforeTheRenderStarts) {
    const struct {
        const char* name;
        std::function<void(TForm1&)> set;
        std::string error;
    } cases[] = {
        {"empty text", [](TForm1& f) { f.Memo1->clear(); }, "There is no text to render: type the lines into the text box."},
        {"bad time per line", [](TForm1& f) { f.Edit4->SetText("1.5s"); },
         "Time per line (ms): '1.5s' is not a whole number from 0 to 2147483647."},
        {"no width", [](TForm1& f) { f.Edit6->SetText("0"); }, "Width: '0' is not a whole number from 1 to 65535."},
        {"too wide", [](TForm1& f) { f.Edit6->SetText("70000"); }, "Width: '70000' is not a whole number from 1 to 65535."},
        {"negative height", [](TForm1& f) { f.Edit7->SetText("-4"); }, "Height: '-4' is not a whole number from 1 to 65535."},
        {"no frames", [](TForm1& f) { f.Edit2->SetText("0"); }, "Line Frames: '0' is not a whole number from 1 to 65535."},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        errors.clear();
        dialogs.clear();
        SetUp();
        Settings(50, 2, "1500", false);
        const std::string file = dir.filePath("never.gif").toStdString();
        answers = {file};
        int frames = 0;
        form->OnRenderProgress = [&](int, int) { ++frames; };
        c.set(*form);
        form->tbRender->click();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
        EXPECT_EQ(frames, 0);
        EXPECT_TRUE(dialogs.empty());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
        EXPECT_EQ(form->StatusText(), "Animating");
        EXPECT_TRUE(form->Timer2.Enabled());
        EXPECT_GT(form->ProgressBar->maximum(), 0);  // never the endlessly busy bar
        EXPECT_EQ(form->ProgressBar->value(), 0);
        for (auto* b : form->tbTabulon->findChildren<TToolbarButton97*>()) EXPECT_TRUE(b->ShowHint());
        EXPECT_TRUE(form->tbRender->isEnabled());
    }
}

// Fault: a box that holds a value the label cannot take looked like any other.
TEST_F(RenderTest, ABoxWithABadValueShowsIt) {
    const QColor usual = form->Edit7->palette().color(QPalette::Base);
    for (const char* text : {"abc", "0", "70000"}) {
        form->Edit6->SetText(text);
        EXPECT_NE(form->Edit6->palette().color(QPalette::Base), usual) << text;
        EXPECT_TRUE(form->Edit6->toolTip().contains("is not a whole number from 1 to 65535")) << text;
        EXPECT_EQ(form->FlipLabel2->width(), 64) << text;  // the label keeps the last good size
    }
    form->Edit6->SetText("80");
    EXPECT_EQ(form->Edit6->palette().color(QPalette::Base), usual);
    EXPECT_EQ(form->Edit6->toolTip().toStdString(), "Drag the yellow Tape to change or type a new value");
    EXPECT_EQ(form->FlipLabel2->width(), 80);
}

TEST_F(RenderTest, ShortDelaysArePointedOutFirst) {
    NoOptimisation();
    Settings(10, 2, "1500", false);  // 1 hundredth a frame
    SetMemoLines(*form->Memo1, {"A"});
    questionAnswer = platform::mrNo;
    form->tbRender->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("browsers play delays below 2 hundredths of a second as 10"), std::string::npos)
        << questions[0];
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(gif().Frames->Count(), 0);
    questionAnswer = platform::mrYes;
    form->tbRender->click();
    EXPECT_EQ(gif().Frames->Count(), 3);
}

// Fault: "Optimizing GIF" was set but never shown: the optimisers ran before a paint.
TEST_F(RenderTest, TheStatusShowsOptimizingWhileTheOptimisersRun) {
    Settings(50, 4, "1500", false);
    SetMemoLines(*form->Memo1, {"A", "B"});
    form->show();
    struct PaintWatch : QObject {
        TForm1* form;
        std::vector<std::string> painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted.push_back(form->StatusText());
            return false;
        }
    } watch;
    watch.form = form.get();
    form->AdvStatusBar1->installEventFilter(&watch);
    form->tbRender->click();
    form->AdvStatusBar1->removeEventFilter(&watch);
    EXPECT_NE(std::find(watch.painted.begin(), watch.painted.end(), "Optimizing GIF"), watch.painted.end());
}

// Fault: during a render every control stayed usable; opening a file, typing or pressing Animate
// corrupted the GIF. Now they are disabled until the render ends, and the GIF is the one the
// settings at the start give.
TEST_F(RenderTest, NothingThatChangesTheDocumentWorksDuringARender) {
    NoOptimisation();
    Settings(50, 4, "1500", false);
    SetMemoLines(*form->Memo1, {"A", "B", "C"});
    QTemporaryDir dir;
    TFlipSettings other;
    other.Width = "30";
    other.Lines = {"other"};
    const std::string otherFile = dir.filePath("other.flp").toStdString();
    SaveFlipFile(otherFile, other);
    const std::string gifFile = dir.filePath("during.gif").toStdString();
    // Only the save dialog may take a name: an Open during the render would take it first.
    answers = {gifFile};
    form->show();
    QApplication::setActiveWindow(form.get());
    std::vector<std::string> enabled;
    form->OnRenderProgress = [&](int position, int) {
        if (position != 3) return;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form->Memo1, form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit6, form->Edit7, form->Ruler1,
                 form->Ruler2, form->tbOpen, form->tbAnimate, form->tbRender, form->tbLeft, form->tbCenter, form->tbRight,
                 form->tbFont, form->ToolbarButton974, form->tbHingeColor, form->tbBackColor, form->ToolbarButton971,
                 form->ToolbarButton972, form->ToolbarButton975, form->ToolbarButton976, form->Button1, form->cbStretch,
                 form->cbContinuous, form->CheckBoxMerge, form->CheckBoxCrop, form->CheckBoxPalette, form->CheckBoxSmallest})
            if (w->isEnabled()) enabled.push_back(w->objectName().toStdString());
        // What a user would do meanwhile.
        form->tbOpen->click();
        form->tbAnimate->click();
        form->tbCenter->click();
        QTest::keyClick(form->Memo1, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClicks(form->Memo1, "typed");
        QTest::keyClicks(form->Edit6, "0");
    };
    form->tbRender->click();
    EXPECT_EQ(enabled, std::vector<std::string>{});
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(dialogs, std::vector<std::string>{"GIF|*.GIF|All Files|*.*"});  // only the save
    EXPECT_EQ(MemoLines(*form->Memo1), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(form->Edit6->Text(), "64");
    ASSERT_EQ(gif().Frames->Count(), 3 * 5);
    for (int i = 0; i < gif().Frames->Count(); ++i) EXPECT_EQ(frame(i).Width(), 64) << i;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(gifFile)));
    // Afterwards everything works again.
    EXPECT_TRUE(form->Memo1->isEnabled());
    EXPECT_TRUE(form->tbOpen->isEnabled());
}

// The cancel button, Esc and Appearance > Stop Rendering each stop a render at the next frame.
TEST_F(RenderTest, CancelDuringTheThirdLineStopsBeforeOptimising) {
    const struct {
        const char* name;
        std::function<void(TForm1&)> stop;
    } ways[] = {
        {"cancel button", [](TForm1& f) { f.ToolbarButton973->click(); }},
        {"Esc", [](TForm1& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"menu entry", [](TForm1& f) { f.StopRendering1->trigger(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TearDown();
        dialogs.clear();
        SetUp();
        form->show();
        QApplication::setActiveWindow(form.get());
        Settings(50, 4, "1500", false);
        SetMemoLines(*form->Memo1, {"A", "B", "C", "D"});
        const int cancelAt = 2 * 5 + 2;  // the third frame of line 3
        form->OnRenderProgress = [&](int position, int) {
            // Handled while the render lets messages run for the next frame; that frame is
            // still added, the one after is not.
            if (position == cancelAt)
                QMetaObject::invokeMethod(form.get(), [&] { way.stop(*form); }, Qt::QueuedConnection);
        };
        form->tbRender->click();
        EXPECT_EQ(form->StatusText(), "Cancelled");
        EXPECT_EQ(form->ProgressBar->value(), 0);
        EXPECT_TRUE(dialogs.empty());  // no save dialog
        EXPECT_FALSE(form->Timer2.Enabled());
        EXPECT_FALSE(form->FlipLabel2->AutoAnimate());
        for (auto* b : form->tbTabulon->findChildren<TToolbarButton97*>()) EXPECT_TRUE(b->ShowHint());
        // The frames added so far stay, as added: full size, own colour tables, no global one.
        ASSERT_EQ(gif().Frames->Count(), cancelAt + 1);
        EXPECT_EQ(gif().Header->ColorMap.Count(), 0);
        for (int i = 0; i <= cancelAt; ++i) {
            EXPECT_EQ(frame(i).Width(), 64);
            EXPECT_EQ(frame(i).Height(), 24);
            EXPECT_GT(frame(i).ColorMap.Count(), 0);
        }
        // Stop works only while a render runs.
        EXPECT_FALSE(form->StopRendering1->isEnabled());
        EXPECT_FALSE(form->ToolbarButton973->isEnabled());
    }
}

// An error in the middle of a render (here from the progress report) is shown, and the window
// is left usable: nothing locked, the hints back, the progress bar empty, the status not
// "Rendering GIF".
TEST_F(RenderTest, AnErrorDuringARenderLeavesTheWindowUsable) {
    Settings(50, 4, "1500", false);
    SetMemoLines(*form->Memo1, {"A", "B"});
    form->OnRenderProgress = [](int position, int) {
        if (position == 3) throw platform::Exception("disk gone");
    };
    form->tbRender->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "disk gone.");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(form->StatusText(), "Render failed");
    EXPECT_EQ(form->ProgressBar->value(), 0);
    for (auto* b : form->tbTabulon->findChildren<TToolbarButton97*>()) EXPECT_TRUE(b->ShowHint());
    EXPECT_TRUE(form->Memo1->isEnabled());
    EXPECT_TRUE(form->tbRender->isEnabled());
    EXPECT_FALSE(form->StopRendering1->isEnabled());
}

// Closing the window during a render cancels it; the window then closes.
TEST_F(RenderTest, ClosingTheWindowCancelsTheRender) {
    Settings(50, 4, "1500", false);
    SetMemoLines(*form->Memo1, {"A", "B", "C"});
    form->show();
    form->OnRenderProgress = [&](int position, int) {
        if (position == 2) {
            EXPECT_FALSE(form->close());
        }
    };
    form->tbRender->click();
    EXPECT_EQ(gif().Frames->Count(), 2);  // no frame after the close
    EXPECT_EQ(form->StatusText(), "Cancelled");
    EXPECT_TRUE(dialogs.empty());
    platform::Application().ProcessMessages();
    EXPECT_FALSE(form->isVisible());
}

// Fault: the window rendered with the label's 100 ms, 10 frames and hinge 1 while the boxes
// showed 50, 14 and 2. The window's render of the start settings is now byte for byte the one
// tabulon --render writes.
TEST_F(FormTest, TheWindowRendersWhatTheCommandLineRenders) {
    QTemporaryDir dir;
    const std::string window = dir.filePath("window.gif").toStdString(), line = dir.filePath("line.gif").toStdString();
    answers = {window};
    form->tbRender->click();
    ASSERT_TRUE(errors.empty()) << errors.front();
    const test_util::ProgramRun run = test_util::Run({TABULON_BINARY, "--render", line}, test_util::WithoutDisplay());
    ASSERT_EQ(run.Status, 0) << run.Err;
    QFile a(QString::fromStdString(window)), b(QString::fromStdString(line));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray fromWindow = a.readAll();
    EXPECT_EQ(fromWindow.size(), b.size());
    EXPECT_TRUE(fromWindow == b.readAll());
}

TEST_F(RenderTest, TransparentIndexIsTheBottomLeftPixel) {
    NoOptimisation();
    Settings(50, 1, "1500", false);
    SetMemoLines(*form->Memo1, {"A"});
    ASSERT_TRUE(form->RenderAnimation());
    TGIFSubImage& f = frame(0);
    f.Pixels[size_t(f.Height() - 1) * size_t(f.Width())] = 7;
    EXPECT_EQ(TForm1::TransparentIndex(f), 7);
    platform::TBitmap capture(64, 24);
    const int index = form->AddBitmap(gif(), capture, true);
    TGIFGraphicControlExtension* g = Control(frame(index));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Transparent());
    EXPECT_EQ(g->TransparentColorIndex(), TForm1::TransparentIndex(frame(index)));
}

}  // namespace
}  // namespace tabulon
