#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cctype>
#include <map>
#include <memory>

namespace platform {

namespace {
std::map<std::string, TClipboardFormat>& Registered() {
    static std::map<std::string, TClipboardFormat> formats;
    return formats;
}

QClipboard* SystemClipboard() { return QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

TClipboardFormat RegisterClipboardFormat(const std::string& name) {
    auto& r = Registered();
    auto it = r.find(name);
    if (it != r.end()) return it->second;
    const TClipboardFormat id = 0xC000 + TClipboardFormat(r.size());
    r.emplace(name, id);
    return id;
}

std::string ClipboardMimeType(TClipboardFormat format) {
    if (format == CF_BITMAP) return "application/x-qt-image";
    for (const auto& [name, id] : Registered()) {
        if (id != format) continue;
        if (name == "GIF Image") return "image/gif";
        std::string mime = "application/x-";
        for (char c : name) mime += (c == ' ') ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
        return mime;
    }
    return "application/x-clipboard-format-" + std::to_string(format);
}

struct TClipboard::Pending {
    std::unique_ptr<QMimeData> data = std::make_unique<QMimeData>();
};

void TClipboard::Open() {
    if (openCount_++ == 0) pending_ = new Pending;
}

void TClipboard::Close() {
    if (openCount_ == 0 || --openCount_ > 0) return;
    std::unique_ptr<Pending> pending(pending_);
    pending_ = nullptr;
    if (QClipboard* c = SystemClipboard()) c->setMimeData(pending->data.release());
}

bool TClipboard::SetAsHandle(TClipboardFormat format, const std::vector<uint8_t>& data) {
    if (SystemClipboard() == nullptr || format == CF_BITMAP) return false;
    Open();
    pending_->data->setData(QString::fromStdString(ClipboardMimeType(format)),
                            QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
    Close();
    return true;
}

void TClipboard::SetBitmap(const TBitmap& bitmap) {
    Open();
    pending_->data->setImageData(bitmap.ToImage());
    Close();
}

bool TClipboard::HasFormat(TClipboardFormat format) const {
    QClipboard* c = SystemClipboard();
    const QMimeData* m = c != nullptr ? c->mimeData() : nullptr;
    if (m == nullptr) return false;
    if (format == CF_BITMAP) return m->hasImage();
    return m->hasFormat(QString::fromStdString(ClipboardMimeType(format)));
}

std::vector<uint8_t> TClipboard::GetAsHandle(TClipboardFormat format) const {
    QClipboard* c = SystemClipboard();
    const QMimeData* m = c != nullptr ? c->mimeData() : nullptr;
    if (m == nullptr) return {};
    const QByteArray bytes = m->data(QString::fromStdString(ClipboardMimeType(format)));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TBitmap TClipboard::GetBitmap() const {
    TBitmap bitmap;
    QClipboard* c = SystemClipboard();
    if (c == nullptr) return bitmap;
    const QImage image = c->image();
    if (!image.isNull()) bitmap.FromImage(image);
    return bitmap;
}

void TClipboard::Clear() {
    if (QClipboard* c = SystemClipboard()) c->clear();
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace platform
