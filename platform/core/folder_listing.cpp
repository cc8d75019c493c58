#include "platform/core/folder_listing.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#endif
#if defined(__linux__)
#include <unistd.h>
#endif

#include "platform/core/exceptions.h"
#include "platform/core/folder_read_ahead.h"
#include "platform/core/unicode_case.h"

namespace fs = std::filesystem;

namespace platform {

namespace {
bool IsAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string UpperName(const std::string& s) {
    if (!IsAscii(s)) return UpperCaseText(s);
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return r;
}

}  // namespace

std::string NormalizePath(const std::string& path) {
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part(path.data() + start, slash - start);
        if (part == "..") {
            const size_t last = out.find_last_of('/');
            out.resize(last == std::string::npos ? 0 : last);
        } else if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        start = slash + 1;
    }
    return out.empty() ? "/" : out;
}

namespace {
// The folder above a normalized path ("/" for the root).
std::string_view ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return std::string_view(path).substr(0, slash == 0 || slash == std::string::npos ? 1 : slash);
}

// The working directory as the directory lists last set it. Nothing else in
// the programs changes the working directory.
std::string& ListedWorkingDirectory() {
    static std::string directory;
    return directory;
}

// Makes the directory the working directory; raises as ReadDirectory does.
void ChangeWorkingDirectory(const std::string& directory) {
    std::error_code ec;
    fs::current_path(fs::path(directory), ec);
    if (ec) {
        ListedWorkingDirectory().clear();
        RaiseInOutError(ec.value());
    }
    ListedWorkingDirectory() = directory;
}

// False once the open folder has been removed.
bool FolderStillThere(const TDirectoryHandle& folder) {
#if defined(__unix__) || defined(__APPLE__)
    struct stat st;
    return fstat(folder.Descriptor(), &st) == 0 && st.st_nlink > 0;
#else
    (void)folder;
    return true;
#endif
}
}  // namespace

[[noreturn]] void RaiseInOutError(int code) {
    if (code == int(std::errc::permission_denied) || code == int(std::errc::operation_not_permitted))
        throw EInOutError(texts::FileAccessDenied, 5);
    if (code == int(std::errc::no_such_file_or_directory) || code == int(std::errc::not_a_directory) ||
        code == int(std::errc::filename_too_long) || code == int(std::errc::too_many_symbolic_link_levels))
        throw EInOutError(texts::InvalidFilename, 3);
    throw EInOutError(Format(texts::InOutError, code), code);
}

namespace {
// NameLess for two ASCII names.
bool AsciiNameLess(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}
}  // namespace

bool NameLess(const std::string& a, const std::string& b) {
    if (IsAscii(a) && IsAscii(b)) return AsciiNameLess(a, b);
    const int c = CompareIgnoringCase(a, b);
    return c != 0 ? c < 0 : a < b;
}

bool MatchesMask(const std::string& name, const std::string& pattern) {
    if (pattern.empty()) return false;
    if (pattern == "*.*" || pattern == "*") return true;
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    const auto wildcard = [](char c) { return c == '*' || c == '?'; };
    if (pattern[0] == '*' && std::none_of(pattern.begin() + 1, pattern.end(), wildcard)) {
        // "*" and a plain ending, as in "*.GIF": a comparison of the name's end.
        const size_t tail = pattern.size() - 1;
        if (name.size() < tail) return false;
        for (size_t i = 0; i < tail; ++i)
            if (upper(name[name.size() - tail + i]) != pattern[1 + i]) return false;
        return true;
    }
    // Iterative glob with backtracking on the last star.
    size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == upper(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

namespace {
// The first eight bytes of an ASCII name, lower case, as a number that orders like
// AsciiNameLess wherever two of them differ (names hold no zero bytes).
uint64_t AsciiPrefixKey(const std::string& name) {
    uint64_t key = 0;
    const size_t n = std::min<size_t>(name.size(), 8);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        key |= uint64_t(c) << (56 - 8 * i);
    }
    return key;
}

const std::string& NameOf(const std::string& name) { return name; }
const std::string& NameOf(const TDirectoryContents::File& file) { return file.Name; }

// Items in name order. ASCII names compare without the case tables, by a key made once per
// name, then by the whole name; the items are moved into their places once.
template <class Item>
void SortByName(std::vector<Item>& items, bool ascii) {
    if (items.size() < 2) return;
    if (!ascii) {
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return NameLess(NameOf(a), NameOf(b)); });
        return;
    }
    struct Key {
        uint64_t Prefix;
        uint32_t Index;
    };
    static thread_local std::vector<Key> keys;
    keys.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) keys[i] = {AsciiPrefixKey(NameOf(items[i])), uint32_t(i)};
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
        return AsciiNameLess(NameOf(items[a.Index]), NameOf(items[b.Index]));
    });
    // Place i takes item keys[i].Index: follow each cycle of the permutation once.
    for (size_t start = 0; start < keys.size(); ++start) {
        if (keys[start].Index == start || keys[start].Index == UINT32_MAX) continue;
        Item held = std::move(items[start]);
        size_t place = start;
        for (;;) {
            const size_t from = keys[place].Index;
            keys[place].Index = UINT32_MAX;
            if (from == start) {
                items[place] = std::move(held);
                break;
            }
            items[place] = std::move(items[from]);
            place = from;
        }
    }
}

// The patterns of a mask ready for many names: most are "*" and a plain ending, which
// compare the name's end.
class TNameMatcher {
public:
    explicit TNameMatcher(const TMaskPatterns& patterns) : patterns_(patterns) {
        const auto wildcard = [](char c) { return c == '*' || c == '?'; };
        for (const std::string& p : patterns) {
            if (p == "*.*" || p == "*") {
                all_ = true;
            } else if (!p.empty() && p[0] == '*' && std::none_of(p.begin() + 1, p.end(), wildcard)) {
                if (tails_ < MaxTails) tail_[tails_++] = std::string_view(p).substr(1);
                else general_ = true;
            } else if (!p.empty()) {
                general_ = true;
            }
        }
    }
    // A name as stored: upper case beyond ASCII, as it is in ASCII.
    bool Matches(const std::string& name) const {
        if (all_) return true;
        for (size_t t = 0; t < tails_; ++t)
            if (EndsWith(name, tail_[t])) return true;
        if (!general_) return false;
        for (const std::string& p : patterns_)
            if (MatchesMask(name, p)) return true;
        return false;
    }

private:
    static bool EndsWith(const std::string& name, std::string_view tail) {
        if (name.size() < tail.size()) return false;
        const char* end = name.data() + name.size() - tail.size();
        for (size_t i = 0; i < tail.size(); ++i) {
            char c = end[i];
            if (c >= 'a' && c <= 'z') c = char(c - 32);
            if (c != tail[i]) return false;
        }
        return true;
    }
    static constexpr size_t MaxTails = 16;
    const TMaskPatterns& patterns_;
    std::string_view tail_[MaxTails];
    size_t tails_ = 0;
    bool all_ = false, general_ = false;
};

// A listing's entries as they are read: hidden ones left out, names beyond ASCII given an
// upper-case copy for matching, matching files sized in the open folder.
class TListingBuilder {
public:
    TListingBuilder(TDirectoryContents& contents, const TMaskPatterns* sized, int folder)
        : c_(contents), folder_(folder) {
        if (sized) matcher_.emplace(*sized);
    }
    void Add(std::string name, bool directory) {
        if (name.empty() || name[0] == '.') return;  // dot-files are hidden
        const bool ascii = IsAscii(name);
        if (directory) {
            subdirectoriesAscii_ = subdirectoriesAscii_ && ascii;
            c_.Subdirectories.push_back(std::move(name));
            return;
        }
        filesAscii_ = filesAscii_ && ascii;
        TDirectoryContents::File& f = c_.Files.emplace_back();
        f.Name = std::move(name);
        if (!ascii) f.Upper = UpperName(f.Name);
        if (matcher_ && matcher_->Matches(ascii ? f.Name : f.Upper)) f.Size = SizeOf(f.Name);
    }
    void Sort() {
        SortByName(c_.Subdirectories, subdirectoriesAscii_);
        SortByName(c_.Files, filesAscii_);
    }

private:
    int64_t SizeOf(const std::string& name) const;
    TDirectoryContents& c_;
    std::optional<TNameMatcher> matcher_;
    int folder_;
    bool subdirectoriesAscii_ = true, filesAscii_ = true;
};
}  // namespace

TDirectoryContents ReadDirectory(const std::string& path) { return ReadDirectoryAt(nullptr, path); }

namespace {
#if defined(__unix__) || defined(__APPLE__)
// The size of a file named in an open folder, 0 when unreadable: only the size is asked for.
int64_t TListingBuilder::SizeOf(const std::string& name) const {
    const char* path = name.c_str();
#if defined(STATX_SIZE)
    struct statx sx;
    if (statx(folder_, path, AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_SIZE, &sx) == 0) {
        if (sx.stx_mask & STATX_SIZE) return int64_t(sx.stx_size);
    } else if (errno != ENOSYS) {
        return 0;
    }
#endif
    struct stat st;
    return fstatat(folder_, path, &st, 0) == 0 ? int64_t(st.st_size) : 0;
}
#else
int64_t TListingBuilder::SizeOf(const std::string&) const { return -1; }
#endif

TMaskPatterns SplitMask(const std::string& mask) {
    TMaskPatterns patterns;
    size_t start = 0;
    const std::string upper = UpperName(mask);
    while (true) {
        const size_t semi = upper.find(';', start);
        patterns.push_back(upper.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return patterns;
}
}  // namespace

TDirectoryContents ReadDirectoryAt(const TDirectoryHandle* parent, const std::string& name,
                                   std::shared_ptr<const TMaskPatterns> sized) {
    TDirectoryContents c;
#if defined(__unix__) || defined(__APPLE__)
    const int fd = openat(parent ? parent->Descriptor() : AT_FDCWD, name.empty() ? "." : name.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) RaiseInOutError(errno);
    auto folder = std::make_shared<TDirectoryHandle>(fd);
    // Looking up "." in it needs the right to enter it, as a walk into it does.
    struct stat self;
    if (fstatat(fd, ".", &self, 0) != 0) RaiseInOutError(errno);
    c.Device = uint64_t(self.st_dev);
    c.Inode = uint64_t(self.st_ino);
    // Sizes are looked up in the open folder while it is at hand.
    TListingBuilder listing(c, sized.get(), fd);
    auto add = [&](const char* entry, unsigned char type) {
        if (entry[0] == '.') return;  // dot-files are hidden (and "." and "..")
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(fd, entry, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
        }
        if (type == DT_LNK) {
            // A link to a folder lists as a folder; the walk sees each real
            // folder once. Links to files are left out.
            struct stat st;
            if (fstatat(fd, entry, &st, 0) == 0 && S_ISDIR(st.st_mode)) listing.Add(entry, true);
        } else if (type == DT_DIR || type == DT_REG) {
            listing.Add(entry, type == DT_DIR);
        }
    };
#if defined(__linux__)
    // The entries in large blocks straight from the kernel.
    alignas(8) static thread_local char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n < 0) RaiseInOutError(errno);
        if (n == 0) break;
        // Entries take some 24 bytes or more each.
        if (c.Files.empty()) c.Files.reserve(size_t(n) / 24);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            add(e->d_name, e->d_type);
            at += e->d_reclen;
        }
    }
#else
    const int copy = dup(fd);
    DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!dir) {
        const int error = errno;
        if (copy >= 0) close(copy);
        RaiseInOutError(error);
    }
    errno = 0;
    while (const dirent* e = readdir(dir)) {
        add(e->d_name, e->d_type);
        errno = 0;
    }
    const int error = errno;
    closedir(dir);
    if (error) RaiseInOutError(error);
#endif
    c.Folder = std::move(folder);
    if (sized) c.SizedBy = std::move(sized);
#else
    std::error_code ec;
    (void)parent;
    (void)sized;
    TListingBuilder listing(c, nullptr, -1);
    fs::directory_iterator it(fs::path(name), ec);
    if (ec) RaiseInOutError(ec.value());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) RaiseInOutError(ec.value());
        std::error_code sec;
        const bool link = it->is_symlink(sec);
        const bool directory = it->is_directory(sec);
        if (directory || (!link && it->is_regular_file(sec))) listing.Add(it->path().filename().string(), directory);
    }
#endif
    listing.Sort();
    return c;
}

// ---- file list ----

void TFileListBox::SetMask(const std::string& mask) {
    if (mask == mask_) return;
    mask_ = mask;
    patterns_ = std::make_shared<const TMaskPatterns>(SplitMask(mask_));
    stale_ = true;
}

void TFileListBox::SetDirectory(const std::string& directory, std::shared_ptr<const TDirectoryContents> contents) {
    directory_ = directory;
    contents_ = std::move(contents);
    stale_ = true;
}

void TFileListBox::Update() {
    contents_ = std::make_shared<TDirectoryContents>(directory_.empty() ? TDirectoryContents{}
                                                                        : ReadDirectoryAt(nullptr, directory_, patterns_));
    stale_ = true;
}

const std::vector<std::string>& TFileListBox::Items() {
    if (stale_) Filter();
    return items_;
}

const std::vector<int64_t>& TFileListBox::ItemSizes() {
    if (stale_) Filter();
    return sizes_;
}

void TFileListBox::Filter() {
    items_.clear();
    sizes_.clear();
    if (!contents_) return;
    // Files sized by these patterns are the ones that match.
    const bool sized = contents_->SizedBy == patterns_;
    const TNameMatcher matcher(*patterns_);
    for (const auto& f : contents_->Files)
        if (sized ? f.Size >= 0 : matcher.Matches(f.Upper.empty() ? f.Name : f.Upper)) {
            items_.push_back(f.Name);
            sizes_.push_back(f.Size);
        }
    stale_ = false;
}

// ---- folder cursor ----

void TFolderCursor::SetDirectory(const std::string& path) {
    const std::string target = NormalizePath(path);
    if (target == directory_) return;
    try {
        Enter(target);
    } catch (EInOutError& e) {
        if (e.Path.empty()) e.Path = target;
        throw;
    }
}

TFolderCursor::TFolderCursor() = default;

TFolderCursor::~TFolderCursor() {
    DropAhead(ahead_);
    for (TLevel& level : walkStack_) DropAhead(level.Ahead);
}

void TFolderCursor::Enter(const std::string& target) {
    std::shared_ptr<const TDirectoryContents> contents;
    TAhead ahead;
    const bool up = !directory_.empty() && ParentOf(directory_) == target;
    if (walking_ && up && !walkStack_.empty() && walkStack_.back().Directory == target) {
        contents = std::move(walkStack_.back().Contents);
        ahead = std::move(walkStack_.back().Ahead);
        walkStack_.pop_back();
        DropAhead(ahead_);
        // The folder kept open may have gone meanwhile: then there is no way back up.
        if (contents->Folder && !FolderStillThere(*contents->Folder)) {
            DropAhead(ahead);
            RaiseInOutError(ENOENT);
        }
    }
    // A child of the open current folder is reached by its name alone; the
    // rest by the full path (".." of a folder reached through a link is the
    // link's parent).
    const TDirectoryHandle* here = contents_ ? contents_->Folder.get() : nullptr;
    const bool child = here && target.size() > directory_.size() &&
                       target.compare(0, directory_.size(), directory_) == 0 &&
                       (directory_ == "/" || target[directory_.size()] == '/') &&
                       target.find('/', directory_.size() + 1) == std::string::npos;
    if (!contents)
        contents = child ? ReadChild(target.substr(directory_.size() + (directory_ == "/" ? 0 : 1)))
                         : std::make_shared<TDirectoryContents>(ReadDirectoryAt(nullptr, target, SizedPatterns()));
    // The working directory follows the list, except inside a walk: it catches up at the end.
    if (!walking_) ChangeWorkingDirectory(target);
    if (walking_ && !up && !directory_.empty()) {
        // Deep walks keep only the nearer levels open.
        if (walkStack_.size() >= MaxOpenLevels && contents_ && contents_->Folder) {
            auto closed = std::make_shared<TDirectoryContents>(*contents_);
            closed->Folder.reset();
            contents_ = std::move(closed);
            DropAhead(ahead_);
        }
        walkStack_.push_back({directory_, std::move(contents_), std::move(ahead_)});
    } else {
        DropAhead(ahead_);
    }
    ahead_ = std::move(ahead);
    if (up && levels_.size() > 1)
        levels_.pop_back();
    else if (child)
        levels_.emplace_back(target, directory_.size() + (directory_ == "/" ? 0 : 1));
    else
        Rebuild(target);
    itemIndex_ = int(levels_.size()) - 1;
    directory_ = target;
    contents_ = std::move(contents);
    ReadAhead();
    if (FileList) FileList->SetDirectory(directory_, contents_);
    if (OnChange) OnChange();
}

std::shared_ptr<const TMaskPatterns> TFolderCursor::SizedPatterns() const {
    return walking_ && FileList ? FileList->Patterns() : nullptr;
}

std::shared_ptr<const TDirectoryContents> TFolderCursor::ReadChild(const std::string& name) {
    if (!ahead_.Reads.empty() && ahead_.Reads.front().first == name) {
        auto job = std::move(ahead_.Reads.front().second);
        ahead_.Reads.erase(ahead_.Reads.begin());
        --aheadCount_;
        ReadAhead();  // the next one starts while this one is walked
        bool readNow = false;
        auto contents = readAhead_->Take(job, &readNow);
        // A failed read, or a folder removed since it was read ahead, is read again now for
        // what it is now.
        if (contents && (readNow || !contents->Folder || FolderStillThere(*contents->Folder))) return contents;
    } else if (!ahead_.Reads.empty()) {
        // Not the walk's order: nothing more is read ahead here.
        DropAhead(ahead_);
        ahead_.Next = SIZE_MAX;
    } else if (ahead_.Next < contents_->Subdirectories.size() && contents_->Subdirectories[ahead_.Next] == name) {
        ++ahead_.Next;  // read here, not ahead
    }
    return std::make_shared<TDirectoryContents>(ReadDirectoryAt(contents_->Folder.get(), name, SizedPatterns()));
}

void TFolderCursor::ReadAhead() {
    if (!walking_ || !contents_ || !contents_->Folder || walkStack_.size() + 1 >= MaxOpenLevels) return;
    const auto& subdirectories = contents_->Subdirectories;
    while (ahead_.Next < subdirectories.size() && ahead_.Reads.size() < AheadPerFolder && aheadCount_ < AheadInAll) {
        if (!readAhead_) readAhead_ = std::make_unique<TFolderReadAhead>();
        const std::string& name = subdirectories[ahead_.Next++];
        ahead_.Reads.emplace_back(name, readAhead_->Start(contents_->Folder, name, SizedPatterns(), walkStack_.size()));
        ++aheadCount_;
    }
}

void TFolderCursor::DropAhead(TAhead& ahead) {
    for (auto& read : ahead.Reads) readAhead_->Cancel(read.second);
    aheadCount_ -= ahead.Reads.size();
    ahead.Reads.clear();
    ahead.Next = 0;
}

void TFolderCursor::Rebuild(const std::string& directory) {
    levels_.clear();
    levels_.push_back("/");
    size_t start = 1;
    while (start < directory.size()) {
        const size_t slash = std::min(directory.find('/', start), directory.size());
        levels_.push_back(directory.substr(start, slash - start));
        start = slash + 1;
    }
}

int TFolderCursor::Count() const {
    return int(levels_.size() + (contents_ ? contents_->Subdirectories.size() : 0));
}

const std::string& TFolderCursor::Item(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format(texts::ListIndexError, index));
    return size_t(index) < levels_.size() ? levels_[size_t(index)]
                                           : contents_->Subdirectories[size_t(index) - levels_.size()];
}

void TFolderCursor::BeginWalk() {
    walking_ = true;
    walkStack_.clear();
}

void TFolderCursor::EndWalk() {
    walking_ = false;
    DropAhead(ahead_);
    for (TLevel& level : walkStack_) DropAhead(level.Ahead);
    walkStack_.clear();
    aheadCount_ = 0;
    if (!directory_.empty() && ListedWorkingDirectory() != directory_) {
        try {
            ChangeWorkingDirectory(directory_);
        } catch (const EInOutError&) {
            // A folder gone under the walk stays listed; the working directory stays where it was.
        }
    }
}

}  // namespace platform
