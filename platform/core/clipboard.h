#pragma once
// The clipboard: named formats registered by programs, raw data under a format, and bitmaps.
// The system clipboard behind it is lent to the core by a program with a window toolkit;
// without one, nothing is stored and nothing is found.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/graphics.h"

namespace platform {

using TClipboardFormat = unsigned;
// The system's bitmap format.
constexpr TClipboardFormat CF_BITMAP = 2;

// A format id for the name; the same name always gives the same id.
TClipboardFormat RegisterClipboardFormat(const std::string& name);
// The MIME type that carries a format ("GIF Image" travels as image/gif).
std::string ClipboardMimeType(TClipboardFormat format);

// What one publication puts on the clipboard: bytes by MIME type, and a picture.
struct TClipboardContent {
    std::map<std::string, std::vector<uint8_t>> Data;
    std::optional<TBitmap> Picture;
};

// The system clipboard.
class TClipboardStore {
public:
    virtual ~TClipboardStore() = default;
    // Whether there is a system clipboard at the moment.
    virtual bool Available() const = 0;
    // Replaces the clipboard's content.
    virtual void Publish(TClipboardContent content) = 0;
    virtual bool HasData(const std::string& mimeType) const = 0;
    virtual bool HasPicture() const = 0;
    virtual std::vector<uint8_t> Data(const std::string& mimeType) const = 0;
    // The clipboard's picture as a 32-bit bitmap (empty when there is none).
    virtual TBitmap Picture() const = 0;
    virtual void Clear() = 0;
};

// Lends the system clipboard to the core; it must outlive every use.
void SetClipboardStore(TClipboardStore* store);

class TClipboard {
public:
    // Gathers what is put between Open and Close and publishes it at Close, replacing the
    // clipboard's content.
    void Open();
    void Close();
    // Raw bytes under a registered format; false when the clipboard refuses them.
    bool SetAsHandle(TClipboardFormat format, const std::vector<uint8_t>& data);
    void SetBitmap(const TBitmap& bitmap);
    bool HasFormat(TClipboardFormat format) const;
    std::vector<uint8_t> GetAsHandle(TClipboardFormat format) const;
    // The clipboard's picture as a 32-bit bitmap (empty when there is none).
    TBitmap GetBitmap() const;
    void Clear();

private:
    int openCount_ = 0;
    std::unique_ptr<TClipboardContent> pending_;
};

TClipboard& Clipboard();

}  // namespace platform
