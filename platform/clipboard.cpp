// The system clipboard through the toolkit.
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/gui/qt_image.h"

namespace platform {

namespace {
// Qt's clipboard belongs to the application object, so null here means there is no application
// yet; Available and Content pass that on.
QClipboard* SystemClipboard() { return QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard() : nullptr; }

// The clipboard keeps ownership of the result and may replace it when its content changes, so
// callers use the pointer at once and do not store it.
const QMimeData* Content() {
    QClipboard* c = SystemClipboard();
    return c != nullptr ? c->mimeData() : nullptr;
}
}  // namespace

bool TQtClipboardStore::Available() const { return SystemClipboard() != nullptr; }

// Formats and picture go into one QMimeData because setMimeData replaces the whole content;
// separate calls would leave just the last one.
void TQtClipboardStore::Publish(TClipboardContent content) {
    auto data = std::make_unique<QMimeData>();
    for (const auto& [mime, bytes] : content.Data)
        data->setData(QString::fromStdString(mime),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    if (content.Picture) data->setImageData(ToQImage(*content.Picture));
    // The clipboard takes ownership, hence the release.
    SystemClipboard()->setMimeData(data.release());
}

bool TQtClipboardStore::HasData(const std::string& mimeType) const {
    const QMimeData* m = Content();
    return m != nullptr && m->hasFormat(QString::fromStdString(mimeType));
}

bool TQtClipboardStore::HasPicture() const {
    const QMimeData* m = Content();
    return m != nullptr && m->hasImage();
}

// An empty result can mean no clipboard, a missing format or empty data; HasData tells whether the
// format is there.
std::vector<uint8_t> TQtClipboardStore::Data(const std::string& mimeType) const {
    const QMimeData* m = Content();
    if (m == nullptr) return {};
    const QByteArray bytes = m->data(QString::fromStdString(mimeType));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TBitmap TQtClipboardStore::Picture() const {
    TBitmap bitmap;
    const QImage image = SystemClipboard()->image();
    if (!image.isNull()) FromQImage(bitmap, image);
    return bitmap;
}

void TQtClipboardStore::Clear() { SystemClipboard()->clear(); }

}  // namespace platform
