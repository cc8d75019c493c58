/*
 * Loads the substitute picture from the program's Qt resources afresh on each call and returns it
 * by value, raising EInvalidGraphic when the resource cannot be opened.
 */
#include "finder/fallback_picture.h"

#include <QFile>

#include "platform/exceptions.h"
#include "platform/streams.h"

namespace lumsift {

platform::TBitmap MakeFallbackBitmap() {
    QFile file(":/finder/bad_file.bmp");
    if (!file.open(QIODevice::ReadOnly)) throw platform::EInvalidGraphic("Resource BITMAP1 not found");
    const QByteArray bytes = file.readAll();
    platform::TBytesStream stream(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    platform::TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    return bitmap;
}

}  // namespace lumsift
