// The render: frame order and count, delays, the loop block, cancelling,
// the optimisation boxes, the status texts and saving.
#include <gtest/gtest.h>

#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>

#include "form_fixture.h"
#include "gif/extensions.h"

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
        std::vector<std::pair<int, int>> clamped;
        form->OnDelayClamped = [&](int f, int d) { clamped.emplace_back(f, d); };
        ASSERT_TRUE(form->RenderAnimation());
        ASSERT_EQ(gif().Frames->Count(), 2 * (c.frames + 1));
        for (int i = 0; i < gif().Frames->Count(); ++i) {
            TGIFGraphicControlExtension* g = Control(frame(i));
            ASSERT_NE(g, nullptr) << i;
            EXPECT_EQ(g->Delay(), i % (c.frames + 1) == c.frames ? c.last : c.normal) << "frame " << i;
            EXPECT_FALSE(g->Transparent());
        }
        const int wanted = (std::stoi(c.timePerLine) - c.interval * c.frames) / 10;
        if (wanted < 0 && !c.continuous) {
            ASSERT_EQ(clamped.size(), 2u);
            EXPECT_EQ(clamped[0], std::make_pair(c.frames, wanted));
        } else {
            EXPECT_TRUE(clamped.empty());
        }
    }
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
    EXPECT_EQ(form->StatusText(), "Done");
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

TEST_F(RenderTest, EmptyTextFailsAtTheSave) {
    form->Memo1->clear();
    QTemporaryDir dir;
    const std::string file = dir.filePath("empty.gif").toStdString();
    answers = {file};
    form->tbRender->click();
    EXPECT_EQ(gif().Frames->Count(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Unsupported GIF version.");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
}

TEST_F(RenderTest, CancelDuringTheThirdLineStopsBeforeOptimising) {
    Settings(50, 4, "1500", false);
    SetMemoLines(*form->Memo1, {"A", "B", "C", "D"});
    const int cancelAt = 2 * 5 + 2;  // the third frame of line 3
    form->OnRenderProgress = [&](int position, int) {
        // A click on the cancel button, handled while the render lets messages run
        // for the next frame; that frame is still added, the one after is not.
        if (position == cancelAt)
            QMetaObject::invokeMethod(form->ToolbarButton973, [this] { form->ToolbarButton973->click(); },
                                      Qt::QueuedConnection);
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
}

// A second click on Render while a render runs is ignored: the first render adds every frame and
// offers one save.
TEST_F(RenderTest, RenderClickDuringARenderIsIgnored) {
    NoOptimisation();
    Settings(50, 4, "1500", false);
    SetMemoLines(*form->Memo1, {"A", "B", "C"});
    form->OnRenderProgress = [&](int position, int) {
        if (position == 3)
            QMetaObject::invokeMethod(form->tbRender, [this] { form->tbRender->click(); }, Qt::QueuedConnection);
    };
    form->tbRender->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(gif().Frames->Count(), 3 * 5);
    EXPECT_EQ(form->StatusText(), "Done");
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
