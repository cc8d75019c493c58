/*
 * Collects data and pictures and publishes them in one go to a lent system clipboard, and answers
 * reads straight from it. Writers go through Open and Close, which nest: only the outermost Close
 * publishes. Format ids are turned into MIME types on the way to the store, except for bitmaps,
 * which travel as pictures. The store is looked up afresh for each call, since it may come and go.
 */
#include "platform/core/clipboard.h"

#include <atomic>
#include <cctype>

namespace platform {

namespace {
std::map<std::string, TClipboardFormat>& Registered() {
    // Built on first use, so formats can be registered while other static objects are still being
    // set up.
    static std::map<std::string, TClipboardFormat> formats;
    return formats;
}

std::atomic<TClipboardStore*> lent{nullptr};

// The system clipboard when there is one at the moment.
TClipboardStore* System() {
    TClipboardStore* store = lent.load();
    return store != nullptr && store->Available() ? store : nullptr;
}
}  // namespace

void SetClipboardStore(TClipboardStore* store) { lent.store(store); }

TClipboardFormat RegisterClipboardFormat(const std::string& name) {
    auto& r = Registered();
    auto it = r.find(name);
    if (it != r.end()) return it->second;
    // Entries are not removed, so the size grows with each new name and ids do not repeat: 0xC000,
    // 0xC001 and so on.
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
        // "My Format" becomes application/x-my-format, so names differing only in letter case
        // share one type.
        for (char c : name) mime += (c == ' ') ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
        return mime;
    }
    return "application/x-clipboard-format-" + std::to_string(format);
}

void TClipboard::Open() {
    if (openCount_++ == 0) pending_ = std::make_unique<TClipboardContent>();
}

void TClipboard::Close() {
    // A Close without an Open is ignored, and an inner Close only lowers the count.
    if (openCount_ == 0 || --openCount_ > 0) return;
    // Taken out of the member before publishing, so pending_ is already empty while the store
    // runs. Without a store the gathered content is dropped.
    std::unique_ptr<TClipboardContent> pending = std::move(pending_);
    if (TClipboardStore* store = System()) store->Publish(std::move(*pending));
}

bool TClipboard::SetAsHandle(TClipboardFormat format, const std::vector<uint8_t>& data) {
    if (System() == nullptr || format == CF_BITMAP) return false;
    // Within a caller's Open this joins the content being gathered; on its own it publishes at
    // once and replaces what the clipboard held.
    Open();
    pending_->Data[ClipboardMimeType(format)] = data;
    Close();
    return true;
}

void TClipboard::SetBitmap(const TBitmap& bitmap) {
    Open();
    pending_->Picture = bitmap;
    Close();
}

bool TClipboard::HasFormat(TClipboardFormat format) const {
    const TClipboardStore* store = System();
    if (store == nullptr) return false;
    return format == CF_BITMAP ? store->HasPicture() : store->HasData(ClipboardMimeType(format));
}

std::vector<uint8_t> TClipboard::GetAsHandle(TClipboardFormat format) const {
    const TClipboardStore* store = System();
    return store != nullptr ? store->Data(ClipboardMimeType(format)) : std::vector<uint8_t>{};
}

TBitmap TClipboard::GetBitmap() const {
    const TClipboardStore* store = System();
    return store != nullptr ? store->Picture() : TBitmap();
}

void TClipboard::Clear() {
    if (TClipboardStore* store = System()) store->Clear();
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace platform
