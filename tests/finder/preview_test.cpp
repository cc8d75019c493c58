// The preview fit, the fallback picture, selection, slide show, full-size
// view and the desktop hand-offs of the result table.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

#include "finder/image_form.h"
#include "finder/main_form.h"
#include "finder/picture/assets.h"
#include "finder_fixture.h"
#include "platform/application.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/gui/qt_image.h"
#include "platform/shell.h"

using namespace test_util;
using lumsift::TForm1;
using platform::TColor;

namespace {

// Drives the main form through its handlers and through synthetic mouse events, then checks the
// preview's pixels, the hints, the caption and the buttons. Most tests write small one-colour BMPs
// to a temporary folder and search it, so that a single pixel tells which file is shown. The
// selection is a list index from 0, while the grid row and the number in the caption count from 1.
// A Desktop object collects messages and requests to open files, and has to exist before the
// action that causes them. The command line test runs the program and reads back the picture it
// writes.
constexpr TColor kWhite = platform::clWhite, kBlack = platform::clBlack;

// Saves a w x h 24-bit BMP whose pixel (x, y) is paint(x, y).
std::string SaveBmp(TempTree& t, const std::string& relative, int w, int h, const std::function<TColor(int, int)>& paint) {
    // The file is created empty just to get its path, then overwritten by the bitmap.
    const std::string path = t.File(relative, 0);
    platform::TBitmap b(w, h, platform::TPixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, paint(x, y));
    b.SaveToFile(path);
    return path;
}

std::string SaveBmp(TempTree& t, const std::string& relative, int w, int h, TColor color) {
    return SaveBmp(t, relative, w, h, [color](int, int) { return color; });
}

// The first pixel of the preview that differs from `expected`, as "x,y" ("" when
// none); pixels where `expected` gives nothing are not checked.
std::string FirstMismatch(TForm1& f, const std::function<std::optional<TColor>(int, int)>& expected) {
    // The scan covers the preview's fixed 254 x 280 pixels row by row, so the mismatch reported is
    // the topmost one, and the leftmost in its row.
    platform::TBitmap& b = f.Image1->Bitmap();
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 254; ++x) {
            const std::optional<TColor> e = expected(x, y);
            // Only the actual pixel goes through ColorToRGB, so the callback has to return plain
            // RGB values; a system colour would not match.
            if (e && platform::ColorToRGB(b.Pixel(x, y)) != *e) return std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

std::string Hint(QWidget* w) { return w->toolTip().toStdString(); }

const std::string kGridHint = "Click twice to view image/directory in your viewer\nClick right to copy file's path to clipboard";
const std::string kPreviewHint = "Click twice to see picture in full size";

// A finished search over `count` small pictures p00.bmp, p01.bmp, ...
struct Results {
    // Declared before the form so that it is destroyed after it: the folder outlives the form that
    // reads from it.
    TempTree tree;
    std::unique_ptr<TForm1> form;
    // Two digits keep name order equal to number order. Each step adds 0x10 to every channel, so
    // the greys stay clean up to 15 pictures (0xF0); a sixteenth would overflow the channels.
    explicit Results(int count) {
        for (int i = 0; i < count; ++i)
            SaveBmp(tree, "p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bmp", 4, 4, TColor(0x101010 * (i + 1)));
        form = SearchIn(tree.Path());
        // The hints are set before the search, because selecting a result builds the tooltips from
        // them.
        form->GridHint = kGridHint;
        form->PreviewHint = kPreviewHint;
        form->Button2Click();
    }
    std::string PathOf(int i) const { return form->ListBox1.Items.at(size_t(i)); }
};

// Clicks the cell (row, col) of the result table.
void ClickCell(TForm1& f, int row, int col) {
    // Cell positions are known only once the window is shown and laid out, hence the show and the
    // event processing before the rectangle is asked for.
    if (!f.isVisible()) f.show();
    QApplication::processEvents();
    // `row` counts the heading as row 0, as the grid does, but the model starts at the first
    // result, hence row - 1.
    const QPoint at = f.Grid->visualRect(f.Grid->model()->index(row - 1, col)).center();
    QTest::mouseClick(f.Grid->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// ---- fit ----

struct FitCase {
    // The picture's size and the rectangle it should fill. The pixel check looks at Right and
    // Bottom only, so a case needs a rectangle that starts at (0, 0).
    int w, h;
    platform::TRect rect;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, RectangleAndDrawnPixelsOfAWhitePicture) {
    const FitCase c = GetParam();
    // The rectangle is checked by itself first, then the pixels drawn, so a failure tells wrong
    // arithmetic from wrong drawing.
    const platform::TRect r = lumsift::FitRect(c.w, c.h, 254, 280);
    EXPECT_EQ(std::tie(r.Left, r.Top, r.Right, r.Bottom), std::tie(c.rect.Left, c.rect.Top, c.rect.Right, c.rect.Bottom));

    TempTree t;
    const std::string path = SaveBmp(t, "white.bmp", c.w, c.h, kWhite);
    TForm1 f;
    f.Image1->Canvas().Brush.Color = platform::clRed;  // leftovers of an earlier picture
    f.Image1->Canvas().FillRect(platform::Rect(0, 0, 254, 280));
    f.ShowPreview(path);
    EXPECT_EQ(f.LastPreviewError, "");
    // White inside the rectangle and black outside it; any red left over means the preview was not
    // cleared before drawing.
    EXPECT_EQ(FirstMismatch(f, [&](int x, int y) -> std::optional<TColor> { return x < c.rect.Right && y < c.rect.Bottom ? kWhite : kBlack; }), "");
}

// The smaller of the two scales wins. For 640 x 480 the width decides: 480 * 254 / 640 = 190.5,
// cut to 190. For 100 x 400 the height decides, and an exact 70 becomes 69.
INSTANTIATE_TEST_SUITE_P(Preview, Fit,
                         ::testing::Values(FitCase{1000, 500, {0, 0, 254, 127}}, FitCase{640, 480, {0, 0, 254, 190}},
                                           FitCase{254, 280, {0, 0, 254, 280}}, FitCase{16, 16, {0, 0, 254, 254}},
                                           // 280 / 400 and 254 / 40 are held slightly low, so the products truncate down.
                                           FitCase{100, 400, {0, 0, 69, 280}}, FitCase{40, 20, {0, 0, 254, 126}}),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and needs them unique, so two cases of equal size would
                             // clash.
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST(Preview, DrawsUprightAndUnmirroredFromTheTopLeft) {
    TempTree t;
    // Quadrants: red, green above; blue, white below.
    const TColor q[4] = {platform::clRed, platform::clLime, platform::clBlue, kWhite};
    // The index is 2 for the lower half plus 1 for the right half, so (5, 15) gives q[2], blue.
    // Four different colours reveal a flip in either direction, which a plain picture would hide.
    const std::string path = SaveBmp(t, "q.bmp", 40, 20, [&](int x, int y) { return q[(y >= 10) * 2 + (x >= 20)]; });
    TForm1 f;
    f.ShowPreview(path);  // 254 x 126; the seams may go either way
    EXPECT_EQ(FirstMismatch(f,
                            [&](int x, int y) -> std::optional<TColor> {
                                if (y >= 126) return kBlack;
                                // The colours meet near x = 20 * 254 / 40 = 127 and y = 63; one
                                // pixel either side of each is left unchecked, since rounding
                                // decides which colour it gets.
                                if (std::abs(x - 127) <= 1 || std::abs(y - 63) <= 1) return std::nullopt;
                                return q[(y > 63) * 2 + (x > 127)];
                            }),
              "");
}

// ---- the fallback picture ----

TEST(Preview, FilesThatCannotBeShownGiveTheFallbackSilently) {
    TempTree t;
    // Three ways to fail: text under a picture extension, an empty file, and an extension that is
    // not known. The fourth file is a good picture.
    const std::string files[] = {t.File("notes.jpg", 200), t.File("empty.gif", 0), t.File("odd.xyz", 54),
                                 SaveBmp(t, "fine.bmp", 3, 3, kWhite)};
    std::ofstream(files[0]) << "this is only text, not a picture\n";
    Desktop desktop;
    TForm1 f;
    f.GridHint = kGridHint;
    f.PreviewHint = kPreviewHint;
    // The fallback is as large as the preview itself, so it can be compared pixel for pixel
    // without scaling.
    const platform::TBitmap fallback = lumsift::LoadAssetBitmap("bad_file.bmp");
    ASSERT_EQ(fallback.Width(), 254);
    ASSERT_EQ(fallback.Height(), 280);
    for (const std::string& file : {files[0], files[1], files[2]}) {
        SCOPED_TRACE(file);
        f.ShowPreview(files[3]);  // something else on the preview first
        f.ShowPreview(file);
        EXPECT_NE(f.LastPreviewError, "");
        EXPECT_EQ(FirstMismatch(f, [&](int x, int y) -> std::optional<TColor> { return platform::ColorToRGB(fallback.Pixel(x, y)); }), "");
        // The hints still name the file that was asked for, although another picture stands in for
        // it.
        EXPECT_EQ(Hint(f.Image1), file + "\n" + kPreviewHint);
        EXPECT_EQ(Hint(f.Grid), file + "\n" + kGridHint);
        ASSERT_NE(f.PreviewPicture, nullptr);
        EXPECT_EQ(f.PreviewPicture->Width(), 254);
    }
    // The reasons went to LastPreviewError alone; no message was shown.
    EXPECT_TRUE(desktop.shown.empty());
}

// ---- selection ----

TEST(Selection, ButtonsGridRowAndCaptionFollowTheEntry) {
    Results r(12);
    TForm1& f = *r.form;
    // Moves the grid to column 1 first. In column 0 the later check could not tell a kept column
    // from one reset to the start.
    ClickCell(f, 1, 1);  // a cell of the directory column
    struct Case {
        int k;
        bool previous, next;
    } cases[] = {{0, false, true}, {2, true, true}, {10, true, true}, {11, true, false}, {5, true, true}};
    // The entries are visited in jumps, with both ends and their inner neighbours among them, so
    // the buttons must follow the entry and not the last step.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        f.ListBox1.ItemIndex = c.k;
        f.ListBox1Click();
        EXPECT_EQ(f.Button5->isEnabled(), c.previous);
        EXPECT_EQ(f.Button6->isEnabled(), c.next);
        EXPECT_EQ(f.Grid->Row(), c.k + 1);
        EXPECT_EQ(f.Grid->Col(), 1);  // the column stays
        EXPECT_EQ(f.Caption(), "Lumisift. File: " + std::to_string(c.k + 1) + " from 12");
        EXPECT_EQ(Hint(f.Image1), r.PathOf(c.k) + "\n" + kPreviewHint);
        // A square picture fills 254 x 254, so (100, 100) lies well inside it, and the grey
        // identifies entry k.
        EXPECT_EQ(platform::ColorToRGB(f.Image1->Bitmap().Pixel(100, 100)), TColor(0x101010 * (c.k + 1)));
    }
    EXPECT_EQ(r.PathOf(2), r.tree.Path() + "/p02.bmp");
}

TEST(Selection, OneResultAndNoResults) {
    Results one(1);
    one.form->ListBox1Click();
    EXPECT_FALSE(one.form->Button5->isEnabled());
    EXPECT_FALSE(one.form->Button6->isEnabled());
    EXPECT_EQ(one.form->Caption(), "Lumisift. File: 1 from 1");

    TForm1 none;
    // Enabled by hand so that the checks below show ListBox1Click turning them off, not just their
    // starting state.
    none.Button5->setEnabled(true);
    none.Button6->setEnabled(true);
    none.ListBox1Click();
    EXPECT_FALSE(none.Button5->isEnabled());
    EXPECT_FALSE(none.Button6->isEnabled());
    EXPECT_EQ(none.Caption(), "Lumisift");
    EXPECT_EQ(Hint(none.Image1), "");
}

TEST(Selection, GridClickAndThePreviousAndNextButtons) {
    Results r(4);
    TForm1& f = *r.form;
    ClickCell(f, 3, 0);
    EXPECT_EQ(f.ListBox1.ItemIndex, 2);
    EXPECT_EQ(f.Caption(), "Lumisift. File: 3 from 4");
    EXPECT_EQ(Hint(f.Grid), r.PathOf(2) + "\n" + kGridHint);

    // Going past either end stays there: the second step forward remains at 3, the last step back
    // at 0. The handlers are called directly because a disabled button would swallow the click
    // before the limit was reached.
    const std::pair<void (TForm1::*)(), int> steps[] = {{&TForm1::Button6Click, 3}, {&TForm1::Button6Click, 3},
                                                        {&TForm1::Button5Click, 2}, {&TForm1::Button5Click, 1},
                                                        {&TForm1::Button5Click, 0}, {&TForm1::Button5Click, 0}};
    for (auto [step, k] : steps) {
        (f.*step)();
        EXPECT_EQ(f.ListBox1.ItemIndex, k);
        EXPECT_EQ(f.Grid->Row(), k + 1);
        EXPECT_EQ(f.Caption(), "Lumisift. File: " + std::to_string(k + 1) + " from 4");
        EXPECT_EQ(f.Button5->isEnabled(), k > 0);
        EXPECT_EQ(f.Button6->isEnabled(), k < 3);
    }
}

// ---- slide show ----

TEST(SlideShow, StartTicksWrapAndStop) {
    Results r(3);
    TForm1& f = *r.form;
    EXPECT_EQ(f.Timer1.Interval(), 1001);
    EXPECT_EQ(f.Edit1->text(), "1000");
    EXPECT_FALSE(f.Timer1.Enabled());
    f.Button1Click();
    EXPECT_TRUE(f.Timer1.Enabled());
    EXPECT_FALSE(f.Button1->isEnabled());
    EXPECT_TRUE(f.Button3->isEnabled());

    std::vector<std::string> captions;
    for (int tick = 0; tick < 4; ++tick) {
        // The tick handler is called directly, so the test neither waits for the timer nor depends
        // on its timing. From entry 1 of 3, four ticks give 2, 3, 1, 2, which includes the wrap.
        f.Timer1Timer();
        captions.push_back(f.Caption());
        EXPECT_EQ(Hint(f.Image1), r.PathOf(f.ListBox1.ItemIndex) + "\n" + kPreviewHint);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Lumisift. File: 2 from 3", "Lumisift. File: 3 from 3",
                                                  "Lumisift. File: 1 from 3", "Lumisift. File: 2 from 3"}));
    // Stepping by hand while it runs; the next tick goes on from there.
    f.Button5Click();
    // The step back went from entry 2 to entry 1, so this tick has to land on 2; a show with a
    // position of its own would be at 3.
    f.Timer1Timer();
    EXPECT_EQ(f.Caption(), "Lumisift. File: 2 from 3");
    EXPECT_TRUE(f.Timer1.Enabled());

    f.Button3Click();
    EXPECT_FALSE(f.Timer1.Enabled());
    EXPECT_TRUE(f.Button1->isEnabled());
    EXPECT_FALSE(f.Button3->isEnabled());
}

TEST(SlideShow, EveryTickReadsTheFileAgain) {
    Results r(1);
    TForm1& f = *r.form;
    // With one result a tick wraps to the same entry. The file turns from grey to red under an
    // unchanged name, so a picture kept from the search would still show grey.
    SaveBmp(r.tree, "p00.bmp", 4, 4, platform::clRed);
    f.Timer1Timer();
    EXPECT_EQ(f.Caption(), "Lumisift. File: 1 from 1");
    EXPECT_EQ(platform::ColorToRGB(f.Image1->Bitmap().Pixel(10, 10)), platform::clRed);
}

// Set takes a whole number of 1 ms or more; anything else is refused with a word and the
// interval stays (0 used to start a slide show that never moved).
TEST(SlideShow, SetTakesOnlyAnIntervalOfOneMillisecondOrMore) {
    Desktop desktop;
    platform::Application().Title = "Lumisift";
    TForm1 f;
    f.Edit1->setText("abc");
    // A direct call lets the exception out, where its text can be read. The click further down
    // takes the same error through the display, which ends the message with a full stop.
    try {
        f.Button4Click();
        ADD_FAILURE() << "no error";
    } catch (const platform::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(f.Timer1.Interval(), 1001);
    // The rows run in order on one form and build on each other: "0" leaves 1001 at first, but
    // leaves 1 at the end, since "1" was accepted just before.
    const struct {
        const char* text;
        int64_t interval;  // after Set
        const char* message;
    } cases[] = {
        {"abc", 1001, "'abc' is not a valid integer value."},
        {"0", 1001, "'0' is not a valid interval: 1 ms or more."},
        {"-1", 1001, "'-1' is not a valid interval: 1 ms or more."},
        {"250", 250, nullptr},
        {"1", 1, nullptr},
        {"0", 1, "'0' is not a valid interval: 1 ms or more."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each row so that a message left from the row before cannot satisfy the
        // check.
        desktop.shown.clear();
        f.Edit1->setText(c.text);
        f.Button4->click();  // through the standard error display
        EXPECT_EQ(f.Timer1.Interval(), c.interval);
        EXPECT_EQ(desktop.shown, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // A refused interval leaves a slide show that moves.
    Results r(3);
    TForm1& g = *r.form;
    g.Edit1->setText("0");
    g.Button4->click();
    g.Button1->click();
    EXPECT_TRUE(g.Timer1.Enabled());
    EXPECT_GT(g.Timer1.Interval(), 0);
    // Asks the underlying Qt timer as well, since the form's own flag could say enabled while
    // nothing is running.
    EXPECT_TRUE(g.Timer1.Native().isActive());
}

// A search that finds nothing empties the preview: no picture, no path in the hints.
TEST(Preview, ASearchWithoutResultsEmptiesIt) {
    Results r(2);
    TForm1& f = *r.form;
    // The preview must show something first, or the black expected below would prove nothing.
    ASSERT_NE(platform::ColorToRGB(f.Image1->Bitmap().Pixel(100, 100)), kBlack);
    f.Edit2->setText("nothing-like-this");
    f.Button2Click();
    ASSERT_EQ(f.ListBox1.Count(), 0);
    EXPECT_EQ(FirstMismatch(f, [](int, int) -> std::optional<TColor> { return kBlack; }), "");
    EXPECT_EQ(Hint(f.Image1), "");
    EXPECT_EQ(Hint(f.Grid), "");
    EXPECT_EQ(f.PreviewPath(), "");
    EXPECT_EQ(f.Caption(), "Lumisift. Files found: 0");
}

// ---- full-size view ----

TEST(FullSize, ErrorsOfTheLoaderAreShownAndTheWindowStaysClosed) {
    Desktop desktop;
    TempTree t;
    TForm1 f;
    lumsift::TImageForm imageForm(&f);
    f.ImageForm = &imageForm;
    // Set by the watcher when it sees the window, so the test can fail on it after the
    // double-click has returned.
    bool opened = false;
    // Closes the window should it open, so a fault cannot hang the test.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (imageForm.isVisible()) {
            opened = true;
            imageForm.reject();
        }
    });
    // An interval of 0 fires whenever the event loop is idle, including the nested loop of a modal
    // window, which is where the watcher would be needed.
    watch.start(0);
    // Nothing has been previewed yet, so the path is empty and the message names an empty
    // extension, "(.)".
    f.Image1->OnDblClick();
    f.PreviewHint = kPreviewHint;
    f.ShowPreview(t.File("odd.xyz", 10));
    f.Image1->OnDblClick();
    EXPECT_EQ(desktop.shown,
              (std::vector<std::string>{"Unknown picture file extension (.)", "Unknown picture file extension (.xyz)"}));
    EXPECT_FALSE(opened);
}

TEST(FullSize, ShowsThePictureAtItsOwnSize) {
    Desktop desktop;
    TempTree t;
    TForm1 f;
    lumsift::TImageForm imageForm(&f);
    f.ImageForm = &imageForm;
    f.PreviewHint = kPreviewHint;
    // Wider than the 254 pixels of the preview, so a window sized from the fitted picture would
    // not pass.
    f.ShowPreview(SaveBmp(t, "wide.bmp", 300, 120, platform::clBlue));
    QSize client;
    // Queued before the double-click because that call returns only when the view closes. The
    // callback runs inside the view's own event loop, notes the size while it is open, then closes
    // it.
    QTimer::singleShot(0, &imageForm, [&] {
        client = imageForm.size();
        imageForm.reject();
    });
    f.Image1->OnDblClick();
    EXPECT_EQ(client, QSize(300, 120));
    EXPECT_EQ(imageForm.Image->size(), QSize(300, 120));
    EXPECT_TRUE(desktop.shown.empty());
}

// ---- desktop hand-offs ----

TEST(ResultTable, DoubleClickOpensTheFileOrItsFolderByColumn) {
    TempTree t;
    SaveBmp(t, "a.bmp", 2, 2, kWhite);
    SaveBmp(t, "sub/b.bmp", 2, 2, kWhite);
    auto f = SearchIn(t.Path());
    f->Button2Click();
    Desktop desktop;
    struct Case {
        int col;
        std::vector<std::string> opened;
    } cases[] = {{0, {t.Path() + "/sub/b.bmp"}}, {1, {t.Path() + "/sub/"}}, {2, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        desktop.opened.clear();
        // Row 2 is sub/b.bmp, since the files of the searched folder come before those of its
        // subfolder. Column 0 opens the file, column 1 its folder, and the size column nothing.
        ClickCell(*f, 2, c.col);
        f->Grid->OnDblClick();
        EXPECT_EQ(desktop.opened, c.opened);
    }
    TForm1 empty;
    empty.Grid->OnDblClick();
    EXPECT_TRUE(desktop.opened.empty());
}

// A right-click copies the path of the row under the pointer, says so in the caption, and
// leaves the selection; a click outside the rows copies nothing.
TEST(ResultTable, RightClickCopiesThePathOfTheRowClickedAndSaysSo) {
    Results r(3);
    TForm1& f = *r.form;
    f.show();
    QApplication::processEvents();
    f.ListBox1.ItemIndex = 1;
    f.ListBox1Click();
    platform::SetClipboardText("before");
    // Stops here if the clipboard does not hold text on this platform, as the later comparisons
    // would then fail for an unrelated reason.
    ASSERT_EQ(platform::ClipboardText(), "before") << "no clipboard on this platform";

    // Sends the press and the release straight to the viewport, the widget that receives a table's
    // mouse events. A right-click can thus be tested at any point, even one outside the rows.
    auto press = [&](Qt::MouseButton button, QPoint at) {
        QMouseEvent e(QEvent::MouseButtonPress, at, f.Grid->viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(f.Grid->viewport(), &e);
        QMouseEvent up(QEvent::MouseButtonRelease, at, f.Grid->viewport()->mapToGlobal(at), button, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(f.Grid->viewport(), &up);
    };
    auto row = [&](int row) { return f.Grid->visualRect(f.Grid->model()->index(row - 1, 1)).center(); };
    // Neither row is the selected one, row 2, so copying the current entry instead of the one
    // under the pointer would fail.
    for (int clicked : {3, 1}) {
        SCOPED_TRACE(clicked);
        press(Qt::RightButton, row(clicked));
        EXPECT_EQ(platform::ClipboardText(), r.PathOf(clicked - 1));
        EXPECT_EQ(f.Caption(), "Lumisift. Copied to the clipboard: " + r.PathOf(clicked - 1));
        EXPECT_EQ(f.ListBox1.ItemIndex, 1);
        EXPECT_EQ(f.Grid->Row(), 2);
    }

    platform::SetClipboardText("before");
    // Three pixels above the lower edge, where three short rows do not reach.
    press(Qt::RightButton, QPoint(5, f.Grid->viewport()->height() - 3));  // below the last row
    EXPECT_EQ(platform::ClipboardText(), "before");
    press(Qt::LeftButton, row(3));  // selects, copies nothing
    EXPECT_EQ(platform::ClipboardText(), "before");
    EXPECT_EQ(f.ListBox1.ItemIndex, 2);

    TForm1 empty;
    // With no results there is no row at this point and no path to copy, so the clipboard must
    // keep its text.
    empty.GridMouseDown(Qt::RightButton, 5, 5);
    EXPECT_EQ(platform::ClipboardText(), "before");
}

// ---- command line ----

// The preview of a picture, or the "BAD FILE" picture with exit status 3 and the reason; a GIF
// that cannot be drawn names what stopped its parse, not the missing frame.
TEST(CommandLine, PreviewWritesThePictureOrTheBadFilePictureAndWhy) {
    TempTree t;
    SaveBmp(t, "tall.bmp", 100, 400, kWhite);
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The 19 bytes are 6 of signature, 7 of screen description (10 x 10) and 6 for a palette of
    // two colours.
    const std::string gifHead("GIF89a\x0a\x00\x0a\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
    // The GIF cases break at different places. The first has 0x99 where a block should begin. The
    // second starts a frame whose data block announces 5 bytes, but only 2 follow, so the stream
    // ends early.
    const struct {
        const char* name;
        std::string bytes;  // written unless empty
        int status;
        std::string reason;
    } cases[] = {
        {"tall.bmp", "", 0, ""},
        {"notes.jpg", "plain text\n", 3, "Not a JPEG file: starts with 0x70 0x6c"},
        {"separator.gif", gifHead + "\x99", 3, "Invalid GIF format seperator: $99"},
        {"cut.gif", gifHead + std::string("\x2c\x00\x00\x00\x00\x0a\x00\x0a\x00\x00\x02\x05\x84\x8f", 14), 3,
         "Stream read error"},
    };
    // QImage equality also compares formats, so both sides are brought to RGB32 first.
    const QImage badFile = platform::ToQImage(lumsift::LoadAssetBitmap("bad_file.bmp")).convertToFormat(QImage::Format_RGB32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = t.Path(c.name), out = t.Path(std::string(c.name) + ".png");
        // An empty `bytes` leaves tall.bmp as it was saved above; the broken files are written
        // here.
        if (!c.bytes.empty()) std::ofstream(file, std::ios::binary) << c.bytes;
        const ProgramRun r = Lumsift({"--preview", file, "--output", out});
        EXPECT_EQ(r.Status, c.status);
        EXPECT_EQ(r.Err, c.reason.empty() ? "" : "lumsift: " + file + ": " + c.reason + "\n");
        EXPECT_EQ(r.Out, "");
        const QImage shown = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(254, 280));
        if (c.status == 0) {
            // 100 x 400 is fitted to 69 x 280, so column 68 is the last white one, down to the
            // bottom row, and column 69 is already background.
            EXPECT_EQ(shown.pixel(68, 279), qRgb(255, 255, 255));
            EXPECT_EQ(shown.pixel(69, 0), qRgb(0, 0, 0));
        } else {
            EXPECT_EQ(shown, badFile);
        }
    }
}
