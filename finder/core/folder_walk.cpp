/*
 * Walks a folder tree depth first by moving one shared folder cursor, while the file list supplies
 * the matches of the folder the cursor stands in. Begin comes before Run, and the caller ends the
 * walk on the cursor afterwards. Run clears the visited set and starts Search, which reports a
 * folder's files, descends into its subfolders and steps back up before it returns.
 */
#include "finder/core/folder_walk.h"

#include "finder/core/mask_extension.h"
#include "platform/core/exceptions.h"

namespace lumsift {

std::string SearchMask(TSearchOptions options) {
    // "*.jpg" looks for JPGs named "*", not for "*.jpg.jpg".
    NarrowByExtension(options);
    return MaskList(options.NameMask, options.Types);
}

void TFolderWalk::Begin() {
    const std::string remembered = cursor_.Directory();
    // The detour through the root makes the return a change of folder even though the cursor was
    // already there.
    cursor_.SetDirectory("/");
    cursor_.SetDirectory(remembered);
    cursor_.BeginWalk();
}

void TFolderWalk::Run(bool subdirectories, const TWalkEvents& events) {
    subdirectories_ = subdirectories;
    events_ = &events;
    visited_.clear();
    cursor_.ReadAhead();
    Search(true);
}

bool TFolderWalk::FirstVisit() {
    const platform::TDirectoryContents* c = cursor_.Contents();
    // A device and inode of 0 identify nothing: such a folder counts as new, or the second one met
    // would be dropped as a repeat.
    if (!c || (c->Device == 0 && c->Inode == 0)) return true;
    return visited_.insert({c->Device, c->Inode}).second;
}

bool TFolderWalk::EnterSubfolder(const std::string& path) {
    try {
        cursor_.SetDirectory(path);
        return true;
    } catch (const platform::EInOutError& e) {
        if (events_->Skipped) events_->Skipped({path, e.what()});
        return false;
    }
}

void TFolderWalk::Search(bool isTop) {
    if (!events_->Stopped() && FirstVisit()) {
        std::string d = cursor_.Directory();
        if (d.empty() || d.back() != '/') d += '/';
        const std::vector<std::string>& files = files_.Items();
        if (!files.empty())
            events_->Found(d, files, files_.ItemSizes(), cursor_.Contents() ? cursor_.Contents()->Folder : nullptr);
        if (subdirectories_) {
            const int self = cursor_.ItemIndex();
            int n = 0;
            // Subfolders take the rows after the folder's own: with self 2 and a count of 5, rows
            // 3 and 4 are entered.
            while (self + n < cursor_.Count() - 1 && !events_->Stopped()) {
                ++n;
                cursor_.SetItemIndex(self + n);
                const std::string s = cursor_.Item(self + n);
                const std::string c = cursor_.Directory();
                if (EnterSubfolder(c.back() == '/' ? c + s : c + "/" + s))
                    Search(false);
                else
                    cursor_.SetItemIndex(self);  // still in this folder: on to the next
            }
        }
    }
    if (events_->FolderDone) events_->FolderDone();
    // Undoes the caller's descent even when the folder was a repeat or the walk was stopped, so
    // that the caller's row numbers apply again.
    if (!isTop) cursor_.SetDirectory(cursor_.Directory() + "/..");
}

}  // namespace lumsift
