#pragma once
// Directory and drive boxes: the views of the class library's bound directory
// list box and drive combo box (the listing itself is in the core).
#include <QAbstractListModel>
#include <QComboBox>
#include <QListView>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/folder_listing.h"

namespace platform {

class TDirectoryListModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void SetEntries(const std::vector<std::string>& entries, int levels);

private:
    QStringList entries_;
    int levels_ = 0;
};

// The directory list box: the path from the root down to the current
// directory, one entry per level, then the current directory's subdirectories.
class TDirectoryListBox : public QListView {
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    const std::string& Directory() const { return cursor_.Directory(); }
    // Makes the directory current (see TFolderCursor::SetDirectory).
    void SetDirectory(const std::string& path) { cursor_.SetDirectory(path); }
    int ItemIndex() const { return cursor_.ItemIndex(); }
    void SetItemIndex(int index);
    int Count() const { return cursor_.Count(); }
    const std::string& Item(int index) const { return cursor_.Item(index); }

    // The listing of the current directory.
    const TDirectoryContents* Contents() const { return cursor_.Contents(); }
    // The place the list shows; a walk moves it and the list follows at Refresh.
    TFolderCursor& Cursor() { return cursor_; }

    std::function<void()> OnChange;
    // A folder the user opened (double-click or Enter) could not be read.
    std::function<void(const std::exception&)> OnError;

    // During a walk the list is shown again only at Refresh, and the user
    // cannot open folders.
    void BeginWalk() { cursor_.BeginWalk(); }
    void EndWalk();
    bool Walking() const { return cursor_.Walking(); }
    // Shows the current entries now.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SyncView();
    // Opens entry i as the user asked to.
    void OpenEntry(int i);
    TFolderCursor cursor_;
    TDirectoryListModel model_;
    bool viewStale_ = true;
};

// The drive box: the mounted volumes; choosing one moves the bound
// directory list to its root.
class TDriveComboBox : public QComboBox {
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);
    TDirectoryListBox* DirList = nullptr;
    // Selects the volume holding the directory without moving the list.
    void ShowVolumeOf(const std::string& directory);
    std::function<void(const std::exception&)> OnError;

private:
    std::vector<std::string> roots_;
    bool updating_ = false;
};

}  // namespace platform
