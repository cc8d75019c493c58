#include "finder/picture/preview_command.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <cstdio>
#include <memory>
#include <set>

#include "finder/core/command_line.h"
#include "finder/gif/gif_image.h"
#include "finder/picture/assets.h"
#include "finder/picture/picture_formats.h"
#include "finder/picture/preview_drawing.h"
#include "platform/core/picture.h"
#include "platform/core/sysutils.h"
#include "platform/gui/graphics_session.h"
#include "platform/gui/picture_formats.h"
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

struct TPreviewArgs {
    std::string file, output;
};

TPreviewArgs ParseArgs(const std::vector<std::string>& args) {
    TPreviewArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--preview" && args[i] != "--output") throw TUsageError("unknown option '" + args[i] + "'");
        if (i + 1 >= args.size()) throw TUsageError(args[i] + " needs a value");
        if (args[i] == "--preview") parsed.file = args[++i];
        else parsed.output = args[++i];
    }
    if (parsed.output.empty()) throw TUsageError("--preview needs --output OUT.png");
    return parsed;
}

// Picture formats the toolkit writes without plugins.
bool BuiltInWriterFormat(const std::string& file) {
    static const std::set<std::string> formats = {"bmp", "pbm", "pgm", "png", "ppm", "xbm", "xpm"};
    return formats.count(platform::LowerCase(platform::ExtractFileExtension(file))) != 0;
}

int Preview(const TPreviewArgs& args, const platform::TGraphicsSession& session) {
    const platform::TBitmap fallback = LoadAssetBitmap("bad_file.bmp");
    platform::TBitmap preview;
    preview.SetSize(PreviewWidth, PreviewHeight);
    ReportGIFErrors(args.file);
    std::unique_ptr<platform::TPicture> picture;
    std::string error;
    ShowPreviewPicture(args.file, PreviewWidth, PreviewHeight, fallback, picture, error, [&] {
        DrawPreviewPicture(preview.Canvas(), PreviewWidth, PreviewHeight, picture.get());
    });
    // Light compression: the picture is small and the command should be quick.
    QImage image = ToQImage(preview).convertToFormat(QImage::Format_RGB888);
    // 96 dpi, whatever the screen (and with no screen at all).
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    // Without a session the toolkit would load every image plugin before it writes even a format
    // it has built in; the picture is decoded by now.
    if (!session.Started() && BuiltInWriterFormat(args.output)) QCoreApplication::setLibraryPaths({});
    if (!image.save(QString::fromStdString(args.output), nullptr, 90)) return Fail("cannot write " + args.output, 1);
    if (!error.empty()) return Fail(args.file + ": " + error, 3);
    return 0;
}
}  // namespace

int RunPreviewMode(int& argc, char** argv, const std::vector<std::string>& args) {
    RegisterPictureFormats();
    return RunReported([&] {
        const TPreviewArgs parsed = ParseArgs(args);
        using TStart = platform::TGraphicsSession::TStart;
        const bool now = platform::NeedsGraphicsSession(platform::ExtractFileExtension(parsed.file));
        const platform::TGraphicsSession session(argc, argv, now ? TStart::Now : TStart::OnDemand);
        return Preview(parsed, session);
    });
}

}  // namespace lumsift
