#pragma once
// The shell's program manager and the conversation that talks to it.
//
// Programs send command strings such as [CreateGroup("Name")] or
// [AddItem("cmd",Name,icon,index,)] through a TDdeClientConv opened on the
// service and topic "PROGMAN". The program manager carries them out on the
// user's freedesktop menu: a group is a menu folder (a merged .menu file and
// a .directory file) and an item is a .desktop entry in a folder of its own
// under the user's applications directory.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// One command of a macro: its name and its arguments as written, split at
// the commas outside double quotes (quotes kept).
struct TProgManCommand {
    std::string Name;
    std::vector<std::string> Arguments;
    bool operator==(const TProgManCommand&) const = default;
};

// Splits a macro into its bracketed commands. Returns false, with no
// commands, when the text is not a well-formed sequence of commands.
bool ParseProgManMacro(const std::string& macro, std::vector<TProgManCommand>& commands);

// A command line split the way the program manager starts it: the first
// word (in double quotes when it holds blanks) is the program, the rest are
// its arguments.
struct TCommandLine {
    std::string Program;
    std::vector<std::string> Arguments;
};
TCommandLine SplitCommandLine(const std::string& commandLine);

// The Exec value of a desktop entry for a program and its arguments, quoted
// and escaped as desktop entries require.
std::string DesktopExecValue(const TCommandLine& commandLine);

// A name turned into a safe file-name piece: no path separators, no leading
// dot and no "..", only ASCII letters, digits, '.', '_' and '-' (at most
// 100 bytes).
std::string SafeFileName(const std::string& name);

class TProgramManager {
public:
    // Data and configuration folders of the user: XDG_DATA_HOME and
    // XDG_CONFIG_HOME, or ~/.local/share and ~/.config.
    static std::string DataHome();
    static std::string ConfigHome();

    // Carries out every command of a macro, in order. A macro that cannot
    // be parsed is dropped whole; a command that fails is dropped and the
    // rest go on. Returns true when every command was carried out. Never
    // raises and never shows a message.
    bool Execute(const std::string& macro);

    bool CreateGroup(const std::string& group);
    bool DeleteGroup(const std::string& group);
    // Adds an item to the group created or shown last.
    bool AddItem(const std::string& commandLine, const std::string& name, const std::string& iconPath,
                 const std::string& iconIndex, const std::string& workingDirectory);
    bool ShowGroup(const std::string& group);
    // Lets an item of the group created or shown last open files: its command
    // takes the file (%f) and the desktop offers it for the MIME types (a list
    // separated by ";"). False when there is no such item.
    bool AssociateItem(const std::string& item, const std::string& mimeTypes);

    // Where a group and its items live.
    static std::string MenuFile(const std::string& group);
    static std::string DirectoryFile(const std::string& group);
    static std::string EntryFolder(const std::string& group);
    static std::string EntryFile(const std::string& group, const std::string& item);
    // The desktop-file id of an item, as the menu file names it.
    static std::string EntryId(const std::string& group, const std::string& item);

    // The freedesktop icon name for an icon file and index ("shell32.dll",
    // "32"); an empty file gives the program's own icon name.
    static std::string IconName(const std::string& iconPath, const std::string& iconIndex,
                                const std::string& program);

    const std::string& CurrentGroup() const { return current_; }

private:
    bool WriteMenu(const std::string& group);
    std::string current_;
};

// The program manager of this session.
TProgramManager& ProgramManager();

// A conversation server: the topics it answers and what it does with an
// executed macro.
struct TDdeServer {
    std::vector<std::string> Topics;
    std::function<bool(const std::string& topic, const std::string& macro)> Execute;
};
// Registers the server of a service (names compare without regard to case);
// a server without Execute removes it. "PROGMAN" is served by ProgramManager()
// until replaced.
void SetDdeServer(const std::string& service, TDdeServer server);
// The server that hands "PROGMAN" macros to ProgramManager().
TDdeServer ProgramManagerServer();
// Starts the program of a service that has no server yet; tests may replace it.
std::function<void(const std::string& service, const std::string& topic)>& DdeLauncher();

enum class TDataMode { ddeAutomatic, ddeManual };

// A client conversation with a service on a topic.
class TDdeClientConv {
public:
    TDdeClientConv() = default;
    TDdeClientConv(const TDdeClientConv&) = delete;
    TDdeClientConv& operator=(const TDdeClientConv&) = delete;

    TDataMode ConnectMode = TDataMode::ddeAutomatic;
    const std::string& DdeService() const { return service_; }
    const std::string& DdeTopic() const { return topic_; }

    // Sets service and topic; in automatic mode the link is opened at once.
    bool SetLink(const std::string& service, const std::string& topic);
    // Connects; when no server answers, starts the service's program once
    // ("SERVICE TOPIC") and tries again. Returns whether the link is open.
    bool OpenLink();
    void CloseLink();
    bool Connected() const { return connected_; }

    // Hands a macro to the server without waiting for it to be carried out.
    // Returns false, silently, when the link is closed.
    bool ExecuteMacro(const std::string& macro, bool waitFlag = false);

private:
    std::string service_;
    std::string topic_;
    bool connected_ = false;
};

}  // namespace platform
