#pragma once
// Desktop services: opening documents, folders and addresses, starting
// programs, and the clipboard. Nothing goes through a shell.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Opens a file, folder, web address or mailto: link with the desktop's
// default handler. The result is not reported.
void ShellOpen(const std::string& target);
// Starts a program with an argument list in a working directory.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory);
void SetClipboardText(const std::string& text);
std::string ClipboardText();

// Replaces the desktop calls (tests record them instead).
struct TShellHooks {
    std::function<void(const std::string&)> Open;
    std::function<bool(const std::string&, const std::vector<std::string>&, const std::string&)> Start;
};
TShellHooks& ShellHooks();

}  // namespace platform
