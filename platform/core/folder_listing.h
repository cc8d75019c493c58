#pragma once
// Folder listings: reading a folder, the file list of a mask and the folder
// cursor a walk moves (the directory list box without its view).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/file_sizes.h"

namespace platform {

class TFolderReadAhead;
struct TFolderReadAheadJob;

// The upper-case patterns of a file list's mask.
using TMaskPatterns = std::vector<std::string>;

// One directory read: its visible subdirectories (links to folders
// included) and regular files, each sorted by name without regard to case.
struct TDirectoryContents {
    struct File {
        std::string Name;
        std::string Upper;  // upper-case copy of a name beyond ASCII, else empty
        int64_t Size = -1;  // bytes (0 when unreadable) where asked for, else -1
    };
    std::vector<std::string> Subdirectories;
    std::vector<File> Files;
    // The folder itself: device and file number (0, 0 when unknown).
    uint64_t Device = 0, Inode = 0;
    // The folder kept open, for names looked up in it; none where it cannot be.
    std::shared_ptr<const TDirectoryHandle> Folder;
    // The patterns the files were sized by: exactly the files that match them have a size.
    std::shared_ptr<const TMaskPatterns> SizedBy;
};

// Reads a directory; raises EInOutError "File access denied", "Invalid
// filename" or "I/O error %d". A folder that can be listed but not entered
// fails as well.
TDirectoryContents ReadDirectory(const std::string& path);
// Reads the directory named relative to an open folder (or the working
// directory without one), with ReadDirectory's errors. Files that match one
// of the patterns given get their size.
TDirectoryContents ReadDirectoryAt(const TDirectoryHandle* parent, const std::string& name,
                                   std::shared_ptr<const TMaskPatterns> sized = nullptr);
// The class library's order of names: case-insensitive, then by bytes.
bool NameLess(const std::string& a, const std::string& b);
// Wildcard match ("*" and "?") of a name against an upper-case pattern,
// without regard to ASCII case; "*.*" matches all.
bool MatchesMask(const std::string& upperName, const std::string& upperPattern);
// Raises the input/output error for a system error code.
[[noreturn]] void RaiseInOutError(int code);
// Resolves "." and ".." and doubled separators of an absolute path.
std::string NormalizePath(const std::string& path);

// The hidden file list box: files of the bound directory that match one of
// the ";"-separated patterns of Mask (an empty pattern matches nothing).
class TFileListBox {
public:
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);
    // Re-reads the list.
    void Update();
    const std::vector<std::string>& Items();
    // The sizes of the items where the listing has them, else -1.
    const std::vector<int64_t>& ItemSizes();
    // The mask's patterns, for files sized where they are read.
    std::shared_ptr<const TMaskPatterns> Patterns() const { return patterns_; }
    const std::string& Directory() const { return directory_; }
    // Takes the directory's listing from the bound directory list, which has
    // also made it the working directory.
    void SetDirectory(const std::string& directory, std::shared_ptr<const TDirectoryContents> contents);

private:
    void Filter();
    std::string directory_;
    std::string mask_ = "*.*";
    std::shared_ptr<const TMaskPatterns> patterns_ = std::make_shared<const TMaskPatterns>(TMaskPatterns{"*.*"});
    std::shared_ptr<const TDirectoryContents> contents_;
    std::vector<std::string> items_;
    std::vector<int64_t> sizes_;
    bool stale_ = true;
};

// The directory list's place: the path from the root down to the current
// directory, one entry per level, then the current directory's subdirectories.
class TFolderCursor {
public:
    const std::string& Directory() const { return directory_; }
    // Makes the directory current (also the process's working directory,
    // which during a walk follows only at its end), rebuilds the list and
    // passes it to the bound file list. A path may end in "/.."; setting the
    // current path again does nothing. A subdirectory is opened relative to
    // the open current one.
    void SetDirectory(const std::string& path);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index) { itemIndex_ = index; }
    int Count() const;
    const std::string& Item(int index) const;
    // The levels from the root ("/", then one name each).
    const std::vector<std::string>& Levels() const { return levels_; }

    // The listing of the current directory.
    const TDirectoryContents* Contents() const { return contents_.get(); }

    TFileListBox* FileList = nullptr;
    // After every change of directory.
    std::function<void()> OnChange;

    // During a walk the listing of each directory left for a subdirectory is
    // kept, so stepping back up does not read it again.
    void BeginWalk();
    // Within a walk, from now on the next subdirectories of each folder are
    // read ahead on all processors, their files matching the file list's mask
    // sized; the walk must enter them in list order to use them.
    void ReadAhead();
    // Ends the walk; the working directory catches up with the list.
    void EndWalk();
    bool Walking() const { return walking_; }

    TFolderCursor();
    ~TFolderCursor();
    TFolderCursor(const TFolderCursor&) = delete;
    TFolderCursor& operator=(const TFolderCursor&) = delete;

private:
    // Reads of subdirectories started ahead, in list order.
    struct TAhead {
        // A few at most: taken from the front.
        std::vector<std::pair<std::string, std::shared_ptr<TFolderReadAheadJob>>> Reads;
        size_t Next = 0;  // the next subdirectory to start
    };
    struct TLevel {
        std::string Directory;
        std::shared_ptr<const TDirectoryContents> Contents;
        TAhead Ahead;
    };
    // SetDirectory for a normalized path other than the current one.
    void Enter(const std::string& target);
    // The levels of a normalized path.
    void Rebuild(const std::string& directory);
    // The listing of a subdirectory of the current folder, read ahead or now.
    std::shared_ptr<const TDirectoryContents> ReadChild(const std::string& name);
    void DropAhead(TAhead& ahead);
    std::shared_ptr<const TMaskPatterns> SizedPatterns() const;
    std::string directory_;
    std::vector<std::string> levels_;  // root, then one name per level
    int itemIndex_ = -1;
    std::shared_ptr<const TDirectoryContents> contents_;
    bool walking_ = false;
    std::vector<TLevel> walkStack_;
    TAhead ahead_;
    size_t aheadCount_ = 0;  // reads started and not taken, over all levels
    std::unique_ptr<TFolderReadAhead> readAhead_;
    static constexpr size_t MaxOpenLevels = 64;
    // Reads ahead per folder and in all: each read keeps its folder open.
    static constexpr size_t AheadPerFolder = 16, AheadInAll = 64;
};

}  // namespace platform
