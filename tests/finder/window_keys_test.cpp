// The main window as users of a picture viewer expect it: keys, Enter and Tab, a window
// that grows, column widths and header clicks, masks with an extension, lumsift FILE, help.
#include <QApplication>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "finder/help.h"
#include "finder/image_form.h"
#include "finder/language.h"
#include "finder/main_form.h"
#include "finder/picture/picture_formats.h"
#include "finder_fixture.h"
#include "platform/application.h"
#include "platform/core/canvas.h"
#include "platform/shell.h"

using namespace test_util;
using lumsift::TForm1;

namespace {

void SaveBmp(const std::string& path, int w, int h, platform::TColor color) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    platform::TBitmap b(w, h, platform::TPixelFormat::pf24bit);
    b.Canvas().Brush.Color = color;
    b.Canvas().FillRect(platform::Rect(0, 0, w, h));
    b.SaveToFile(path);
}

// Pictures p0.bmp ... in a folder, the window shown, active and with its texts.
struct Window {
    TempTree tree;
    std::unique_ptr<TForm1> form;
    lumsift::TImageForm* imageForm = nullptr;
    explicit Window(int pictures) {
        lumsift::RegisterPictureFormats();
        for (int i = 0; i < pictures; ++i)
            SaveBmp(tree.Path() + "/p" + std::to_string(i) + ".bmp", 8 + i, 6, platform::TColor(0x102030 * (i + 1)));
        form = SearchIn(tree.Path());
        imageForm = new lumsift::TImageForm(form.get());
        form->ImageForm = imageForm;
        lumsift::ApplyTexts(*form, imageForm, nullptr);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    TForm1& operator*() { return *form; }
    TForm1* operator->() { return form.get(); }
    // Keys to the focused control, as typed.
    void Type(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        focus->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

// Runs `action` and reports whether the full-size window opened meanwhile (it is closed
// again); `inside` runs while it is open.
bool OpensFullSize(lumsift::TImageForm& window, const std::function<void()>& action,
                   const std::function<void()>& inside = {}) {
    bool opened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!window.isVisible()) return;
        opened = true;
        if (inside) inside();
        window.reject();
    });
    watch.start(0);
    action();
    QApplication::processEvents();
    return opened;
}

}  // namespace

// ---- Enter, Tab, arrows ----

TEST(Keys, EnterInTheMaskBoxSearches) {
    Window w(3);
    ASSERT_EQ(w->Caption(), "Lumisift");
    w->Edit2->setText("p1");
    w.Type(w->Edit2, Qt::Key_Return);
    EXPECT_EQ(w->ListBox1.Count(), 1);
    EXPECT_EQ(w->Caption(), "Lumisift. Files found: 1");
    w->Edit2->setText("*");
    w.Type(w->Edit2, Qt::Key_Enter);
    EXPECT_EQ(w->ListBox1.Count(), 3);
}

TEST(Keys, EnterInTheTableOpensThePictureFullSize) {
    Window w(3);
    w->Button2Click();
    w->Grid->setFocus();
    QTest::keyClick(w->Grid, Qt::Key_Down);
    ASSERT_EQ(w->ListBox1.ItemIndex, 1);
    QSize size;
    EXPECT_TRUE(OpensFullSize(
        *w.imageForm, [&] { QTest::keyClick(w->Grid, Qt::Key_Return); },
        [&] { size = w.imageForm->Image->size(); }));
    EXPECT_EQ(size, QSize(9, 6));  // p1.bmp
}

TEST(Keys, EnterOnAFocusedButtonPressesIt) {
    Window w(3);
    w->Button2Click();
    w.Type(w->Button6, Qt::Key_Return);
    EXPECT_EQ(w->ListBox1.ItemIndex, 1);
    w.Type(w->Button5, Qt::Key_Enter);
    EXPECT_EQ(w->ListBox1.ItemIndex, 0);
    w.Type(w->Button1, Qt::Key_Return);
    EXPECT_TRUE(w->Timer1.Enabled());
}

TEST(Keys, TabLeavesTheTableAndTheArrowsMoveInIt) {
    Window w(4);
    w->Button2Click();
    w->Grid->setFocus();
    QTest::keyClick(w->Grid, Qt::Key_Down);
    QTest::keyClick(w->Grid, Qt::Key_Down);
    EXPECT_EQ(w->ListBox1.ItemIndex, 2);
    QTest::keyClick(w->Grid, Qt::Key_Up);
    EXPECT_EQ(w->ListBox1.ItemIndex, 1);
    QTest::keyClick(w->Grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w->Grid);
    EXPECT_EQ(w->ListBox1.ItemIndex, 1);
    EXPECT_EQ(w->Caption(), "Lumisift. File: 2 from 4");
}

// Left/Right and Page Up/Down step like Previous/Next (not inside a text box), F11 opens the
// full-size view, Space starts and stops the slide show (a focused button it presses), Ctrl+F
// searches; each key is named in the hint of what it does.
TEST(Keys, WindowKeysAndTheirHints) {
    Window w(3);
    w.Type(w->Dir1, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(w->ListBox1.Count(), 3);
    const struct {
        Qt::Key key;
        int index;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1},
                 {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1}, {Qt::Key_PageUp, 0}, {Qt::Key_Left, 0}};
    for (const auto& s : steps) {
        w.Type(w->Grid, s.key);
        EXPECT_EQ(w->ListBox1.ItemIndex, s.index) << s.key;
    }
    // In the mask box the arrows move the cursor.
    w->Edit2->setText("ab");
    w->Edit2->setCursorPosition(2);
    w.Type(w->Edit2, Qt::Key_Left);
    EXPECT_EQ(w->Edit2->cursorPosition(), 1);
    EXPECT_EQ(w->ListBox1.ItemIndex, 0);

    EXPECT_TRUE(OpensFullSize(*w.imageForm, [&] { w.Type(w->Grid, Qt::Key_F11); }));

    w.Type(w->Grid, Qt::Key_Space);
    EXPECT_TRUE(w->Timer1.Enabled());
    EXPECT_TRUE(w->Button3->isEnabled());
    w.Type(w->Grid, Qt::Key_Space);
    EXPECT_FALSE(w->Timer1.Enabled());
    EXPECT_TRUE(w->Button1->isEnabled());
    w.Type(w->Button6, Qt::Key_Space);  // presses Next
    EXPECT_EQ(w->ListBox1.ItemIndex, 1);
    EXPECT_FALSE(w->Timer1.Enabled());
    w.Type(w->Edit2, Qt::Key_Space);  // typed
    EXPECT_EQ(w->Edit2->text(), "a b");

    const struct {
        QWidget* control;
        const char* key;
    } hints[] = {{w->Button5, "Left"}, {w->Button5, "Page Up"}, {w->Button6, "Right"}, {w->Button6, "Page Down"},
                 {w->Button1, "Space"}, {w->Button3, "Space"}, {w->Button2, "Ctrl+F"}, {w->Edit2, "Enter"}};
    for (const auto& h : hints)
        EXPECT_TRUE(h.control->toolTip().contains(h.key)) << h.key << " in " << h.control->toolTip().toStdString();
    for (const std::string& hint : {w->PreviewHint, w->GridHint}) {
        EXPECT_NE(hint.find("Enter"), std::string::npos) << hint;
        EXPECT_NE(hint.find("F11"), std::string::npos) << hint;
    }
}

// ---- a window that grows ----

// The window opens at its old size and may grow: the preview and the table grow with it, the
// controls on the right keep their size, the picture is drawn into the larger preview.
TEST(Resizing, ThePreviewAndTheTableGrowWithTheWindow) {
    Window w(3);
    w->Button2Click();
    EXPECT_EQ(w->size(), QSize(537, 420));
    EXPECT_EQ(w->minimumSize(), QSize(537, 420));
    EXPECT_GT(w->maximumWidth(), 537);
    const QRect button = w->Button2->geometry();
    w->resize(937, 820);
    QApplication::processEvents();
    EXPECT_EQ(w->Image1->size(), QSize(654, 480));
    EXPECT_EQ(w->Grid->geometry(), QRect(0, 506, 937, 314));
    EXPECT_EQ(w->Button2->geometry(), button.translated(400, 0));
    EXPECT_EQ(w->Button6->geometry().size(), QSize(137, 24));
    EXPECT_EQ(w->Grid->geometry().top(), w->Bevel1->geometry().bottom() + 1);
    // The first picture (8 x 6) fills the larger preview's width.
    const platform::TRect fit = lumsift::FitRect(8, 6, 654, 480);
    EXPECT_EQ(fit.Right, 640);
    const platform::TBitmap& preview = w->Image1->Bitmap();
    ASSERT_EQ(preview.Width(), 654);
    EXPECT_EQ(platform::ColorToRGB(preview.Pixel(600, 400)), platform::TColor(0x102030));
    EXPECT_EQ(platform::ColorToRGB(preview.Pixel(650, 400)), platform::clBlack);
    // The folder column takes the room.
    EXPECT_GE(w->Grid->ColWidth(0) + w->Grid->ColWidth(1) + w->Grid->ColWidth(2), w->Grid->viewport()->width());
    w->resize(537, 420);
    QApplication::processEvents();
    EXPECT_EQ(w->Image1->size(), QSize(254, 280));
    EXPECT_EQ(w->Button2->geometry(), button);
}

// Column widths fit their content: sizes show whole, their thousands grouped.
TEST(Resizing, ColumnsFitTheirContentAndSizesShowWhole) {
    TempTree t;
    const std::string name = "a-rather-long-name-for-a-picture-file.bmp";
    t.File(name, 1044054);
    t.File("b.bmp", 2);
    auto f = SearchIn(t.Path());
    f->show();
    f->Button2Click();
    QApplication::processEvents();
    ASSERT_EQ(f->ListBox1.Count(), 2);
    const QFontMetrics metrics(f->Grid->font());
    EXPECT_GE(f->Grid->ColWidth(0), metrics.horizontalAdvance(QString::fromStdString(name)));
    const int row = f->ListBox1.Items[0].find(name) != std::string::npos ? 1 : 2;
    EXPECT_EQ(f->Grid->Cell(2, row), "1044054");  // as --find prints it
    const QModelIndex size = f->Grid->model()->index(row - 1, 2);
    const auto* delegate = dynamic_cast<QStyledItemDelegate*>(f->Grid->itemDelegateForColumn(2));
    ASSERT_NE(delegate, nullptr);
    const QString shown = delegate->displayText(size.data(), QLocale());
    EXPECT_EQ(shown, "1,044,054");
    EXPECT_GE(f->Grid->ColWidth(2), metrics.horizontalAdvance(shown));
}

// A click on a column's title orders the results by it, as the ordering buttons do.
TEST(Resizing, AClickOnAColumnTitleOrdersByIt) {
    TempTree t;
    SaveBmp(t.Path() + "/b.bmp", 30, 30, platform::clWhite);
    SaveBmp(t.Path() + "/sub/a.bmp", 2, 2, platform::clWhite);
    SaveBmp(t.Path() + "/c.bmp", 10, 10, platform::clWhite);
    auto f = SearchIn(t.Path());
    f->show();
    f->Button2Click();
    QApplication::processEvents();
    auto names = [&] {
        std::string s;
        for (int r = 1; r <= f->ListBox1.Count(); ++r) s += f->Grid->Cell(0, r) + " ";
        return s;
    };
    ASSERT_EQ(names(), "b.bmp c.bmp a.bmp ");
    QHeaderView* header = f->Grid->horizontalHeader();
    const struct {
        int column;
        const char* order;
    } cases[] = {{0, "a.bmp b.bmp c.bmp "}, {2, "a.bmp c.bmp b.bmp "}, {1, "c.bmp b.bmp a.bmp "}};
    for (const auto& c : cases) {
        const QPoint at(header->sectionViewportPosition(c.column) + header->sectionSize(c.column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(names(), c.order) << c.column;
    }
    // The path list follows the table.
    EXPECT_NE(f->ListBox1.Items[0].find("/c.bmp"), std::string::npos);
}

// ---- masks with an extension ----

TEST(Mask, AnExtensionNarrowsTheTypes) {
    TempTree t;
    for (const char* name : {"holiday1.jpg", "holiday2.GIF", "holiday3.bmp", "work.jpg", "x.txt", "y.jpg.bmp"}) t.File(name);
    const struct {
        const char* mask;
        std::vector<std::string> found;
    } cases[] = {
        {"*.jpg", {"holiday1.jpg", "work.jpg"}},
        {"holiday*.gif", {"holiday2.GIF"}},
        {"*.JP?", {"holiday1.jpg", "work.jpg"}},
        {".bmp", {"holiday3.bmp", "y.jpg.bmp"}},  // no name part: "*"
        {"holiday*", {"holiday1.jpg", "holiday2.GIF", "holiday3.bmp"}},
        {"*.jpg.bmp", {"y.jpg.bmp"}},
        {"*.txt", {}},  // no picture type: the mask as typed, which finds nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        auto f = SearchIn(t.Path());
        f->Edit2->setText(c.mask);
        f->Button2Click();
        std::vector<std::string> found;
        for (int r = 1; r <= f->ListBox1.Count(); ++r) found.push_back(f->Grid->Cell(0, r));
        EXPECT_EQ(found, c.found);
    }
    // The extension narrows, it does not widen: JPGs unticked stay unsearched.
    auto f = SearchIn(t.Path());
    f->Edit2->setText("*.jpg");
    f->CheckBox3->setChecked(false);
    f->Button2Click();
    EXPECT_EQ(f->ListBox1.Count(), 0);
}

// ---- lumsift FILE ----

TEST(StartArgument, AFileOpensItsFolderSearchesItAndShowsTheFile) {
    Desktop desktop;
    TempTree t;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "sub/d.bmp"}) {
        SaveBmp(t.Path(name), 4, 4, platform::clWhite);
    }
    TForm1 f;
    f.OpenArgument(t.Path("b.bmp"));
    EXPECT_EQ(f.Dir1->Directory(), t.Path());
    QApplication::processEvents();  // the search runs once the window's loop turns
    EXPECT_EQ(f.ListBox1.Count(), 3);
    EXPECT_FALSE(f.CheckBox1->isChecked());
    EXPECT_EQ(f.ListBox1.ItemIndex, 1);
    EXPECT_EQ(f.Caption(), "Lumisift. File: 2 from 3");
    EXPECT_EQ(f.PreviewPath(), t.Path("b.bmp"));

    // A folder only opens; a picture the search does not list is shown all the same.
    TForm1 g;
    g.OpenArgument(t.Path("sub"));
    QApplication::processEvents();
    EXPECT_EQ(g.Dir1->Directory(), t.Path("sub"));
    EXPECT_EQ(g.ListBox1.Count(), 0);
    TForm1 h;
    h.CheckBox4->setChecked(false);
    h.OpenArgument(t.Path("c.bmp"));
    QApplication::processEvents();
    EXPECT_EQ(h.ListBox1.Count(), 0);
    EXPECT_EQ(h.PreviewPath(), t.Path("c.bmp"));
    EXPECT_TRUE(desktop.shown.empty());
}

// ---- help ----

// Without a web address, Homepage and Support (and the about box's lines) open the installed
// README, or the build tree's; with none found they say so.
TEST(Help, HomepageAndSupportOpenTheInstalledReadme) {
    TempTree t;
    t.File("usr/bin/lumsift");
    const std::string readme = t.File("usr/share/doc/lumsift-tabulon/README.md");
    t.File("build/lumsift");
    const std::string source = t.File("README.md");
    EXPECT_EQ(lumsift::HelpFile(t.Path("usr/bin")), readme);
    t.File("usr/libexec/lumsift/lumsift-window");
    EXPECT_EQ(lumsift::HelpFile(t.Path("usr/libexec/lumsift")), readme);
    EXPECT_EQ(lumsift::HelpFile(t.Path("build")), source);
    t.Dir("other/bin");
    EXPECT_EQ(lumsift::HelpFile(t.Path("other/bin")), "");

    Desktop desktop;
    TForm1 f;
    f.ProgramFolder = t.Path("usr/bin");
    f.SpeedButton3->click();
    f.SpeedButton4->click();
    EXPECT_EQ(desktop.opened, (std::vector<std::string>{readme, readme}));
    EXPECT_TRUE(desktop.shown.empty());
    f.ProgramFolder = t.Path("other/bin");
    f.SpeedButton3->click();
    EXPECT_EQ(desktop.shown, std::vector<std::string>{"No help is installed (README.md)"});
    EXPECT_EQ(desktop.opened.size(), 2u);
}
