/*
 * Keeps a GIF's header and frames together with the picture and palette derived from them. Bitmap
 * and Palette build their results on demand and cache them, so adding a frame or resizing follows
 * a fixed order: stop the painters, change the data, drop the cached bitmap, notify. Saving writes
 * header, frames and trailer between a starting and an ending progress report. The frames reach
 * back through their Image pointer, which decides the order of teardown.
 */
#include "gif/gif_image.h"

#include <algorithm>
#include <typeinfo>

#include "gif/gif_exception.h"
#include "gif/gif_painter.h"
#include "gif/reduce/palettes.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/scope_exit.h"
#include "platform/core/streams.h"

namespace tabulon {

using platform::HPALETTE;
using platform::TProgressStage;

// Rounds to the nearest integer by adding half the divisor: step 1 of 3 gives (200 + 3) / 6 = 33,
// step 2 gives 403 / 6 = 67. A total of 0 or less gives 0 instead of a division by zero.
int ProgressPercent(int64_t step, int64_t total) {
    if (total <= 0) return 0;
    return static_cast<int>((step * 200 + total) / (total * 2));
}

TGIFDefaults& GIFDefaults() {
    static TGIFDefaults defaults;
    return defaults;
}

namespace {
bool& PaletteDisplay() {
    static bool paletteDisplay = platform::Screen().BitsPerPixel < 9;
    return paletteDisplay;
}
}  // namespace

bool GIFPaletteDisplay() { return PaletteDisplay(); }

// Only the stored answer changes; bitmaps and palettes cached under the old one stay until they
// are dropped.
void CheckGIFPaletteDisplay() { PaletteDisplay() = platform::Screen().BitsPerPixel < 9; }

// The defaults are copied, so a later change to GIFDefaults reaches only images made after it.
TGIFImage::TGIFImage()
    : Header(std::make_unique<TGIFHeader>(this)),
      Frames(std::make_unique<TGIFImageList>(this)),
      PaintOptions(GIFDefaults().PaintOptions),
      ReductionMethod(GIFDefaults().ReductionMethod),
      ReductionBits(GIFDefaults().ReductionBits),
      DitherKind(GIFDefaults().DitherKind),
      Coder(GIFDefaults().Coder),
      PainterPriority(GIFDefaults().PainterPriority),
      SpeedPercent(GIFDefaults().SpeedPercent) {
    Clear();
}

TGIFImage::~TGIFImage() {
    try {
        StopDraw();
    } catch (...) {
        // A painter's kept exception has nowhere to go from here.
    }
    // Painters are taken out under the lock but destroyed after it is given up, since the mutex is
    // not recursive and a destructor that took it would hang. Their Image is set to null first, so
    // that none reaches the dying image through it.
    std::vector<std::unique_ptr<TGIFPainter>> left;
    {
        auto lock = Painters.Lock();
        left.swap(Painters.Items());
        for (auto& p : left) p->Image = nullptr;
        CurrentPainter = nullptr;
    }
    left.clear();
    FreeBitmap();
    // The frames must go while the list is still reachable, because each frame's destructor calls
    // Image->Frames->Remove; reset alone would null that pointer before destroying the list and
    // its frames.
    Frames->Clear();
    Frames.reset();
    Header.reset();
}

void TGIFImage::Clear() {
    StopDraw();
    FreeBitmap();
    Frames->Clear();
    Header->ColorMap.Clear();
    Header->LogicalWidth = 0;
    Header->LogicalHeight = 0;
    Header->PrepareFlags();
    SmallestCoding = false;
    ReleasePalette();
}

void TGIFImage::FreeBitmap() { bitmap_.reset(); }

void TGIFImage::ReleasePalette() { paletteHandle_.reset(); }

int TGIFImage::AddFrame(std::unique_ptr<TGIFSubImage> frame) {
    StopDraw();
    frame->Image = this;
    const int index = Frames->Add(std::move(frame));
    FreeBitmap();
    NotifyChanged();
    return index;
}

int TGIFImage::Add(std::unique_ptr<TGIFSubImage> frame) {
    if (!frame) throw GIFException(gifmsg::ObjectNotSupported);
    return AddFrame(std::move(frame));
}

int TGIFImage::Add(std::unique_ptr<TGIFObject> source) {
    auto* frame = dynamic_cast<TGIFSubImage*>(source.get());
    // The cast gives null for a null source too, so both cases are refused here, while source
    // still owns the object and frees it. Ownership is released only once the type is known.
    if (frame == nullptr) throw GIFException(gifmsg::ObjectNotSupported);
    source.release();
    return AddFrame(std::unique_ptr<TGIFSubImage>(frame));
}

void TGIFImage::SetWidth(int value) {
    for (int i = 0; i < Frames->Count(); ++i) {
        const TGIFSubImage& f = *(*Frames)[i];
        // A frame at left 10 and 50 wide allows a width of 60 and refuses 59. All frames are
        // checked before anything changes.
        if (value < f.Left() + f.Width()) throw GIFException(gifmsg::WidthTooSmall);
    }
    if (value == Header->LogicalWidth) return;
    StopDraw();
    Header->LogicalWidth = static_cast<uint16_t>(value);
    FreeBitmap();
    NotifyChanged();
}

void TGIFImage::SetHeight(int value) {
    for (int i = 0; i < Frames->Count(); ++i) {
        const TGIFSubImage& f = *(*Frames)[i];
        if (value < f.Top() + f.Height()) throw GIFException(gifmsg::HeightTooSmall);
    }
    if (value == Header->LogicalHeight) return;
    StopDraw();
    Header->LogicalHeight = static_cast<uint16_t>(value);
    FreeBitmap();
    NotifyChanged();
}

// ---- palette ----

bool TGIFImage::DoDither() const {
    // The default PaintOptions, 0x060F, hold both dither bits, so by default frames are dithered
    // only on palette displays.
    return (PaintOptions & poDither) != 0 && ((PaintOptions & poDitherOnPaletteDisplay) == 0 || GIFPaletteDisplay());
}

HPALETTE TGIFImage::Palette() const {
    // Frame 0 may ask the image for its palette in turn; the flag turns that endless recursion
    // into an exception. The scope guard below lowers it on every later exit, thrown ones
    // included.
    if (paletteGuard_) throw GIFException(gifmsg::NoColorTable);
    paletteGuard_ = true;
    auto release = platform::OnScopeExit([this] { paletteGuard_ = false; });
    if (bitmap_) {
        if (HPALETTE p = bitmap_->Palette()) return p;
    }
    if (paletteHandle_) return paletteHandle_;
    if (DoDither()) {
        paletteHandle_ = MakeWebPalette();
        return paletteHandle_;
    }
    if (Header->ColorMap.Count() > 0) {
        paletteHandle_ = Header->ColorMap.MakePaletteHandle();
        return paletteHandle_;
    }
    if (Frames->Count() > 0) return (*Frames)[0]->Palette();
    return nullptr;
}

void TGIFImage::SetPalette(const HPALETTE& palette) {
    if (palette != paletteHandle_) paletteHandle_ = palette;
    // A cached bitmap with another palette is out of date and is dropped; without such a bitmap
    // the new handle is stored and no change is signalled.
    if (bitmap_ && bitmap_->Palette() != palette) {
        FreeBitmap();
        PaletteModified = true;
        NotifyChanged();
    }
}

platform::TBitmap* TGIFImage::Bitmap() {
    if (Empty()) return nullptr;
    if (bitmap_) return bitmap_.get();
    auto bitmap = std::make_unique<platform::TBitmap>();
    TGIFSubImage& first = *(*Frames)[0];
    if (first.Width() == Width() && first.Height() == Height()) {
        if (platform::TBitmap* b = first.BuildBitmap()) bitmap->Assign(*b);
    } else {
        bitmap->SetPalette(Palette());
        bitmap->SetSize(Width(), Height());
        first.DrawFrame(bitmap->Canvas(), platform::Rect(0, 0, Width(), Height()), false, false);
    }
    // Hooked up after composing, so that building the picture signals no change. The captured
    // pointer stays valid because the image owns the bitmap.
    bitmap->OnChange = [this](platform::TGraphic&) { NotifyChanged(); };
    bitmap_ = std::move(bitmap);
    return bitmap_.get();
}

void TGIFImage::AssignTo(platform::TGraphic& target) {
    auto* bitmap = dynamic_cast<platform::TBitmap*>(&target);
    if (bitmap == nullptr)
        throw platform::EConvertError(
            platform::Format(platform::texts::AssignError, "TGIFImage", typeid(target).name()));
    if (platform::TBitmap* b = Bitmap())
        bitmap->Assign(*b);
    else
        bitmap->Assign(platform::TBitmap());
}

// ---- versions, warnings, progress ----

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

void TGIFImage::NotifyProgress(TGIFObject*, TProgressStage stage, int percent, const std::string& message) {
    Progress(stage, percent, false, platform::TRect{}, message);
}

void TGIFImage::NotifyProgress(TGIFObject*, TProgressStage stage, int percent, bool redraw,
                               const std::string& message) {
    Progress(stage, percent, redraw, platform::TRect{}, message);
}

void TGIFImage::NotifyChanged(TGIFObject*) { Changed(); }

void TGIFImage::SaveToStream(platform::TStream& stream) {
    NotifyProgress(nullptr, TProgressStage::psStarting, 0, gifmsg::Saving);
    try {
        Header->SaveToStream(stream);
        Frames->SaveToStream(stream);
        TGIFTrailer trailer(this);
        trailer.SaveToStream(stream);
    } catch (...) {
        // A failed save still closes the progress report, at 0 percent, and passes the exception
        // on; bytes already written stay in the stream.
        NotifyProgress(nullptr, TProgressStage::psEnding, 0, gifmsg::Saving);
        throw;
    }
    NotifyProgress(nullptr, TProgressStage::psEnding, 100, gifmsg::Saving);
}

}  // namespace tabulon
