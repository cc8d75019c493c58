#include "finder/core/find_command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>

#include "finder/core/command_line.h"
#include "finder/core/folder_walk.h"
#include "finder/core/result_order.h"
#include "finder/core/search_options.h"
#include "platform/core/exceptions.h"
#include "platform/core/file_sizes.h"
#include "platform/core/folder_listing.h"
#include "platform/core/scope_exit.h"
#include "platform/core/unicode_case.h"

namespace lumsift {

namespace {
// The longest name mask the window's text field holds, in UTF-16 code units.
constexpr size_t MaskFieldLength = 32767;

// A result: its folder is an index into the run's folders, its size -1 until known.
struct TRow {
    std::string Name;
    size_t Directory = 0;
    int64_t Size = -1;
};
// Grown a block at a time: rows are never moved to make room.
using TRows = std::deque<TRow>;

TSortKey ParseSortKey(const std::string& text) {
    std::string k = platform::ToolkitText(text, std::string::npos);
    for (char& c : k)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (k == "name") return TSortKey::Name;
    if (k == "directory") return TSortKey::Directory;
    if (k == "type") return TSortKey::Type;
    if (k == "size") return TSortKey::Size;
    throw TUsageError("unknown sort key '" + text + "' (name, directory, type, size)");
}

std::string SizeText(int64_t size) { return size < 0 ? std::string() : std::to_string(size); }

void PrintRows(const TRows& rows, const std::vector<std::string>& directories) {
    // Written a block at a time: the buffer stays small and is never copied to grow.
    constexpr size_t Block = 256 * 1024;
    std::string out;
    out.reserve(Block + 4096);
    for (const TRow& r : rows) {
        if (out.size() >= Block) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
        out += r.Name;
        out += '\t';
        out += directories[r.Directory];
        out += '\t';
        if (r.Size >= 0) {
            char digits[24];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, r.Size).ptr);
        }
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

// Folders the walk could not read and skipped: one line each, in walk order. True when any.
bool PrintSkipped(const std::vector<TSkippedFolder>& skipped) {
    for (const TSkippedFolder& s : skipped) std::fprintf(stderr, "lumsift: %s: %s\n", s.Path.c_str(), s.Reason.c_str());
    return !skipped.empty();
}

// The folder of a path that names a file; the path itself otherwise.
std::string FolderOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (!ec && std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec)) p = p.parent_path();
    return p.generic_string();
}

// The search, as the window runs it, into rows and skipped folders.
class TFindRun {
public:
    TFindRun() {
        cursor_.FileList = &files_;
        // The folder list starts in the working directory.
        cursor_.SetDirectory(std::filesystem::current_path().generic_string());
    }

    void Search(const TSearchOptions& options, const std::vector<TSortKey>& sorts) {
        cursor_.SetDirectory(FolderOf(options.Directory));
        TSearchOptions o = options;
        o.NameMask = platform::ToolkitText(options.NameMask, MaskFieldLength);
        TFolderWalk walk(cursor_, files_);
        walk.Begin();
        {
            auto endWalk = platform::OnScopeExit([this] { cursor_.EndWalk(); });
            files_.SetMask(SearchMask(o));
            files_.Update();
            TWalkEvents events;
            events.Found = [this](const std::string& d, const std::vector<std::string>& names,
                                  const std::vector<int64_t>& sizes,
                                  const std::shared_ptr<const platform::TDirectoryHandle>& folder) {
                const size_t first = Rows.size();
                Directories.push_back(d);
                for (const std::string& name : names) Rows.push_back({name, Directories.size() - 1});
                // Sizes read with the folder are taken as they are; the rest are fetched.
                if (std::all_of(sizes.begin(), sizes.end(), [](int64_t s) { return s >= 0; }) && sizes.size() == names.size())
                    for (size_t i = 0; i < sizes.size(); ++i) Rows[first + i].Size = sizes[i];
                else
                    sizes_.Request(d, names, int(first), folder, sizes);
            };
            events.Skipped = [this](const TSkippedFolder& s) { Skipped.push_back(s); };
            events.Stopped = [] { return false; };
            auto collect = platform::OnScopeExit([this] { CollectSizes(); });
            walk.Run(o.Subdirectories, events);
        }
        for (TSortKey key : sorts)
            if (Rows.size() > 1) Sort(key);
    }

    TRows Rows;
    std::vector<std::string> Directories;
    std::vector<TSkippedFolder> Skipped;

private:
    void CollectSizes() {
        sizes_.Collect([this](int first, size_t index, int64_t size) { Rows[size_t(first) + index].Size = size; });
    }

    void Sort(TSortKey key) {
        const std::vector<size_t> order = ResultOrder(key, Rows.size(), [this](size_t row, int column) {
            const TRow& r = Rows[row];
            return column == 0 ? r.Name : column == 1 ? Directories[r.Directory] : SizeText(r.Size);
        });
        TRows sorted;
        for (size_t from : order) sorted.push_back(std::move(Rows[from]));
        Rows = std::move(sorted);
    }

    platform::TFileListBox files_;
    platform::TFolderCursor cursor_;
    platform::TFileSizeFetcher sizes_;
};
}  // namespace

int Find(const std::vector<std::string>& args) {
    TSearchOptions options;
    std::vector<TSortKey> sorts;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw TUsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--find") options.Directory = value();
        else if (a == "--mask") options.NameMask = value();
        else if (a == "--no-subdirs") options.Subdirectories = false;
        else if (a == "--types") {
            try {
                options.Types = ParsePictureTypes(value());
            } catch (const std::invalid_argument& e) {
                throw TUsageError(e.what());
            }
        } else if (a == "--sort") {
            sorts.push_back(ParseSortKey(value()));
        } else {
            throw TUsageError("unknown option '" + a + "'");
        }
    }
    if (options.Directory.empty()) throw TUsageError("--find needs a folder");
    TFindRun run;
    try {
        run.Search(options, sorts);
    } catch (...) {
        // What was found before the failure, then the failure.
        PrintRows(run.Rows, run.Directories);
        PrintSkipped(run.Skipped);
        throw;
    }
    PrintRows(run.Rows, run.Directories);
    return PrintSkipped(run.Skipped) ? 1 : 0;
}

}  // namespace lumsift
