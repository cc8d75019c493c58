/*
 * Implements a picture widget and a table view that keeps its own text store. The picture widget
 * paints either a loaded picture, drawn once into a cached image, or the bitmap behind its canvas.
 * The grid holds the texts and counts itself, and its model reports them to the view later:
 * changes to data rows widen a dirty range and queue a sync, and Sync brings the view's rows and
 * current cell up to date. Until then grid and view may disagree on the row count, so indexes
 * coming from the view are checked against the grid.
 */
#include "platform/controls.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <stdexcept>

#include "platform/core/canvas.h"
#include "platform/gui/qt_image.h"

namespace platform {

// ---- picture control ----

TImage::TImage(QWidget* parent) : QWidget(parent) {}

// Matches the bitmap to the control first, so drawing covers the whole area even if no resize
// event has arrived yet.
TCanvas& TImage::Canvas() {
    if (bitmap_.Width() != width() || bitmap_.Height() != height()) bitmap_.SetSize(width(), height());
    return bitmap_.Canvas();
}

void TImage::LoadPicture(const std::string& fileName) {
    // Loading into a local leaves the old picture in place if LoadFromFile throws.
    TPicture loaded;
    loaded.LoadFromFile(fileName);
    picture_ = std::move(loaded);
    pictureShown_ = true;
    // Resetting the failure flag and the cached image makes the next Render draw the new picture.
    paintFailed_ = false;
    rendered_ = QImage();
    if (AutoSize && picture_.Graphic()) resize(picture_.Width(), picture_.Height());
    update();
}

// The drawn image is kept until LoadPicture clears it, and a failed picture is not tried again.
// Exceptions stop here because Qt does not support letting them escape from an event handler such
// as paintEvent.
bool TImage::Render() {
    if (!pictureShown_ || !picture_.Graphic() || paintFailed_) return false;
    if (!rendered_.isNull()) return true;
    try {
        TBitmap target(picture_.Width(), picture_.Height(), TPixelFormat::pf32bit);
        target.Canvas().Brush.Color = ColorToRGB(clBtnFace);
        target.Canvas().FillRect(Rect(0, 0, target.Width(), target.Height()));
        picture_.Graphic()->Draw(target.Canvas(), Rect(0, 0, target.Width(), target.Height()));
        rendered_ = ToQImage(target);
        return true;
    } catch (const std::exception& e) {
        // Reported once; the control stays empty afterwards.
        paintFailed_ = true;
        // The flag is already set, so a repaint caused by the handler does not report the error
        // again.
        if (OnPaintError) OnPaintError(e);
        return false;
    }
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A loaded picture hides the canvas bitmap even when it cannot be drawn.
    if (pictureShown_ && picture_.Graphic()) {
        if (Render()) p.drawImage(0, 0, rendered_);
        return;
    }
    if (!bitmap_.Empty()) p.drawImage(0, 0, ToQImage(bitmap_));
}

void TImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!pictureShown_ && (bitmap_.Width() != width() || bitmap_.Height() != height())) bitmap_.SetSize(width(), height());
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnClick) OnClick();
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick();
}

// ---- string grid ----

TStringGridModel::TStringGridModel(TStringGrid& grid) : grid_(grid), shownRows_(grid.RowCount()) {}

// Gives the count the view has been told, not the grid's: Qt expects it to change only between the
// begin and end calls in Sync. The header row is not counted.
int TStringGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_ - 1; }

int TStringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.colCount_; }

QVariant TStringGridModel::data(const QModelIndex& index, int role) const {
    // Until Sync runs, the view may still ask for rows the grid has already dropped.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() + 1 >= grid_.RowCount()) return {};
    return QString::fromStdString(grid_.Cell(index.column(), index.row() + 1));
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= grid_.colCount_) return {};
    return QString::fromStdString(grid_.Cell(section, 0));
}

void TStringGridModel::CellChanged(int, int row) {
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, 0, grid_.colCount_ - 1);
        return;
    }
    if (row >= shownRows_) return;  // told with the insertion
    // A first value of -1 means nothing is dirty. Changes to rows 7 and then 3 give the range 3 to
    // 7.
    dirtyFirst_ = dirtyFirst_ < 0 ? row : std::min(dirtyFirst_, row);
    dirtyLast_ = std::max(dirtyLast_, row);
    Schedule();
}

void TStringGridModel::Schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    // Queued, so changes made before control returns to the event loop share one Sync.
    QMetaObject::invokeMethod(this, [this] { Sync(); }, Qt::QueuedConnection);
}

void TStringGridModel::Sync() {
    scheduled_ = false;
    const int rows = grid_.RowCount();
    if (rows < shownRows_) {
        // With 10 rows shown and 6 left, view rows 5 to 8 go, which are grid rows 6 to 9.
        beginRemoveRows(QModelIndex(), rows - 1, shownRows_ - 2);
        shownRows_ = rows;
        endRemoveRows();
    }
    // Runs after the removal so the range can be clipped to surviving rows: dirty rows 2 to 7 with
    // 6 shown become view rows 1 to 4.
    if (dirtyFirst_ >= 0 && dirtyFirst_ < shownRows_)
        emit dataChanged(index(dirtyFirst_ - 1, 0), index(std::min(dirtyLast_, shownRows_ - 1) - 1, grid_.colCount_ - 1));
    dirtyFirst_ = dirtyLast_ = -1;
    if (rows > shownRows_) {
        // Growing from 3 rows to 6 inserts view rows 2 to 4, which are grid rows 3 to 5.
        beginInsertRows(QModelIndex(), shownRows_ - 1, rows - 2);
        shownRows_ = rows;
        endInsertRows();
    }
    // The view's current cell follows the grid's.
    const QModelIndex current = index(grid_.row_ - 1, grid_.col_);
    // With just the header left, row_ is 0, the index is invalid and the view's current cell is
    // not touched.
    if (current.isValid() && grid_.currentIndex() != current) grid_.setCurrentIndex(current);
}

TStringGrid::TStringGrid(int colCount, int rowCount, QWidget* parent)
    : QTableView(parent), colCount_(colCount), rowCount_(rowCount), cells_(size_t(rowCount) * size_t(colCount)) {
    // model_ is declared last, so it is built after rowCount_, which its constructor reads.
    setModel(&model_);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
}

void TStringGrid::SetDefaultRowHeight(int height) {
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    horizontalHeader()->setFixedHeight(height + 1);
}

void TStringGrid::SetRowCount(int rows) {
    rows = std::max(rows, 1);
    if (rows == RowCount()) return;
    rowCount_ = rows;
    // Cells are stored row by row, so resizing keeps the texts of the remaining rows and appends
    // empty ones.
    cells_.resize(size_t(rows) * size_t(colCount_));
    if (row_ >= rows) row_ = rows - 1;
    model_.Schedule();
}

size_t TStringGrid::Slot(int col, int row) const {
    // The column needs its own check: with 4 columns, column 5 of row 0 would otherwise land on
    // column 1 of row 1.
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) throw std::out_of_range("grid cell");
    return size_t(row) * size_t(colCount_) + size_t(col);
}

void TStringGrid::SetCell(int col, int row, const std::string& text) {
    cells_[Slot(col, row)] = text;
    model_.CellChanged(col, row);
}

void TStringGrid::SetColumnData(int col, const std::vector<std::string>& values) {
    // values[0] goes to grid row 1. Surplus values are dropped, and rows beyond the last value
    // keep their text.
    for (size_t i = 0; i < values.size() && int(i) + 1 < rowCount_; ++i) cells_[Slot(col, int(i) + 1)] = values[i];
    model_.CellChanged(col, 1);
    model_.CellChanged(col, RowCount() - 1);
}

void TStringGrid::SetRow(int row) {
    if (row < 1 || row >= RowCount()) return;
    row_ = row;
    // The row may have been added since the last sync, and the view cannot select a row it does
    // not know.
    model_.Sync();
    setCurrentIndex(model_.index(row - 1, col_));
}

void TStringGrid::Refresh() {
    model_.Sync();
    executeDelayedItemsLayout();
    viewport()->update();
}

void TStringGrid::UserSelected() {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() + 1 >= rowCount_) return;
    row_ = current.row() + 1;
    col_ = current.column();
    if (OnClick) OnClick();
}

bool TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    const QModelIndex at = indexAt(QPoint(x, y));
    if (!at.isValid() || at.row() + 1 >= rowCount_) return false;
    col = at.column();
    row = at.row() + 1;
    return true;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnMouseDown) OnMouseDown(event->button(), at.x(), at.y());
    // A right click does not move the selection.
    if (event->button() == Qt::RightButton) return;
    // The base class moves the current cell, which UserSelected then reads.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) UserSelected();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    // A key that leaves the current cell where it was does not fire OnClick, unlike a click on the
    // same cell.
    if (currentIndex() != before) UserSelected();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick();
}

}  // namespace platform
