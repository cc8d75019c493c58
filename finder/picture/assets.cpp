/*
 * Fetches built-in pictures by name, the fallback picture from compiled-in bytes and others from
 * the Qt resources, and decodes them into bitmaps.
 */
#include "finder/picture/assets.h"

#include <QFile>

#include "finder/preview/preview_file.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

namespace lumsift {

std::vector<uint8_t> AssetBytes(const std::string& name) {
    // Built in without the toolkit's resources: the front draws it too.
    if (name == "bad_file.bmp") return BadFileBytes();
    QFile file(QString::fromStdString(":/finder/" + name));
    // A resource that cannot be opened gives an empty vector, not an exception; LoadAssetBitmap
    // turns that into an error naming the picture.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

platform::TBitmap LoadAssetBitmap(const std::string& name) {
    const std::vector<uint8_t> bytes = AssetBytes(name);
    if (bytes.empty()) throw platform::EInvalidGraphic("Missing built-in picture " + name);
    platform::TBitmap bitmap;
    platform::TBytesStream stream(bytes.data(), int64_t(bytes.size()));
    bitmap.LoadFromStream(stream);
    return bitmap;
}

}  // namespace lumsift
