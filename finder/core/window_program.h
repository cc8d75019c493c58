#pragma once
// Hand-over from the command-line front to lumsift-window, the program with the toolkit, and to
// lumsift-preview.
#include <filesystem>

namespace lumsift {

// Replaces this process with lumsift-window, passing argv on. Returns only when that fails,
// after one line on standard error, with the exit status 127.
int RunWindowProgram(char** argv);
// The same with lumsift-preview, the program that draws --preview without widgets, installed
// beside lumsift-window.
int RunPreviewProgram(char** argv);
// The front, lumsift, as seen from lumsift-window: beside it in a build tree, among the
// programs in an install. Menu entries start it.
std::filesystem::path FrontProgramPath();

}  // namespace lumsift
