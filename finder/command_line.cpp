// lumsift --preview: the preview drawn without a window.
#include "finder/command_line.h"

#include <QImage>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "finder/core/command_line.h"
#include "finder/gif/gif_image.h"
#include "finder/main_form.h"
#include "finder/picture_formats.h"
#include "platform/application.h"
#include "platform/qt_image.h"

namespace lumsift {

namespace {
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

int Preview(const std::vector<std::string>& args) {
    std::string file, output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--preview" && args[i] != "--output") throw TUsageError("unknown option '" + args[i] + "'");
        if (i + 1 >= args.size()) throw TUsageError(args[i] + " needs a value");
        if (args[i] == "--preview") file = args[++i];
        else output = args[++i];
    }
    if (output.empty()) throw TUsageError("--preview needs --output OUT.png");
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

int RunPreviewMode(int& argc, char** argv, const std::vector<std::string>& args) {
    auto& app = platform::Application();
    app.Initialize(argc, argv, true);
    app.Title = "Lumisift";
    RegisterPictureFormats();
    const int status = RunReported([&] { return Preview(args); });
    app.Finalize();
    return status;
}

}  // namespace lumsift
