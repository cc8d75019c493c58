// The window's search: mask list, the walk and the window's state around it.
#include <chrono>
#include <string>

#include "finder/main_form.h"
#include "platform/application.h"
#include "platform/core/exceptions.h"
#include "platform/core/scope_exit.h"

namespace lumsift {

// Reads the Search fields, not the controls, so Button2Click must copy the options into them
// before calling this.
void TForm1::BuildMaskList() {
    TSearchOptions o;
    o.NameMask = Edit2->text().toStdString();
    o.Types = {SearchGifs, SearchJpgs, SearchBmps, SearchIcos, SearchPngs, SearchWebps};
    Fil1.SetMask(SearchMask(o));
}

void TForm1::ClearResults() {
    // Two rows are the heading and one blank row, which the first AddResult fills.
    Grid->SetRowCount(2);
    ListBox1.Clear();
    Grid->Refresh();
}

// Fills the blank last row and then adds a new one: with 2 rows the result goes into row 1 and the
// table grows to 3. List entry i therefore sits in row i + 1. The directory is joined to the name
// as it is, so it has to bring its own separator.
void TForm1::AddResult(const std::string& directory, const std::string& name) {
    ListBox1.Items.push_back(directory + name);
    const int row = Grid->RowCount() - 1;
    Grid->SetCell(0, row, name);
    Grid->SetCell(1, row, directory);
    Grid->SetRowCount(Grid->RowCount() + 1);
}

void TForm1::Button2Click() {
    if (searching_) return;  // no second search inside a running walk
    searching_ = true;
    auto busy = platform::OnScopeExit([this] { searching_ = false; });
    for (int c = 0; c < 3; ++c) Grid->SetCell(c, 1, "");
    // The guard that ends the walk is set up only after Begin has succeeded, and it runs before
    // walk itself is destroyed.
    TFolderWalk walk(Dir1->Cursor(), Fil1);
    walk.Begin();
    auto endWalk = platform::OnScopeExit([dir = Dir1] { dir->EndWalk(); });
    Button3->setEnabled(true);
    Grid->SetColWidth(2, 62);
    ClearResults();
    Button1->setEnabled(false);
    SecondChanges = 0;
    // Cleared before the walk starts, or a stop left from an earlier search would end this one at
    // once.
    StopRequested = false;
    Timer1.SetEnabled(false);
    const TSearchOptions options = SearchOptions();
    SearchGifs = options.Wants(TPictureType::Gif);
    SearchJpgs = options.Wants(TPictureType::Jpg);
    SearchBmps = options.Wants(TPictureType::Bmp);
    SearchIcos = options.Wants(TPictureType::Ico);
    SearchPngs = options.Wants(TPictureType::Png);
    SearchWebps = options.Wants(TPictureType::Webp);
    SearchSubdirectories = options.Subdirectories;
    BuildMaskList();
    Fil1.Update();
    SkippedFolders.clear();
    // Counting from now, LetEventsIn first handles events when 40 ms have passed.
    eventsSeen_ = EventClock();
    TWalkEvents events;
    events.Found = [this](const std::string& d, const std::vector<std::string>& files, const std::vector<int64_t>& sizes,
                          const std::shared_ptr<const platform::TDirectoryHandle>& folder) {
        // Sizes not read with the folder are read on the side; all are written in before anyone looks.
        sizes_.Request(d, files, Grid->RowCount() - 1, folder, sizes);
        for (const std::string& f : files) AddResult(d, f);
    };
    events.Skipped = [this](const TSkippedFolder& skipped) { SkippedFolders.push_back(skipped); };
    // Button3Click sets the flag while events are handled between folders; the walk asks for it
    // here.
    events.Stopped = [this] { return StopRequested; };
    events.FolderDone = [this] { SearchDirectoryDone(); };
    try {
        walk.Run(SearchSubdirectories, events);
    } catch (...) {
        FinishSearch();  // the rows found so far stay, the window is idle again
        throw;
    }
    FinishSearch();
}

void TForm1::FinishSearch() {
    // The remaining sizes go in while the rows still stand as the walk left them.
    CollectSizes();
    ListBox1.ItemIndex = ListBox1.Count() > 0 ? 0 : -1;
    ListBox1Click();
    SetCaption(FoundCaption + std::to_string(ListBox1.Count()));
    Button1->setEnabled(ListBox1.Count() > 0);
    for (QPushButton* b : {Button5, Button6, Button7, Button8, Button9, Button10}) b->setEnabled(false);
    // Drops the blank row left after the last result; an empty table keeps its heading and one
    // blank row.
    if (Grid->RowCount() > 2) Grid->SetRowCount(Grid->RowCount() - 1);
    // One result leaves 2 rows, so these buttons stay off; two results leave 3 and turn them on.
    if (Grid->RowCount() > 2)
        for (QPushButton* b : {Button6, Button7, Button8, Button9, Button10}) b->setEnabled(true);
    Grid->SetColWidth(2, Grid->RowCount() < 7 ? 82 : 62);
    Button3->setEnabled(false);
    // The guard in Button2Click clears this too, but only once this function has returned.
    searching_ = false;
    // Whole sizes and names, the folder column taking what is left (a hidden
    // window fits them when it shows); no picture stays in the preview after a
    // search that found nothing.
    if (isVisible()) FitColumns();
    if (ListBox1.Count() == 0) ClearPreview();
    Grid->Refresh();
    if (ReportSkippedFolders && !SkippedFolders.empty()) {
        const TSkippedFolder& first = SkippedFolders.front();
        platform::Application().MessageBox(
            platform::Format(SkippedText.c_str(), std::to_string(SkippedFolders.size()), first.Path + " (" + first.Reason + ")"),
            platform::Application().Title, platform::TMsgDlgType::mtWarning, platform::mbOK);
    }
}

void TForm1::LetEventsIn() {
    const auto now = EventClock();
    if (now - eventsSeen_ < std::chrono::milliseconds(40)) return;
    // Set before the events are handled, so time spent in their handlers counts towards the next
    // 40 ms.
    eventsSeen_ = now;
    platform::Application().ProcessMessages();
}

// Runs after each folder and refreshes the window on every second change of the clock's second. If
// LastSecondSeen is 9 and folders end at 10, 10 and 11, the count goes 1, 1, 2 and the third
// folder refreshes. Folders in between only let events in.
void TForm1::SearchDirectoryDone() {
    const std::time_t now = Clock();
    if (now != LastSecondSeen) {
        LastSecondSeen = now;
        ++SecondChanges;
    }
    if (SecondChanges == 2) {
        SecondChanges = 0;
        CollectSizes();
        SetCaption(FoundCaption + std::to_string(ListBox1.Count()));
        // The lists show the walk's state before the window repaints.
        Grid->Refresh();
        Dir1->Refresh();
        platform::Application().ProcessMessages();
        // Events were handled just now, so LetEventsIn waits its full 40 ms again.
        eventsSeen_ = EventClock();
    } else {
        LetEventsIn();
    }
}

void TForm1::CollectSizes() {
    // An index counts within one folder's request: first row 5 and index 2 fill row 7.
    sizes_.Collect([this](int firstRow, size_t index, int64_t size) {
        Grid->SetCell(2, firstRow + int(index), std::to_string(size));
    });
}

// Stops a walk and a slide show alike. The walk ends when it next asks for StopRequested, not
// inside this call.
void TForm1::Button3Click() {
    StopRequested = true;
    Timer1.SetEnabled(false);
    if (ListBox1.Count() > 0) Button1->setEnabled(true);
    Button3->setEnabled(false);
}

}  // namespace lumsift
