// The installed bash completion in a clean bash: each program's completion function is called
// as bash calls it, with COMP_WORDS and COMP_CWORD set, and offers the values, options and
// files the programs take.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "finder/core/search_options.h"
#include "gif/reduce/reduction_names.h"
#include "installed_tree.h"

using namespace test_util;

namespace {

// The completions offered for the words (the last one being completed), in folder `dir`.
std::set<std::string> Complete(const std::vector<std::string>& words, const fs::path& dir = fs::temp_directory_path()) {
    // The script gets the completion file as $1 and the folder as $2; after the shift only the
    // words remain, and the last is the one being completed. The function's name is cut out of
    // what "complete -p" prints: everything up to "-F " goes, then everything from the next blank.
    // Exit codes 3, 4 and 5 tell a file that can't be sourced, a folder that can't be entered and
    // a program with no completion registered apart.
    const std::string script = R"(
source "$1" || exit 3
cd "$2" || exit 4
shift 2
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
spec=$(complete -p "$1") || exit 5
function=${spec##*-F }
function=${function%% *}
"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";
    // The first word is both the program being completed and the name of its completion file.
    const fs::path file = InstalledTree::File("share/bash-completion/completions/" + words.front());
    // The "bash" after the script becomes $0, so that the file lands in $1. The two --no options
    // keep the user's own startup files from changing the result.
    std::vector<std::string> args = {"bash", "--norc", "--noprofile", "-c", script, "bash", file.string(), dir.string()};
    args.insert(args.end(), words.begin(), words.end());
    const ProgramRun r = test_util::Run(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    // A completion that prints an error while still offering the right words fails too, since the
    // user would see that text at the prompt.
    EXPECT_EQ(r.Err, "");
    std::set<std::string> offered;
    size_t start = 0;
    // With an empty COMPREPLY, printf still prints one newline; skipping empty lines turns that
    // into an empty set. The set also drops order and repeats, so neither is checked.
    for (size_t end; (end = r.Out.find('\n', start)) != std::string::npos; start = end + 1)
        if (end > start) offered.insert(r.Out.substr(start, end - start));
    return offered;
}

// Asks for the name of each value from 0 to 15 and keeps those that have one, so the expected
// words come from the program's own tables. The first test pins the count, which would reveal a
// method numbered beyond that range.
std::set<std::string> ReductionNames() {
    std::set<std::string> names;
    for (int i = 0; i < 16; ++i)
        if (const std::string n = tabulon::ReductionMethodName(tabulon::TColorReduction(i)); !n.empty()) names.insert(n);
    return names;
}

std::set<std::string> DitherNames() {
    std::set<std::string> names;
    for (int i = 0; i < 16; ++i)
        if (const std::string n = tabulon::DitherKindName(tabulon::TDitherKind(i)); !n.empty()) names.insert(n);
    return names;
}

// Completing a comma-separated list replaces the whole word, so each expected offer carries the
// part already typed: before "png," the name gif becomes "png,gif".
std::set<std::string> TypeNames(const std::string& before = "") {
    std::set<std::string> names;
    for (lumsift::TPictureType t : lumsift::PictureTypes) names.insert(before + lumsift::PictureTypeName(t));
    return names;
}

}  // namespace

TEST(Completion, ValuesAreTheOnesTheProgramsTake) {
    // Without these counts, name functions that returned nothing would make the expected sets
    // empty, and a completion that offers nothing would pass.
    ASSERT_EQ(ReductionNames().size(), 10u);
    ASSERT_EQ(DitherNames().size(), 7u);
    // An empty last word asks for every value, a partial one for those that begin with it: "qu"
    // leaves quantize and quantizesystem. In a type list only the part after the last comma is
    // completed, types already listed are not offered again, and the typed part keeps its case, as
    // "GIF,j" giving "GIF,jpg" shows.
    const struct {
        std::vector<std::string> words;
        std::set<std::string> offered;
    } cases[] = {
        {{"tabulon", "--reduce", ""}, ReductionNames()},
        {{"tabulon", "--assemble", "out.gif", "a.png", "--reduce", ""}, ReductionNames()},
        {{"tabulon", "--reduce", "qu"}, {"quantize", "quantizesystem"}},
        {{"tabulon", "--dither", ""}, DitherNames()},
        {{"tabulon", "--coder", ""}, {"lzw", "rle"}},
        {{"tabulon", "--bits", ""}, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {{"lumsift", "--find", "x", "--types", ""}, TypeNames()},
        {{"lumsift", "--find", "x", "--types", "gif,jpg,bmp,ico,p"}, {"gif,jpg,bmp,ico,png"}},
        {{"lumsift", "--find", "x", "--types", "GIF,j"}, {"GIF,jpg"}},
        {{"lumsift", "--find", "x", "--types", "png,"}, []{ auto s = TypeNames("png,"); s.erase("png,png"); return s; }()},
        {{"lumsift", "--find", "x", "--sort", ""}, {"name", "directory", "type", "size"}},
        {{"lumsift", "--find", "x", "--mask", ""}, {}},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        EXPECT_EQ(Complete(c.words), c.offered) << line;
    }
}

TEST(Completion, FilesOfTheRightKind) {
    // The folder sits beside the install, not in it, and the random number keeps test programs
    // running at the same time apart.
    const fs::path dir = InstalledTree::Prefix().parent_path() / ("completion-files-" + std::to_string(std::random_device{}()));
    // A folder name with a blank must come back as one offer; a completion that splits on blanks
    // would return "my" and "pictures".
    fs::create_directories(dir / "my pictures");
    for (const char* name : {"a.flp", "B.FLP", "c.gif", "d.png", "e.jpg", "f.webp", "g.txt"}) std::ofstream(dir / name) << "x";
    // What is offered depends on the position as well as the option: after --render the first file
    // is a GIF and the next a flip file. Folders are offered throughout so the user can descend
    // into them, and g.txt must never appear.
    const struct {
        std::vector<std::string> words;
        std::set<std::string> offered;
    } cases[] = {
        {{"tabulon", ""}, {"a.flp", "B.FLP", "my pictures"}},
        {{"tabulon", "--info", ""}, {"c.gif", "my pictures"}},
        {{"tabulon", "--optimize", "out.gif", ""}, {"c.gif", "my pictures"}},
        {{"tabulon", "--render", ""}, {"c.gif", "my pictures"}},
        {{"tabulon", "--render", "out.gif", ""}, {"a.flp", "B.FLP", "my pictures"}},
        {{"tabulon", "--assemble", "out.gif", "--delay", "5", ""}, {"c.gif", "d.png", "e.jpg", "f.webp", "my pictures"}},
        {{"tabulon", "a"}, {"a.flp"}},
        {{"lumsift", "--find", ""}, {"my pictures"}},
        {{"lumsift", ""}, {"my pictures"}},
        {{"lumsift", "--preview", ""}, {"c.gif", "d.png", "e.jpg", "f.webp", "my pictures"}},
        {{"lumsift", "--preview", "c.gif", "--output", ""}, {"d.png", "my pictures"}},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        EXPECT_EQ(Complete(c.words, dir), c.offered) << line;
    }
    fs::remove_all(dir);
}

// Every option of each program's --help is offered where it may be typed.
TEST(Completion, EveryOptionOfTheHelpIsOffered) {
    // No single position offers all options, so each program is asked at several, once on its own
    // and then after the words that select a mode.
    const struct {
        const char* program;
        const char* binary;
        std::vector<std::vector<std::string>> places;
    } programs[] = {
        {"lumsift", LUMSIFT_BINARY, {{"lumsift", "-"}, {"lumsift", "--find", "x", "-"}, {"lumsift", "--preview", "x", "-"}}},
        {"tabulon",
         TABULON_BINARY,
         {{"tabulon", "-"}, {"tabulon", "--optimize", "a.gif", "b.gif", "-"}, {"tabulon", "--assemble", "a.gif", "b.png", "-"}}},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        const ProgramRun help = test_util::Run({p.binary, "--help"});
        ASSERT_EQ(help.Status, 0);
        std::set<std::string> offered;
        // The union over all places is what counts; an option offered at just one of them is
        // enough.
        for (const auto& words : p.places) offered.merge(Complete(words));
        std::set<std::string> missing;
        for (const std::string& option : OptionsIn(help.Out))
            if (!offered.count(option)) missing.insert(option);
        // The message is evaluated only when the check fails, so begin() is never dereferenced on
        // an empty set.
        EXPECT_TRUE(missing.empty()) << "not offered: " << *missing.begin();
        EXPECT_EQ(Complete({p.program, "--v"}), std::set<std::string>{"--version"});
    }
}
