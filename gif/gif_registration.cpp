// The GIF format's place in the picture loader and on the clipboard.
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "platform/core/exceptions.h"
#include "platform/core/picture.h"
#include "platform/core/streams.h"

namespace tabulon {

// The first call registers the format and a function-local static keeps the id, so registering,
// loading, saving and unregistering all use the same value.
platform::TClipboardFormat CF_GIF() {
    static const platform::TClipboardFormat format = platform::RegisterClipboardFormat("GIF Image");
    return format;
}

void RegisterGIFImage() {
    // The factory builds a new, separately owned image on each call, so no two loaded pictures
    // share one object.
    platform::RegisterFileFormat("gif", "GIF Image", [] { return std::unique_ptr<platform::TGraphic>(new TGIFImage()); });
    platform::TPicture::RegisterClipboardFormat(CF_GIF(),
                                                [] { return std::unique_ptr<platform::TGraphic>(new TGIFImage()); });
    CheckGIFPaletteDisplay();
}

void UnregisterGIFImage() {
    platform::UnregisterFileFormat("gif");
    platform::TPicture::UnregisterClipboardFormat(CF_GIF());
}

// ---- clipboard ----

void TGIFImage::LoadFromClipboardFormat(platform::TClipboardFormat format, const std::vector<uint8_t>* data,
                                        const platform::HPALETTE& palette) {
    if (format == CF_GIF()) {
        // A null data pointer means the caller has no bytes at hand, and they are then fetched
        // from the clipboard.
        platform::TMemoryStream stream(data != nullptr ? *data : platform::Clipboard().GetAsHandle(format));
        LoadFromStream(stream);
        return;
    }
    if (format == platform::CF_BITMAP) {
        platform::TBitmap bitmap = platform::Clipboard().GetBitmap();
        // Set before Assign, so that the conversion starts from a bitmap that already carries the
        // given palette.
        if (palette) bitmap.SetPalette(palette);
        Assign(&bitmap);
        return;
    }
    throw platform::EInvalidGraphic(platform::texts::UnsupportedClipboardFormat);
}

void TGIFImage::SaveToClipboardFormat(platform::TClipboardFormat& format, platform::TBitmap& data,
                                      platform::HPALETTE& palette) {
    // An empty image leaves the caller's format, data and palette, and the clipboard, as they
    // were.
    if (Empty()) return;
    platform::TBitmap* picture = Bitmap();
    format = platform::CF_BITMAP;
    if (picture != nullptr) data.Assign(*picture);
    palette = Palette();
    // The picture leaves in two forms: the bitmap goes back through the reference parameters,
    // while the encoded GIF is put on the clipboard here.
    platform::TMemoryStream stream;
    SaveToStream(stream);
    if (!platform::Clipboard().SetAsHandle(CF_GIF(), stream.Bytes())) throw GIFException(gifmsg::ClipboardStoreFailed);
}

}  // namespace tabulon
