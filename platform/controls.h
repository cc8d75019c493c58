#pragma once
// Controls of the class-library stand-in that Qt has no direct match for:
// the picture control, the string grid and the (hidden) list box.
#include <QAbstractTableModel>
#include <QImage>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/graphics.h"
#include "platform/core/picture.h"

namespace platform {

// A picture control. Its canvas draws on a bitmap of the control's size;
// with a loaded picture and AutoSize on, the control takes the picture's size.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent = nullptr);
    TBitmap& Bitmap() { return bitmap_; }
    TCanvas& Canvas();
    TPicture& Picture() { return picture_; }
    // Loads a picture file into the control (decoder chosen by extension).
    void LoadPicture(const std::string& fileName);
    bool AutoSize = false;

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    // Raised while painting a loaded picture; the control then stays empty.
    std::function<void(const std::exception&)> OnPaintError;
    // Draws a loaded picture for painting, once; a failure goes to
    // OnPaintError, once. Returns whether there is something to show.
    bool Render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TBitmap bitmap_;
    TPicture picture_;
    QImage rendered_;  // the loaded picture, drawn once
    bool pictureShown_ = false;
    bool paintFailed_ = false;
};

// A list box kept in memory (the finder's path list is never shown).
class TListBox {
public:
    std::vector<std::string> Items;
    int ItemIndex = -1;
    int Count() const { return int(Items.size()); }
    void Clear() {
        Items.clear();
        ItemIndex = -1;
    }
};

struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TStringGrid;

class TStringGridModel : public QAbstractTableModel {
public:
    explicit TStringGridModel(TStringGrid& grid);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Storage changes are told to the view in batches, at the next turn of
    // the message loop (or at once when asked), so long fills stay cheap.
    void CellChanged(int col, int row);
    void Schedule();
    void Sync();

private:
    TStringGrid& grid_;
    int shownRows_;  // grid rows the view knows (header included)
    int dirtyFirst_ = -1, dirtyLast_ = -1;
    bool scheduled_ = false;
};

// A string grid with one fixed row (shown as the header) and no fixed column.
// Row r of the grid is data row r - 1 of the view.
class TStringGrid : public QTableView {
public:
    TStringGrid(int colCount, int rowCount, QWidget* parent = nullptr);

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    void SetRowCount(int rows);
    const std::string& Cell(int col, int row) const { return cells_.at(Slot(col, row)); }
    void SetCell(int col, int row, const std::string& text);
    // Replaces a whole column of data rows at once (row 1 onwards).
    void SetColumnData(int col, const std::vector<std::string>& values);

    // The current cell; setting it does not fire OnClick.
    int Row() const { return row_; }
    // Tells the view every change made so far and lays it out now, so the
    // next turn of the message loop paints it.
    void Refresh();
    int Col() const { return col_; }
    void SetRow(int row);
    TGridRect Selection() const { return TGridRect{col_, row_, col_, row_}; }
    int ColWidth(int col) const { return columnWidth(col); }
    void SetColWidth(int col, int width) { setColumnWidth(col, width); }
    void SetDefaultRowHeight(int height);

    // The user selected a cell with the mouse or the keyboard (also the
    // current one again); changes made by the grid itself never fire it.
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    // A button pressed at (x, y) of the cells' area, before the grid acts on it.
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseDown;
    // The cell at (x, y) of the cells' area (grid rows, the header being row 0), or false.
    bool MouseToCell(int x, int y, int& col, int& row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TStringGridModel;
    size_t Slot(int col, int row) const;
    // Takes the view's current cell as the grid's and fires OnClick.
    void UserSelected();
    int colCount_;
    int rowCount_;
    std::vector<std::string> cells_;  // row by row
    int row_ = 1, col_ = 0;
    TStringGridModel model_{*this};
};

}  // namespace platform
