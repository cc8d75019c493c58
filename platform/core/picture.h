#pragma once
// A picture holding any registered graphic, chosen by file extension.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clipboard.h"
#include "platform/core/graphics.h"

namespace platform {

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct TFileFormat {
    std::string Extension;  // lower case, without the dot
    std::string Description;
    TGraphicFactory Create;
};

// Registers a graphic class for an extension (compared without regard to case).
void RegisterFileFormat(const std::string& extension, const std::string& description, TGraphicFactory factory);
void UnregisterFileFormat(const std::string& extension);
const std::vector<TFileFormat>& FileFormats();
// The format registered for an extension (any case), or null.
const TFileFormat* FindFileFormat(const std::string& extension);

class TPicture {
public:
    // Picks the graphic by the file's extension; raises EInvalidGraphic
    // "Unknown picture file extension (.%s)" for one that is not registered.
    // Graphics that can decode a reduced copy get the thread's decode hint
    // (see decode_hint.h) before they load.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
    // The graphic as a bitmap, when it is one.
    TBitmap* Bitmap() const { return dynamic_cast<TBitmap*>(graphic_.get()); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    void Clear() { graphic_.reset(); }

    // Graphic classes that read a clipboard format.
    static void RegisterClipboardFormat(TClipboardFormat format, TGraphicFactory factory);
    static void UnregisterClipboardFormat(TClipboardFormat format);
    static bool SupportsClipboardFormat(TClipboardFormat format);
    // A new graphic of the class registered for the format (none when there is none).
    static std::unique_ptr<TGraphic> CreateForClipboardFormat(TClipboardFormat format);

private:
    std::unique_ptr<TGraphic> graphic_;
};

// The extension of a file name without the dot ("" when there is none).
std::string ExtractFileExtension(const std::string& fileName);

}  // namespace platform
