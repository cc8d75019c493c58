// The search's walk with folders read ahead on worker threads: the same folders, files and
// sizes in the same order as a plain walk that reads each folder when it gets there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "finder/core/folder_walk.h"
#include "finder_fixture.h"
#include "platform/core/folder_listing.h"

using namespace test_util;

namespace {
namespace fs = std::filesystem;

// One line per file found: "folder/name size".
using Found = std::vector<std::string>;

Found Walked(const std::string& start, const std::string& mask) {
    platform::TFolderCursor cursor;
    platform::TFileListBox files;
    cursor.FileList = &files;
    cursor.SetDirectory(start);
    lumsift::TFolderWalk walk(cursor, files);
    walk.Begin();
    files.SetMask(mask);
    files.Update();
    Found found;
    platform::TFileSizeFetcher sizes;
    lumsift::TWalkEvents events;
    events.Found = [&](const std::string& d, const std::vector<std::string>& names, const std::vector<int64_t>& known,
                       const std::shared_ptr<const platform::TDirectoryHandle>& folder) {
        sizes.Request(d, names, int(found.size()), folder, known);
        for (const std::string& n : names) found.push_back(d + n);
    };
    events.Stopped = [] { return false; };
    walk.Run(true, events);
    sizes.Collect([&](int first, size_t index, int64_t size) { found[size_t(first) + index] += " " + std::to_string(size); });
    cursor.EndWalk();
    return found;
}

// The plain walk: each folder read when it is reached, sizes from the file system.
void Reference(const std::string& dir, const platform::TMaskPatterns& patterns,
               std::set<std::pair<uint64_t, uint64_t>>& visited, Found& found) {
    const platform::TDirectoryContents c = platform::ReadDirectory(dir);
    if (!visited.insert({c.Device, c.Inode}).second) return;
    for (const auto& f : c.Files)
        for (const std::string& p : patterns)
            if (platform::MatchesMask(f.Upper.empty() ? f.Name : f.Upper, p)) {
                found.push_back(dir + "/" + f.Name + " " + std::to_string(fs::file_size(dir + "/" + f.Name)));
                break;
            }
    for (const std::string& s : c.Subdirectories) Reference(dir + "/" + s, patterns, visited, found);
}
}  // namespace

TEST(FolderWalk, ReadAheadKeepsThePlainWalksOrderAndSizes) {
    TempTree t;
    size_t size = 0;
    // Wide: more subfolders than are read ahead at once, in a case-blind order.
    for (int i = 0; i < 90; ++i) t.File("wide/" + std::string(i % 2 ? "S" : "s") + std::to_string(i) + "/p.gif", ++size);
    // Deep: more levels than keep their folders open, with a side folder on each.
    std::string deep = "deep";
    for (int i = 0; i < 70; ++i) {
        deep += "/l" + std::to_string(i);
        t.File(deep + "/f.JPG", ++size);
        t.File(deep + "/side/g.gif", ++size);
    }
    t.File("mixed/a.gif", 3);
    t.File("mixed/empty.gif", 0);
    t.File("mixed/b.txt", 4);
    t.File("mixed/C.Bmp", 5);
    t.File("mixed/\xc3\xa9t\xc3\xa9.gif", 6);  // matched by its upper-case copy
    t.File("mixed/\xc3\xa9.txt", 7);
    fs::create_directory_symlink(t.Path("wide"), t.Path("mixed/link"));  // walked once
    const struct {
        const char* mask;
        platform::TMaskPatterns patterns;
    } cases[] = {
        {"*.gif;*.jpg;*.bmp;*.ico", {"*.GIF", "*.JPG", "*.BMP", "*.ICO"}},
        {"p*.gif;f*.jpg", {"P*.GIF", "F*.JPG"}},
        {"*.*", {"*.*"}},
        // Plain endings, one beyond ASCII, and wildcards in one mask.
        {"*\xc3\xa9.gif;?.bmp;*t.txt", {"*\xc3\x89.GIF", "?.BMP", "*T.TXT"}},
    };
    for (const auto& c : cases) {
        const Found walked = Walked(t.Path(), c.mask);
        Found expected;
        std::set<std::pair<uint64_t, uint64_t>> visited;
        Reference(t.Path(), c.patterns, visited, expected);
        EXPECT_FALSE(expected.empty()) << c.mask;
        EXPECT_EQ(walked, expected) << c.mask;
    }
}

TEST(FolderWalk, FilesAreSizedWhereTheFolderIsRead) {
    TempTree t;
    t.File("a.gif", 7);
    t.File("b.txt", 9);
    t.File("c.GIF", 11);
    const auto patterns = std::make_shared<const platform::TMaskPatterns>(platform::TMaskPatterns{"*.GIF"});
    const platform::TDirectoryContents sized = platform::ReadDirectoryAt(nullptr, t.Path(), patterns);
    std::vector<int64_t> sizes;
    for (const auto& f : sized.Files) sizes.push_back(f.Size);
    EXPECT_EQ(sizes, (std::vector<int64_t>{7, -1, 11}));
    EXPECT_EQ(sized.SizedBy, patterns);
    const platform::TDirectoryContents plain = platform::ReadDirectory(t.Path());
    for (const auto& f : plain.Files) EXPECT_EQ(f.Size, -1) << f.Name;
}

TEST(FolderWalk, FilesListInNameOrderWhetherOrNotTheirNamesAreAscii) {
    const struct {
        std::vector<std::string> names, order;  // no order: as NameLess ranks them
    } cases[] = {
        {{"b.gif", "B.gif", "a10.gif", "a9.gif", "Ab.gif", "_x.gif", "Z.gif"},
         {"_x.gif", "a10.gif", "a9.gif", "Ab.gif", "B.gif", "b.gif", "Z.gif"}},
        // Long names alike in their first eight letters, some only in case, some cut short there.
        {{"file0000b.gif", "FILE0000A.gif", "file0000a.gif", "file000.gif", "File0000.gif", "file0000_.gif",
          "abcdefgh", "ABCDEFGH", "abcdefg", "abcdefgh~", "abcdefgH", "[x].gif", "Zy", "zY"},
         {}},
        // ASCII names among others: each pair is ranked alike, whichever comparison it takes.
        {{"b.gif", "\xc3\xa9.gif", "E.gif", "\xc3\x89.gif", "f.gif", "a.gif", "A.gif", "\xc3\xa0.gif"}, {}},
    };
    for (const auto& c : cases) {
        TempTree t;
        for (const std::string& n : c.names) t.File(n, 1);
        const platform::TDirectoryContents listing = platform::ReadDirectory(t.Path());
        std::vector<std::string> listed;
        for (const auto& f : listing.Files) listed.push_back(f.Name);
        std::vector<std::string> expected = c.order;
        if (expected.empty()) {
            expected = c.names;
            std::sort(expected.begin(), expected.end(), platform::NameLess);
        }
        EXPECT_EQ(listed, expected) << c.names.front();
    }
}
