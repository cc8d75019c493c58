// The program manager: command parsing, desktop-entry quoting, safe names,
// groups on the freedesktop menu and the conversation that reaches it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <map>
#include <optional>

#include "common/run_program.h"
#include "common/scoped_env.h"
#include "platform/program_manager.h"

using platform::ParseProgManMacro;
using platform::TCommandLine;
using platform::TProgManCommand;
using platform::TProgramManager;

namespace {


// Runs program manager macros and checks the files they leave. Parsing, quoting, naming and icon
// rules are tested as plain functions first. MenuFolders then points both XDG variables into a
// temporary folder, where Execute writes groups that AllFiles lists and ReadFile and Key read
// back. Conversation goes one step further out: a macro is sent over a TDdeClientConv, waits for
// the event loop and reaches whichever server is registered for the service. ReadFile gives a
// marker text for a file that does not open, so the comparison that follows fails with a readable
// value.
std::string ReadFile(const std::string& name) {
    QFile f(QString::fromStdString(name));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// The value of a key in a desktop entry's text.
std::string Key(const std::string& entry, const std::string& key) {
    // The newline put before both the text and the key ties the match to the start of a line: Name
    // is not found inside GenericName, yet is found on the very first line.
    const std::string k = "\n" + key + "=";
    const auto at = ("\n" + entry).find(k);
    if (at == std::string::npos) return "<none>";
    // The position counts the added newline, hence the minus one. For the entry Name=X the match
    // is at 0 and the searched key is 6 long, so the value begins at 5.
    const auto begin = at + k.size() - 1;
    // With no newline after the value, find gives npos and substr stops at the end of the text.
    return entry.substr(begin, entry.find('\n', begin) - begin);
}

// Reads an Exec value back the way a desktop reads it: string escapes
// first, then quoting, then %% as a literal %.
std::vector<std::string> ReadExec(const std::string& value) {
    // The two passes must stay apart, because a backslash may belong to either layer. A quoted /a,
    // two backslashes and $b first loses one backslash to the string layer, then the other to the
    // quoting layer, and ends as /a$b.
    std::string s;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            s += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 's' ? ' ' : c;
        } else {
            s += value[i];
        }
    }
    std::vector<std::string> args;
    std::string arg;
    // inArg is kept apart from the text in arg so that an empty pair of quotes still counts as an
    // argument, while a run of blanks adds none.
    bool quoted = false, inArg = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            if (c == '\\' && i + 1 < s.size()) {
                arg += s[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                arg += c;
            }
        } else if (c == '"') {
            quoted = inArg = true;
        } else if (c == ' ') {
            if (inArg) args.push_back(arg);
            arg.clear();
            inArg = false;
        } else if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
            arg += '%';
            ++i;
            inArg = true;
        } else {
            arg += c;
            inArg = true;
        }
    }
    // A quote left open means the value itself is broken, so it is reported here instead of
    // showing up only as an odd argument list.
    EXPECT_FALSE(quoted) << value;
    if (inArg) args.push_back(arg);
    return args;
}

// A temporary home for the menu files.
class MenuFolders : public ::testing::Test {
protected:
    // The order of these members matters. Members are built in the order of declaration, so the
    // folder must exist before the paths made from it and the variables set from those. They are
    // destroyed in reverse, so the folder goes last.
    QTemporaryDir dir;
    std::string data = (dir.path() + "/data").toStdString();
    std::string config = (dir.path() + "/config").toStdString();
    ScopedEnv dataEnv{"XDG_DATA_HOME", QByteArray::fromStdString(data)};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", QByteArray::fromStdString(config)};

    // Lists files only, as paths relative to the root. A folder without files leaves no trace in
    // the result, so a test that cares about an empty folder must look for it directly. Entries
    // are sorted by name within each folder, which fixes the order of the walk.
    static QStringList FilesUnder(const std::string& root) {
        QStringList files;
        const QString base = QString::fromStdString(root);
        std::function<void(const QString&)> walk = [&](const QString& folder) {
            for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                                  QDir::Name)) {
                if (fi.isDir())
                    walk(fi.filePath());
                else
                    files << QDir(base).relativeFilePath(fi.filePath());
            }
        };
        walk(base);
        return files;
    }
    QStringList AllFiles() const { return FilesUnder(dir.path().toStdString()); }
};

// The blank in the path makes quoting necessary in the macro and again in the Exec value.
const std::string kBlankPath = "/opt/My Programs/lumsift";

// Four separate macros, so the group made by the second must stay current in the manager until the
// items arrive. The leading delete makes a repeated install start afresh. On a clean folder it
// finds nothing and Execute returns false, which is why tests that call Execute with these do not
// check its result.
std::vector<std::string> InstallCommands(const std::string& path) {
    return {
        "[DeleteGroup(\"Lumisift\")]",
        "[CreateGroup(\"Lumisift\")]",
        "[AddItem(\"" + path + "\" -uninstall,\"Uninstall\",shell32.dll,32,)]",
        "[AddItem(\"" + path + "\",\"Lumisift 1.38\",,,)]",
    };
}

// ---- parsing ----

TEST(ProgManParse, WellFormedMacros) {
    struct Case {
        std::string macro;
        std::vector<TProgManCommand> expected;
    };
    // Arguments are expected raw: quotes stay on, and empty fields count, so a trailing comma
    // gives one more empty argument. Commas, parentheses and brackets inside quotes separate
    // nothing. Empty parentheses mean no arguments, not one empty argument. The last macro is 16
    // characters long, and the length 17 keeps a NUL behind it, which the parser must accept.
    const Case cases[] = {
        {"[DeleteGroup(\"Lumisift\")]", {{"DeleteGroup", {"\"Lumisift\""}}}},
        {"[AddItem(\"/a b/lumsift\" -uninstall,\"Uninstall\",shell32.dll,32,)]",
         {{"AddItem", {"\"/a b/lumsift\" -uninstall", "\"Uninstall\"", "shell32.dll", "32", ""}}}},
        {"[AddItem(\"/p\",\"Lumisift 1.38\",,,)]", {{"AddItem", {"\"/p\"", "\"Lumisift 1.38\"", "", "", ""}}}},
        {"[CreateGroup(\"a,b)][\")]", {{"CreateGroup", {"\"a,b)][\""}}}},
        {" [ ShowGroup ( x , 1 ) ]\n[ExitProgman]", {{"ShowGroup", {"x", "1"}}, {"ExitProgman", {}}}},
        {"[Reload()]", {{"Reload", {}}}},
        {std::string("[DeleteGroup(G)]\0", 17), {{"DeleteGroup", {"G"}}}},
    };
    for (const auto& c : cases) {
        std::vector<TProgManCommand> commands;
        EXPECT_TRUE(ParseProgManMacro(c.macro, commands)) << c.macro;
        EXPECT_EQ(commands, c.expected) << c.macro;
    }
}

TEST(ProgManParse, MalformedMacrosAreRefused) {
    // One bad spot refuses the whole macro. [A(x)]junk begins with a good command, and still no
    // command may come out.
    const std::string cases[] = {
        "",           "   ",          "DeleteGroup(x)", "[DeleteGroup(\"x\")", "[DeleteGroup(\"x)]",
        "[(x)]",      "[A(x)]junk",   "[A(x(y))]",      "[A(x]",               "[A(x)",
        "[A B]",      "[A(x)]]",      "[1(x)]",
    };
    for (const auto& macro : cases) {
        // The list starts out filled, so the parser has to clear it; leaving it untouched would
        // fail the check below.
        std::vector<TProgManCommand> commands{{"stale", {}}};
        EXPECT_FALSE(ParseProgManMacro(macro, commands)) << macro;
        EXPECT_TRUE(commands.empty()) << macro;
    }
}

TEST(ProgManParse, CommandLines) {
    struct Case {
        std::string line, program;
        std::vector<std::string> arguments;
    };
    // Several blanks in a row part two arguments without making an empty one between them. An
    // empty line and an empty pair of quotes both give an empty program.
    const Case cases[] = {
        {"\"/a b/lumsift\" -uninstall", "/a b/lumsift", {"-uninstall"}},
        {"\"/a b/lumsift\"", "/a b/lumsift", {}},
        {"/usr/bin/lumsift  -x   y", "/usr/bin/lumsift", {"-x", "y"}},
        {"\"\"", "", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        const TCommandLine l = platform::SplitCommandLine(c.line);
        EXPECT_EQ(l.Program, c.program) << c.line;
        EXPECT_EQ(l.Arguments, c.arguments) << c.line;
    }
}

// ---- desktop entry values ----

TEST(DesktopExec, QuotesAndEscapes) {
    struct Case {
        TCommandLine line;
        std::string expected;
    };
    // Two layers of escaping add up. Inside quotes a dollar sign takes one backslash, which the
    // string layer doubles, so two stand in the file. A backslash in the path becomes two by
    // quoting and four by the string layer. A percent sign is doubled but needs no quotes by
    // itself, and an empty argument needs quotes or it would vanish.
    const Case cases[] = {
        {{"/usr/bin/lumsift", {}}, "/usr/bin/lumsift"},
        {{kBlankPath, {"-uninstall"}}, "\"/opt/My Programs/lumsift\" -uninstall"},
        {{"/a$b/x", {}}, "\"/a\\\\$b/x\""},
        {{"/a\\b", {}}, "\"/a\\\\\\\\b\""},
        {{"/a\"b", {}}, "\"/a\\\\\"b\""},
        {{"/50%/x", {}}, "/50%%/x"},
        {{"/a b%/x", {}}, "\"/a b%%/x\""},
        {{"/x", {""}}, "/x \"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::DesktopExecValue(c.line), c.expected) << c.line.Program;
}

TEST(DesktopExec, ReadsBackAsWritten) {
    const std::string programs[] = {
        "/usr/bin/lumsift", kBlankPath, "/tmp/a'b/c", "/tmp/a\"b\"/c", "/tmp/back\\slash/x",
        "/tmp/$HOME/`x`/x", "/tmp/50%/x", "/tmp/tab\there", "/tmp/new\nline", "/tmp/юникод/x",
        "/tmp/#;&|<>~*?()/x",
    };
    for (const auto& p : programs) {
        // The second argument has a blank, so each round also checks quoting beyond the program
        // path.
        const TCommandLine line{p, {"-uninstall", "two words"}};
        const std::vector<std::string> expected{p, "-uninstall", "two words"};
        const std::string value = platform::DesktopExecValue(line);
        // An entry holds one key per line, so a raw newline in the value would cut Exec short and
        // turn the rest into a line of its own.
        EXPECT_EQ(value.find('\n'), std::string::npos) << value;
        EXPECT_EQ(ReadExec(value), expected) << value;
    }
}

TEST(SafeFileName, NeverLeavesItsFolder) {
    // Replacement goes byte by byte: the two Cyrillic letters take two bytes each in UTF-8 and
    // give four underscores. Single dots inside a name may stay, but no two side by side, so a...
    // becomes a._. with three characters after the letter. An empty name becomes one underscore,
    // which also keeps the call to front below valid.
    const std::map<std::string, std::string> cases = {
        {"Lumisift", "Lumisift"}, {"Lumisift 1.38", "Lumisift_1.38"}, {"..", "__"},      {".", "_"},
        {"../etc", "___etc"},     {"a/b\\c", "a_b_c"},               {"", "_"},       {".hidden", "_hidden"},
        {"Юк", "____"},           {"a\nb", "a_b"},                    {"a..b", "a._b"}, {"a...", "a._."},
    };
    for (const auto& [in, out] : cases) {
        const std::string safe = platform::SafeFileName(in);
        EXPECT_EQ(safe, out) << in;
        EXPECT_EQ(safe.find('/'), std::string::npos);
        EXPECT_NE(safe.front(), '.');
        EXPECT_EQ(safe.find(".."), std::string::npos);
    }
    // Long names are cut to 100 characters.
    EXPECT_EQ(platform::SafeFileName(std::string(500, 'x')).size(), 100u);
}

TEST(ProgManIcons, MapToFreedesktopNames) {
    struct Case {
        std::string path, index, program, expected;
    };
    // The library name is compared without regard to case and the index without its blanks. With
    // no icon path the program's file name is used, and with no program either, the generic icon.
    // The path of a picture passes through unchanged.
    const Case cases[] = {
        {"shell32.dll", "32", "/opt/x/lumsift", "edit-delete"},
        {"SHELL32.DLL", " 32 ", "/opt/x/lumsift", "edit-delete"},
        {"shell32.dll", "999", "/opt/x/lumsift", "application-x-executable"},
        {"", "", "/opt/x/lumsift", "lumsift"},
        {"", "", "/opt/My Programs/lumsift", "lumsift"},
        {"", "7", "", "application-x-executable"},
        {"/usr/share/icons/a.png", "0", "/x", "/usr/share/icons/a.png"},
        {"other.dll", "3", "/x", "application-x-executable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TProgramManager::IconName(c.path, c.index, c.program), c.expected) << c.path << "," << c.index;
}

// ---- groups on the menu ----

TEST_F(MenuFolders, InstallWritesTheMenuFolderAndItsEntries) {
    TProgramManager pm;
    // All four macros go to the same manager, because AddItem names no group and relies on the
    // current one.
    for (const auto& c : InstallCommands(kBlankPath)) pm.Execute(c);

    const std::string menu = config + "/menus/applications-merged/progman-Lumisift.menu";
    const std::string folder = data + "/applications/progman-Lumisift";
    EXPECT_EQ(TProgramManager::MenuFile("Lumisift"), menu);
    EXPECT_EQ(AllFiles(), QStringList({"config/menus/applications-merged/progman-Lumisift.menu",
                                       "data/applications/progman-Lumisift/Lumisift_1.38.desktop",
                                       "data/applications/progman-Lumisift/Uninstall.desktop",
                                       "data/desktop-directories/progman-Lumisift.directory"}));

    const std::string uninstall = ReadFile(folder + "/Uninstall.desktop");
    // The Name key keeps the text as given, while the file name is the safe form: Lumisift 1.38 is
    // stored in Lumisift_1.38.desktop.
    EXPECT_EQ(Key(uninstall, "Name"), "Uninstall");
    EXPECT_EQ(Key(uninstall, "Exec"), "\"/opt/My Programs/lumsift\" -uninstall");
    EXPECT_EQ(Key(uninstall, "Icon"), "edit-delete");
    EXPECT_EQ(Key(uninstall, "Type"), "Application");
    const std::string program = ReadFile(folder + "/Lumisift_1.38.desktop");
    EXPECT_EQ(Key(program, "Name"), "Lumisift 1.38");
    EXPECT_EQ(Key(program, "Exec"), "\"/opt/My Programs/lumsift\"");
    EXPECT_EQ(Key(program, "Icon"), "lumsift");
    EXPECT_EQ(Key(program, "Path"), "<none>");
    const std::string directory = ReadFile(data + "/desktop-directories/progman-Lumisift.directory");
    EXPECT_EQ(Key(directory, "Type"), "Directory");
    EXPECT_EQ(Key(directory, "Name"), "Lumisift");

    // The merged menu: Applications > Lumisift with its directory file and both entries.
    QFile f(QString::fromStdString(menu));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    std::vector<std::string> names, directories, filenames;
    // atEnd is also true after a parse error, so a broken file ends the loop and is caught by
    // hasError below. The texts are gathered flat, in document order, which puts the outer menu's
    // name before the group's.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QString tag = xml.name().toString();
        if (tag == "Name") names.push_back(xml.readElementText().toStdString());
        else if (tag == "Directory") directories.push_back(xml.readElementText().toStdString());
        else if (tag == "Filename") filenames.push_back(xml.readElementText().toStdString());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(names, (std::vector<std::string>{"Applications", "Lumisift"}));
    EXPECT_EQ(directories, (std::vector<std::string>{"progman-Lumisift.directory"}));
    // The program's id comes first although Uninstall was added first.
    EXPECT_EQ(filenames, (std::vector<std::string>{TProgramManager::EntryId("Lumisift", "Lumisift 1.38"),
                                                   TProgramManager::EntryId("Lumisift", "Uninstall")}));
    // A desktop-file id names the file by its path under applications/, '/' read as '-'.
    for (const auto& id : filenames) {
        // The prefix checked here is 17 characters long, and the next line cuts off exactly those
        // to get the file's name within the group's folder.
        ASSERT_EQ(id.rfind("progman-Lumisift-", 0), 0u) << id;
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "/" + id.substr(17)))) << id;
    }
}

TEST_F(MenuFolders, InstallingTwiceLeavesOneGroupAndDeletingRemovesExactlyIt) {
    // Things that are not the group's own must survive its removal.
    const QStringList foreign = {"data/applications/other.desktop", "data/applications/progman-Lumisift/notes.txt",
                                 "config/menus/applications-merged/other.menu"};
    // These are made before any group exists, so their folders have to be created too. One lies
    // inside the group's own folder, where a removal of the whole folder would take it along.
    for (const QString& name : foreign) {
        const QString path = dir.path() + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TProgramManager pm;
    for (int round = 0; round < 2; ++round)
        for (const auto& c : InstallCommands(kBlankPath)) pm.Execute(c);
    // The item has no name, so it is called after its program, other. CreateGroup has made Other
    // the current group, so it does not land in Lumisift.
    pm.Execute("[CreateGroup(\"Other\")][AddItem(/usr/bin/other)]");

    QStringList expected = foreign;
    expected << "config/menus/applications-merged/progman-Lumisift.menu"
             << "config/menus/applications-merged/progman-Other.menu"
             << "data/applications/progman-Lumisift/Lumisift_1.38.desktop"
             << "data/applications/progman-Lumisift/Uninstall.desktop"
             << "data/applications/progman-Other/other.desktop"
             << "data/desktop-directories/progman-Lumisift.directory"
             << "data/desktop-directories/progman-Other.directory";
    // Both lists are sorted because the foreign files were put first, out of the order of the
    // walk.
    expected.sort();
    QStringList all = AllFiles();
    all.sort();
    EXPECT_EQ(all, expected);

    // Other is the current group at this point, so this also shows that deletion goes by the name
    // given.
    EXPECT_TRUE(pm.Execute("[DeleteGroup(\"Lumisift\")]"));
    all = AllFiles();
    all.sort();
    QStringList left = foreign;
    left << "config/menus/applications-merged/progman-Other.menu" << "data/applications/progman-Other/other.desktop"
         << "data/desktop-directories/progman-Other.directory";
    left.sort();
    EXPECT_EQ(all, left);

    // Deleting again finds nothing; with the foreign file gone the folder goes too.
    EXPECT_FALSE(pm.Execute("[DeleteGroup(\"Lumisift\")]"));
    QFile::remove(dir.path() + "/data/applications/progman-Lumisift/notes.txt");
    // The first deletion had to leave the folder because of notes.txt. The group is made and
    // deleted once more, and now nothing holds the folder back. AllFiles would not show an empty
    // folder, hence the direct check.
    pm.Execute("[CreateGroup(Lumisift)][DeleteGroup(Lumisift)]");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(data + "/applications/progman-Lumisift")));
}

TEST_F(MenuFolders, OutsideNamesStayInsideTheFolders) {
    TProgramManager pm;
    EXPECT_TRUE(pm.Execute("[CreateGroup(\"../../escape\")][AddItem(/bin/x,\"../../../evil\",,,)]"));
    for (const QString& f : AllFiles()) EXPECT_FALSE(f.contains("..")) << f.toStdString();
    // The group's menu file, its directory file and one entry.
    EXPECT_EQ(AllFiles().size(), 3);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/escape.menu"));
    // Deletion takes the same raw name and must arrive at the same safe file names, or files would
    // be left behind.
    EXPECT_TRUE(pm.Execute("[DeleteGroup(\"../../escape\")]"));
    EXPECT_TRUE(AllFiles().isEmpty());
}

TEST_F(MenuFolders, CommandsThatCannotBeCarriedOutAreDropped) {
    TProgramManager pm;
    struct Case {
        std::string macro;
        bool done;
    };
    // The cases share one manager, and none may create a group, since the check after the loop
    // wants no file at all.
    const Case cases[] = {
        {"[AddItem(/bin/x,X)]", false},          // no group yet
        {"[Frobnicate(\"Lumisift\")]", false},   // unknown command
        {"[CreateGroup(\"Lumisift\")", false},   // malformed: nothing at all happens
        {"[CreateGroup()]", false},
        {"[CreateGroup(\"\")]", false},
        {"[DeleteGroup(\"Nothing\")]", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pm.Execute(c.macro), c.done) << c.macro;
    EXPECT_TRUE(AllFiles().isEmpty());

    // A bad command in a macro does not stop the good ones after it.
    EXPECT_FALSE(pm.Execute("[CreateGroup(G)][AddItem(\"\")][AddItem(/bin/good,Good)]"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(TProgramManager::EntryFile("G", "Good"))));
    EXPECT_EQ(pm.CurrentGroup(), "G");
}

TEST_F(MenuFolders, UnwritableFoldersFailWithoutRaising) {
    // The data folder is a plain file, so nothing can be created under it.
    QFile blocker(QString::fromStdString(data));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TProgramManager pm;
    // Starts as true, so the check below passes only if Execute really returned false.
    bool done = true;
    EXPECT_NO_THROW(done = pm.Execute("[CreateGroup(\"Lumisift\")]"));
    EXPECT_FALSE(done);
}

TEST_F(MenuFolders, WorkingFolderAndItemNameDefaults) {
    TProgramManager pm;
    // The working folder is the seventh argument, hence six commas after the command line. The
    // second argument, the item's name, is empty, so tool is taken from the program path.
    EXPECT_TRUE(pm.Execute("[CreateGroup(G)][AddItem(\"/opt/a b/tool\" --go,,,,,,\"/srv/work dir\")]"));
    const std::string entry = ReadFile(TProgramManager::EntryFile("G", "tool"));
    EXPECT_EQ(Key(entry, "Name"), "tool");
    EXPECT_EQ(Key(entry, "Exec"), "\"/opt/a b/tool\" --go");
    EXPECT_EQ(Key(entry, "Path"), "/srv/work dir");
}

TEST(ProgManFolders, FollowTheEnvironment) {
    QTemporaryDir home;
    // A home of its own makes the default folders predictable.
    ScopedEnv homeEnv("HOME", home.path().toUtf8());
    struct Case {
        std::optional<QByteArray> data, config;
        QString expectedData, expectedConfig;
    };
    // An empty or relative value is ignored in favour of the default under HOME. An absolute one
    // is used, without its trailing slash.
    const Case cases[] = {
        {std::nullopt, std::nullopt, home.path() + "/.local/share", home.path() + "/.config"},
        {QByteArray(""), QByteArray(""), home.path() + "/.local/share", home.path() + "/.config"},
        {QByteArray("relative/d"), QByteArray("relative/c"), home.path() + "/.local/share", home.path() + "/.config"},
        {QByteArray("/x/d/"), QByteArray("/x/c"), "/x/d", "/x/c"},
    };
    for (const auto& c : cases) {
        ScopedEnv d("XDG_DATA_HOME", c.data);
        ScopedEnv cf("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(QString::fromStdString(TProgramManager::DataHome()), c.expectedData);
        EXPECT_EQ(QString::fromStdString(TProgramManager::ConfigHome()), c.expectedConfig);
    }
}

// desktop-file-validate comes with desktop-file-utils, which scripts/setup.sh installs.
TEST_F(MenuFolders, DesktopFileValidateAcceptsTheEntries) {
    TProgramManager pm;
    for (const auto& c : InstallCommands(kBlankPath)) pm.Execute(c);
    // Goes into Lumisift, still the current group. The program path mixes characters that need
    // quoting or escaping, an argument has a blank, and the name has a leading blank and a tab.
    pm.Execute("[AddItem(\"/tmp/we$ird \\\\ 50% `x`/prog\" \"a b\",\" odd\tname\",,,,,\"/w d\")]");
    const QStringList files = AllFiles().filter(QRegularExpression("\\.(desktop|directory)$"));
    // Three entries and one directory file; the filter leaves out the menu file, which is XML.
    ASSERT_EQ(files.size(), 4);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const test_util::ProgramRun r = test_util::Run({"desktop-file-validate", (dir.path() + "/" + file).toStdString()});
        // The output is searched as well as the status, so a mere warning fails the test too.
        const std::string out = r.Out + r.Err;
        EXPECT_EQ(r.Status, 0) << out;
        EXPECT_EQ(out.find("error:"), std::string::npos) << out;
        EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
    }
}

// ---- the conversation ----

class Conversation : public MenuFolders {
protected:
    std::vector<std::string> received;
    std::vector<std::pair<std::string, std::string>> launched;
    // Copied while the fixture is built, before SetUp puts the recording launcher in its place.
    std::function<void(const std::string&, const std::string&)> oldLauncher = platform::DdeLauncher();

    void SetUp() override {
        platform::DdeLauncher() = [this](const std::string& s, const std::string& t) { launched.emplace_back(s, t); };
    }
    void TearDown() override {
        // Servers and launcher are shared by the whole process, and the ones set here hold a
        // pointer to this fixture. They must be replaced before it is destroyed, or a later
        // conversation would call into a dead object.
        platform::SetDdeServer("PROGMAN", platform::ProgramManagerServer());
        platform::SetDdeServer("OTHER", {});
        platform::DdeLauncher() = oldLauncher;
    }
    void Record(const char* service, std::vector<std::string> topics) {
        // The topic is recorded as the client spelled it, so a link to Progman shows up as Progman
        // even when the server was registered as PROGMAN.
        platform::SetDdeServer(service, {std::move(topics), [this](const std::string& topic, const std::string& m) {
                                             received.push_back(topic + ":" + m);
                                             return true;
                                         }});
    }
};

TEST_F(Conversation, MacrosArriveLaterAndInOrder) {
    Record("PROGMAN", {"PROGMAN"});
    platform::TDdeClientConv dde;
    EXPECT_TRUE(dde.SetLink("progman", "Progman"));  // names compare without regard to case
    EXPECT_TRUE(dde.Connected());
    // True means only that the macro was accepted. It reaches the server when the event loop next
    // runs.
    EXPECT_TRUE(dde.ExecuteMacro("[A]"));
    EXPECT_TRUE(dde.ExecuteMacro("[B]"));
    EXPECT_TRUE(received.empty());  // not awaited
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (std::vector<std::string>{"Progman:[A]", "Progman:[B]"}));
    EXPECT_TRUE(launched.empty());
}

TEST_F(Conversation, NoServerMeansOneLaunchAttemptAndDroppedMacros) {
    struct Case {
        const char* service;
        const char* topic;
    };
    const Case cases[] = {{"NOBODY", "NOBODY"}, {"PROGMAN", "WRONGTOPIC"}};
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison below proves exactly one attempt. A known
        // service with a wrong topic counts as no server, just like an unknown service.
        launched.clear();
        platform::TDdeClientConv dde;
        EXPECT_FALSE(dde.SetLink(c.service, c.topic));
        EXPECT_FALSE(dde.Connected());
        EXPECT_EQ(launched, (std::vector<std::pair<std::string, std::string>>{{c.service, c.topic}}));
        EXPECT_FALSE(dde.ExecuteMacro("[CreateGroup(X)]"));
        // Gives a macro queued by mistake the chance to run, so that the check for files after the
        // loop would notice it.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(AllFiles().isEmpty());
}

TEST_F(Conversation, ManualModeConnectsOnRequest) {
    Record("OTHER", {"T"});
    platform::TDdeClientConv dde;
    dde.ConnectMode = platform::TDataMode::ddeManual;
    // In manual mode SetLink succeeds by noting the names; until OpenLink there is no connection,
    // and macros are refused.
    EXPECT_TRUE(dde.SetLink("OTHER", "T"));
    EXPECT_FALSE(dde.Connected());
    EXPECT_FALSE(dde.ExecuteMacro("[X]"));
    EXPECT_TRUE(dde.OpenLink());
    EXPECT_TRUE(dde.ExecuteMacro("[X]", true));  // waited for: carried out at once
    EXPECT_EQ(received, (std::vector<std::string>{"T:[X]"}));
    dde.CloseLink();
    EXPECT_FALSE(dde.ExecuteMacro("[Y]", true));
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(Conversation, TheBuiltInProgramManagerWritesTheMenu) {
    platform::TDdeClientConv dde;
    ASSERT_TRUE(dde.SetLink("PROGMAN", "PROGMAN"));
    // No server is recorded here, so the built-in one answers. Each macro is a separate message,
    // so the current group has to last from one to the next.
    for (const auto& c : InstallCommands("/usr/bin/lumsift")) EXPECT_TRUE(dde.ExecuteMacro(c));
    QCoreApplication::processEvents();
    EXPECT_EQ(AllFiles().size(), 4);
    // This path has no blank, so Exec is expected without quotes.
    EXPECT_EQ(Key(ReadFile(TProgramManager::EntryFile("Lumisift", "Uninstall")), "Exec"), "/usr/bin/lumsift -uninstall");
    dde.ExecuteMacro("[DeleteGroup(\"Lumisift\")]");
    // The deletion too is only queued, and the files stay until the events are processed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(AllFiles().isEmpty());
}

}  // namespace
