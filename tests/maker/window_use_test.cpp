// The window as users of a document program expect it: questions before unsaved work goes, keys
// shown in the menus, save dialogs, the file-name panel, the desktop menu entry, a window that
// shows the whole label, Save GIF as..., and the menu entries a render disables.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sstream>

#include "common/scoped_env.h"
#include "form_fixture.h"
#include "maker/flip_file.h"
#include "platform/program_manager.h"

namespace tabulon {
namespace {

using test_util::FormTest;
using test_util::ReadAll;

class WindowUseTest : public FormTest {
protected:
    QTemporaryDir dir;
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    std::string Write(const char* name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    // A flip file of start settings with these lines.
    static std::string FlipText(const std::vector<std::string>& lines) {
        TFlipSettings s;
        s.Lines = lines;
        return FlipFileText(s);
    }
};

// Quit, Open, New and closing the window ask before unsaved work goes; the title says so.
TEST_F(WindowUseTest, UnsavedWorkIsNeverLostSilently) {
    form->show();
    EXPECT_EQ(form->Caption(), "Tabulon");
    form->Exit1->trigger();  // nothing changed: no question
    EXPECT_TRUE(saveQuestions.empty());
    EXPECT_FALSE(form->isVisible());

    form->show();
    form->Memo1->insertPlainText("typed");
    EXPECT_EQ(form->Caption(), "*Tabulon");
    saveChangesAnswer = TSaveChanges::Cancel;
    form->Exit1->trigger();
    EXPECT_EQ(saveQuestions, std::vector<std::string>{"Untitled"});
    EXPECT_TRUE(form->isVisible());
    answers = {Write("other.flp", FlipText({"other"}))};
    form->Open1->trigger();
    EXPECT_TRUE(dialogs.empty());  // cancelled before the open dialog
    form->New1->trigger();
    EXPECT_NE(MemoLines(*form->Memo1), TFlipSettings::StartText());

    // Save: the save dialog, then the window closes.
    saveChangesAnswer = TSaveChanges::Save;
    answers = {Path("kept")};
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->FlipFileName, Path("kept.flp"));
    EXPECT_NE(ReadAll(Path("kept.flp")).find("typed"), std::string::npos);
    EXPECT_EQ(form->Caption(), Path("kept.flp") + " - Tabulon");

    // Discard: New starts again from the start settings.
    form->Edit1->SetText("70");
    EXPECT_EQ(form->Caption(), "*" + Path("kept.flp") + " - Tabulon");
    saveChangesAnswer = TSaveChanges::Discard;
    form->New1->trigger();
    EXPECT_EQ(form->Edit1->Text(), "50");
    EXPECT_EQ(MemoLines(*form->Memo1), TFlipSettings::StartText());
    EXPECT_EQ(form->FlipFileName, "");
    EXPECT_EQ(form->Caption(), "Tabulon");
    EXPECT_EQ(saveQuestions, (std::vector<std::string>{"Untitled", "Untitled", "Untitled", "Untitled", "kept.flp"}));
}

TEST_F(WindowUseTest, KeysAreShownInTheMenusAndWork) {
    const struct {
        QAction* TForm1::*action;
        const char* keys;
    } cases[] = {
        {&TForm1::New1, "Ctrl+N"},           {&TForm1::Open1, "Ctrl+O"},       {&TForm1::Save1, "Ctrl+S"},
        {&TForm1::SaveAs1, "Ctrl+Shift+S"}, {&TForm1::RenderGIF1, "Ctrl+R"}, {&TForm1::Exit1, "Ctrl+Q"},
        {&TForm1::StopRendering1, "Esc"},
    };
    for (const auto& c : cases) EXPECT_EQ(((*form).*c.action)->shortcut().toString().toStdString(), c.keys);
    EXPECT_FALSE(form->StopRendering1->isEnabled());  // only while a render runs

    form->show();
    QApplication::setActiveWindow(form.get());
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs, std::vector<std::string>{"FlipFile|*.Flp|All Files|*.*"});
    QTest::keyClick(form->Memo1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs.back(), "Flip File|*.Flp|All Files|*.*");
}

// A name typed without an extension gets .flp or .gif; replacing a file asks; the dialogs start
// in the folder last used.
TEST_F(WindowUseTest, SaveDialogsAddTheExtensionAskBeforeReplacingAndRememberTheFolder) {
    answers = {Path("plain")};
    form->SaveAs1Click();
    EXPECT_EQ(form->FlipFileName, Path("plain.flp"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("plain.flp"))));
    EXPECT_EQ(form->OpenDialog1.InitialDir, dir.path().toStdString());
    EXPECT_EQ(form->SaveDialog2.InitialDir, dir.path().toStdString());
    EXPECT_EQ(WithDefaultExtension("/x/anim", "Gif"), "/x/anim.gif");
    EXPECT_EQ(WithDefaultExtension("/x/anim.GIF", "Gif"), "/x/anim.GIF");
    EXPECT_EQ(WithDefaultExtension("/x.d/anim", "FLP"), "/x.d/anim.flp");

    // An existing file: No shows the dialog again, Yes replaces.
    const std::string taken = Write("taken.flp", "old");
    questionAnswer = platform::mrNo;
    answers = {taken, ""};
    EXPECT_FALSE(form->SaveAs1Click());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "taken.flp already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadAll(taken), "old");
    questionAnswer = platform::mrYes;
    answers = {taken};
    EXPECT_TRUE(form->SaveAs1Click());
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_NE(ReadAll(taken), "old");
}

// The file-name panel shows the name, its hint the whole path.
TEST_F(WindowUseTest, TheFileNamePanelShowsTheName) {
    answers = {Path("shown.flp")};
    form->SaveAs1Click();
    EXPECT_EQ(form->AdvStatusBar1->Panel(2).Text, "shown.flp");
    EXPECT_EQ(form->AdvStatusBar1->Panel(2).Hint, Path("shown.flp"));
}

// Install and Uninstall add and remove the desktop menu entry, as lumsift's install mode does.
TEST_F(WindowUseTest, InstallAndUninstallTheDesktopMenuEntry) {
    QTemporaryDir home;
    const ScopedEnv data("XDG_DATA_HOME", home.filePath("data").toUtf8());
    const ScopedEnv config("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    const QString entry = QString::fromStdString(platform::TProgramManager::EntryFile("Tabulon", "Tabulon"));
    const QString menu = QString::fromStdString(platform::TProgramManager::MenuFile("Tabulon"));
    form->Install1->trigger();
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(QFile::exists(entry));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("\nName=Tabulon\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nExec=")) << text.toStdString();
    EXPECT_TRUE(QFile::exists(menu));
    EXPECT_EQ(form->StatusText(), "Tabulon was added to the desktop menu");

    questionAnswer = platform::mrNo;
    form->Uninstall1->trigger();
    EXPECT_TRUE(QFile::exists(entry));
    questionAnswer = platform::mrYes;
    form->Uninstall1->trigger();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(QFile::exists(menu));
    EXPECT_EQ(form->StatusText(), "Tabulon was removed from the desktop menu");
}

// The window grows to show the whole label; the text panel takes the width the window gains.
TEST_F(WindowUseTest, TheWindowShowsTheWholeLabel) {
    form->show();
    const int textWidth = form->Panel3->width();
    form->Edit7->SetText("200");
    EXPECT_GE(form->LabelArea->viewport()->height(), 200);
    EXPECT_EQ(form->FlipLabel2->height(), 200);
    // The test screen is 800 pixels wide.
    form->Edit6->SetText("790");
    EXPECT_GE(form->LabelArea->viewport()->width(), 790);
    EXPECT_GT(form->Panel3->width(), textWidth);
}

// Save GIF as... saves the last whole render under another name; it waits for one.
TEST_F(WindowUseTest, SaveGIFAsSavesTheLastRender) {
    form->Edit6->SetText("40");
    form->Edit7->SetText("20");
    form->Edit2->SetText("2");
    SetMemoLines(*form->Memo1, {"A"});
    for (QCheckBox* box : {form->CheckBoxMerge, form->CheckBoxCrop, form->CheckBoxPalette, form->CheckBoxSmallest})
        box->setChecked(false);
    EXPECT_FALSE(form->SaveGIFAs1->isEnabled());
    const std::string first = Path("first.gif"), second = Path("second");
    answers = {first};
    form->tbRender->click();
    EXPECT_TRUE(form->SaveGIFAs1->isEnabled());
    answers = {second};
    form->SaveGIFAs1->trigger();
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(second + ".gif")));
    EXPECT_EQ(ReadAll(second + ".gif"), ReadAll(first));
    EXPECT_EQ(form->StatusText().rfind("Wrote second.gif: 3 frames, ", 0), 0u) << form->StatusText();
}

// The menu entries that change the document or the label wait for a render to end; Stop waits
// for one to start.
TEST_F(WindowUseTest, MenuEntriesDuringARender) {
    form->Edit6->SetText("40");
    form->Edit7->SetText("20");
    form->Edit2->SetText("2");
    SetMemoLines(*form->Memo1, {"A", "B"});
    std::vector<std::string> enabled;
    form->OnRenderProgress = [&](int position, int) {
        if (position != 2) return;
        for (QAction* a : {form->New1, form->Open1, form->Font1, form->HingeColor1, form->BackColor1, form->RenderGIF1,
                           form->SaveGIFAs1})
            if (a->isEnabled()) enabled.push_back(a->text().toStdString());
        EXPECT_TRUE(form->StopRendering1->isEnabled());
        EXPECT_TRUE(form->ToolbarButton973->isEnabled());
        form->New1->trigger();
        form->Open1->trigger();
    };
    EXPECT_FALSE(form->StopRendering1->isEnabled());
    EXPECT_FALSE(form->ToolbarButton973->isEnabled());
    form->tbRender->click();
    EXPECT_EQ(enabled, std::vector<std::string>{});
    EXPECT_EQ(dialogs, std::vector<std::string>{"GIF|*.GIF|All Files|*.*"});
    EXPECT_EQ(MemoLines(*form->Memo1), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(form->New1->isEnabled());
    EXPECT_FALSE(form->StopRendering1->isEnabled());
}

}  // namespace
}  // namespace tabulon
