/*
 * Decides from the arguments whether lumsift runs a headless mode and returns its exit status, or
 * nothing when the window should open. Help and version are answered at once, --find runs here
 * under RunReported, and --preview goes to a callback supplied by the caller. Usage errors end
 * with status 2 and other reported exceptions with 1.
 */
#include "finder/core/command_line.h"

#include <algorithm>
#include <cstdio>

#include "finder/core/find_command.h"
#include "finder/settings.h"
#include "platform/core/exceptions.h"

namespace lumsift {

namespace {
constexpr const char* Usage =
    "usage: lumsift [DIR]                the picture finder window (starting in DIR)\n"
    "       lumsift -install | -uninstall installation mode\n"
    "       lumsift --find DIR [--mask TEXT] [--types gif,jpg,bmp,ico,png,webp] [--no-subdirs] [--sort KEY]...\n"
    "                                    list the pictures found under DIR (KEY: name, directory, type, size)\n"
    "       lumsift --preview FILE --output OUT.png|OUT.bmp\n"
    "                                    draw the 254 x 280 preview of FILE\n";

// Hands the status back so that callers can report and return in one statement.
int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "lumsift: %s\n", message.c_str());
    return status;
}

// The error line of a failure: the path it concerns first, when known.
std::string Reason(const std::exception& e) {
    // The cast gives null for other exception types, which then show their plain message.
    if (const auto* io = dynamic_cast<const platform::EInOutError*>(&e); io && !io->Path.empty())
        return io->Path + ": " + io->what();
    return e.what();
}
}  // namespace

int RunReported(const std::function<int()>& mode) {
    try {
        // Statuses the mode returns itself pass through unchanged.
        return mode();
    } catch (const TUsageError& e) {
        Fail(e.what(), 2);
        std::fputs("Try 'lumsift --help'\n", stderr);
        return 2;
    } catch (const std::exception& e) {
        return Fail(Reason(e), 1);
    }
}

std::optional<int> RunCommandLine(int argc, char** argv,
                                  const std::function<int(const std::vector<std::string>&)>& preview) {
    if (argc < 2) return std::nullopt;
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("lumsift %s\n", settings::ProductVersion);
        return 0;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    // Matches whole arguments at any position, so "--sort name --find DIR" is still a search.
    auto given = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
    const bool find = given("--find"), previewGiven = given("--preview");
    if (!find && !previewGiven) {
        // A folder or "-install" has no leading double dash and goes to the window.
        if (first.rfind("--", 0) != 0) return std::nullopt;  // the window
        for (const char* needsFind : {"--mask", "--types", "--no-subdirs", "--sort"})
            if (first == needsFind) return Fail(first + " needs --find", 2);
        if (first == "--output") return Fail("--output needs --preview", 2);
        Fail("unknown option '" + first + "'", 2);
        std::fputs("Try 'lumsift --help'\n", stderr);
        return 2;
    }
    // Thrown inside RunReported to get the usual message, the help hint and status 2.
    if (find && previewGiven) return RunReported([]() -> int { throw TUsageError("--find and --preview go separately"); });
    // Not wrapped: an exception from the callback reaches the caller.
    if (previewGiven) return preview(args);
    return RunReported([&] { return Find(args); });
}

}  // namespace lumsift
