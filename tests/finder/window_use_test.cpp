// The main window used as a person uses it: searches one after another,
// clicks on the table and the folder list while a walk runs.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "finder/image_form.h"
#include "finder/main_form.h"
#include "finder/picture/picture_formats.h"
#include "finder_fixture.h"
#include "platform/application.h"
#include "platform/core/canvas.h"

using namespace test_util;
using lumsift::TForm1;

namespace {

// Ten pictures in ten folders: a GIF, two BMPs and seven JPGs.
struct TenFolders {
    TempTree tree;
    std::unique_ptr<TForm1> form;
    std::time_t clock = 1000;
    TenFolders() {
        const char* ext[10] = {"gif", "bmp", "bmp", "jpg", "jpg", "jpg", "jpg", "jpg", "jpg", "jpg"};
        for (int i = 0; i < 10; ++i) tree.File("d" + std::to_string(i) + "/f" + std::to_string(i) + "." + ext[i]);
        form = SearchIn(tree.Path());
        // Every directory sees a new second: the walk yields every second level.
        form->Clock = [this] { return clock++; };
        form->show();
        QApplication::processEvents();
    }
};

QPoint CellCentre(TForm1& f, int row, int col) {
    return f.Grid->visualRect(f.Grid->model()->index(row - 1, col)).center();
}

void ClickButton(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }

}  // namespace

// A second search finding fewer files than the selected row ends in the state
// the number of its results gives.
TEST(SecondSearch, FewerResultsThanTheSelectedRow) {
    struct Case {
        std::vector<QCheckBox* TForm1::*> untick;
        int results;
    } cases[] = {{{&TForm1::CheckBox3}, 3},
                 {{&TForm1::CheckBox3, &TForm1::CheckBox2}, 2},
                 {{&TForm1::CheckBox3, &TForm1::CheckBox4}, 1},
                 {{&TForm1::CheckBox2, &TForm1::CheckBox3, &TForm1::CheckBox4, &TForm1::CheckBox5}, 0}};
    // With progress steps (the table is redrawn while rows go) and without
    // (a walk too quick for one).
    for (bool steps : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.results) + (steps ? " results, with progress steps" : " results, no step"));
        MessageBoxes log;
        TenFolders t;
        TForm1& f = *t.form;
        if (!steps) f.Clock = [] { return std::time_t(5); };
        ClickButton(f.Button2);
        ASSERT_EQ(f.ListBox1.Count(), 10);
        for (int i = 0; i < 7; ++i) ClickButton(f.Button6);
        ASSERT_EQ(f.Caption(), "Lumisift. File: 8 from 10");
        for (auto box : c.untick) QTest::mouseClick(f.*box, Qt::LeftButton, {}, QPoint(5, (f.*box)->height() / 2));
        ClickButton(f.Button2);
        QApplication::processEvents();

        const int n = c.results;
        EXPECT_TRUE(log.shown.empty()) << log.shown.front();
        EXPECT_EQ(f.Caption(), "Lumisift. Files found: " + std::to_string(n));
        EXPECT_EQ(f.ListBox1.Count(), n);
        EXPECT_EQ(f.Grid->RowCount(), std::max(2, n + 1));
        EXPECT_EQ(f.Grid->model()->rowCount(), std::max(1, n));
        EXPECT_EQ(f.ListBox1.ItemIndex, n > 0 ? 0 : -1);
        EXPECT_EQ(f.Grid->Row(), 1);
        EXPECT_EQ(f.Grid->currentIndex().row(), 0);
        EXPECT_EQ(f.Button1->isEnabled(), n > 0);
        EXPECT_FALSE(f.Button5->isEnabled());
        EXPECT_EQ(f.Button6->isEnabled(), n >= 2);
        EXPECT_EQ(f.Button7->isEnabled(), n >= 2);
        if (n > 0)
            EXPECT_EQ(f.Image1->toolTip().section('\n', 0, 0).toStdString(), f.ListBox1.Items[0]);
        else
            EXPECT_EQ(f.Grid->Cell(0, 1), "");
    }
}

// Remembers how many rows the table's view had when it last painted.
struct PaintWatch : QObject {
    QAbstractItemModel* model;
    int paintedRows = -1;
    explicit PaintWatch(QAbstractItemModel* m) : model(m) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) paintedRows = model->rowCount();
        return false;
    }
};

// Whenever the walk lets the window repaint, the table paints the rows the
// caption counts (and the blank row below them), nothing of the search before.
TEST(SecondSearch, TheTableIsRepaintedWithTheNewRowsAtEveryProgressStep) {
    TenFolders t;
    TForm1& f = *t.form;
    ClickButton(f.Button2);
    f.CheckBox3->setChecked(false);
    PaintWatch watch(f.Grid->model());
    f.Grid->viewport()->installEventFilter(&watch);
    std::vector<std::string> seen;
    std::string lastCaption = f.Caption();
    f.Dir1->OnChange = [&] {
        f.Dir1Change();
        // The first change after a progress step: what did the table paint?
        if (!f.Searching() || f.Caption() == lastCaption) return;
        lastCaption = f.Caption();
        const std::string prefix = "Lumisift. Files found: ";
        if (lastCaption.rfind(prefix, 0) != 0) return;
        const int found = std::stoi(lastCaption.substr(prefix.size()));
        seen.push_back(std::to_string(found) + " found, " + std::to_string(watch.paintedRows) + " rows painted");
        EXPECT_EQ(watch.paintedRows, found + 1) << lastCaption;
    };
    ClickButton(f.Button2);
    EXPECT_FALSE(seen.empty());
    f.Grid->viewport()->removeEventFilter(&watch);
}

// A click on the highlighted row shows that row's picture again.
TEST(ResultClicks, TheHighlightedRowShowsItsPicture) {
    TenFolders t;
    TForm1& f = *t.form;
    f.PreviewHint = "hint";
    ClickButton(f.Button2);
    ASSERT_EQ(f.Grid->Row(), 1);
    // Something else on the preview, as after a search that ended in an error.
    f.Image1->Canvas().Brush.Color = platform::clRed;
    f.Image1->Canvas().FillRect(platform::Rect(0, 0, 254, 280));
    f.Image1->setToolTip("");
    f.SetCaption("Lumisift. Files found: 10");
    QTest::mouseClick(f.Grid->viewport(), Qt::LeftButton, {}, CellCentre(f, 1, 0));
    EXPECT_EQ(f.Caption(), "Lumisift. File: 1 from 10");
    EXPECT_EQ(f.Image1->toolTip().toStdString(), f.ListBox1.Items[0] + "\nhint");
    EXPECT_NE(platform::ColorToRGB(f.Image1->Bitmap().Pixel(10, 10)), platform::clRed);
    // And a click on another row, by mouse and by keyboard.
    QTest::mouseClick(f.Grid->viewport(), Qt::LeftButton, {}, CellCentre(f, 4, 1));
    EXPECT_EQ(f.Caption(), "Lumisift. File: 4 from 10");
    QTest::keyClick(f.Grid, Qt::Key_Down);
    EXPECT_EQ(f.Caption(), "Lumisift. File: 5 from 10");
    EXPECT_EQ(f.ListBox1.ItemIndex, 4);
}

// The folder list and the drive box do not act while a walk runs.
TEST(SearchRunning, FolderListAndDriveBoxDoNotMoveTheWalk) {
    struct Case {
        const char* name;
        std::function<void(TForm1&)> act;
    } cases[] = {
        {"double-click on the root entry",
         [](TForm1& f) {
             QApplication::processEvents();
             const QRect r = f.Dir1->visualRect(f.Dir1->model()->index(0, 0));
             QTest::mouseDClick(f.Dir1->viewport(), Qt::LeftButton, {}, r.center());
         }},
        {"Enter on the root entry",
         [](TForm1& f) {
             f.Dir1->setCurrentIndex(f.Dir1->model()->index(0, 0));
             QTest::keyClick(f.Dir1, Qt::Key_Return);
         }},
        {"choosing the drive", [](TForm1& f) { emit f.DriveComboBox1->activated(f.DriveComboBox1->findText("/")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxes log;
        TenFolders t;
        TForm1& f = *t.form;
        int changes = 0;
        f.Dir1->OnChange = [&] {
            f.Dir1Change();
            if (++changes == 4) QTimer::singleShot(0, &f, [&] { c.act(f); });
        };
        ClickButton(f.Button2);
        EXPECT_TRUE(log.shown.empty());
        EXPECT_EQ(f.ListBox1.Count(), 10);
        EXPECT_EQ(f.Dir1->Directory(), t.tree.Path());
        EXPECT_EQ(f.Caption(), "Lumisift. Files found: 10");
    }
}

// ---- choosing a folder ----

TEST(ChoosingAFolder, EnterOnTheFolderListOpensTheSelectedFolder) {
    TempTree t;
    t.Dir("alpha");
    t.Dir("beta");
    auto f = SearchIn(t.Path());
    f->show();
    QApplication::processEvents();
    const int beta = f->Dir1->ItemIndex() + 2;
    ASSERT_EQ(f->Dir1->Item(beta), "beta");
    f->Dir1->setCurrentIndex(f->Dir1->model()->index(beta, 0));
    QTest::keyClick(f->Dir1, Qt::Key_Return);
    EXPECT_EQ(f->Dir1->Directory(), t.Path("beta"));
    // The first entry is the root.
    f->Dir1->setCurrentIndex(f->Dir1->model()->index(0, 0));
    QTest::keyClick(f->Dir1, Qt::Key_Enter);
    EXPECT_EQ(f->Dir1->Directory(), "/");
}

TEST(ChoosingAFolder, DroppingAFolderOrAFileOpensItsFolder) {
    TempTree t;
    t.Dir("dropped");
    const std::string file = t.File("other/p.gif");
    auto f = SearchIn(t.Path());
    auto drop = [&](const std::string& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.get(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << path;
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.get(), &event);
    };
    drop(t.Path("dropped"));
    EXPECT_EQ(f->Dir1->Directory(), t.Path("dropped"));
    drop(file);
    EXPECT_EQ(f->Dir1->Directory(), t.Path("other"));
}

TEST(ChoosingAFolder, AFolderThatCannotBeOpenedIsReportedNotThrownThroughTheList) {
    MessageBoxes log;
    TempTree t;
    t.Dir("gone");
    auto f = SearchIn(t.Path());
    f->show();
    QApplication::processEvents();
    std::filesystem::remove(t.Path("gone"));
    const int gone = f->Dir1->ItemIndex() + 1;
    QTest::mouseDClick(f->Dir1->viewport(), Qt::LeftButton, {}, f->Dir1->visualRect(f->Dir1->model()->index(gone, 0)).center());
    EXPECT_EQ(log.shown, std::vector<std::string>{"Invalid filename."});
    EXPECT_EQ(f->Dir1->Directory(), t.Path());
}

// ---- small things ----

TEST(FirstLook, TheTableShowsItsOneEmptyRow) {
    TForm1 f;
    EXPECT_EQ(f.Grid->RowCount(), 2);
    EXPECT_EQ(f.Grid->model()->rowCount(), 1);
}
