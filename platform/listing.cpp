/*
 * Shows a directory as a list of its parent levels followed by its subdirectories, with a combo
 * box to jump between mounted volumes. A cursor object holds the real position, and the Qt model
 * is a copy of it made by SyncView. While the list is hidden or a walk is running, changes just
 * mark that copy stale; showing the list, Refresh or EndWalk brings it up to date. User input is
 * turned into an absolute path and goes through SetDirectory.
 */
#include "platform/listing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStorageInfo>
#include <QString>
#include <algorithm>

namespace platform {

// ---- directory list ----

int TDirectoryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

QVariant TDirectoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    if (role == Qt::DisplayRole) {
        // Levels are indented like a tree; subdirectories one step further.
        const int depth = std::min(index.row(), levels_);
        // With 3 levels, rows 0, 1 and 2 get 0, 2 and 4 spaces, and every later row gets 6.
        return QString(depth * 2, ' ') + entries_[index.row()];
    }
    return {};
}

void TDirectoryListModel::SetEntries(const std::vector<std::string>& entries, int levels) {
    // The reset makes views drop their indexes and current row, which is why SyncView selects the
    // row again afterwards.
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
    cursor_.OnChange = [this] {
        // Marked stale first, so a skipped sync is remembered. OnChange is called in either case,
        // after the rows are current if they were synced.
        viewStale_ = true;
        if (isVisible() && !cursor_.Walking()) SyncView();
        if (OnChange) OnChange();
    };
}

void TDirectoryListBox::SetItemIndex(int index) {
    cursor_.SetItemIndex(index);
    // While the view is stale its rows may belong to another directory, so selecting is left to
    // SyncView, which takes the index from the cursor.
    if (isVisible() && !viewStale_) setCurrentIndex(model_.index(index));
}

void TDirectoryListBox::Refresh() {
    // There is no test for a walk here, so a caller can bring the list up to date in the middle of
    // one.
    if (!isVisible() || !viewStale_) return;
    SyncView();
    // Qt postpones the layout after a model reset; this carries it out now, before the repaint is
    // requested.
    executeDelayedItemsLayout();
    viewport()->update();
}

void TDirectoryListBox::SyncView() {
    const std::vector<std::string>& levels = cursor_.Levels();
    std::vector<std::string> entries = levels;
    if (const TDirectoryContents* c = cursor_.Contents())
        entries.insert(entries.end(), c->Subdirectories.begin(), c->Subdirectories.end());
    model_.SetEntries(entries, int(levels.size()));
    setCurrentIndex(model_.index(cursor_.ItemIndex()));
    viewStale_ = false;
}

void TDirectoryListBox::showEvent(QShowEvent* event) {
    // Catches up on changes made while hidden, before the base class handles the event.
    if (viewStale_) SyncView();
    QListView::showEvent(event);
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) OpenEntry(index.row());
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentIndex().isValid()) OpenEntry(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

void TDirectoryListBox::OpenEntry(int i) {
    // Rows of a stale view may not match the cursor's entries, so a click on them is ignored.
    if (Walking() || viewStale_ || i < 0 || i >= Count()) return;
    const std::vector<std::string>& levels = cursor_.Levels();
    const std::string& directory = cursor_.Directory();
    std::string target;
    if (size_t(i) < levels.size()) {
        target = "/";
        // Rows below levels.size() are parent levels. The root is already in target, so joining
        // starts at 1: for levels "/", "home", "docs", row 2 gives "/home/docs" and row 0 gives
        // "/".
        for (int k = 1; k <= i; ++k) target += (k > 1 ? "/" : "") + levels[size_t(k)];
    } else {
        // The root already ends in a slash, so "tmp" becomes "/tmp", not "//tmp".
        target = directory + (directory == "/" ? "" : "/") + Item(i);
    }
    try {
        SetDirectory(target);
    } catch (const std::exception& e) {
        // Exceptions must not pass through Qt's event handling. Without an OnError handler the
        // failure goes unreported.
        if (OnError) OnError(e);
    }
}

void TDirectoryListBox::EndWalk() {
    cursor_.EndWalk();
    Refresh();
}

// ---- drive box ----

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        const QString root = v.rootPath();
        if (root.startsWith("/proc") || root.startsWith("/sys") || root.startsWith("/dev") || root.startsWith("/run"))
            continue;
        // roots_ and the combo items grow together, so an item's index is also its index in
        // roots_.
        roots_.push_back(root.toStdString());
        addItem(root == "/" ? QStringLiteral("/") : root);
    }
    QObject::connect(this, &QComboBox::activated, this, [this](int index) {
        if (updating_ || !DirList || index < 0 || size_t(index) >= roots_.size()) return;
        // The box already shows the volume just picked, so it is set back to the one the list is
        // in.
        if (DirList->Walking()) {
            // No change of drive in the middle of a walk.
            ShowVolumeOf(DirList->Directory());
            return;
        }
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
        // The added slash keeps a match to whole folder names: "/home" contains "/home/docs" but
        // not "/homework".
        const bool inside = directory == r || r == "/" || directory.rfind(r + "/", 0) == 0;
        // The longest root wins: with "/" and "/home" mounted, "/home/docs" selects "/home". If
        // none matches, best stays -1 and the box shows no selection.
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
