#include "finder/picture/preview_command.h"

#include <QImage>
#include <QString>
#include <cstdio>
#include <memory>

#include "finder/core/command_line.h"
#include "finder/gif/gif_image.h"
#include "finder/picture/assets.h"
#include "finder/picture/picture_formats.h"
#include "finder/picture/preview_drawing.h"
#include "platform/gui/graphics_session.h"
#include "platform/gui/qt_image.h"

namespace lumsift {

namespace {
int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "lumsift: %s\n", message.c_str());
    return status;
}

// GIF errors the reader goes on from: one line each on standard error, never a dialog.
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
    const platform::TBitmap fallback = LoadAssetBitmap("bad_file.bmp");
    platform::TBitmap preview;
    preview.SetSize(PreviewWidth, PreviewHeight);
    ReportGIFErrors(file);
    std::unique_ptr<platform::TPicture> picture;
    std::string error;
    ShowPreviewPicture(file, PreviewWidth, PreviewHeight, fallback, picture, error, [&] {
        DrawPreviewPicture(preview.Canvas(), PreviewWidth, PreviewHeight, picture.get());
    });
    // Light compression: the picture is small and the command should be quick.
    const QImage image = ToQImage(preview).convertToFormat(QImage::Format_RGB888);
    if (!image.save(QString::fromStdString(output), nullptr, 90)) return Fail("cannot write " + output, 1);
    if (!error.empty()) return Fail(file + ": " + error, 3);
    return 0;
}
}  // namespace

int RunPreviewMode(int& argc, char** argv, const std::vector<std::string>& args) {
    const platform::TGraphicsSession session(argc, argv);
    RegisterPictureFormats();
    return RunReported([&] { return Preview(args); });
}

}  // namespace lumsift
