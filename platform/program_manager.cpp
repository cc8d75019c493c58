/*
 * Carries out program manager macros as files of the user's desktop menu, and routes macros to
 * servers by service and topic. A client conversation looks up its server in a registry; the
 * built-in one passes the text to Execute, which parses the whole macro before running its
 * commands in turn. Commands share the current group, so CreateGroup or ShowGroup has to come
 * before AddItem and AssociateItem. An item is a file in its group's folder, and the menu file is
 * rebuilt from that folder, so entries are written first and the menu after.
 */
#include "platform/program_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <exception>
#include <map>

#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/shell.h"

namespace platform {

namespace {

// File names and desktop-file ids both start with this, which sets these groups apart in the
// shared folders; with another value, groups already on disk would no longer be found.
constexpr const char* kPrefix = "progman-";
constexpr size_t kMaxNamePiece = 100;

bool SameText(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

// "text" -> text; anything else as it is.
std::string Unquote(const std::string& arg) {
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') return arg.substr(1, arg.size() - 2);
    return arg;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string HomeFolder(const char* variable, const char* fallback) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value).toStdString();
    return (QDir::homePath() + "/" + fallback).toStdString();
}

// Valid UTF-8 with control characters other than tab, line feed and
// carriage return removed.
std::string CleanText(const std::string& s) {
    // Decoding and re-encoding replaces malformed bytes by U+FFFD. The filter can then work byte
    // by byte, since the bytes of a multi-byte UTF-8 character are 0x80 or above.
    std::string out = QString::fromUtf8(s.data(), qsizetype(s.size())).toStdString();
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](char c) {
                                 const auto u = static_cast<unsigned char>(c);
                                 return (u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F;
                             }),
              out.end());
    return out;
}

// A value of type string in a desktop entry.
std::string EntryString(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case ' ':
                // Blanks after the equals sign are dropped by readers of the entry, so a leading
                // space needs \s; escaping the first one also protects those that follow it.
                out += i == 0 ? "\\s" : " ";
                break;
            default: out += c;
        }
    }
    return out;
}

// Control characters go first, as XML 1.0 does not allow them. Each input character is replaced
// once, so R&D becomes R&amp;D and no entity is escaped twice.
std::string XmlText(const std::string& s) {
    std::string out;
    for (char c : CleanText(s)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

void WriteText(const std::string& fileName, const std::string& text) {
    QDir().mkpath(QFileInfo(Q(fileName)).absolutePath());
    WriteFileAtomically(fileName, text.data(), int64_t(text.size()));
}

bool RemoveFile(const std::string& fileName) { return QFile::remove(Q(fileName)); }

QStringList EntriesIn(const std::string& folder) {
    return QDir(Q(folder)).entryList({"*.desktop"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

// ---- parsing ----

bool ParseProgManMacro(const std::string& macro, std::vector<TProgManCommand>& commands) {
    commands.clear();
    std::string text = macro;
    while (!text.empty() && text.back() == '\0') text.pop_back();
    // Commands collect here and reach the caller only when the whole text has parsed, so an error
    // in the last command leaves no earlier ones behind.
    std::vector<TProgManCommand> out;
    size_t i = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    skipBlanks();
    if (i == n) return false;
    while (i < n) {
        if (text[i] != '[') return false;
        ++i;
        skipBlanks();
        TProgManCommand command;
        while (i < n && std::isalpha(static_cast<unsigned char>(text[i]))) command.Name += text[i++];
        if (command.Name.empty()) return false;
        skipBlanks();
        if (i < n && text[i] == '(') {
            ++i;
            std::string arg;
            bool quoted = false;
            bool closed = false;
            // Tells an empty list from an empty argument: () and ( ) give no arguments, (a,) gives
            // a and an empty one, and (,) gives two empty ones.
            bool any = false;
            while (i < n && !closed) {
                const char c = text[i++];
                // Inside quotes, commas, parentheses and brackets are plain text. The quotes stay
                // in the argument, so Trim cannot eat the blanks within them. A quote left open
                // swallows the rest and ends as a missing parenthesis.
                if (quoted) {
                    if (c == '"') quoted = false;
                    arg += c;
                } else if (c == '"') {
                    quoted = true;
                    arg += c;
                    any = true;
                } else if (c == ',') {
                    command.Arguments.push_back(Trim(arg));
                    arg.clear();
                    any = true;
                } else if (c == ')') {
                    closed = true;
                } else if (c == '(' || c == '[' || c == ']') {
                    return false;
                } else {
                    arg += c;
                    if (!std::isspace(static_cast<unsigned char>(c))) any = true;
                }
            }
            if (!closed) return false;
            if (any) command.Arguments.push_back(Trim(arg));
            skipBlanks();
        }
        if (i >= n || text[i] != ']') return false;
        ++i;
        out.push_back(std::move(command));
        skipBlanks();
    }
    commands = std::move(out);
    return true;
}

// Quotes switch the splitting at blanks off and on and are dropped, even in the middle of a word:
// "a b"c d gives the words a bc and d. A pair with nothing in it still sets inWord and so counts
// as an empty word.
TCommandLine SplitCommandLine(const std::string& commandLine) {
    TCommandLine result;
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    if (words.empty()) return result;
    result.Program = words.front();
    result.Arguments.assign(words.begin() + 1, words.end());
    return result;
}

// Three layers apply in a fixed order: backslashes within double quotes, then % doubled so that it
// is not read as a field code, then string escapes over the whole line. An argument a\b is first
// quoted as "a\\b" and leaves as "a\\\\b"; 100% needs no quotes and becomes 100%%. An empty
// argument is quoted too, or it would vanish from the line.
std::string DesktopExecValue(const TCommandLine& commandLine) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    auto quote = [](const std::string& arg) {
        std::string out;
        if (!arg.empty() && arg.find_first_of(reserved) == std::string::npos) {
            out = arg;
        } else {
            out = "\"";
            for (char c : arg) {
                if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
                out += c;
            }
            out += "\"";
        }
        std::string escaped;
        for (char c : out) {
            escaped += c;
            if (c == '%') escaped += '%';
        }
        return escaped;
    };
    std::string line = quote(CleanText(commandLine.Program));
    for (const auto& a : commandLine.Arguments) line += " " + quote(CleanText(a));
    // String escapes come on top of the quoting.
    std::string out;
    for (char c : line) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string SafeFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // The range test keeps the result ASCII whatever the locale, so é in UTF-8 becomes two
        // underscores. A dot after a dot is replaced: a..b becomes a._b.
        const bool keep = (std::isalnum(u) && u < 0x80) || c == '_' || c == '-' || (c == '.' && (out.empty() || out.back() != '.'));
        out += keep ? c : '_';
    }
    if (out.size() > kMaxNamePiece) out.resize(kMaxNamePiece);
    if (out.empty()) return "_";
    // A name of two dots became ._ above and now turns into __, so neither a hidden file nor the
    // parent folder can come out.
    if (out.front() == '.') out.front() = '_';
    return out;
}

// ---- the program manager ----

std::string TProgramManager::DataHome() { return HomeFolder("XDG_DATA_HOME", ".local/share"); }
std::string TProgramManager::ConfigHome() { return HomeFolder("XDG_CONFIG_HOME", ".config"); }

std::string TProgramManager::MenuFile(const std::string& group) {
    return ConfigHome() + "/menus/applications-merged/" + kPrefix + SafeFileName(group) + ".menu";
}

std::string TProgramManager::DirectoryFile(const std::string& group) {
    return DataHome() + "/desktop-directories/" + kPrefix + SafeFileName(group) + ".directory";
}

std::string TProgramManager::EntryFolder(const std::string& group) {
    return DataHome() + "/applications/" + kPrefix + SafeFileName(group);
}

std::string TProgramManager::EntryFile(const std::string& group, const std::string& item) {
    return EntryFolder(group) + "/" + SafeFileName(item) + ".desktop";
}

// A desktop-file id is the path below applications with slashes turned into hyphens:
// progman-Games/Chess.desktop has the id progman-Games-Chess.desktop. WriteMenu builds the same
// form from the file names it finds, so the two must change together.
std::string TProgramManager::EntryId(const std::string& group, const std::string& item) {
    return kPrefix + SafeFileName(group) + "-" + SafeFileName(item) + ".desktop";
}

std::string TProgramManager::IconName(const std::string& iconPath, const std::string& iconIndex,
                                      const std::string& program) {
    const std::string path = Trim(iconPath);
    if (path.empty()) {
        const std::string base = SafeFileName(QFileInfo(Q(program)).completeBaseName().toStdString());
        return base == "_" ? "application-x-executable" : base;
    }
    const QString file = QFileInfo(Q(path)).fileName().toLower();
    if (file == "shell32.dll" || file == "shell32") {
        // The stock icons a program manager item asks for by number.
        static const std::map<std::string, std::string> stock = {
            {"0", "text-x-generic"}, {"2", "application-x-executable"}, {"3", "folder"},
            {"4", "folder-open"},    {"23", "system-search"},          {"24", "help-browser"},
            {"27", "system-shutdown"}, {"31", "user-trash"},           {"32", "edit-delete"},
        };
        // The index is compared as text after trimming: 32 finds edit-delete, while 032 or an
        // unlisted number falls back to the generic program icon.
        const auto it = stock.find(Trim(iconIndex));
        return it != stock.end() ? it->second : "application-x-executable";
    }
    const QFileInfo info(Q(path));
    const QString suffix = info.suffix().toLower();
    if (info.isAbsolute() && (suffix == "png" || suffix == "svg" || suffix == "xpm")) return CleanText(path);
    return "application-x-executable";
}

bool TProgramManager::WriteMenu(const std::string& group) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Menu>\n"
        "  <Name>Applications</Name>\n"
        "  <Menu>\n"
        "    <Name>" + XmlText(group) + "</Name>\n"
        "    <Directory>" + XmlText(QFileInfo(Q(DirectoryFile(group))).fileName().toStdString()) + "</Directory>\n";
    // The folder is the record of what the group holds. Listing it afresh keeps items from earlier
    // sessions without a stored list.
    const QStringList entries = EntriesIn(EntryFolder(group));
    if (!entries.isEmpty()) {
        text += "    <Include>\n";
        for (const QString& e : entries)
            text += "      <Filename>" + XmlText(kPrefix + SafeFileName(group) + "-" + e.toStdString()) + "</Filename>\n";
        text += "    </Include>\n";
    }
    text += "  </Menu>\n</Menu>\n";
    WriteText(MenuFile(group), text);
    return true;
}

// Creating a group that exists rewrites its files but keeps its items, because the menu is rebuilt
// from the folder. The group becomes current only after both writes, so an exception leaves the
// earlier one selected.
bool TProgramManager::CreateGroup(const std::string& group) {
    const std::string name = CleanText(Trim(group));
    if (name.empty()) return false;
    WriteText(DirectoryFile(name),
              "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" + EntryString(name) + "\nIcon=folder\n");
    WriteMenu(name);
    current_ = name;
    return true;
}

bool TProgramManager::ShowGroup(const std::string& group) {
    const std::string name = CleanText(Trim(group));
    if (name.empty() || !QFileInfo::exists(Q(MenuFile(name)))) return false;
    current_ = name;
    return true;
}

bool TProgramManager::DeleteGroup(const std::string& group) {
    const std::string name = CleanText(Trim(group));
    if (name.empty()) return false;
    bool found = RemoveFile(MenuFile(name));
    // RemoveFile stands left of || here and in the loop so that it runs even when found is already
    // true.
    found = RemoveFile(DirectoryFile(name)) || found;
    const std::string folder = EntryFolder(name);
    for (const QString& e : EntriesIn(folder)) found = RemoveFile(folder + "/" + e.toStdString()) || found;
    QDir().rmdir(Q(folder));  // only when nothing else lies in it
    // Names that map to the same files are the same group, so the file forms are compared:
    // deleting A_B also clears a current group A B.
    if (SafeFileName(current_) == SafeFileName(name)) current_.clear();
    return found;
}

bool TProgramManager::AddItem(const std::string& commandLine, const std::string& name, const std::string& iconPath,
                              const std::string& iconIndex, const std::string& workingDirectory) {
    if (current_.empty()) return false;
    // The command line arrives with its quotes, since stripping the outer pair of "a b" "c d"
    // would regroup its words.
    const TCommandLine line = SplitCommandLine(CleanText(commandLine));
    if (line.Program.empty()) return false;
    std::string item = CleanText(Trim(name));
    if (item.empty()) item = QFileInfo(Q(line.Program)).completeBaseName().toStdString();
    if (item.empty()) return false;
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EntryString(item) +
                       "\nExec=" + DesktopExecValue(line) +
                       "\nIcon=" + EntryString(IconName(iconPath, iconIndex, line.Program)) + "\n";
    const std::string folder = CleanText(Trim(workingDirectory));
    if (!folder.empty()) text += "Path=" + EntryString(folder) + "\n";
    text += "Terminal=false\n";
    // An item with the same file name is overwritten. The entry must be on disk before WriteMenu
    // lists the folder.
    WriteText(EntryFile(current_, item), text);
    return WriteMenu(current_);
}

// Rewrites the entry line by line, dropping the old MimeType line, so a repeated call replaces the
// types rather than adding to them. The menu file needs no rebuild, as the entry's file name does
// not change.
bool TProgramManager::AssociateItem(const std::string& item, const std::string& mimeTypes) {
    const std::string name = CleanText(Trim(item));
    if (current_.empty() || name.empty()) return false;
    const std::string fileName = EntryFile(current_, name);
    QFile file(Q(fileName));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    file.close();
    // MIME type names: letters, digits and . + - / only.
    std::string types;
    // A type with another character in it is dropped whole, which also keeps a line break from
    // starting a new key. The list text/plain; image/png becomes text/plain;image/png; here.
    for (const QString& type : QString::fromStdString(mimeTypes).split(';', Qt::SkipEmptyParts)) {
        const QString t = type.trimmed();
        if (!t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) {
                return (c.isLetterOrNumber() && c.unicode() < 128) || c == '.' || c == '+' || c == '-' || c == '/';
            }))
            types += t.toStdString() + ";";
    }
    std::string text;
    for (const QString& line : lines) {
        if (line.startsWith("MimeType=")) continue;
        std::string l = line.toStdString();
        // DesktopExecValue doubles % in arguments, so a literal %f ends the line as %%f and is not
        // mistaken for the field code. The code itself is added once, however often this is
        // called.
        if (line.startsWith("Exec=") && !line.endsWith(" %f")) l += " %f";
        text += l + "\n";
    }
    if (!types.empty()) text += "MimeType=" + types + "\n";
    WriteText(fileName, text);
    return true;
}

bool TProgramManager::Execute(const std::string& macro) {
    std::vector<TProgManCommand> commands;
    if (!ParseProgManMacro(macro, commands)) return false;
    bool all = true;
    for (const auto& c : commands) {
        // Stays false for an unknown command or too few arguments, so the macro reports failure
        // while the other commands still run.
        bool done = false;
        try {
            const auto& a = c.Arguments;
            auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
            if (SameText(c.Name, "CreateGroup") && !a.empty()) {
                done = CreateGroup(Unquote(a[0]));
            } else if (SameText(c.Name, "DeleteGroup") && !a.empty()) {
                done = DeleteGroup(Unquote(a[0]));
            } else if (SameText(c.Name, "ShowGroup") && !a.empty()) {
                done = ShowGroup(Unquote(a[0]));
            } else if (SameText(c.Name, "AssociateItem") && a.size() >= 2) {
                done = AssociateItem(Unquote(a[0]), Unquote(a[1]));
            } else if (SameText(c.Name, "AddItem") && !a.empty()) {
                // AddItem(command line, name, icon file, icon index, x, y, working folder, ...)
                done = AddItem(a[0], Unquote(arg(1)), Unquote(arg(2)), Unquote(arg(3)), Unquote(arg(6)));
            }
        } catch (const std::exception&) {
            done = false;
        }
        all = all && done;
    }
    return all;
}

// One object serves the whole process, so a group chosen in one macro is still current in the
// next, whichever conversation sends it.
TProgramManager& ProgramManager() {
    static TProgramManager manager;
    return manager;
}

// ---- conversations ----

namespace {

std::map<std::string, TDdeServer>& Servers() {
    static std::map<std::string, TDdeServer> servers = {{"PROGMAN", ProgramManagerServer()}};
    return servers;
}

// The pointer leads into the registry and is good only until SetDdeServer changes that service.
const TDdeServer* FindServer(const std::string& service, const std::string& topic) {
    const auto it = Servers().find(UpperCase(service));
    if (it == Servers().end()) return nullptr;
    for (const auto& t : it->second.Topics)
        if (SameText(t, topic)) return &it->second;
    return nullptr;
}

}  // namespace

TDdeServer ProgramManagerServer() {
    return TDdeServer{{"PROGMAN"}, [](const std::string&, const std::string& macro) {
                          return ProgramManager().Execute(macro);
                      }};
}

void SetDdeServer(const std::string& service, TDdeServer server) {
    if (server.Execute)
        Servers()[UpperCase(service)] = std::move(server);
    else
        Servers().erase(UpperCase(service));
}

std::function<void(const std::string&, const std::string&)>& DdeLauncher() {
    static std::function<void(const std::string&, const std::string&)> launcher =
        [](const std::string& service, const std::string& topic) { StartProgram(service, {topic}, ""); };
    return launcher;
}

bool TDdeClientConv::SetLink(const std::string& service, const std::string& topic) {
    // A link left open would make OpenLink return true at once without looking up the new service.
    CloseLink();
    service_ = service;
    topic_ = topic;
    if (ConnectMode == TDataMode::ddeAutomatic) return OpenLink();
    return true;
}

bool TDdeClientConv::OpenLink() {
    if (connected_) return true;
    if (service_.empty() || topic_.empty()) return false;
    if (!FindServer(service_, topic_)) {
        if (DdeLauncher()) DdeLauncher()(service_, topic_);
        // Pending events run before the second lookup, so a server registered by one of them is
        // found.
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
    }
    connected_ = FindServer(service_, topic_) != nullptr;
    return connected_;
}

void TDdeClientConv::CloseLink() { connected_ = false; }

bool TDdeClientConv::ExecuteMacro(const std::string& macro, bool waitFlag) {
    if (!connected_) return false;
    const TDdeServer* server = FindServer(service_, topic_);
    if (!server) return false;
    // Copies, because the queued call may run after this conversation is gone or the server has
    // been replaced.
    auto execute = server->Execute;
    const std::string topic = topic_;
    QCoreApplication* app = QCoreApplication::instance();
    // Run here, the macro's own result comes back; queued, true means only that it was handed
    // over. Without an application object there is nothing to queue to, so the macro runs at once.
    if (waitFlag || !app) return execute(topic, macro);
    QMetaObject::invokeMethod(app, [execute, topic, macro] { execute(topic, macro); }, Qt::QueuedConnection);
    return true;
}

}  // namespace platform
