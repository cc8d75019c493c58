#pragma once
// Ordering the results by name, directory, type or size.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace lumsift {

// Keys of the result ordering.
enum class TSortKey { Name, Directory, Type, Size };

// The one-letter ordering key of a file name's type.
std::string FileTypeKey(const std::string& fileName);

// The columns of a result row: name, folder, size.
using TResultCell = std::function<std::string(size_t row, int column)>;

// A stable order of count rows by the key: element i is the row that moves to place i.
// The keys are read first, so a size that is not a number raises before anything moves.
std::vector<size_t> ResultOrder(TSortKey key, size_t count, const TResultCell& cell);

}  // namespace lumsift
