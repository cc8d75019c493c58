// Ordering the results by name, directory, type or size.
#include <QString>
#include <algorithm>
#include <numeric>
#include <vector>

#include "finder/main_form.h"
#include "platform/core/sysutils.h"

namespace lumsift {

std::string FileTypeKey(const std::string& fileName) {
    const std::string upper = QString::fromStdString(fileName).toUpper().toStdString();
    for (auto [piece, key] : {std::pair{".JPG", "j"}, {".GIF", "g"}, {".BMP", "b"}, {".ICO", "i"}, {".PNG", "p"}, {".WEBP", "w"}})
        if (upper.find(piece) != std::string::npos) return key;
    return "";
}

void TForm1::SortResults(TSortKey key) {
    if (searching_) return;  // the grid still holds the walk's trailing row
    const int rows = Grid->RowCount();
    const int count = rows - 1;
    // Keys first, so a bad size fails before anything moves.
    std::vector<std::string> text(size_t(std::max(count, 0)));
    std::vector<int64_t> size(key == TSortKey::Size ? text.size() : 0);
    for (int r = 1; r < rows; ++r) {
        switch (key) {
            case TSortKey::Name: text[size_t(r - 1)] = Grid->Cell(0, r); break;
            case TSortKey::Directory: text[size_t(r - 1)] = Grid->Cell(1, r); break;
            case TSortKey::Type: text[size_t(r - 1)] = FileTypeKey(Grid->Cell(0, r)); break;
            case TSortKey::Size: size[size_t(r - 1)] = platform::StrToInt64(Grid->Cell(2, r)); break;
        }
    }
    // index[i] is the grid row that moves to row i + 1; std::string compares
    // bytes as unsigned characters.
    std::vector<int> index(text.size());
    std::iota(index.begin(), index.end(), 1);
    if (key == TSortKey::Size)
        std::stable_sort(index.begin(), index.end(), [&](int a, int b) { return size[size_t(a - 1)] < size[size_t(b - 1)]; });
    else
        std::stable_sort(index.begin(), index.end(), [&](int a, int b) { return text[size_t(a - 1)] < text[size_t(b - 1)]; });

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
