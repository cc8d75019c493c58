#pragma once
// The search's walk through a folder tree: the folder list's cursor goes down
// into every subfolder in list order, the file list gives each folder's
// matches. The window and the command line both search with it.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "finder/core/search_options.h"
#include "platform/core/folder_listing.h"

namespace lumsift {

// A folder the walk could not read, with the reason.
struct TSkippedFolder {
    std::string Path, Reason;
};

struct TWalkEvents {
    // The matching files of a folder (its path ends in "/"), in list order, their sizes
    // where known (else -1) and the folder kept open (or none).
    std::function<void(const std::string& directory, const std::vector<std::string>& names,
                       const std::vector<int64_t>& sizes, const std::shared_ptr<const platform::TDirectoryHandle>& folder)>
        Found;
    std::function<void(const TSkippedFolder&)> Skipped;
    // Asked before each folder is entered; true ends the walk.
    std::function<bool()> Stopped;
    // After each folder, before the walk steps back up.
    std::function<void()> FolderDone;
};

// The file list's mask for a search: the name part and types, narrowed by an extension typed.
std::string SearchMask(TSearchOptions options);

class TFolderWalk {
public:
    TFolderWalk(platform::TFolderCursor& cursor, platform::TFileListBox& files) : cursor_(cursor), files_(files) {}
    // Reads the cursor's folder afresh and starts a walk in it (end it with the cursor's EndWalk).
    void Begin();
    // Walks from the cursor's folder, each real folder once, into subfolders when asked to.
    void Run(bool subdirectories, const TWalkEvents& events);

private:
    void Search(bool isTop);
    bool FirstVisit();
    bool EnterSubfolder(const std::string& path);
    platform::TFolderCursor& cursor_;
    platform::TFileListBox& files_;
    bool subdirectories_ = true;
    const TWalkEvents* events_ = nullptr;
    std::set<std::pair<uint64_t, uint64_t>> visited_;
};

}  // namespace lumsift
