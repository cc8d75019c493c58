// The install window: its controls, the installation and uninstallation
// sequences, and the installation mode of the start-up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>

#include "common/run_program.h"
#include "common/scoped_env.h"
#include "finder/install_form.h"
#include "finder/install_mode.h"
#include "platform/application.h"
#include "platform/icon_theme.h"
#include "platform/program_manager.h"
#include "platform/shell.h"

using lumsift::TExitKind;
using lumsift::TINSTALL;
using lumsift::TInstallSettings;

namespace {

// Most tests build a TINSTALL form from settings whose exit callback records the status, press OK
// or let the uninstall question be answered, run the pending events, and then look at what came
// out. The results are read from the menu files, or from the raw command strings when a recording
// server has taken the program manager's place. The fixture moves the data, config and working
// folders into a temporary tree, so the language file and the menu entries land there. The hooks
// and the server are global, so they are set before a form is created and put back in TearDown.
const std::string kBlankPath = "/opt/My Programs/lumsift";

// The file is opened without text translation, so line ends are compared as stored. A file that
// cannot be opened gives "<missing>" and not an empty string, which keeps it distinct from an
// empty file in a failed comparison.
std::string ReadFile(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}


// The defaulted comparison lets a test compare the whole list of exits at once, so an extra or
// repeated exit fails as well as a wrong status.
struct Exit {
    int code;
    TExitKind kind;
    bool operator==(const Exit&) const = default;
};

// One launch as the shell hook received it; nothing is really started.
struct Started {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;
    bool operator==(const Started&) const = default;
};

// Temporary menu folders and working folder; the program manager, the shell
// and the message box are observed.
class Install : public ::testing::Test {
protected:
    // Stays the first member: the members below build their paths from it while they are
    // initialised. Being destroyed last, the folder also outlasts both environment settings.
    QTemporaryDir home;
    ScopedEnv data{"XDG_DATA_HOME", (home.path() + "/data").toUtf8()};
    ScopedEnv config{"XDG_CONFIG_HOME", (home.path() + "/config").toUtf8()};
    QString work = home.path() + "/work";
    // Taken while the fixture is constructed, before SetUp changes the folder, so TearDown can go
    // back to it.
    QString oldCurrent = QDir::currentPath();

    // Stays empty unless RecordCommands has been called; with the real program manager the menu
    // files are the evidence instead.
    std::vector<std::string> sent;
    std::vector<Exit> exits;
    std::vector<Started> started;
    std::vector<std::string> questions;
    // The reply the message box hook gives. A test that wants No sets it before it creates the
    // form.
    int answer = platform::mrYes;

    // The working folder has to be current before a form exists, because the language file is
    // written there and the menu entries start there.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(QDir::setCurrent(work));
        // Returning true reports a successful start, so the uninstallation goes on as if the
        // program had been launched.
        platform::ShellHooks().Start = [this](const std::string& p, const std::vector<std::string>& a,
                                              const std::string& f) {
            started.push_back({p, a, f});
            return true;
        };
        platform::Application().OnMessageBox = [this](const std::string& text, const std::string& caption,
                                                      platform::TMsgDlgType type, unsigned buttons) {
            EXPECT_EQ(type, platform::TMsgDlgType::mtConfirmation);
            // No is the default answer.
            EXPECT_EQ(buttons, unsigned(platform::mbYes | platform::mbNo | platform::mbDefaultNo));
            questions.push_back(text + "|" + caption);
            return answer;
        };
    }
    // The working folder is left before the temporary tree is deleted. Both hooks and the
    // recording server capture this fixture, so they have to be replaced before it is destroyed,
    // or a later test would call into a dead object.
    void TearDown() override {
        QDir::setCurrent(oldCurrent);
        platform::ShellHooks().Start = nullptr;
        platform::Application().OnMessageBox = nullptr;
        platform::SetDdeServer("PROGMAN", platform::ProgramManagerServer());
        QCoreApplication::processEvents();
    }

    // Records what reaches the program manager instead of carrying it out.
    void RecordCommands() {
        // The handler returns true, so the form takes each command as carried out although no menu
        // file is written. Call it before creating the form, which is already connected to PROGMAN
        // once constructed.
        platform::SetDdeServer("PROGMAN", {{"PROGMAN"}, [this](const std::string&, const std::string& m) {
                                               sent.push_back(m);
                                               return true;
                                           }});
    }

    // The exit callback writes to the fixture's list and returns, so code after an exit keeps
    // running here. A form made from these settings must not outlive the fixture.
    TInstallSettings Settings(const std::string& argument, const std::string& path = kBlankPath) {
        TInstallSettings s;
        s.FirstArgument = argument;
        s.ProgramPath = path;
        s.Exit = [this](int code, TExitKind kind) { exits.push_back({code, kind}); };
        return s;
    }

    bool GroupInstalled() const {
        return QFileInfo::exists(QString::fromStdString(platform::TProgramManager::MenuFile("Lumisift")));
    }
    // Collects bare file names from the three places a group is spread over. A folder that does
    // not exist adds nothing, and the names are ordered only within a folder, so a caller that
    // compares the list sorts it first.
    QStringList MenuFiles() const {
        QStringList files;
        for (const char* sub : {"/config/menus/applications-merged", "/data/applications/progman-Lumisift",
                                "/data/desktop-directories"})
            for (const QString& f : QDir(home.path() + sub).entryList(QDir::Files)) files << f;
        return files;
    }
};

// The commands of an installation; the items start in `folder` when the
// language file was written there.
std::vector<std::string> ExpectedCommands(const std::string& path, const std::string& folder = "") {
    // Puts the folder in the seventh place of AddItem, after two empty position fields. With the
    // folder /w the uninstall item ends in shell32.dll,32,,,"/w" and the program item in
    // ,,,,,"/w"; without a folder both stop at the comma before the positions.
    const std::string start = folder.empty() ? "" : ",,\"" + folder + "\"";
    // The order matters: the old group goes first so that a second installation starts from
    // nothing, the items need the new group, and AssociateItem names an item that must already
    // have been added.
    return {
        "[DeleteGroup(\"Lumisift\")]",
        "[CreateGroup(\"Lumisift\")]",
        "[AddItem(\"" + path + "\" -uninstall,\"Uninstall\",shell32.dll,32," + start + ")]",
        "[AddItem(\"" + path + "\",\"Lumisift 1.38\",,," + start + ")]",
        "[AssociateItem(\"Lumisift 1.38\",\"image/gif;image/jpeg;image/bmp;image/vnd.microsoft.icon;image/png;image/webp;\")]",
    };
}

// The expected strings are written out in full here and do not come from ExpectedCommands. The
// path is quoted with or without a blank in it, and -uninstall stands outside the quotes so that
// it remains a separate argument.
TEST(InstallCommands, AreBuiltByteForByte) {
    struct Case {
        std::string path;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"/usr/bin/lumsift",
         {"[DeleteGroup(\"Lumisift\")]", "[CreateGroup(\"Lumisift\")]",
          "[AddItem(\"/usr/bin/lumsift\" -uninstall,\"Uninstall\",shell32.dll,32,)]",
          "[AddItem(\"/usr/bin/lumsift\",\"Lumisift 1.38\",,,)]"}},
        {kBlankPath,
         {"[DeleteGroup(\"Lumisift\")]", "[CreateGroup(\"Lumisift\")]",
          "[AddItem(\"/opt/My Programs/lumsift\" -uninstall,\"Uninstall\",shell32.dll,32,)]",
          "[AddItem(\"/opt/My Programs/lumsift\",\"Lumisift 1.38\",,,)]"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> built{lumsift::DeleteGroupCommand(), lumsift::CreateGroupCommand(),
                                             lumsift::AddUninstallItemCommand(c.path),
                                             lumsift::AddProgramItemCommand(c.path)};
        EXPECT_EQ(built, c.expected) << c.path;
    }
}

// The match is on the complete word and its case: one trailing blank, a slash, a second dash or an
// added letter is enough to refuse it, and so is an empty argument.
TEST(InstallArguments, OnlyTheExactWordsSelectInstallMode) {
    const std::pair<std::string, bool> cases[] = {
        {"-install", true}, {"-uninstall", true},  {"-Install", false},    {"/install", false},
        {"install", false}, {"-install ", false},  {"--install", false},   {"-UNINSTALL", false},
        {"", false},        {"-uninstallx", false}, {"/uninstall", false},
    };
    for (const auto& [argument, expected] : cases)
        EXPECT_EQ(lumsift::IsInstallArgument(argument), expected) << argument;
}

TEST_F(Install, WindowAsCreated) {
    TINSTALL form(Settings("-install"));
    EXPECT_EQ(form.windowTitle(), "INSTALL");
    EXPECT_EQ(form.size(), QSize(409, 348));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.pos(), QPoint(193, 118));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(form.font().pixelSize(), 13);

    struct Control {
        QWidget* widget;
        QRect place;
        QString text;
        int pixels;
    };
    // Places are relative to the parent, so the two radio buttons are measured inside GroupBox1
    // and the rest inside the form. The button ends at 323 + 25 = 348, the form's height. The text
    // here only labels a failure; the captions are checked one by one below.
    const Control controls[] = {
        {form.Label1, {0, 232, 410, 25}, form.Label1->text(), 17},
        {form.GroupBox1, {0, 256, 410, 65}, "", 13},
        {form.Rus, {8, 16, 161, 41}, "Russian", 25},
        {form.RadioButton2, {252, 16, 149, 41}, "English", 25},
        {form.Button1, {0, 323, 410, 25}, "OK", 23},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.widget->geometry(), c.place) << c.text.toStdString();
        EXPECT_EQ(c.widget->font().pixelSize(), c.pixels) << c.text.toStdString();
    }
    EXPECT_EQ(form.Label1->text(), "Choose interface Language");
    EXPECT_TRUE(form.Label1->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(form.Rus->parentWidget(), form.GroupBox1);
    EXPECT_EQ(form.RadioButton2->parentWidget(), form.GroupBox1);
    EXPECT_EQ(form.Rus->text(), "Russian");
    EXPECT_EQ(form.RadioButton2->text(), "English");
    EXPECT_EQ(form.Button1->text(), "OK");
    EXPECT_EQ(form.Rus->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(form.RadioButton2->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    // QFontInfo gives the font that was really matched, not the one asked for, so a serif family
    // has to be installed where the test runs.
    EXPECT_TRUE(QFontInfo(form.Rus->font()).family().contains("Serif")) << QFontInfo(form.Rus->font()).family().toStdString();

    // English is preselected, so pressing OK without a choice installs the English texts.
    EXPECT_TRUE(form.RadioButton2->isChecked());
    EXPECT_FALSE(form.Rus->isChecked());
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(form.Timer1.Interval(), 1000);
    EXPECT_TRUE(form.Dde.Connected());
    EXPECT_EQ(form.Dde.DdeService(), "PROGMAN");
    EXPECT_EQ(form.Dde.DdeTopic(), "PROGMAN");
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(exits.empty());

    // Without a close box the window cannot be closed; OK is the only way on.
    form.show();
    // close() returns false when the window refuses the close event. The form is shown first so
    // that staying visible means something.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Install, OkWritesTheLanguageAndSendsTheFiveCommands) {
    struct Case {
        bool russian;
        std::string file;
    };
    // The Russian round comes first and leaves its file behind, so the English round also shows
    // that an existing language file is overwritten.
    for (const Case& c : {Case{true, "Russian\n"}, Case{false, "English\n"}}) {
        sent.clear();
        RecordCommands();
        TINSTALL form(Settings("-install"));
        // Checking one radio button unchecks the other in the same group box; the English round
        // relies on the default.
        if (c.russian) form.Rus->setChecked(true);
        form.Button1->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(ReadFile(work + "/lumsift.lng"), c.file);
        EXPECT_EQ(sent, ExpectedCommands(kBlankPath, work.toStdString()));
        // The disabled button keeps a second click from sending the commands again. The exit is
        // left to the timer, so none has been recorded yet.
        EXPECT_FALSE(form.Button1->isEnabled());
        EXPECT_TRUE(form.Timer1.Enabled());
        EXPECT_TRUE(exits.empty());
    }
}

// The window says what OK will do and, once the program manager has carried it out, that it
// is done; the fifth tick ends the process with status 0, or 1 when no program manager answered.
TEST_F(Install, SaysWhatItDoesAndEndsWithStatusZeroOnSuccess) {
    {
        TINSTALL form(Settings("-install"));
        const std::string plan = form.Plan->text().toStdString();
        for (const std::string& part : {work.toStdString() + "/lumsift.lng", std::string("\"Lumisift 1.38\""),
                                        std::string("\"Uninstall\""), std::string("Open with"), std::string("icon")})
            EXPECT_NE(plan.find(part), std::string::npos) << part << " in " << plan;
        // isVisibleTo asks whether the label would show if the form did, so the form need not be
        // shown.
        EXPECT_TRUE(form.Plan->isVisibleTo(&form));
        form.Button1Click();
        QCoreApplication::processEvents();
        const std::string done = form.Plan->text().toStdString();
        // Searching backwards from position 0 can match only at the very start, so this requires
        // the text to begin with "Done." and not merely contain it.
        EXPECT_EQ(done.rfind("Done.", 0), 0u) << done;
        EXPECT_NE(done.find(work.toStdString() + "/lumsift.lng"), std::string::npos) << done;
        EXPECT_NE(done.find("is in the desktop menu"), std::string::npos) << done;
        ASSERT_TRUE(form.Timer1.OnTimer);
        // Ticks 1 to 4 record no exit and tick 5 records one. Ticks 6 and 7 go past the end to
        // show that the exit is not reported again.
        for (int tick = 1; tick <= 7; ++tick) {
            form.Timer1.OnTimer();  // what the running timer calls on each tick
            EXPECT_EQ(exits.size(), tick < 5 ? 0u : 1u) << "tick " << tick;
        }
        EXPECT_EQ(exits, (std::vector<Exit>{{0, TExitKind::AtOnce}}));
    }
    // No program manager: the window says so and the status is 1.
    exits.clear();
    platform::SetDdeServer("PROGMAN", {});  // the shell's start of PROGMAN is only recorded
    TINSTALL form(Settings("-install"));
    form.Button1Click();
    QCoreApplication::processEvents();
    EXPECT_NE(form.Plan->text().toStdString().find("could not be reached"), std::string::npos)
        << form.Plan->text().toStdString();
    // A failed installation waits the same five ticks, which leaves time to read the message; only
    // the status differs.
    for (int tick = 1; tick <= 5; ++tick) form.Timer1.OnTimer();
    EXPECT_EQ(exits, (std::vector<Exit>{{1, TExitKind::AtOnce}}));
}

// The program's entry opens pictures: its command takes the file and "Open with" offers it
// for the picture types; desktop-file-validate (scripts/setup.sh) accepts it.
TEST_F(Install, TheProgramEntryOpensPictures) {
    TINSTALL form(Settings("-install"));
    form.Button1Click();
    QCoreApplication::processEvents();
    const QString file = QString::fromStdString(platform::TProgramManager::EntryFile("Lumisift", "Lumisift 1.38"));
    const std::string entry = ReadFile(file);
    // The AddItem command carries no %f, so it is added while the entry is written. The line
    // breaks at both ends of the pattern make it match a whole line, so anything after %f would
    // fail.
    EXPECT_NE(entry.find("\nExec=\"/opt/My Programs/lumsift\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=image/gif;image/jpeg;image/bmp;image/vnd.microsoft.icon;image/png;image/webp;\n"), std::string::npos)
        << entry;
    const std::string uninstall =
        ReadFile(QString::fromStdString(platform::TProgramManager::EntryFile("Lumisift", "Uninstall")));
    EXPECT_EQ(uninstall.find("MimeType"), std::string::npos) << uninstall;
    const test_util::ProgramRun r = test_util::Run({"desktop-file-validate", file.toStdString()});
    EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
    // The validator can end with status 0 and still print warnings, so its output is searched too.
    EXPECT_EQ((r.Out + r.Err).find("warning"), std::string::npos) << r.Out << r.Err;

    // Installing again gives the same entry, not a second %f.
    TINSTALL again(Settings("-install"));
    again.Button1Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadFile(file), entry);
}

// The menu entry the package installs matches: it takes a file and lists the same types.
TEST(PackagedEntry, TakesAFileAndListsThePictureTypes) {
    const std::string entry = ReadFile(QString(TEST_DATA_DIR) + "/../../assets/desktop/lumsift.desktop");
    EXPECT_NE(entry.find("\nExec=lumsift %f\n"), std::string::npos) << entry;
    // The expected line is built from PictureMimeTypes(), so a picture type added in the code
    // fails here until the packaged entry lists it as well.
    EXPECT_NE(entry.find("\nMimeType=" + lumsift::PictureMimeTypes() + "\n"), std::string::npos) << entry;
}

TEST_F(Install, InstallingTwiceLeavesOneGroup) {
    for (int round = 0; round < 2; ++round) {
        TINSTALL form(Settings("-install"));
        form.Button1Click();
        QCoreApplication::processEvents();
    }
    QStringList files = MenuFiles();
    files.sort();
    // Two entries, the group's directory file and its menu file. The blank in "Lumisift 1.38"
    // becomes an underscore in the file name, while the dot stays.
    EXPECT_EQ(files, QStringList({"Lumisift_1.38.desktop", "Uninstall.desktop", "progman-Lumisift.directory",
                                  "progman-Lumisift.menu"}));
    const std::string entry =
        ReadFile(QString::fromStdString(platform::TProgramManager::EntryFile("Lumisift", "Uninstall")));
    EXPECT_NE(entry.find("\nExec=\"/opt/My Programs/lumsift\" -uninstall\n"), std::string::npos) << entry;
}

TEST_F(Install, EntriesStartInTheLanguageFilesFolderAndTheirIconIsInstalled) {
    TINSTALL form(Settings("-install", "/opt/lumsift/lumsift"));
    form.Rus->setChecked(true);
    form.Button1Click();
    QCoreApplication::processEvents();
    for (const char* item : {"Lumisift 1.38", "Uninstall"}) {
        const std::string entry = ReadFile(QString::fromStdString(platform::TProgramManager::EntryFile("Lumisift", item)));
        // The start folder is the one holding the language file, not the program's own
        // /opt/lumsift: the program looks for the file in its working directory.
        EXPECT_NE(entry.find("\nPath=" + work.toStdString() + "\n"), std::string::npos) << entry;
    }
    const std::string program =
        ReadFile(QString::fromStdString(platform::TProgramManager::EntryFile("Lumisift", "Lumisift 1.38")));
    // The icon is given by its theme name and not by a path, so the desktop picks a size from the
    // files checked below.
    EXPECT_NE(program.find("\nIcon=lumsift\n"), std::string::npos) << program;
    const std::pair<const char*, const char*> files[] = {
        {"16x16", "png"}, {"32x32", "png"}, {"48x48", "png"}, {"256x256", "png"}, {"scalable", "svg"}};
    for (auto [size, extension] : files) {
        const QString path = QString::fromStdString(platform::ThemeIconFile("lumsift", size, extension));
        EXPECT_TRUE(path.startsWith(home.path() + "/data/icons/hicolor/")) << path.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        if (std::string(extension) == "png") {
            QImage image;
            ASSERT_TRUE(image.loadFromData(bytes, "PNG")) << path.toStdString();
            // One arg() fills both %1 marks, so an image 48 pixels wide gives "48x48", which must
            // equal the name of its size folder.
            EXPECT_EQ(QString("%1x%1").arg(image.width()), size);
        } else {
            EXPECT_TRUE(bytes.startsWith("<svg")) << path.toStdString();
        }
    }

    // Uninstalling removes the entries and the icon.
    TINSTALL remove(Settings("-uninstall", "/opt/lumsift/lumsift"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(GroupInstalled());
    for (auto [size, extension] : files)
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(platform::ThemeIconFile("lumsift", size, extension)))) << size;
}

TEST_F(Install, AnUnwritableWorkingFolderDoesNotStopTheInstallation) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"the language file's name is taken by a folder", [this] { QDir().mkpath(work + "/lumsift.lng"); }},
        {"the working folder is gone", [this] { QDir(work).removeRecursively(); }},
    };
    for (const auto& c : cases) {
        sent.clear();
        RecordCommands();
        // The previous round ends by removing the working folder, so it is made and entered again
        // before it is spoiled.
        QDir().mkpath(work);
        QDir::setCurrent(work);
        c.spoil();
        TINSTALL form(Settings("-install"));
        EXPECT_NO_THROW(form.Button1Click()) << c.name;
        QCoreApplication::processEvents();
        // With no language file written, the items carry no start folder, hence the expected
        // commands without one.
        EXPECT_EQ(sent, ExpectedCommands(kBlankPath)) << c.name;
        // isFile() and not exists(), because in the first case a folder of that name is there on
        // purpose.
        EXPECT_FALSE(QFileInfo(work + "/lumsift.lng").isFile()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(home.path() + "/lumsift.lng")) << c.name;
        // An empty folder name joined with "/lumsift.lng" would point at the root, so the file
        // must not turn up there either.
        EXPECT_FALSE(QFileInfo::exists("/lumsift.lng")) << c.name;
        EXPECT_TRUE(form.Timer1.Enabled()) << c.name;
        QDir::setCurrent(oldCurrent);
        QDir(work).removeRecursively();
    }
}

TEST_F(Install, AnsweringNoEndsWithCodeOneAndSendsNothing) {
    RecordCommands();
    answer = platform::mrNo;
    TINSTALL form(Settings("-uninstall"));
    QCoreApplication::processEvents();
    EXPECT_EQ(questions, (std::vector<std::string>{"Uninstall?|Confirm"}));
    EXPECT_EQ(exits, (std::vector<Exit>{{1, TExitKind::AtOnce}}));
    // Even the group's deletion is held back until the question has been answered with Yes.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(started.empty());
}

TEST_F(Install, AnsweringYesDeletesTheGroupAndStartsTheUninstaller) {
    {
        // A real installation comes first, through the real program manager, so that the
        // uninstallation has four files to remove.
        TINSTALL installer(Settings("-install"));
        installer.Button1Click();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(GroupInstalled());
    ASSERT_EQ(MenuFiles().size(), 4);
    exits.clear();

    TINSTALL form(Settings("-uninstall"));
    QCoreApplication::processEvents();
    EXPECT_EQ(questions, (std::vector<std::string>{"Uninstall?|Confirm"}));
    EXPECT_FALSE(GroupInstalled());
    EXPECT_TRUE(MenuFiles().isEmpty());
    // The uninstaller's path is the program's with "un" put before the file name: /opt/My
    // Programs/lumsift gives /opt/My Programs/unlumsift. It gets no arguments and starts in the
    // program's folder, written with its final slash.
    EXPECT_EQ(started, (std::vector<Started>{{"/opt/My Programs/unlumsift", {}, "/opt/My Programs/"}}));
    EXPECT_EQ(exits, (std::vector<Exit>{{0, TExitKind::Normal}}));

    // The removal above was judged by its files; this second run records the command itself and
    // shows that DeleteGroup is the only one sent.
    RecordCommands();
    TINSTALL again(Settings("-uninstall"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sent, (std::vector<std::string>{"[DeleteGroup(\"Lumisift\")]"}));
}

// The whole mode through the message loop; the exits stop the loop instead
// of the process.
TEST_F(Install, RunInstallModeReturnsTheExitCode) {
    // An exit of kind Normal goes through the program's own DefaultExit. For the other kind the
    // loop is told to stop from a queued call, after the handler that asked for the exit has
    // returned.
    auto stopLoop = [this](int code, TExitKind kind) {
        exits.push_back({code, kind});
        if (kind == TExitKind::Normal)
            lumsift::DefaultExit(code, kind);
        else
            QTimer::singleShot(0, [code] { QCoreApplication::exit(code); });
    };

    // Install: OK, then five ticks.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TINSTALL*>(platform::Application().MainForm);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        form->Rus->setChecked(true);
        form->Button1->click();
        for (int i = 0; i < 5; ++i) form->Timer1Timer();
    });
    EXPECT_EQ(lumsift::RunInstallMode("-install", stopLoop), 0);
    EXPECT_EQ(ReadFile(work + "/lumsift.lng"), "Russian\n");
    EXPECT_TRUE(GroupInstalled());
    EXPECT_EQ(platform::Application().MainForm, nullptr);

    struct Case {
        int answer;
        int code;
        bool installedAfter;
        size_t starts;
    };
    // The order of the cases matters: No leaves the group from the installation above in place, so
    // Yes still has something to delete.
    for (const Case& c : {Case{platform::mrNo, 1, true, 0}, Case{platform::mrYes, 0, false, 1}}) {
        answer = c.answer;
        started.clear();
        EXPECT_EQ(lumsift::RunInstallMode("-uninstall", stopLoop), c.code);
        EXPECT_EQ(GroupInstalled(), c.installedAfter);
        EXPECT_EQ(started.size(), c.starts);
    }
    // The list is not cleared between the runs, so it holds the three exits in order:
    // installation, No, Yes.
    EXPECT_EQ(exits, (std::vector<Exit>{{0, TExitKind::AtOnce}, {1, TExitKind::AtOnce}, {0, TExitKind::Normal}}));
}

}  // namespace
