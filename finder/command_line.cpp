#include "finder/command_line.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "finder/gif/gif_image.h"
#include "finder/main_form.h"
#include "finder/picture_formats.h"
#include "finder/settings.h"
#include "platform/application.h"
#include "platform/core/exceptions.h"
#include "platform/qt_image.h"

namespace lumsift {

namespace {
constexpr const char* Usage =
    "usage: lumsift [DIR]                the picture finder window (starting in DIR)\n"
    "       lumsift -install | -uninstall installation mode\n"
    "       lumsift --find DIR [--mask TEXT] [--types gif,jpg,bmp,ico,png,webp] [--no-subdirs] [--sort KEY]...\n"
    "                                    list the pictures found under DIR (KEY: name, directory, type, size)\n"
    "       lumsift --preview FILE --output OUT.png|OUT.bmp\n"
    "                                    draw the 254 x 280 preview of FILE\n";

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "lumsift: %s\n", message.c_str());
    return status;
}

// A mistake in the arguments: one line and where to read more.
struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The error line of a failure: the path it concerns first, when known.
std::string Reason(const std::exception& e) {
    if (const auto* io = dynamic_cast<const platform::EInOutError*>(&e); io && !io->Path.empty())
        return io->Path + ": " + io->what();
    return e.what();
}

// GIF errors the reader goes on from: one line each on standard error, never a dialog.
// Set after the window is made, which installs its own display.
void ReportGIFErrors(const std::string& file) {
    SetGIFErrorHandler([file](const std::exception& e) {
        std::fprintf(stderr, "lumsift: %s%s%s\n", file.c_str(), file.empty() ? "" : ": ", e.what());
    });
}

void PrintRows(TForm1& form) {
    std::string out;
    const int rows = form.ListBox1.Count();
    for (int r = 1; r <= rows && r < form.Grid->RowCount(); ++r) {
        out += form.Grid->Cell(0, r);
        out += '\t';
        out += form.Grid->Cell(1, r);
        out += '\t';
        out += form.Grid->Cell(2, r);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

// Folders the walk could not read and skipped: one line each, in walk order. True when any.
bool PrintSkipped(const TForm1& form) {
    for (const TForm1::TSkippedFolder& skipped : form.SkippedFolders) Fail(skipped.Path + ": " + skipped.Reason, 1);
    return !form.SkippedFolders.empty();
}

int Find(const std::vector<std::string>& args) {
    TSearchOptions options;
    std::vector<TSortKey> sorts;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--find") options.Directory = value();
        else if (a == "--mask") options.NameMask = value();
        else if (a == "--no-subdirs") options.Subdirectories = false;
        else if (a == "--types") {
            try {
                options.Types = ParsePictureTypes(value());
            } catch (const std::invalid_argument& e) {
                throw UsageError(e.what());
            }
        } else if (a == "--sort") {
            const std::string k = QString::fromStdString(value()).toLower().toStdString();
            if (k == "name") sorts.push_back(TSortKey::Name);
            else if (k == "directory") sorts.push_back(TSortKey::Directory);
            else if (k == "type") sorts.push_back(TSortKey::Type);
            else if (k == "size") sorts.push_back(TSortKey::Size);
            else throw UsageError("unknown sort key '" + args[i] + "' (name, directory, type, size)");
        } else {
            throw UsageError("unknown option '" + a + "'");
        }
    }
    if (options.Directory.empty()) throw UsageError("--find needs a folder");
    TForm1 form;
    ReportGIFErrors("");
    // The walk reports to the window; nobody looks at it here.
    form.ReportSkippedFolders = false;
    try {
        form.SetSearchOptions(options);
        form.Button2Click();
        for (TSortKey k : sorts)
            if (form.ListBox1.Count() > 1) form.SortResults(k);
    } catch (const std::exception& e) {
        PrintRows(form);
        PrintSkipped(form);
        return Fail(Reason(e), 1);
    }
    PrintRows(form);
    return PrintSkipped(form) ? 1 : 0;
}

int Preview(const std::vector<std::string>& args) {
    std::string file, output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--preview" && args[i] != "--output") throw UsageError("unknown option '" + args[i] + "'");
        if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
        if (args[i] == "--preview") file = args[++i];
        else output = args[++i];
    }
    if (output.empty()) throw UsageError("--preview needs --output OUT.png");
    TForm1 form;
    ReportGIFErrors(file);
    form.ShowPreview(file);
    // Light compression: the picture is small and the command should be quick.
    const QImage image = ToQImage(form.Image1->Bitmap()).convertToFormat(QImage::Format_RGB888);
    if (!image.save(QString::fromStdString(output), nullptr, 90)) return Fail("cannot write " + output, 1);
    if (!form.LastPreviewError.empty()) return Fail(file + ": " + form.LastPreviewError, 3);
    return 0;
}
}  // namespace

std::optional<int> RunCommandLine(int& argc, char** argv) {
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
    auto given = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
    const bool find = given("--find"), preview = given("--preview");
    if (!find && !preview) {
        if (first.rfind("--", 0) != 0) return std::nullopt;  // the window
        for (const char* needsFind : {"--mask", "--types", "--no-subdirs", "--sort"})
            if (first == needsFind) return Fail(first + " needs --find", 2);
        if (first == "--output") return Fail("--output needs --preview", 2);
        Fail("unknown option '" + first + "'", 2);
        std::fputs("Try 'lumsift --help'\n", stderr);
        return 2;
    }
    auto& app = platform::Application();
    app.Initialize(argc, argv, true);
    app.Title = "Lumisift";
    RegisterPictureFormats();
    int status;
    try {
        if (find && preview) throw UsageError("--find and --preview go separately");
        status = find ? Find(args) : Preview(args);
    } catch (const UsageError& e) {
        status = Fail(e.what(), 2);
        std::fputs("Try 'lumsift --help'\n", stderr);
    } catch (const std::exception& e) {
        status = Fail(Reason(e), 1);
    }
    app.Finalize();
    return status;
}

}  // namespace lumsift
