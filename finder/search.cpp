// The search: mask list, directory walk and the window's state around it.
#include <chrono>
#include <string>

#include "finder/main_form.h"
#include "finder/mask_extension.h"
#include "platform/application.h"
#include "platform/core/exceptions.h"
#include "platform/core/scope_exit.h"

namespace lumsift {

void TForm1::BuildMaskList() {
    TSearchOptions o;
    o.NameMask = Edit2->text().toStdString();
    o.Types = {SearchGifs, SearchJpgs, SearchBmps, SearchIcos, SearchPngs, SearchWebps};
    // "*.jpg" looks for JPGs named "*", not for "*.jpg.jpg".
    NarrowByExtension(o);
    Fil1.SetMask(MaskList(o.NameMask, o.Types));
}

void TForm1::ClearResults() {
    Grid->SetRowCount(2);
    ListBox1.Clear();
    Grid->Refresh();
}

void TForm1::AddResult(const std::string& directory, const std::string& name) {
    ListBox1.Items.push_back(directory + name);
    const int row = Grid->RowCount() - 1;
    Grid->SetCell(0, row, name);
    Grid->SetCell(1, row, directory);
    Grid->SetRowCount(Grid->RowCount() + 1);
}

bool TForm1::FirstVisit() {
    const platform::TDirectoryContents* c = Dir1->Contents();
    if (!c || (c->Device == 0 && c->Inode == 0)) return true;
    return visited_.insert({c->Device, c->Inode}).second;
}

void TForm1::Button2Click() {
    if (searching_) return;  // no second search inside a running walk
    searching_ = true;
    auto busy = platform::OnScopeExit([this] { searching_ = false; });
    for (int c = 0; c < 3; ++c) Grid->SetCell(c, 1, "");
    const std::string remembered = Dir1->Directory();
    Dir1->SetDirectory("/");
    Dir1->SetDirectory(remembered);
    Dir1->BeginWalk();
    auto endWalk = platform::OnScopeExit([dir = Dir1] { dir->EndWalk(); });
    Button3->setEnabled(true);
    Grid->SetColWidth(2, 62);
    ClearResults();
    Button1->setEnabled(false);
    SecondChanges = 0;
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
    visited_.clear();
    SkippedFolders.clear();
    eventsSeen_ = EventClock();
    try {
        SearchDirectory(true);
    } catch (...) {
        FinishSearch();  // the rows found so far stay, the window is idle again
        throw;
    }
    FinishSearch();
}

void TForm1::FinishSearch() {
    CollectSizes();
    ListBox1.ItemIndex = ListBox1.Count() > 0 ? 0 : -1;
    ListBox1Click();
    SetCaption(FoundCaption + std::to_string(ListBox1.Count()));
    Button1->setEnabled(ListBox1.Count() > 0);
    for (QPushButton* b : {Button5, Button6, Button7, Button8, Button9, Button10}) b->setEnabled(false);
    if (Grid->RowCount() > 2) Grid->SetRowCount(Grid->RowCount() - 1);
    if (Grid->RowCount() > 2)
        for (QPushButton* b : {Button6, Button7, Button8, Button9, Button10}) b->setEnabled(true);
    Grid->SetColWidth(2, Grid->RowCount() < 7 ? 82 : 62);
    Button3->setEnabled(false);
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

bool TForm1::EnterSubfolder(const std::string& path) {
    try {
        Dir1->SetDirectory(path);
        return true;
    } catch (const platform::EInOutError& e) {
        SkippedFolders.push_back({path, e.what()});
        return false;
    }
}

void TForm1::LetEventsIn() {
    const auto now = EventClock();
    if (now - eventsSeen_ < std::chrono::milliseconds(40)) return;
    eventsSeen_ = now;
    platform::Application().ProcessMessages();
}

void TForm1::SearchDirectory(bool isTop) {
    if (!StopRequested && FirstVisit()) {
        std::string d = Dir1->Directory();
        if (d.empty() || d.back() != '/') d += '/';
        const std::vector<std::string>& files = Fil1.Items();
        // Sizes are read on the side and written in before anyone looks.
        if (!files.empty())
            sizes_.Request(d, files, Grid->RowCount() - 1, Dir1->Contents() ? Dir1->Contents()->Folder : nullptr);
        for (const std::string& f : files) AddResult(d, f);
        if (SearchSubdirectories) {
            const int self = Dir1->ItemIndex();
            int n = 0;
            while (self + n < Dir1->Count() - 1 && !StopRequested) {
                ++n;
                Dir1->SetItemIndex(self + n);
                const std::string s = Dir1->Item(self + n);
                const std::string c = Dir1->Directory();
                if (EnterSubfolder(c.back() == '/' ? c + s : c + "/" + s))
                    SearchDirectory(false);
                else
                    Dir1->SetItemIndex(self);  // still in this folder: on to the next
            }
        }
    }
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
        eventsSeen_ = EventClock();
    } else {
        LetEventsIn();
    }
    if (!isTop) Dir1->SetDirectory(Dir1->Directory() + "/..");
}

void TForm1::CollectSizes() {
    sizes_.Collect([this](int firstRow, size_t index, int64_t size) {
        Grid->SetCell(2, firstRow + int(index), std::to_string(size));
    });
}

void TForm1::Button3Click() {
    StopRequested = true;
    Timer1.SetEnabled(false);
    if (ListBox1.Count() > 0) Button1->setEnabled(true);
    Button3->setEnabled(false);
}

}  // namespace lumsift
