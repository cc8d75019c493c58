/*
 * Keeps two process-wide tables of graphic factories, one keyed by file extension and one by
 * clipboard format, and loads pictures through the first. Registering removes the old entry before
 * appending the new one, so a key has at most one entry and the latest registration wins. Both
 * tables are function-local statics built on first use, so static initializers elsewhere can
 * register in whatever order they run.
 */
#include "platform/core/picture.h"

#include <algorithm>

#include "platform/core/decode_hint.h"
#include "platform/core/exceptions.h"
#include "platform/core/sysutils.h"

namespace platform {

namespace {
std::vector<TFileFormat>& Registry() {
    // The formats decoded by the toolkit join when it is lent (see platform/toolkit.h).
    static std::vector<TFileFormat> formats = {
        {"bmp", "Bitmaps", [] { return std::unique_ptr<TGraphic>(new TBitmap()); }},
    };
    return formats;
}
}  // namespace

void RegisterFileFormat(const std::string& extension, const std::string& description, TGraphicFactory factory) {
    UnregisterFileFormat(extension);
    Registry().push_back({LowerCase(extension), description, std::move(factory)});
}

void UnregisterFileFormat(const std::string& extension) {
    const std::string ext = LowerCase(extension);
    auto& r = Registry();
    // Stored extensions are lower case, so comparing with the lowered key is enough. An extension
    // that is not registered removes nothing.
    r.erase(std::remove_if(r.begin(), r.end(), [&](const TFileFormat& f) { return f.Extension == ext; }), r.end());
}

const std::vector<TFileFormat>& FileFormats() { return Registry(); }

// The result points into the registry's vector, so it must not be kept across a later registration
// or removal, which can move or destroy the entry.
const TFileFormat* FindFileFormat(const std::string& extension) {
    const std::string key = LowerCase(extension);
    for (const TFileFormat& f : Registry())
        if (f.Extension == key) return &f;
    return nullptr;
}

std::string ExtractFileExtension(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "a.b/c" has no extension, while
    // "a/b.tar.gz" gives "gz".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return fileName.substr(dot + 1);
}

void TPicture::LoadFromFile(const std::string& fileName) {
    const std::string ext = ExtractFileExtension(fileName);
    const TFileFormat* format = FindFileFormat(ext);
    if (!format) throw EInvalidGraphic(Format(texts::UnknownExtension, ext));
    std::unique_ptr<TGraphic> g = format->Create();
    if (auto* scaled = dynamic_cast<TScaledDecode*>(g.get())) {
        const TDecodeHint hint = PictureDecodeHint();
        scaled->SetScaleTarget(hint.Width, hint.Height);
    }
    // The new graphic stays local until its load returns, so an exception here leaves the former
    // picture in place.
    g->LoadFromFile(fileName);
    graphic_ = std::move(g);
}

namespace {
std::vector<std::pair<TClipboardFormat, TGraphicFactory>>& ClipboardClasses() {
    static std::vector<std::pair<TClipboardFormat, TGraphicFactory>> classes;
    return classes;
}
}  // namespace

void TPicture::RegisterClipboardFormat(TClipboardFormat format, TGraphicFactory factory) {
    UnregisterClipboardFormat(format);
    ClipboardClasses().emplace_back(format, std::move(factory));
}

void TPicture::UnregisterClipboardFormat(TClipboardFormat format) {
    auto& c = ClipboardClasses();
    c.erase(std::remove_if(c.begin(), c.end(), [&](const auto& e) { return e.first == format; }), c.end());
}

bool TPicture::SupportsClipboardFormat(TClipboardFormat format) {
    for (const auto& e : ClipboardClasses())
        if (e.first == format) return true;
    return false;
}

std::unique_ptr<TGraphic> TPicture::CreateForClipboardFormat(TClipboardFormat format) {
    // The factory runs on each call, so callers get a graphic of their own rather than a shared
    // one.
    for (const auto& e : ClipboardClasses())
        if (e.first == format) return e.second();
    return nullptr;
}

void TPicture::SaveToFile(const std::string& fileName) {
    // Without a graphic nothing is written and no error is raised.
    if (graphic_) graphic_->SaveToFile(fileName);
}

}  // namespace platform
