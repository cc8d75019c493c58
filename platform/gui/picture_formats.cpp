/*
 * Ties file extensions to functions that each build an empty picture object, so the picture loader
 * can pick a class by extension. Both JPEG extensions lead to the same class.
 */
#include "platform/gui/picture_formats.h"

#include "platform/core/picture.h"
#include "platform/gui/icon.h"
#include "platform/gui/jpeg_image.h"
#include "platform/gui/reader_image.h"
#include "platform/gui/svg_image.h"

namespace platform {

namespace {
template <class T>
TGraphicFactory Factory() {
    return [] { return std::unique_ptr<TGraphic>(new T()); };
}
}  // namespace

void InstallPictureFormats() {
    // A function-local static is initialised once, even when several threads arrive together, so
    // repeated calls register nothing twice.
    static const bool installed = [] {
        RegisterFileFormat("ico", "Icon", Factory<TIcon>());
        RegisterFileFormat("jpg", "JPEG Image File", Factory<TJPEGImage>());
        RegisterFileFormat("jpeg", "JPEG Image File", Factory<TJPEGImage>());
        RegisterFileFormat("png", "Portable Network Graphics", Factory<TPNGImage>());
        RegisterFileFormat("svg", "Scalable Vector Graphics", Factory<TSvgImage>());
        RegisterFileFormat("webp", "WebP Image", Factory<TWebPImage>());
        return true;
    }();
    (void)installed;
}

}  // namespace platform
