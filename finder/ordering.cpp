// Ordering the results by name, directory, type or size.
#include <algorithm>
#include <vector>

#include "finder/main_form.h"

namespace lumsift {

void TForm1::SortResults(TSortKey key) {
    if (searching_) return;  // the grid still holds the walk's trailing row
    const int rows = Grid->RowCount();
    const std::vector<size_t> order = ResultOrder(key, size_t(std::max(rows - 1, 0)),
                                                  [this](size_t row, int column) { return Grid->Cell(column, int(row) + 1); });
    // index[i] is the grid row that moves to row i + 1.
    std::vector<int> index;
    index.reserve(order.size());
    for (size_t from : order) index.push_back(int(from) + 1);

    for (int c = 0; c < 3; ++c) {
        std::vector<std::string> column;
        column.reserve(index.size());
        for (int from : index) column.push_back(Grid->Cell(c, from));
        Grid->SetColumnData(c, column);
    }
    const int current = Grid->Row();
    const auto at = std::find(index.begin(), index.end(), current);
    if (at != index.end()) Grid->SetRow(int(at - index.begin()) + 1);
    std::vector<std::string> paths;
    paths.reserve(index.size());
    for (int from : index)
        if (size_t(from - 1) < ListBox1.Items.size()) paths.push_back(ListBox1.Items[size_t(from - 1)]);
    if (paths.size() == ListBox1.Items.size()) ListBox1.Items = std::move(paths);
    GridClick();
}

}  // namespace lumsift
