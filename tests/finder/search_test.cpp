/*
 * Runs searches over temporary folder trees and checks the rows found, their order, the state of
 * the window afterwards and what happens when a walk is stopped or hits an error. Most tests drive
 * a form in their own process: Button2Click returns only once the walk has ended, so hooks and
 * replaced clocks must be in place before it. Dir1's OnChange serves as the probe inside the walk,
 * where tests count folders, delete them or queue clicks. Queued clicks use zero timers, which
 * fire only when the search lets events run, and the two replaceable clocks make that moment
 * predictable. The unreadable folders are tested on the program itself, so that it can run under
 * another user.
 */
#include <QTimer>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "finder/main_form.h"
#include "finder_fixture.h"
#include "platform/application.h"
#include "platform/core/exceptions.h"

using namespace test_util;
using lumsift::TForm1;

// Checks the mask that BuildMaskList leaves in Fil1, first for the ticked types alone and then for
// text typed in Edit2. The ICO mask comes last and has no semicolon after it, while the others
// keep theirs even at the end of the list.
TEST(MaskList, EveryCombinationOfTypes) {
    // Indexed by the types ticked: 1 GIF, 2 JPG, 4 BMP, 8 ICO.
    const char* const expected[16] = {"",
                                      "*.gif;",
                                      "*.jpg;",
                                      "*.gif;*.jpg;",
                                      "*.bmp;",
                                      "*.gif;*.bmp;",
                                      "*.jpg;*.bmp;",
                                      "*.gif;*.jpg;*.bmp;",
                                      "*.ico",
                                      "*.gif;*.ico",
                                      "*.jpg;*.ico",
                                      "*.gif;*.jpg;*.ico",
                                      "*.bmp;*.ico",
                                      "*.gif;*.bmp;*.ico",
                                      "*.jpg;*.bmp;*.ico",
                                      "*.gif;*.jpg;*.bmp;*.ico"};
    TForm1 f;
    for (int bits = 0; bits < 16; ++bits) {
        // Each bit of the index ticks one type: 5 is 1 + 4, so GIF and BMP are ticked and the
        // entry is "*.gif;*.bmp;".
        f.SearchGifs = bits & 1;
        f.SearchJpgs = bits & 2;
        f.SearchBmps = bits & 4;
        f.SearchIcos = bits & 8;
        f.BuildMaskList();
        EXPECT_EQ(f.Fil1.Mask(), expected[bits]) << bits;
    }
    // With all types ticked, any type absent from a mask below was removed by the typed extension
    // and not by a tick box. "*.?mp" shows that the extension may hold wildcards: of the four
    // types it fits only bmp.
    f.SearchGifs = f.SearchJpgs = f.SearchBmps = f.SearchIcos = true;
    // An extension that names a type narrows the types to it; another stays part of the name.
    for (auto [edit, mask] : {std::pair{"a*", "a*.gif;a*.jpg;a*.bmp;a*.ico"}, {"*.gif", "*.gif;"}, {"b*.ICO", "b*.ico"},
                              {"*.?mp", "*.bmp;"}, {"v1.2*", "v1.2*.gif;v1.2*.jpg;v1.2*.bmp;v1.2*.ico"}}) {
        f.Edit2->setText(edit);
        f.BuildMaskList();
        EXPECT_EQ(f.Fil1.Mask(), mask);
    }
}

// A folder's own files come before those of its subfolders, and a subfolder is finished before the
// next begins: B, then B/deep, then c. Names starting with a dot are left out, both the file and
// the folder with its contents, and extensions match in any case.
TEST(Search, WalkOrderHiddenFilesAndMixedCase) {
    TempTree t;
    t.File("a.GIF", 3);
    t.File("b.jpg", 10);
    t.File("c.txt");
    t.File(".d.bmp");
    t.File("c/z.ico");
    t.File("B/y.bmp", 2);
    t.File("B/deep/x.Jpg");
    t.File("B/A.gif");
    t.File(".hidden/h.gif");
    auto f = SearchIn(t.Path());
    f->Button2Click();
    const std::string r = t.Path() + "/";
    EXPECT_EQ(Rows(*f), (std::vector<std::string>{"a.GIF|" + r + "|3", "b.jpg|" + r + "|10", "A.gif|" + r + "B/|1",
                                                  "y.bmp|" + r + "B/|2", "x.Jpg|" + r + "B/deep/|1", "z.ico|" + r + "c/|1"}));
    // ListBox1 holds full paths in the same order as the table's rows.
    EXPECT_EQ(f->ListBox1.Items.front(), r + "a.GIF");
    EXPECT_EQ(f->ListBox1.Items.back(), r + "c/z.ico");
    EXPECT_EQ(f->Dir1->Directory(), t.Path());
    EXPECT_EQ(f->Caption(), "Lumisift. Files found: 6");
}

TEST(Search, WithoutSubdirectoriesOnlyTheStartFolder) {
    TempTree t;
    t.File("one.gif");
    t.File("sub/two.gif");
    auto f = SearchIn(t.Path());
    f->CheckBox1->setChecked(false);
    f->Button2Click();
    EXPECT_EQ(Rows(*f), std::vector<std::string>{"one.gif|" + t.Path() + "/|1"});
}

// Buttons by the number of results; the size column is wide enough for its widest size
// (once it was 62 or 82 pixels whatever the sizes, and cut them short).
TEST(Search, ButtonStatesAndSizeColumnWidthByResultCount) {
    // The table has a heading row and at least one more, so zero results and one result both give
    // 2 rows; from there it is results plus one. Next and the ordering buttons need at least two
    // results.
    struct Case {
        int results;
        bool slideShow, next, ordering;
        int gridRows;
    } cases[] = {{0, false, false, false, 2}, {1, true, false, false, 2}, {2, true, true, true, 3},
                 {5, true, true, true, 6},    {6, true, true, true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.results);
        TempTree t;
        // Sizes grow sixteenfold, from 1 byte to 1048576 for the sixth file, so the column has to
        // hold from one to seven digits.
        for (int i = 0; i < c.results; ++i) t.File("p" + std::to_string(i) + ".bmp", size_t(1) << (4 * i));
        auto f = SearchIn(t.Path());
        f->show();
        f->Button2Click();
        EXPECT_EQ(f->ListBox1.Count(), c.results);
        EXPECT_EQ(f->Grid->RowCount(), c.gridRows);
        EXPECT_EQ(f->Button1->isEnabled(), c.slideShow);
        EXPECT_FALSE(f->Button3->isEnabled());
        EXPECT_FALSE(f->Button5->isEnabled());
        EXPECT_EQ(f->Button6->isEnabled(), c.next);
        for (QPushButton* b : {f->Button7, f->Button8, f->Button9, f->Button10}) EXPECT_EQ(b->isEnabled(), c.ordering);
        // The last file is the largest and so has the widest number. With no results the text is
        // empty and only the margin of 4 pixels is required.
        const QString widest = c.results > 0 ? QString::number(qulonglong(1) << (4 * (c.results - 1))) : "";
        EXPECT_GE(f->Grid->ColWidth(2), QFontMetrics(f->Grid->font()).horizontalAdvance(widest) + 4) << widest.toStdString();
        if (c.results == 0) {
            // With no results the one row below the heading must be blank.
            EXPECT_EQ(f->Grid->Cell(0, 1), "");
        }
    }
}

TEST(Search, StopInADeepWalkKeepsRowsAndReturnsToTheStart) {
    TempTree t;
    for (int i = 0; i < 30; ++i) t.File("d" + std::to_string(10 + i) + "/x/y/f.gif");
    auto f = SearchIn(t.Path());
    // Every directory sees a new second, so messages run every second level.
    std::time_t clock = 1000;
    f->Clock = [&] { return clock++; };
    int levels = 0;
    // The twentieth change falls between branches: two changes lead to the start folder, and each
    // branch takes six, three down and three back up, so 2 + 3 * 6 = 20. The stop is queued, not
    // called here, so it arrives through the event loop as a real click would.
    f->Dir1->OnChange = [&] {
        if (++levels == 20) QTimer::singleShot(0, f.get(), [&] { f->Button3Click(); });
    };
    f->Button2Click();
    // Some rows must survive the stop, and fewer than 30 proves that it cut the walk short.
    EXPECT_GT(f->ListBox1.Count(), 0);
    EXPECT_LT(f->ListBox1.Count(), 30);
    EXPECT_EQ(f->Dir1->Directory(), t.Path());
    EXPECT_EQ(f->Caption(), "Lumisift. Files found: " + std::to_string(f->ListBox1.Count()));
    EXPECT_TRUE(f->Button1->isEnabled());
}

// The search runs events while it walks, so a click can reach the form in the middle of it. A
// nested search or reordering would disturb the rows being collected; the three files must be
// found once each.
TEST(Search, FindAndOrderingClicksDuringAWalkAreIgnored) {
    TempTree t;
    t.File("a.gif");
    t.File("s1/b.gif");
    t.File("s2/c.gif");
    auto f = SearchIn(t.Path());
    std::time_t clock = 0;
    // A new second at each reading makes the walk run events, without which the queued clicks
    // would not arrive during it.
    f->Clock = [&] { return clock++; };
    int nested = 0;
    f->Dir1->OnChange = [&] {
        // Searching() skips the folder changes made before the walk begins, and the counter queues
        // the clicks only once.
        if (f->Searching() && nested++ == 0)
            QTimer::singleShot(0, f.get(), [&] {
                f->Button2Click();
                f->Button7Click();
            });
    };
    f->Button2Click();
    EXPECT_EQ(f->ListBox1.Count(), 3);
    EXPECT_EQ(f->Grid->RowCount(), 4);
}

// The walk visits every folder without moving the process's working directory, which is
// the search folder while the walk runs and after it, as the folder list shows it.
TEST(Search, TheWorkingDirectoryStaysAtTheSearchFolderDuringTheWalk) {
    TempTree t;
    t.File("a/x.gif");
    t.File("a/deep/y.gif");
    t.File("b/z.gif");
    auto f = SearchIn(t.Path());
    std::vector<std::string> visited, workingDirectories;
    // Both lists grow together, so entry i of one gives the working directory at the moment entry
    // i of the other was visited.
    f->Dir1->OnChange = [&] {
        visited.push_back(f->Dir1->Directory());
        workingDirectories.push_back(std::filesystem::current_path().string());
    };
    f->Button2Click();
    EXPECT_EQ(f->ListBox1.Count(), 3);
    // The leading / is reported before the search folder is set. After that each folder appears on
    // the way down and its parent again on the way back, which is why a and the start folder
    // repeat.
    EXPECT_EQ(visited, (std::vector<std::string>{"/", t.Path(), t.Path("a"), t.Path("a/deep"), t.Path("a"), t.Path(),
                                                 t.Path("b"), t.Path()}));
    // Setting the folder before the walk moves the working directory; the walk does not.
    std::vector<std::string> expected(visited.size(), t.Path());
    expected.front() = "/";
    EXPECT_EQ(workingDirectories, expected);
    EXPECT_EQ(std::filesystem::current_path().string(), t.Path());
    EXPECT_EQ(f->Dir1->Directory(), t.Path());
}

// Run as an unprivileged user, an unreadable folder is a real failure.
TEST(Search, UnreadableFoldersAreSkippedAndNamedOnStandardError) {
    TempTree t;
    t.File("a.gif");
    t.File("b/c.gif");
    t.File("b/shut/f.gif");
    t.File("locked/d.gif");
    t.File("z/e.gif");
    // Only the owner may enter these two, so a search running as another user is refused.
    for (const char* shut : {"locked", "b/shut"})
        std::filesystem::permissions(t.Path(shut), std::filesystem::perms::owner_all);
    // The other user must still be able to reach the folders that are meant to be searched, and to
    // get through b to find shut.
    std::filesystem::permissions(t.Path(), std::filesystem::perms::all);
    std::filesystem::permissions(t.Path("b"), std::filesystem::perms::all);
    // As root, the search runs as nobody.
    std::vector<std::string> command = {LUMSIFT_BINARY, "--find", t.Path()};
    // Root passes permission checks, so the search has to give up that identity for the refusals
    // to happen.
    if (::geteuid() == 0) command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    const ProgramRun r = test_util::Run(command, {{{"QT_QPA_PLATFORM", "offscreen"}}});
    // Skipped folders make the status 1 even though the remaining results are printed in full.
    EXPECT_EQ(r.Status, 1);
    const std::string p = t.Path() + "/";
    EXPECT_EQ(r.Out, "a.gif\t" + p + "\t1\nc.gif\t" + p + "b/\t1\ne.gif\t" + p + "z/\t1\n");
    EXPECT_EQ(r.Err, "lumsift: " + p + "b/shut: File access denied\nlumsift: " + p + "locked: File access denied\n");
}

namespace {
// The window after a search: idle, whatever ended it.
void ExpectIdle(TForm1& f, int found) {
    EXPECT_FALSE(f.Searching());
    EXPECT_FALSE(f.Button3->isEnabled());
    // The slide show button depends only on whether anything was found, so an interrupted search
    // that has rows still offers it.
    EXPECT_EQ(f.Button1->isEnabled(), found > 0);
    EXPECT_EQ(f.Caption(), "Lumisift. Files found: " + std::to_string(found));
}
}  // namespace

// A folder gone between its listing and the walk's visit fails even for root.
TEST(Search, TheWindowSkipsAFolderItCannotReadAndSaysSoAtTheEnd) {
    TempTree t;
    t.File("a/x.gif");
    t.File("b/y.gif");
    t.File("c/z.gif");
    t.File("d/w.gif");
    auto f = SearchIn(t.Path());
    // By the time the walk enters a, the start folder's listing already names b and c. Deleting
    // them here makes both visits fail, while d must still be searched.
    f->Dir1->OnChange = [&] {
        if (f->Dir1->Directory() == t.Path("a")) {
            std::filesystem::remove_all(t.Path("b"));
            std::filesystem::remove_all(t.Path("c"));
        }
    };
    // Collects the text of message boxes, so it has to exist before the search that shows one.
    MessageBoxes messages;
    f->Button2Click();
    const std::string p = t.Path() + "/";
    EXPECT_EQ(Rows(*f), (std::vector<std::string>{"x.gif|" + p + "a/|1", "w.gif|" + p + "d/|1"}));
    ASSERT_EQ(f->SkippedFolders.size(), 2u);
    EXPECT_EQ(f->SkippedFolders[1].Path, t.Path("c"));
    // One message covers all skipped folders: it gives their number, but the path and reason of
    // the first alone.
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Folders skipped because they could not be read: 2. The first: " +
                                                        t.Path("b") + " (Invalid filename)"}));
    ExpectIdle(*f, 2);
    EXPECT_EQ(f->Dir1->Directory(), t.Path());
    // The next search starts afresh.
    f->Dir1->OnChange = nullptr;
    // b and c are now absent from the listing itself, so nothing is skipped and no second message
    // appears.
    f->Button2Click();
    EXPECT_TRUE(f->SkippedFolders.empty());
    EXPECT_EQ(messages.shown.size(), 1u);
    ExpectIdle(*f, 2);
}

// Losing a subfolder is survivable, but losing the start folder ends the walk with an exception
// that passes out of Button2Click. The window must be idle all the same, and x.gif, found before
// the error, still counts.
TEST(Search, AWalkEndedByAnErrorLeavesTheWindowIdle) {
    TempTree t;
    t.File("top/a/x.gif");
    t.File("top/b/y.gif");
    auto f = SearchIn(t.Path("top"));
    // The start folder vanishes under the walk: there is no way back up.
    f->Dir1->OnChange = [&] {
        if (f->Dir1->Directory() == t.Path("top/a")) std::filesystem::remove_all(t.Path("top"));
    };
    MessageBoxes messages;
    EXPECT_THROW(f->Button2Click(), platform::EInOutError);
    ExpectIdle(*f, 1);
}

TEST(Search, StopIsSeenBetweenTheProgressPoints) {
    TempTree t;
    for (int i = 0; i < 30; ++i) t.File("d" + std::to_string(10 + i) + "/f.gif");
    auto f = SearchIn(t.Path());
    // The seconds never change, so the walk never reaches a progress point; a
    // few hundredths of a second pass between folders.
    f->Clock = [] { return std::time_t(1000); };
    auto now = std::chrono::steady_clock::time_point{};
    // Each reading advances 50 ms, so the pace of event handling does not depend on the speed of
    // the machine.
    f->EventClock = [&] { return now += std::chrono::milliseconds(50); };
    int folders = 0;
    f->Dir1->OnChange = [&] {
        // Two changes lead to the start folder and each subfolder takes two, in and out, so the
        // tenth change comes after the fourth subfolder: 2 + 4 * 2 = 10. That is why at least 4
        // rows are expected.
        if (++folders == 10) QTimer::singleShot(0, f.get(), [&] { f->Button3Click(); });
    };
    f->Button2Click();
    // The stop lands after five folders; waiting for a progress point would walk all 30.
    EXPECT_GE(f->ListBox1.Count(), 4);
    EXPECT_LE(f->ListBox1.Count(), 8);
    ExpectIdle(*f, f->ListBox1.Count());
}

// A folder reachable by several paths is searched under the first one the walk meets. This also
// keeps the link to a parent from sending the walk round in a circle.
TEST(Search, LinkedFoldersAreListedAndWalkedOnce) {
    TempTree t;
    t.File("start/a.gif");
    t.File("start/x/c.gif");
    t.File("other/b.gif");
    std::filesystem::create_directory_symlink(t.Path("other"), t.Path("start/link"));  // outside the start
    std::filesystem::create_directory_symlink(t.Path("start/x"), t.Path("start/y"));    // a sibling
    std::filesystem::create_directory_symlink(t.Path("start"), t.Path("start/x/up"));   // a parent
    std::filesystem::create_symlink(t.Path("start/a.gif"), t.Path("start/x/link.gif"));  // a file
    auto f = SearchIn(t.Path("start"));
    std::vector<std::string> entries;
    // The entries after the selected one are the subfolders of the current folder, linked ones
    // included.
    for (int i = f->Dir1->ItemIndex() + 1; i < f->Dir1->Count(); ++i) entries.push_back(f->Dir1->Item(i));
    EXPECT_EQ(entries, (std::vector<std::string>{"link", "x", "y"}));
    f->Button2Click();
    const std::string s = t.Path("start") + "/";
    // Rows give the path through the link, not its target. y repeats x and up repeats start, so
    // neither adds rows, and the linked file link.gif is not listed.
    EXPECT_EQ(Rows(*f), (std::vector<std::string>{"a.gif|" + s + "|1", "b.gif|" + s + "link/|1", "c.gif|" + s + "x/|1"}));
    EXPECT_EQ(f->Dir1->Directory(), t.Path("start"));
}
