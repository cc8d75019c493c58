/*
 * Hands this process over to the window or preview program, and locates the front program for the
 * way back.
 */
#include "finder/core/window_program.h"

#include "platform/core/process.h"

#include <system_error>

#ifndef LUMSIFT_WINDOW_DIR
#define LUMSIFT_WINDOW_DIR "."
#endif
#ifndef LUMSIFT_FRONT_DIR
#define LUMSIFT_FRONT_DIR "."
#endif

namespace lumsift {

int RunWindowProgram(char** argv) { return platform::HandOver("lumsift", "lumsift-window", LUMSIFT_WINDOW_DIR, argv); }

int RunPreviewProgram(char** argv) { return platform::HandOver("lumsift", "lumsift-preview", LUMSIFT_WINDOW_DIR, argv); }

std::filesystem::path FrontProgramPath() {
    std::error_code ec;
    const auto dir = platform::ProgramFolder();
    // With the error code a failed check does not throw but counts as absent, which leads to the
    // configured folder below.
    if (std::filesystem::exists(dir / "lumsift", ec)) return dir / "lumsift";
    return (dir / LUMSIFT_FRONT_DIR / "lumsift").lexically_normal();
}

}  // namespace lumsift
