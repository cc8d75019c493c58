// lumsift's headless modes as a user types them, and the search options they
// share with the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "finder/main_form.h"
#include "finder/search_options.h"
#include "finder_fixture.h"

using namespace finder_test;
using lumsift::TPictureType;
using lumsift::TSearchOptions;

namespace {
struct RunResult {
    int status;
    std::string out, err;
};

RunResult Lumsift(const std::string& arguments, TempTree& t) {
    const std::string out = t.Path() + "-out.txt", err = t.Path() + "-err.txt";
    const int status = std::system((std::string(LUMSIFT_BINARY) + " " + arguments + " >'" + out + "' 2>'" + err + "'").c_str());
    std::ifstream o(out), e(err);
    RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(o), {}),
          std::string(std::istreambuf_iterator<char>(e), {})};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}
}  // namespace

TEST(SearchOptions, MaskListAndTypeNames) {
    EXPECT_EQ(lumsift::MaskList("*", {true, true, true, true}), "*.gif;*.jpg;*.bmp;*.ico");
    EXPECT_EQ(lumsift::MaskList("a*", {false, true, false, false}), "a*.jpg;");
    EXPECT_EQ(lumsift::MaskList("*", {false, false, false, false}), "");
    struct Case {
        const char* list;
        std::array<bool, 4> types;
    } cases[] = {{"gif", {true, false, false, false}},
                 {"GIF,Jpg", {true, true, false, false}},
                 {"ico, BMP", {false, false, true, true}},
                 {"jpg,jpg", {false, true, false, false}}};
    for (const Case& c : cases) EXPECT_EQ(lumsift::ParsePictureTypes(c.list), c.types) << c.list;
    for (const char* bad : {"png", "gif,", "", "gifs"}) EXPECT_THROW(lumsift::ParsePictureTypes(bad), std::invalid_argument) << bad;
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
    const RunResult r = Lumsift("--find '" + t.Path() + "' --types GIF,Jpg --sort Name", t);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a.gif\t" + t.Path() + "/\t1\nb.jpg\t" + t.Path() + "/\t1\n");
}

TEST(CommandLine, MistakesGiveOneLineAndWhereToLookNext) {
    TempTree t;
    struct Case {
        std::string arguments;
        int status;
        std::string err;
    } cases[] = {
        {"--frobnicate", 2, "lumsift: unknown option '--frobnicate'\nTry 'lumsift --help'\n"},
        {"--sort name", 2, "lumsift: --sort needs --find\n"},
        {"--types gif", 2, "lumsift: --types needs --find\n"},
        {"--find '" + t.Path() + "' --types png", 2,
         "lumsift: unknown type 'png' (gif, jpg, bmp, ico)\nTry 'lumsift --help'\n"},
        {"--find '" + t.Path() + "' --colour red", 2, "lumsift: unknown option '--colour'\nTry 'lumsift --help'\n"},
        {"--find '" + t.Path("missing") + "'", 1, "lumsift: " + t.Path("missing") + ": Invalid filename\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = Lumsift(c.arguments, t);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_EQ(r.err, c.err) << c.arguments;
    }
}

TEST(CommandLine, FindWalksLinkedFoldersOnce) {
    TempTree t;
    t.File("start/x/c.gif");
    t.File("other/b.gif");
    std::filesystem::create_directory_symlink(t.Path("other"), t.Path("start/link"));
    std::filesystem::create_directory_symlink(t.Path("start"), t.Path("start/x/loop"));
    const RunResult r = Lumsift("--find '" + t.Path("start") + "'", t);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "b.gif\t" + t.Path("start") + "/link/\t1\nc.gif\t" + t.Path("start") + "/x/\t1\n");
}

// A GIF that cannot be drawn names what stopped its parse, not the missing frame.
TEST(CommandLine, PreviewOfADamagedGifGivesTheParseError) {
    TempTree t;
    const std::string head("GIF89a\x0a\x00\x0a\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
    const struct {
        const char* name;
        std::string bytes, reason;
    } cases[] = {
        {"separator.gif", head + "\x99", "Invalid GIF format seperator: $99"},
        {"cut.gif", head + std::string("\x2c\x00\x00\x00\x00\x0a\x00\x0a\x00\x00\x02\x05\x84\x8f", 14),
         "Stream read error"},
    };
    for (const auto& c : cases) {
        std::ofstream(t.Path(c.name), std::ios::binary) << c.bytes;
        const RunResult r = Lumsift("--preview '" + t.Path(c.name) + "' --output '" + t.Path("out.png") + "'", t);
        EXPECT_EQ(r.status, 3) << c.name;
        EXPECT_EQ(r.err, "lumsift: " + t.Path(c.name) + ": " + c.reason + "\n") << c.name;
    }
}
