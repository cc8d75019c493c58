#include "finder/command_line.h"

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "finder/gif/gif_image.h"
#include "finder/main_form.h"
#include "finder/picture_formats.h"
#include "finder/settings.h"
#include "platform/application.h"

namespace lumsift {

namespace {
constexpr const char* Usage =
    "usage: lumsift                      the picture finder window\n"
    "       lumsift -install | -uninstall installation mode\n"
    "       lumsift --find DIR [--mask TEXT] [--types gif,jpg,bmp,ico] [--no-subdirs] [--sort KEY]...\n"
    "                                    list the pictures found under DIR (KEY: name, directory, type, size)\n"
    "       lumsift --preview FILE --output OUT.png|OUT.bmp\n"
    "                                    draw the 254 x 280 preview of FILE\n";

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "lumsift: %s\n", message.c_str());
    return status;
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

int Find(const std::vector<std::string>& args) {
    std::string dir, mask = "*";
    std::vector<std::string> types = {"gif", "jpg", "bmp", "ico"};
    bool subdirs = true;
    std::vector<TSortKey> sorts;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--find") dir = value();
        else if (a == "--mask") mask = value();
        else if (a == "--no-subdirs") subdirs = false;
        else if (a == "--types") {
            types.clear();
            std::string list = value();
            size_t start = 0;
            while (start <= list.size()) {
                const size_t comma = std::min(list.find(',', start), list.size());
                const std::string t = list.substr(start, comma - start);
                if (t != "gif" && t != "jpg" && t != "bmp" && t != "ico") throw std::invalid_argument("unknown type '" + t + "'");
                types.push_back(t);
                start = comma + 1;
            }
        } else if (a == "--sort") {
            const std::string k = value();
            if (k == "name") sorts.push_back(TSortKey::Name);
            else if (k == "directory") sorts.push_back(TSortKey::Directory);
            else if (k == "type") sorts.push_back(TSortKey::Type);
            else if (k == "size") sorts.push_back(TSortKey::Size);
            else throw std::invalid_argument("unknown sort key '" + k + "'");
        } else {
            throw std::invalid_argument("unknown option '" + a + "'");
        }
    }
    auto has = [&](const char* t) { return std::find(types.begin(), types.end(), t) != types.end(); };
    TForm1 form;
    ReportGIFErrors("");
    // The walk reports to the window; nobody looks at it here.
    form.Dir1->SetDirectory(std::filesystem::absolute(dir).generic_string());
    form.Edit2->setText(QString::fromStdString(mask));
    form.CheckBox2->setChecked(has("gif"));
    form.CheckBox3->setChecked(has("jpg"));
    form.CheckBox4->setChecked(has("bmp"));
    form.CheckBox5->setChecked(has("ico"));
    form.CheckBox1->setChecked(subdirs);
    try {
        form.Button2Click();
        for (TSortKey k : sorts)
            if (form.ListBox1.Count() > 1) form.SortResults(k);
    } catch (const std::exception& e) {
        PrintRows(form);
        return Fail(e.what(), 1);
    }
    PrintRows(form);
    return 0;
}

int Preview(const std::vector<std::string>& args) {
    std::string file, output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
        if (args[i] == "--preview") file = args[++i];
        else if (args[i] == "--output") output = args[++i];
        else throw std::invalid_argument("unknown option '" + args[i] + "'");
    }
    if (output.empty()) throw std::invalid_argument("--preview needs --output OUT.png");
    TForm1 form;
    ReportGIFErrors(file);
    form.ShowPreview(file);
    // Light compression: the picture is small and the command should be quick.
    const QImage image = form.Image1->Bitmap().ToImage().convertToFormat(QImage::Format_RGB888);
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
    if (first != "--find" && first != "--preview") {
        if (first.rfind("--", 0) == 0) {
            std::fputs(Usage, stderr);
            return Fail("unknown option '" + first + "'", 2);
        }
        return std::nullopt;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    auto& app = platform::Application();
    app.Initialize(argc, argv, true);
    app.Title = "Lumisift";
    RegisterPictureFormats();
    int status;
    try {
        status = first == "--find" ? Find(args) : Preview(args);
    } catch (const std::invalid_argument& e) {
        status = Fail(e.what(), 2);
    } catch (const std::exception& e) {
        status = Fail(e.what(), 1);
    }
    app.Finalize();
    return status;
}

}  // namespace lumsift
