/*
 * Draws one picture file into a bitmap of fixed size and turns the outcome into an exit status.
 * RunPreviewWithoutToolkit parses the arguments, registers GIF and tries DrawPreviewFile,
 * returning nothing when the toolkit is needed. RunPreviewMode goes through the same parsing,
 * drawing and finishing. Errors in the picture travel as data in TPreviewPicture until
 * FinishPreview prints them.
 */
#include "finder/preview/preview_file.h"

#include <cstdio>
#include <memory>

#include "finder/core/command_line.h"
#include "finder/gif/gif_image.h"
#include "finder/preview/preview_drawing.h"
#include "platform/core/picture.h"
#include "platform/core/png_format.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/core/text_drawing.h"

namespace lumsift {

TPreviewArgs ParsePreviewArgs(const std::vector<std::string>& args) {
    TPreviewArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--preview" && args[i] != "--output") throw TUsageError("unknown option '" + args[i] + "'");
        // The value is taken as it stands: "--preview --output x" makes File "--output", and x is
        // then refused as an unknown option. A repeated option overwrites the earlier value.
        if (i + 1 >= args.size()) throw TUsageError(args[i] + " needs a value");
        if (args[i] == "--preview") parsed.File = args[++i];
        else parsed.Output = args[++i];
    }
    if (parsed.Output.empty()) throw TUsageError("--preview needs --output OUT.png");
    return parsed;
}

const std::vector<uint8_t>& BadFileBytes() {
    static const std::vector<uint8_t> bytes = {
#include "bad_file_bmp.inc"
    };
    return bytes;
}

TPreviewPicture DrawPreviewFile(const std::string& file) {
    TPreviewPicture result;
    platform::TBitmap fallback;
    platform::TBytesStream badFile(BadFileBytes().data(), int64_t(BadFileBytes().size()));
    fallback.LoadFromStream(badFile);
    result.Bitmap.SetSize(PreviewWidth, PreviewHeight);
    // Errors the GIF reader reports are sorted here: missing text drawing only sets NeedsText,
    // anything else becomes a message line.
    const TGIFErrorHandler previous = SetGIFErrorHandler([&](const std::exception& e) {
        if (dynamic_cast<const platform::ENoTextDrawing*>(&e)) result.NeedsText = true;
        else result.Messages.push_back("lumsift: " + file + (file.empty() ? "" : ": ") + e.what());
    });
    std::unique_ptr<platform::TPicture> picture;
    ShowPreviewPicture(file, PreviewWidth, PreviewHeight, fallback, picture, result.Error, [&] {
        DrawPreviewPicture(result.Bitmap.Canvas(), PreviewWidth, PreviewHeight, picture.get());
    });
    picture.reset();
    SetGIFErrorHandler(previous);
    return result;
}

int FinishPreview(const TPreviewArgs& args, const TPreviewPicture& picture, bool written) {
    // Messages come out first, whatever the exit status turns out to be.
    for (const std::string& line : picture.Messages) std::fprintf(stderr, "%s\n", line.c_str());
    if (!written) {
        std::fprintf(stderr, "lumsift: cannot write %s\n", args.Output.c_str());
        return 1;
    }
    if (picture.Error.empty()) return 0;
    std::fprintf(stderr, "lumsift: %s: %s\n", args.File.c_str(), picture.Error.c_str());
    return 3;
}

std::optional<int> RunPreviewWithoutToolkit(const std::vector<std::string>& args) {
    const TPreviewArgs parsed = ParsePreviewArgs(args);
    // Must come before the lookup below, which would otherwise not count GIF among the registered
    // formats.
    RegisterGifFormat();
    // The formats registered by now are read without the toolkit.
    if (!platform::FindFileFormat(platform::ExtractFileExtension(parsed.File)) ||
        platform::LowerCase(platform::ExtractFileExtension(parsed.Output)) != "png")
        return std::nullopt;
    const TPreviewPicture picture = DrawPreviewFile(parsed.File);
    // Nothing has been written or printed yet, so the caller can start afresh with the toolkit.
    if (picture.NeedsText) return std::nullopt;
    const bool written = platform::SavePngFile(picture.Bitmap, parsed.Output, PreviewDotsPerMeter);
    return FinishPreview(parsed, picture, written);
}

}  // namespace lumsift
