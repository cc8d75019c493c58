/*
 * Builds the install window and turns its two modes into bracketed macro commands for the
 * desktop's program manager. Uninstalling happens wholly inside the constructor, through
 * FormCreate, before the window could be shown. Installing waits for the OK button, which writes
 * the language file, installs the icon, sends five commands and starts a timer whose fifth tick
 * ends the process. Both ways leave through Exit, which prefers the function given in the settings
 * to DefaultExit.
 */
#include "finder/install_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "finder/core/search_options.h"
#include "finder/core/window_program.h"
#include "finder/picture/assets.h"
#include "platform/application.h"
#include "platform/core/canvas.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"
#include "platform/gui/canvas_text.h"
#include "platform/icon_theme.h"
#include "platform/shell.h"

namespace lumsift {

namespace {

// A single char, so each concatenation below starts from a std::string; a literal + Q would only
// move a pointer.
constexpr char Q = '"';

// The pixel size goes into Height negated, 13 as -13. For "MS Serif" further serif families
// follow, which Qt tries in order when the first is not installed.
QFont Face(const char* name, int pixels) {
    platform::TFont font;
    font.Name = name;
    font.Height = -pixels;
    QFont f = ToQFont(font);
    if (std::string(name) == "MS Serif") {
        f.setFamilies({QStringLiteral("MS Serif"), QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif")});
        f.setStyleHint(QFont::Serif);
    }
    return f;
}

// Resolves the colour to plain RGB first, then sets three palette roles, since the role a control
// draws its text with depends on its kind. Starting from the widget's own palette keeps its other
// colours.
void SetTextColor(QWidget* w, platform::TColor color) {
    const platform::TColor rgb = platform::ColorToRGB(color);
    const QColor c(platform::GetRValue(rgb), platform::GetGValue(rgb), platform::GetBValue(rgb));
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

}  // namespace

// Without an application object there is no loop to stop, so Normal then ends at once too.
// Queueing also lets an exit asked for before the loop runs take effect: QCoreApplication::exit
// called directly at that point would do nothing.
void DefaultExit(int code, TExitKind kind) {
    if (kind == TExitKind::AtOnce || !QCoreApplication::instance()) {
        // No destructors: the windows and the application are still alive
        // on the stack below the running message loop.
        std::fflush(nullptr);
        // _Exit is not bound to write out buffered output, hence the flush before it.
        std::_Exit(code);
    }
    // Queued, so that whatever was posted before is handled first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

// Gives [DeleteGroup("Lumisift")]; the quotes keep a name with blanks or commas in one field.
std::string DeleteGroupCommand() { return std::string("[DeleteGroup(") + Q + GroupName + Q + ")]"; }

std::string CreateGroupCommand() { return std::string("[CreateGroup(") + Q + GroupName + Q + ")]"; }

namespace {
// The working folder of an item, in the seventh field (after the icon's
// position), when there is one.
std::string WorkingFolderField(const std::string& workingFolder) {
    // Callers end on the comma that opens the fifth field, so these two open the sixth and
    // seventh. Without a folder nothing is added.
    return workingFolder.empty() ? std::string() : std::string(",,") + Q + workingFolder + Q;
}
}  // namespace

// The argument stands outside the quotes, so a path with blanks stays one word. "/opt/a" and
// "/home/u" give [AddItem("/opt/a" -uninstall,"Uninstall",shell32.dll,32,,,"/home/u")].
std::string AddUninstallItemCommand(const std::string& programPath, const std::string& workingFolder) {
    return std::string("[AddItem(") + Q + programPath + Q + " -uninstall" + "," + Q + UninstallItemName + Q +
           ",shell32.dll,32," + WorkingFolderField(workingFolder) + ")]";
}

// The icon fields stay empty here, but their commas must remain: with a folder, five commas after
// the name put it in the seventh field.
std::string AddProgramItemCommand(const std::string& programPath, const std::string& workingFolder) {
    return std::string("[AddItem(") + Q + programPath + Q + "," + Q + ProgramItemName + Q + ",,," +
           WorkingFolderField(workingFolder) + ")]";
}

// Each type brings its own ";", the last one too: GIF and JPEG alone would give
// "image/gif;image/jpeg;". A new picture type adds nothing until it gets a case here.
std::string PictureMimeTypes() {
    std::string types;
    for (TPictureType t : PictureTypes) {
        switch (t) {
            case TPictureType::Gif: types += "image/gif;"; break;
            case TPictureType::Jpg: types += "image/jpeg;"; break;
            case TPictureType::Bmp: types += "image/bmp;"; break;
            case TPictureType::Ico: types += "image/vnd.microsoft.icon;"; break;
            case TPictureType::Png: types += "image/png;"; break;
            case TPictureType::Webp: types += "image/webp;"; break;
        }
    }
    return types;
}

// Finds the item by its name, so it must be sent after AddProgramItemCommand and use the same
// name.
std::string AssociateProgramItemCommand() {
    return std::string("[AssociateItem(") + Q + ProgramItemName + Q + "," + Q + PictureMimeTypes() + Q + ")]";
}

// Folder and asset names both come from the size: 16 gives "16x16" and "lumsift-16.png".
std::vector<platform::TThemeIconFile> ProgramIconFiles() {
    std::vector<platform::TThemeIconFile> files;
    for (int size : {16, 32, 48, 256})
        files.push_back({std::to_string(size) + "x" + std::to_string(size), "png",
                         AssetBytes("lumsift-" + std::to_string(size) + ".png")});
    files.push_back({"scalable", "svg", AssetBytes("lumsift.svg")});
    return files;
}

TINSTALL::TINSTALL(TInstallSettings settings, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)) {
    // Menu entries start the front, which hands the window to this program.
    programPath_ = settings_.ProgramPath.empty() ? FrontProgramPath().string() : settings_.ProgramPath;

    setWindowTitle(QStringLiteral("INSTALL"));
    // CustomizeWindowHint drops the default title bar buttons, leaving a title without a close
    // box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The controls have absolute positions, so the size is fixed with them: Button1 ends at 323 +
    // 25 = 348, the lower edge.
    setFixedSize(409, 348);
    move(193, 118);
    setFont(Face("MS Sans Serif", 13));

    Plan = new QLabel(this);
    Plan->setGeometry(8, 8, 393, 216);
    Plan->setWordWrap(true);
    Plan->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Plan->setText(QString::fromStdString(PlanText()));

    Label1 = new QLabel(QStringLiteral("Choose interface Language"), this);
    Label1->setGeometry(0, 232, 410, 25);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(Face("MS Sans Serif", 17));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(0, 256, 410, 65);

    Rus = new QRadioButton(QStringLiteral("Russian"), GroupBox1);
    Rus->setGeometry(8, 16, 161, 41);
    Rus->setFont(Face("MS Serif", 25));
    SetTextColor(Rus, platform::clPurple);

    RadioButton2 = new QRadioButton(QStringLiteral("English"), GroupBox1);
    RadioButton2->setGeometry(252, 16, 149, 41);
    RadioButton2->setFont(Face("MS Serif", 25));
    SetTextColor(RadioButton2, platform::clNavy);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(0, 323, 410, 25);
    Button1->setFont(Face("MS Sans Serif", 23));
    // In a dialog, Enter would otherwise press this button and start the installation.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    Timer1.SetEnabled(false);
    Timer1.SetInterval(1000);
    Timer1.OnTimer = [this] { Timer1Timer(); };

    // The link must be set before FormCreate, which in uninstall mode sends a command straight
    // away.
    Dde.ConnectMode = platform::TDataMode::ddeAutomatic;
    Dde.SetLink("PROGMAN", "PROGMAN");

    FormCreate();
}

TINSTALL::~TINSTALL() = default;

// Runs last in the constructor because it needs the controls, the link and programPath_.
void TINSTALL::FormCreate() {
    RadioButton2->setChecked(true);
    if (settings_.FirstArgument != "-uninstall") return;

    // No is the default answer.
    if (platform::Application().MessageBox("Uninstall?", "Confirm", platform::TMsgDlgType::mtConfirmation,
                                           platform::mbYes | platform::mbNo | platform::mbDefaultNo) != platform::mrYes) {
        // A replaced exit function may come back; without the return a "No" would still go on to
        // delete the group.
        Exit(1, TExitKind::AtOnce);
        return;
    }
    // The answer is not looked at: the icon is removed and the uninstaller started even if no
    // program manager took the command.
    Send(DeleteGroupCommand());
    platform::RemoveThemeIcon(ProgramIconName());
    // The folder keeps its slash: "/opt/l/lumsift" gives "/opt/l/" and then "/opt/l/unlumsift". A
    // path without a slash leaves the bare name.
    const auto slash = programPath_.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : programPath_.substr(0, slash + 1);
    platform::StartProgram(folder + UninstallerName, {}, folder);
    Exit(0, TExitKind::Normal);
}

void TINSTALL::Button1Click() {
    // The entries start where the language file lies, so the language holds.
    const std::string folder = WriteLanguageFile();
    platform::InstallThemeIcon(ProgramIconName(), ProgramIconFiles());
    raise();
    activateWindow();
    // Deleting first replaces an earlier group. Send stands left of && so that every command goes
    // out even after one has failed, while a single failure keeps the result false.
    bool sent = Send(DeleteGroupCommand());
    sent = Send(CreateGroupCommand()) && sent;
    sent = Send(AddUninstallItemCommand(programPath_, folder)) && sent;
    sent = Send(AddProgramItemCommand(programPath_, folder)) && sent;
    sent = Send(AssociateProgramItemCommand()) && sent;
    installed_ = sent;
    // Prevents a second installation during the seconds before the window ends.
    Button1->setEnabled(false);
    Timer1.SetEnabled(true);
    // Said once the program manager has carried out what was sent before.
    const std::string language = folder.empty() ? "The language file could not be written here; lumsift will start in English.\n"
                                                : "The language is written to " + folder + "/" + LanguageFileName + ".\n";
    const std::string menu = sent ? "\"" + std::string(ProgramItemName) + "\" is in the desktop menu and in \"Open with\" for pictures.\n"
                                  : "The desktop menu could not be reached; nothing was added to it.\n";
    // The text is captured by value, since the locals are gone when the call runs. With this as
    // context, the call is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, text = "Done.\n\n" + language + menu + "\nThis window closes in 5 seconds."] {
            Plan->setText(QString::fromStdString(text));
        },
        Qt::QueuedConnection);
}

// Five ticks of 1000 ms make the 5 seconds announced. Testing for equality calls Exit once, even
// if a replaced function returns and the timer ticks on.
void TINSTALL::Timer1Timer() {
    // Status 0 when the menu entries went in.
    if (++ticks_ == 5) Exit(installed_ ? 0 : 1, TExitKind::AtOnce);
}

// Called before the radio buttons exist, so it must not read them.
std::string TINSTALL::PlanText() const {
    const std::string folder = QDir::currentPath().toStdString();
    return "OK will:\n\n"
           "\u2022 write the interface language chosen below to " + folder + "/" + LanguageFileName + "\n"
           "\u2022 put the group \"" + std::string(GroupName) + "\" into the desktop menu, with \"" + ProgramItemName +
           "\" and \"" + UninstallItemName + "\" (starting in " + folder + ")\n"
           "\u2022 offer lumsift in \"Open with\" for GIF, JPEG, BMP and ICO pictures\n"
           "\u2022 install the program's icon\n\n"
           "Any earlier group of that name is replaced.";
}

// Installing and removing the icon both take the name from here; it must come out the same for the
// same program path, or the removal misses the icon.
std::string TINSTALL::ProgramIconName() const { return platform::TProgramManager::IconName("", "", programPath_); }

// An empty result stands for both a missing folder and a failed write. Button1Click then leaves
// the working folder out of the items and says so in its message.
std::string TINSTALL::WriteLanguageFile() {
    // Without a usable working directory the installation goes on without
    // the file; the program then starts in English.
    const QString folder = QDir::currentPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    const std::string name = QDir(folder).filePath(QString::fromLatin1(LanguageFileName)).toStdString();
    // Reading back looks at the first letter only, so the Russian line must start with a capital
    // "R" and the English one must not.
    const std::string line = Rus->isChecked() ? "Russian\n" : "English\n";
    try {
        platform::WriteFileAtomically(name, line.data(), int64_t(line.size()));
    } catch (const std::exception&) {
        return {};
    }
    return folder.toStdString();
}

bool TINSTALL::Send(const std::string& command) { return Dde.ExecuteMacro(command, false); }

// Can return to the caller, with TExitKind::Normal or a replaced function, so no caller may count
// on the process being over.
void TINSTALL::Exit(int code, TExitKind kind) {
    if (settings_.Exit)
        settings_.Exit(code, kind);
    else
        DefaultExit(code, kind);
}

// Neither kind of exit in DefaultExit closes the window, so refusing here does not hold up the end
// of the program.
void TINSTALL::closeEvent(QCloseEvent* event) { event->ignore(); }

// QDialog calls this on Escape; the inherited version would hide the window.
void TINSTALL::reject() {}

}  // namespace lumsift
