#include "finder/picture/preview_command.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <set>

#include "finder/core/command_line.h"
#include "finder/picture/picture_formats.h"
#include "finder/preview/preview_file.h"
#include "platform/core/picture.h"
#include "platform/core/sysutils.h"
#include "platform/gui/graphics_session.h"
#include "platform/gui/picture_formats.h"
#include "platform/gui/qt_image.h"

namespace lumsift {

namespace {
// Picture formats the toolkit writes without plugins.
bool BuiltInWriterFormat(const std::string& file) {
    static const std::set<std::string> formats = {"bmp", "pbm", "pgm", "png", "ppm", "xbm", "xpm"};
    return formats.count(platform::LowerCase(platform::ExtractFileExtension(file))) != 0;
}

int Preview(const TPreviewArgs& args, const platform::TGraphicsSession& session) {
    const TPreviewPicture picture = DrawPreviewFile(args.File);
    QImage image = ToQImage(picture.Bitmap).convertToFormat(QImage::Format_RGB888);
    image.setDotsPerMeterX(PreviewDotsPerMeter);
    image.setDotsPerMeterY(PreviewDotsPerMeter);
    // Without a session the toolkit would load every image plugin before it writes even a format
    // it has built in; the picture is decoded by now.
    if (!session.Started() && BuiltInWriterFormat(args.Output)) QCoreApplication::setLibraryPaths({});
    // Light compression: the picture is small and the command should be quick.
    const bool written = image.save(QString::fromStdString(args.Output), nullptr, 90);
    return FinishPreview(args, picture, written);
}
}  // namespace

int RunPreviewMode(int& argc, char** argv, const std::vector<std::string>& args) {
    RegisterPictureFormats();
    return RunReported([&] {
        const TPreviewArgs parsed = ParsePreviewArgs(args);
        // Started when a picture first needs the toolkit's fonts (text, an SVG).
        const platform::TGraphicsSession session(argc, argv, platform::TGraphicsSession::TStart::OnDemand);
        return Preview(parsed, session);
    });
}

}  // namespace lumsift
