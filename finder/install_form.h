#pragma once
// The install window: asks for the interface language, writes the language
// file and puts the program's group into the desktop menu; in uninstall mode
// it removes the group and starts the uninstaller.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "platform/icon_theme.h"
#include "platform/program_manager.h"
#include "platform/timer.h"
#include "project_version.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace lumsift {

// How the process ends: at once (like a halt), or by asking the
// application to end, so that the message loop stops.
enum class TExitKind { AtOnce, Normal };
using TExitFunction = std::function<void(int code, TExitKind kind)>;

// AtOnce: flushes the standard streams and ends the process with the code,
// running no destructors.
// Normal: asks the running message loop to stop with the code.
void DefaultExit(int code, TExitKind kind);

// The name of the language file, in the working directory.
inline constexpr const char* LanguageFileName = "lumsift.lng";
// The group and the items put into the program manager.
inline constexpr const char* GroupName = "Lumisift";
inline constexpr const char* ProgramItemName = "Lumisift " PROJECT_VERSION_TEXT;
inline constexpr const char* UninstallItemName = "Uninstall";
// The uninstaller, expected beside the program.
inline constexpr const char* UninstallerName = "unlumsift";

// The four program-manager commands for a program path, in the order sent;
// the items start in the working folder when one is given.
std::string DeleteGroupCommand();
std::string CreateGroupCommand();
std::string AddUninstallItemCommand(const std::string& programPath, const std::string& workingFolder = {});
std::string AddProgramItemCommand(const std::string& programPath, const std::string& workingFolder = {});
// The fifth command: the program's item opens pictures ("Open with" offers it
// for their MIME types).
std::string AssociateProgramItemCommand();
// The MIME types of the pictures the program shows, separated by ";".
std::string PictureMimeTypes();
// The program's icon in the sizes the desktop's icon theme takes.
std::vector<platform::TThemeIconFile> ProgramIconFiles();

struct TInstallSettings {
    std::string FirstArgument;
    // Empty: the running program's absolute path.
    std::string ProgramPath;
    // Empty: DefaultExit.
    TExitFunction Exit;
};

class TINSTALL : public QDialog {
    Q_OBJECT
public:
    explicit TINSTALL(TInstallSettings settings = {}, QWidget* parent = nullptr);
    ~TINSTALL() override;

    // What OK will do, and afterwards what was done.
    QLabel* Plan;
    QLabel* Label1;
    QGroupBox* GroupBox1;
    QRadioButton* Rus;
    QRadioButton* RadioButton2;
    QPushButton* Button1;
    platform::TTimer Timer1;
    platform::TDdeClientConv Dde;

    void FormCreate();
    void Button1Click();
    void Timer1Timer();

    const std::string& ProgramPath() const { return programPath_; }
    int Ticks() const { return ticks_; }

protected:
    // No close box: closing and Escape lead nowhere.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Returns the folder the file was written to ("" when it was not).
    std::string WriteLanguageFile();
    // The icon name the menu entries give.
    std::string ProgramIconName() const;
    // Hands a command to the program manager; false when none answers.
    bool Send(const std::string& command);
    std::string PlanText() const;
    void Exit(int code, TExitKind kind);

    TInstallSettings settings_;
    std::string programPath_;
    int ticks_ = 0;
    // The installation reached the desktop menu.
    bool installed_ = false;
};

}  // namespace lumsift
