/*
 * Gives the codec one exception type of its own and one shared set of message texts for errors,
 * warnings and progress. The texts carry no severity: a caller makes one an error by throwing it
 * in a GIFException, a warning by passing it to Warn, or a progress caption by passing it to
 * NotifyProgress. One constant can serve in two of these roles, so a changed wording shows up in
 * both.
 */
#pragma once
// The exception of the GIF codec and the texts it carries.
#include <string>

#include "platform/core/exceptions.h"

namespace tabulon {

// Inherits the base's constructors and adds nothing, so a handler can tell codec failures from
// others by type, while the cause is only in the text.
class GIFException : public platform::Exception {
public:
    using platform::Exception::Exception;
};

namespace gifmsg {
// Writer and coders.
inline constexpr const char* UnsupportedVersion = "Unsupported GIF version";
inline constexpr const char* ColorNotInTable = "Color not in color table";
inline constexpr const char* InvalidStreamOperation = "Invalid stream operation";
inline constexpr const char* InvalidColorIndex = "Invalid color index";
// Reader errors.
inline constexpr const char* InvalidSignature = "Invalid GIF signature";
inline constexpr const char* PrematureEnd = "Premature end of data";
inline constexpr const char* UnknownExtension = "Unknown extension type";
inline constexpr const char* InvalidExtensionIntroducer = "Invalid extension introducer";
inline constexpr const char* ExtensionMismatch = "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char* UnsupportedAppBlockSize = "Unsupported Application Extension block size";
inline constexpr const char* InvalidData = "Invalid GIF data";
inline constexpr const char* CircularEntry = "Circular decoder table entry";
inline constexpr const char* FrameTooLarge = "Frame too large to allocate";
// Reader warnings.
inline constexpr const char* UnknownBlockType = "Unknown GIF block type";
inline constexpr const char* InvalidTrailer = "Invalid Image trailer";
// TGIFSubImage::SetFrameRect sends this once, after one or both of the too-small warnings, when a
// frame has enlarged a screen that already had a size.
inline constexpr const char* ExceedsScreen = "Image exceeds Logical Screen size";
inline constexpr const char* BitBufferUnderrun = "Decoder bit buffer under-run";
// Frame rectangle warnings.
inline constexpr const char* WidthTooSmall = "Image width too small for contained frames";
// Thrown as an error by TGIFImage::SetHeight, but only a warning in TGIFSubImage::SetFrameRect,
// which enlarges the screen instead.
inline constexpr const char* HeightTooSmall = "Image height too small for contained frames";
// Container and colour tables.
inline constexpr const char* ColorTableOverflow = "Color table overflow";
inline constexpr const char* ColorTableEmpty = "Color table is empty";
inline constexpr const char* ObjectNotSupported = "Object type not supported for operation";
inline constexpr const char* InvalidPixelCoordinates = "Invalid pixel coordinates";
inline constexpr const char* ImageEmpty = "Image is empty";
// TGIFImage::Palette throws this when it is entered again while it is still looking for a palette.
inline constexpr const char* NoColorTable = "No global or local color table defined";
inline constexpr const char* ClipboardStoreFailed = "Failed to store GIF on clipboard";
// Optimisers.
inline constexpr const char* InvalidReductionMethod = "Invalid reduction method";
// Progress texts.
inline constexpr const char* Saving = "Saving...";
inline constexpr const char* Loading = "Loading...";
inline constexpr const char* Copying = "Copying...";
inline constexpr const char* Converting = "Converting...";
inline constexpr const char* Rendering = "Rendering...";
inline constexpr const char* Optimizing = "Optimizing...";
}  // namespace gifmsg

}  // namespace tabulon
