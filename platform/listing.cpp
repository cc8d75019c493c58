#include "platform/listing.h"

#include <QMouseEvent>
#include <QStorageInfo>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/exceptions.h"

namespace fs = std::filesystem;

namespace platform {

namespace {
bool IsAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string UpperName(const std::string& s) {
    if (!IsAscii(s)) return QString::fromStdString(s).toUpper().toStdString();
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return r;
}

std::string Normalize(const std::string& path) {
    std::string p = fs::path(path).lexically_normal().generic_string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p.empty() ? "/" : p;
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

bool NameLess(const std::string& a, const std::string& b) {
    if (IsAscii(a) && IsAscii(b)) {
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
    const int c = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

bool MatchesMask(const std::string& name, const std::string& pattern) {
    if (pattern.empty()) return false;
    if (pattern == "*.*" || pattern == "*") return true;
    // Iterative glob with backtracking on the last star.
    size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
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

TDirectoryContents ReadDirectory(const std::string& path) {
    TDirectoryContents c;
    std::error_code ec;
    fs::directory_iterator it(fs::path(path), ec);
    if (ec) RaiseInOutError(ec.value());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) RaiseInOutError(ec.value());
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;  // dot-files are hidden
        std::error_code sec;
        const fs::file_status st = it->symlink_status(sec);
        if (sec) continue;
        if (fs::is_directory(st)) c.Subdirectories.push_back(std::move(name));
        else if (fs::is_regular_file(st)) c.Files.push_back({name, UpperName(name)});
    }
    if (ec) RaiseInOutError(ec.value());
    std::sort(c.Subdirectories.begin(), c.Subdirectories.end(), NameLess);
    std::sort(c.Files.begin(), c.Files.end(), [](const auto& a, const auto& b) { return NameLess(a.Name, b.Name); });
    return c;
}

// ---- file list ----

void TFileListBox::SetMask(const std::string& mask) {
    if (mask == mask_) return;
    mask_ = mask;
    stale_ = true;
}

void TFileListBox::SetDirectory(const std::string& directory, const TDirectoryContents* contents) {
    directory_ = directory;
    if (contents) {
        contents_.Files = contents->Files;
        stale_ = true;
    } else {
        Update();
    }
}

void TFileListBox::Update() {
    contents_ = directory_.empty() ? TDirectoryContents{} : ReadDirectory(directory_);
    stale_ = true;
}

const std::vector<std::string>& TFileListBox::Items() {
    if (stale_) Filter();
    return items_;
}

void TFileListBox::Filter() {
    std::vector<std::string> patterns;
    size_t start = 0;
    const std::string upper = UpperName(mask_);
    while (true) {
        const size_t semi = upper.find(';', start);
        patterns.push_back(upper.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    items_.clear();
    for (const auto& f : contents_.Files)
        for (const auto& p : patterns)
            if (MatchesMask(f.Upper, p)) {
                items_.push_back(f.Name);
                break;
            }
    stale_ = false;
}

// ---- directory list ----

int TDirectoryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

QVariant TDirectoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    if (role == Qt::DisplayRole) {
        // Levels are indented like a tree; subdirectories one step further.
        const int depth = std::min(index.row(), levels_);
        return QString(depth * 2, ' ') + entries_[index.row()];
    }
    return {};
}

void TDirectoryListModel::SetEntries(const std::vector<std::string>& entries, int levels) {
    beginResetModel();
    entries_.clear();
    for (const auto& e : entries) entries_ << QString::fromStdString(e);
    levels_ = levels;
    endResetModel();
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
}

void TDirectoryListBox::SetDirectory(const std::string& path) {
    const std::string target = Normalize(path);
    if (target == directory_) return;
    TDirectoryContents contents;
    const bool up = !directory_.empty() && Normalize(directory_ + "/..") == target;
    if (walking_ && up && !walkStack_.empty() && walkStack_.back().first == target) {
        contents = std::move(walkStack_.back().second);
        walkStack_.pop_back();
    } else {
        contents = ReadDirectory(target);
    }
    std::error_code ec;
    fs::current_path(fs::path(target), ec);
    if (ec) RaiseInOutError(ec.value());
    if (walking_ && !up && !directory_.empty()) walkStack_.emplace_back(directory_, std::move(contents_));
    directory_ = target;
    Rebuild(contents);
    contents_ = std::move(contents);
    if (FileList) FileList->SetDirectory(directory_, &contents_);
    if (OnChange) OnChange();
}

void TDirectoryListBox::Rebuild(const TDirectoryContents& contents) {
    entries_.clear();
    entries_.push_back("/");
    for (const auto& part : fs::path(directory_).relative_path()) entries_.push_back(part.string());
    levels_ = int(entries_.size());
    itemIndex_ = levels_ - 1;
    entries_.insert(entries_.end(), contents.Subdirectories.begin(), contents.Subdirectories.end());
    viewStale_ = true;
    if (isVisible()) SyncView();
}

void TDirectoryListBox::SetItemIndex(int index) {
    itemIndex_ = index;
    if (isVisible() && !viewStale_) setCurrentIndex(model_.index(index));
}

void TDirectoryListBox::SyncView() {
    model_.SetEntries(entries_, levels_);
    setCurrentIndex(model_.index(itemIndex_));
    viewStale_ = false;
}

void TDirectoryListBox::showEvent(QShowEvent* event) {
    if (viewStale_) SyncView();
    QListView::showEvent(event);
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) return;
    const int i = index.row();
    std::string target;
    if (i < levels_) {
        target = "/";
        for (int k = 1; k <= i; ++k) target += (k > 1 ? "/" : "") + entries_[size_t(k)];
    } else {
        target = directory_ + (directory_ == "/" ? "" : "/") + entries_[size_t(i)];
    }
    SetDirectory(target);
}

void TDirectoryListBox::BeginWalk() {
    walking_ = true;
    walkStack_.clear();
}

void TDirectoryListBox::EndWalk() {
    walking_ = false;
    walkStack_.clear();
}

// ---- drive box ----

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        const QString root = v.rootPath();
        if (root.startsWith("/proc") || root.startsWith("/sys") || root.startsWith("/dev") || root.startsWith("/run"))
            continue;
        roots_.push_back(root.toStdString());
        addItem(root == "/" ? QStringLiteral("/") : root);
    }
    QObject::connect(this, &QComboBox::activated, this, [this](int index) {
        if (updating_ || !DirList || index < 0 || size_t(index) >= roots_.size()) return;
        try {
            DirList->SetDirectory(roots_[size_t(index)]);
        } catch (const std::exception& e) {
            if (OnError) OnError(e);
        }
    });
}

void TDriveComboBox::ShowVolumeOf(const std::string& directory) {
    int best = -1;
    size_t bestLength = 0;
    for (size_t i = 0; i < roots_.size(); ++i) {
        const std::string& r = roots_[i];
        const bool inside = directory == r || r == "/" || directory.rfind(r + "/", 0) == 0;
        if (inside && r.size() >= bestLength) {
            best = int(i);
            bestLength = r.size();
        }
    }
    updating_ = true;
    setCurrentIndex(best);
    updating_ = false;
}

}  // namespace platform
