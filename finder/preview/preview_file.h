#pragma once
// lumsift --preview: a picture file drawn as the window's preview and written to a file. GIF and
// BMP pictures are drawn and written as PNG without the toolkit, by lumsift itself.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/graphics.h"

namespace lumsift {

struct TPreviewArgs {
    std::string File, Output;
};

// --preview FILE --output OUT, in either order; raises TUsageError.
TPreviewArgs ParsePreviewArgs(const std::vector<std::string>& args);

// The built-in "BAD FILE" picture (BMP bytes).
const std::vector<uint8_t>& BadFileBytes();

// The preview of a file as the window draws it.
struct TPreviewPicture {
    platform::TBitmap Bitmap;
    std::string Error;                  // why it shows the "BAD FILE" picture; empty when it does not
    std::vector<std::string> Messages;  // GIF errors the reader went on from, a line each
    bool NeedsText = false;             // it has text to draw and no toolkit was lent to draw it
};
TPreviewPicture DrawPreviewFile(const std::string& file);

// Writes the messages to standard error and returns the command's exit status: 1 when the preview
// was not written, else 3 with the error line when it shows the "BAD FILE" picture, else 0.
int FinishPreview(const TPreviewArgs& args, const TPreviewPicture& picture, bool written);

// The resolution written with previews: 96 dpi.
constexpr int PreviewDotsPerMeter = 3780;

// --preview of a GIF or BMP file into a PNG file without the toolkit; returns the exit status, or
// nothing when it needs the toolkit (another picture or output format, or text on the picture).
std::optional<int> RunPreviewWithoutToolkit(const std::vector<std::string>& args);

}  // namespace lumsift
