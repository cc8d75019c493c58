// lumsift's headless modes as a user types them, and the search options they
// share with the window.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "finder/main_form.h"
#include "finder/core/search_options.h"
#include "finder_fixture.h"

using namespace test_util;
using lumsift::TPictureType;
using lumsift::TSearchOptions;

// Checks search options at two levels. The first tests call the mask and type conversions directly
// and pass one options value through a window's controls and back. The rest start the program
// itself over a temporary tree and compare exit status and output text exactly, so a changed word
// or separator in a message fails here.
TEST(SearchOptions, MaskListAndTypeNames) {
    EXPECT_EQ(lumsift::MaskList("*", {true, true, true, true}), "*.gif;*.jpg;*.bmp;*.ico");
    // The semicolon after jpg stays even with nothing behind it, while the full list above ends at
    // ico without one.
    EXPECT_EQ(lumsift::MaskList("a*", {false, true, false, false}), "a*.jpg;");
    EXPECT_EQ(lumsift::MaskList("*", {false, false, false, false}), "");
    struct Case {
        const char* list;
        lumsift::TPictureTypeSet types;
    } cases[] = {{"gif", {true, false, false, false}},
                 {"GIF,Jpg", {true, true, false, false}},
                 {"ico, BMP", {false, false, true, true}},
                 {"jpg,jpg", {false, true, false, false}}};
    for (const Case& c : cases) EXPECT_EQ(lumsift::ParsePictureTypes(c.list), c.types) << c.list;
    // A trailing comma leaves an empty name, refused just like an empty list; "gifs" shows that a
    // name must match whole, not by its beginning.
    for (const char* bad : {"tif", "gif,", "", "gifs"}) EXPECT_THROW(lumsift::ParsePictureTypes(bad), std::invalid_argument) << bad;
}

TEST(SearchOptions, TheWindowReadsAndWritesTheSameValue) {
    TempTree t;
    t.Dir("pics");
    lumsift::TForm1 f;
    TSearchOptions o;
    o.Directory = t.Path("pics");
    o.NameMask = "a*";
    o.Types = {false, true, false, true};
    o.Subdirectories = false;
    f.SetSearchOptions(o);
    EXPECT_EQ(f.SearchOptions(), o);
    // Boxes 2 to 5 follow the order gif, jpg, bmp, ico, so {false, true, false, true} ticks 3 and
    // 5.
    EXPECT_FALSE(f.CheckBox2->isChecked());
    EXPECT_TRUE(f.CheckBox3->isChecked());
    EXPECT_FALSE(f.CheckBox4->isChecked());
    EXPECT_TRUE(f.CheckBox5->isChecked());
    EXPECT_EQ(f.TypeBox(TPictureType::Bmp), f.CheckBox4);
    EXPECT_EQ(f.TypeBox(TPictureType::Ico), f.CheckBox5);
}

TEST(CommandLine, FindTakesTypesWithoutRegardToCase) {
    TempTree t;
    t.File("a.gif");
    t.File("b.jpg");
    t.File("c.bmp");
    const ProgramRun r = Lumsift({"--find", t.Path(), "--types", "GIF,Jpg", "--sort", "Name"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Each row is name, folder with a closing slash, and size, parted by tabs; the size is 1
    // because File writes one byte by default. c.bmp must be absent.
    EXPECT_EQ(r.Out, "a.gif\t" + t.Path() + "/\t1\nb.jpg\t" + t.Path() + "/\t1\n");
}

TEST(CommandLine, MistakesGiveOneLineAndWhereToLookNext) {
    TempTree t;
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{"--frobnicate"}, 2, "lumsift: unknown option '--frobnicate'\nTry 'lumsift --help'\n"},
        {{"--sort", "name"}, 2, "lumsift: --sort needs --find\n"},
        {{"--types", "gif"}, 2, "lumsift: --types needs --find\n"},
        {{"--find", t.Path(), "--types", "tif"}, 2,
         "lumsift: unknown type 'tif' (gif, jpg, bmp, ico, png, webp)\nTry 'lumsift --help'\n"},
        {{"--find", t.Path(), "--colour", "red"}, 2, "lumsift: unknown option '--colour'\nTry 'lumsift --help'\n"},
        {{"--find", t.Path("missing")}, 1, "lumsift: " + t.Path("missing") + ": Invalid filename\n"},
    };
    for (const Case& c : cases) {
        // The three --find cases share this label, so the compared error text is what tells them
        // apart.
        SCOPED_TRACE(c.arguments.front());
        const ProgramRun r = Lumsift(c.arguments);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_EQ(r.Err, c.err);
    }
}

TEST(CommandLine, FindWalksLinkedFoldersOnce) {
    TempTree t;
    t.File("start/x/c.gif");
    t.File("other/b.gif");
    std::filesystem::create_directory_symlink(t.Path("other"), t.Path("start/link"));
    // This link leads back to an ancestor: a walk that did not recognise start would descend
    // through x/loop/x/loop and list c.gif again.
    std::filesystem::create_directory_symlink(t.Path("start"), t.Path("start/x/loop"));
    const ProgramRun r = Lumsift({"--find", t.Path("start")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // b.gif is reported under the link's path, not under other, where the file really lies.
    EXPECT_EQ(r.Out, "b.gif\t" + t.Path("start") + "/link/\t1\nc.gif\t" + t.Path("start") + "/x/\t1\n");
}
