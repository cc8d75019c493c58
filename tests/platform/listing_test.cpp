#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/listing.h"

using namespace platform;

TEST(Listing, WildcardsWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;  // upper case, as the file list box passes it
        bool match;
    } cases[] = {
        {"a.GIF", "*.GIF", true},      {"a.gif", "*.GIF", true},     {"a.gift", "*.GIF", false},
        {"a.gif.bmp", "*.GIF", false}, {"a.gif.gif", "*.GIF.GIF", true}, {"abc.jpg", "A*.JPG", true},
        {"xabc.jpg", "A*.JPG", false}, {"ab.ico", "A?.ICO", true},   {"a.ico", "A?.ICO", false},
        {"noext", "*.*", true},        {"any", "*", true},           {"a.gif", "", false},
        {"aXbXc.gif", "*X*X*.GIF", true}, {"aXb.gif", "*X*X*.GIF", false},
        {"gif", "*.GIF", false},       {".gif", "*.GIF", true},      {"a.gIf", "*GIF", true},
        {"a.jpeg", "*.JPG", false},    {"b.jpg", "*B.JPG", true},    {"a.jpg", "*B.JPG", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(Listing, NamesOrderWithoutRegardToCase) {
    EXPECT_TRUE(NameLess("B", "c"));
    EXPECT_TRUE(NameLess("a", "B"));
    EXPECT_FALSE(NameLess("c", "B"));
    EXPECT_TRUE(NameLess("ab", "ABC"));
    // Names equal but for case still have a fixed order.
    EXPECT_NE(NameLess("a", "A"), NameLess("A", "a"));
}

TEST(Listing, MissingFolderIsAnInvalidFilename) {
    try {
        ReadDirectory("/no/such/folder/here");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Invalid filename");
    }
}

// A folder read by its name in an open parent lists what a read by its full path lists,
// in the same order, and keeps itself open for the names inside it.
TEST(Listing, AFolderReadInItsOpenParentListsAsByItsPath) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("lumsift-listing-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* d : {"top/Beta", "top/alpha", "top/Gamma/inner", "top/.hidden"}) fs::create_directories(root / d);
    for (const char* f : {"top/b.GIF", "top/A.gif", "top/c.txt", "top/.dot.gif", "top/alpha/x.gif"})
        std::ofstream(root / f) << "x";
    fs::create_directory_symlink(root / "top/alpha", root / "top/link");
    fs::create_symlink(root / "top/c.txt", root / "top/file-link.gif");

    const TDirectoryContents parent = ReadDirectory(root.string());
    ASSERT_TRUE(parent.Folder);
    const TDirectoryContents byName = ReadDirectoryAt(parent.Folder.get(), "top");
    const TDirectoryContents byPath = ReadDirectory((root / "top").string());
    EXPECT_EQ(byName.Subdirectories, (std::vector<std::string>{"alpha", "Beta", "Gamma", "link"}));
    std::vector<std::string> files;
    for (const auto& f : byName.Files) files.push_back(f.Name);
    EXPECT_EQ(files, (std::vector<std::string>{"A.gif", "b.GIF", "c.txt"}));
    EXPECT_EQ(byName.Subdirectories, byPath.Subdirectories);
    EXPECT_EQ(byName.Device, byPath.Device);
    EXPECT_EQ(byName.Inode, byPath.Inode);
    EXPECT_NE(byName.Inode, parent.Inode);
    // Inside the open folder a name is one step away.
    ASSERT_TRUE(byName.Folder);
    EXPECT_EQ(ReadDirectoryAt(byName.Folder.get(), "alpha").Files.at(0).Name, "x.gif");
    for (const char* missing : {"nothing", "c.txt"}) {
        try {
            ReadDirectoryAt(byName.Folder.get(), missing);
            ADD_FAILURE() << missing << " read";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), "Invalid filename") << missing;
        }
    }
    fs::remove_all(root);
}

// However the cursor gets to a folder (down, up, by a path of its own, inside a walk or
// not), its levels are the folder's path, one entry per name, and it stands on the last.
TEST(Listing, TheCursorsLevelsAreThePathOfItsFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("lumsift-levels-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "a/b/c");
    fs::create_directories(root / "x");
    const std::string r = root.string();
    const std::string top = "/" + (++root.begin())->string();  // a folder right under the root
    TFolderCursor cursor;
    auto check = [&](const std::string& path, const std::string& expected) {
        cursor.SetDirectory(path);
        ASSERT_EQ(cursor.Directory(), expected) << path;
        std::vector<std::string> levels{"/"};
        for (const auto& part : fs::path(expected).relative_path()) levels.push_back(part.string());
        EXPECT_EQ(cursor.Levels(), levels) << path;
        EXPECT_EQ(cursor.ItemIndex(), int(levels.size()) - 1) << path;
        for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(cursor.Item(int(i)), levels[i]) << path;
    };
    for (bool walking : {false, true}) {
        check("/", "/");
        check(r, r);
        if (walking) cursor.BeginWalk();
        const struct {
            std::string path, expected;
        } moves[] = {
            {r + "/a", r + "/a"},          {r + "/a/b", r + "/a/b"}, {r + "/a/b/c", r + "/a/b/c"},
            {r + "/a/b/c/..", r + "/a/b"}, {r + "/a/b/..", r + "/a"}, {r + "/a/../x", r + "/x"},
            {r + "/x/..", r},              {r + "//a/./b", r + "/a/b"}, {"/", "/"}, {top, top}, {"/", "/"}, {r, r},
        };
        for (const auto& m : moves) check(m.path, m.expected);
        if (walking) cursor.EndWalk();
    }
    fs::remove_all(root);
}
