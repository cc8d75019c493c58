#pragma once
// The clipboard: named formats registered by programs, raw data under a format, and bitmaps.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace platform {

using TClipboardFormat = unsigned;
// The system's bitmap format.
constexpr TClipboardFormat CF_BITMAP = 2;

// A format id for the name; the same name always gives the same id.
TClipboardFormat RegisterClipboardFormat(const std::string& name);
// The MIME type that carries a format ("GIF Image" travels as image/gif).
std::string ClipboardMimeType(TClipboardFormat format);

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
    struct Pending;
    Pending* pending_ = nullptr;
};

TClipboard& Clipboard();

}  // namespace platform
