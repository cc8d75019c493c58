#include "platform/toolkit.h"

#include "platform/clipboard.h"
#include "platform/core/picture.h"
#include "platform/event_loop.h"
#include "platform/icon.h"
#include "platform/jpeg_image.h"
#include "platform/reader_image.h"
#include "platform/svg_image.h"

namespace platform {

namespace {
template <class T>
TGraphicFactory Factory() {
    return [] { return std::unique_ptr<TGraphic>(new T()); };
}

void RegisterPictureFormats() {
    RegisterFileFormat("ico", "Icon", Factory<TIcon>());
    RegisterFileFormat("jpg", "JPEG Image File", Factory<TJPEGImage>());
    RegisterFileFormat("jpeg", "JPEG Image File", Factory<TJPEGImage>());
    RegisterFileFormat("png", "Portable Network Graphics", Factory<TPNGImage>());
    RegisterFileFormat("svg", "Scalable Vector Graphics", Factory<TSvgImage>());
    RegisterFileFormat("webp", "WebP Image", Factory<TWebPImage>());
}
}  // namespace

void InstallToolkit() {
    static const bool installed = [] {
        static TQtEventLoop loop;
        static TQtClipboardStore clipboard;
        SetEventLoop(&loop);
        SetClipboardStore(&clipboard);
        RegisterPictureFormats();
        return true;
    }();
    (void)installed;
}

}  // namespace platform
