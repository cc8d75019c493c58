/*
 * Computes an order of row numbers and leaves the rows themselves alone: ResultOrder reads one key
 * per row through the caller's cell function, then sorts the indices by those keys. Rows with
 * equal keys keep their present order, so ordering by name and then by directory leaves the names
 * sorted within each directory.
 */
#include "finder/core/result_order.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

#include "platform/core/sysutils.h"
#include "platform/core/unicode_case.h"

namespace lumsift {

std::string FileTypeKey(const std::string& fileName) {
    const std::string upper = platform::UpperCaseText(fileName);
    // The first listed piece found in the name decides, so "a.jpg.png" gives "j". A name with none
    // of them gets the empty key, which sorts first.
    for (auto [piece, key] : {std::pair{".JPG", "j"}, {".GIF", "g"}, {".BMP", "b"}, {".ICO", "i"}, {".PNG", "p"}, {".WEBP", "w"}})
        if (upper.find(piece) != std::string::npos) return key;
    return "";
}

std::vector<size_t> ResultOrder(TSortKey key, size_t count, const TResultCell& cell) {
    std::vector<std::string> text(key == TSortKey::Size ? 0 : count);
    std::vector<int64_t> size(key == TSortKey::Size ? count : 0);
    for (size_t r = 0; r < count; ++r) {
        switch (key) {
            case TSortKey::Name: text[r] = cell(r, 0); break;
            case TSortKey::Directory: text[r] = cell(r, 1); break;
            case TSortKey::Type: text[r] = FileTypeKey(cell(r, 0)); break;
            case TSortKey::Size: size[r] = platform::StrToInt64(cell(r, 2)); break;
        }
    }
    // std::string compares bytes as unsigned characters.
    std::vector<size_t> index(count);
    std::iota(index.begin(), index.end(), size_t(0));
    if (key == TSortKey::Size)
        std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) { return size[a] < size[b]; });
    else
        std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) { return text[a] < text[b]; });
    return index;
}

}  // namespace lumsift
