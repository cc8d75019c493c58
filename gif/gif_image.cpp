#include "gif/gif_image.h"

#include <algorithm>

#include "gif/gif_exception.h"

namespace tabulon {

int ProgressPercent(int64_t step, int64_t total) {
    if (total <= 0) return 0;
    return static_cast<int>((step * 200 + total) / (total * 2));
}

TGIFImage::TGIFImage()
    : Header(std::make_unique<TGIFHeader>(this)), Frames(std::make_unique<TGIFImageList>(this)) {
    Clear();
}

TGIFImage::~TGIFImage() {
    Frames->Clear();
    Frames.reset();
    Header.reset();
}

void TGIFImage::Draw(platform::TCanvas&, const platform::TRect&) {}

void TGIFImage::Clear() {
    Frames->Clear();
    Header->ColorMap.Clear();
    Header->LogicalWidth = 0;
    Header->LogicalHeight = 0;
    Header->PrepareFlags();
}

int TGIFImage::RequiredVersion() const {
    int version = gvNone;
    for (int i = 0; i < Frames->Count(); ++i) {
        version = std::max(version, (*Frames)[i]->RequiredVersion());
        if (version >= gv89a) break;
    }
    return version;
}

int TGIFImage::Depth() const {
    int depth = Header->ColorMap.Depth();
    for (int i = 0; i < Frames->Count(); ++i) depth = std::max(depth, (*Frames)[i]->ColorMap.Depth());
    return depth;
}

void TGIFImage::Warning(TGIFObject* sender, int severity, const std::string& message) {
    if (OnGIFWarning) OnGIFWarning(sender, severity, message);
}

void TGIFImage::NotifyProgress(TGIFObject*, platform::TProgressStage stage, int percent, const std::string& message) {
    Progress(stage, percent, false, platform::TRect{}, message);
}

void TGIFImage::SaveToStream(platform::TStream& stream) {
    using platform::TProgressStage;
    NotifyProgress(nullptr, TProgressStage::psStarting, 0, gifmsg::Saving);
    try {
        Header->SaveToStream(stream);
        Frames->SaveToStream(stream);
        TGIFTrailer trailer(this);
        trailer.SaveToStream(stream);
    } catch (...) {
        NotifyProgress(nullptr, TProgressStage::psEnding, 0, gifmsg::Saving);
        throw;
    }
    NotifyProgress(nullptr, TProgressStage::psEnding, 100, gifmsg::Saving);
}

}  // namespace tabulon
