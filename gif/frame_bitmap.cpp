// A frame's pixel access, its bitmap and mask, its palette, and drawing it.
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/gif_items.h"
#include "gif/reduce/color_lookup.h"
#include "gif/reduce/dib.h"
#include "gif/reduce/dither_engines.h"
#include "gif/reduce/palettes.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"

namespace tabulon {

using platform::HPALETTE;
using platform::TBitmap;
using platform::TPixelFormat;
using platform::TProgressStage;

// Turns a frame's colour indexes into an 8-bit bitmap and an optional 1-bit mask, and draws them.
// DrawFrame and AssignTo go through BuildBitmap, which keeps its result until FreeBitmap and picks
// a plain or dithered maker. Both makers pass a per-row function to MakeBitmapRows, which owns the
// loop, the progress reports and the mask. MaskPending links the two ends: FreeBitmap sets it and
// the next build consumes it, so a bitmap and its mask have to be dropped together.
uint8_t TGIFSubImage::PixelAt(int x, int y) {
    if (x < 0 || x >= Width()) throw GIFException(gifmsg::InvalidPixelCoordinates);
    return RowPointer(y)[x];
}

// Allocates the pixels on first access, filled with index 0, so even a read can create the buffer.
// A frame of zero width passes the row check, still has no pixels after the allocation and ends in
// ImageEmpty.
uint8_t* TGIFSubImage::RowPointer(int y) {
    if (y < 0 || y >= Height()) throw GIFException(gifmsg::InvalidPixelCoordinates);
    if (Pixels.empty()) Pixels.assign(static_cast<size_t>(Width()) * Height(), 0);
    if (Pixels.empty()) throw GIFException(gifmsg::ImageEmpty);
    return Pixels.data() + static_cast<size_t>(y) * Width();
}

void TGIFSubImage::FreeBitmap() {
    Bitmap.reset();
    Mask.reset();
    // Without this the next build would skip the mask and the frame would draw opaque.
    MaskPending = true;
}

bool TGIFSubImage::DoDither() const { return Image != nullptr && Image->DoDither(); }

// ---- palette ----

HPALETTE TGIFSubImage::Palette() {
    // The order matters: a built bitmap's own palette wins, then the cached handle, then the web
    // palette when dithering, then the frame's own colour map. The image's palette is the last
    // resort and is not cached here, so a later change to it is picked up.
    if (Bitmap) {
        if (HPALETTE p = Bitmap->Palette()) return p;
    }
    if (PaletteHandle) return PaletteHandle;
    if (DoDither()) {
        PaletteHandle = MakeWebPalette();
        return PaletteHandle;
    }
    if (ColorMap.Count() > 0) {
        PaletteHandle = ColorMap.MakePaletteHandle();
        return PaletteHandle;
    }
    return Image != nullptr ? Image->Palette() : nullptr;
}

void TGIFSubImage::SetPalette(const HPALETTE& palette) {
    if (palette != PaletteHandle) PaletteHandle = palette;
    if (Bitmap && Bitmap->Palette() != palette) {
        // The old bitmap goes before the notification, so a handler that redraws gets one built
        // with the new palette. PaletteModified stays set for BuildBitmap, which passes it on as
        // the redraw flag.
        FreeBitmap();
        if (Image != nullptr) {
            Image->PaletteModified = true;
            Image->NotifyChanged(this);
        }
    }
}

// ---- bitmap ----

namespace {
// The error-diffusion engine of dithered frame bitmaps.
std::unique_ptr<TDitherEngine> MakeFrameDitherer(int width, TColorLookup* lookup) {
    return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
}

// Mask bit of pixel x in a 1-bit row.
void SetMaskBit(uint8_t* row, int x) { row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); }
}  // namespace

// Returns null for an empty frame and also when rendering is ended by EAbort, so callers must test
// the result. Other exceptions reach the caller after the partial state is dropped and psEnding is
// reported.
TBitmap* TGIFSubImage::BuildBitmap() {
    if (Bitmap || Empty()) return Bitmap.get();
    auto progress = [this](TProgressStage stage, int percent, bool redraw) {
        if (Image != nullptr) Image->NotifyProgress(this, stage, percent, redraw, gifmsg::Rendering);
    };
    progress(TProgressStage::psStarting, 0, false);
    try {
        Bitmap = DoDither() ? MakeDitheredBitmap() : MakeBitmap();
    } catch (const platform::EAbort&) {
        Bitmap.reset();
        progress(TProgressStage::psEnding, 0, Image != nullptr && Image->PaletteModified);
        return nullptr;
    } catch (...) {
        Bitmap.reset();
        progress(TProgressStage::psEnding, 0, Image != nullptr && Image->PaletteModified);
        throw;
    }
    const bool modified = Image != nullptr && Image->PaletteModified;
    progress(TProgressStage::psEnding, 100, modified);
    if (modified) Image->NotifyChanged(this);
    return Bitmap.get();
}

std::unique_ptr<TBitmap> TGIFSubImage::MakeBitmapRows(const TRowMaker& row) {
    auto bitmap = std::make_unique<TBitmap>();
    const int w = Width(), h = Height();
    if (int64_t(w) * h > 500000) bitmap->SetPixelFormat(TPixelFormat::pf1bit);
    TDIBWriter writer(*bitmap, TPixelFormat::pf8bit, w, h, Palette());
    // A mask is built once per FreeBitmap, and only for a transparent frame that has none yet.
    const bool buildMask = MaskPending && Transparent && !Mask;
    MaskPending = false;
    // No byte equals -1, so without a mask or a graphic control no pixel counts as transparent.
    // Row makers may therefore write to the mask row whenever an index matches.
    const int transparentIndex = buildMask && GraphicControl != nullptr ? GraphicControl->TransparentIndex : -1;
    std::unique_ptr<TBitmap> mask = buildMask ? std::make_unique<TBitmap>(w, h, TPixelFormat::pf1bit) : nullptr;
    bool anyMasked = false;
    for (int y = 0; y < h; ++y) {
        // Reports every 32nd row; a frame of 100 rows reports at 0, 32, 64 and 96.
        if (y % 32 == 0 && Image != nullptr)
            Image->NotifyProgress(this, TProgressStage::psRunning, ProgressPercent(y, h), gifmsg::Rendering);
        // The |= always runs the row function; a short-circuiting || would stop filling rows after
        // the first masked one.
        anyMasked |= row(RowPointer(y), writer.RowAddress(y), mask ? mask->ScanLine(y) : nullptr, transparentIndex);
    }
    writer.Install();
    // A mask in which no bit was set is discarded, so Mask stays null and DrawFrame takes the
    // plain copy.
    if (anyMasked) {
        mask->SetColorTable({{0, 0, 0, 0}, {255, 255, 255, 0}});
        Mask = std::move(mask);
    }
    return bitmap;
}

std::unique_ptr<TBitmap> TGIFSubImage::MakeBitmap() {
    const size_t w = static_cast<size_t>(Width());
    return MakeBitmapRows([w](const uint8_t* in, uint8_t* out, uint8_t* bits, int transparentIndex) {
        // Indexes are copied unchanged, the transparent one included; only the mask tells those
        // pixels apart.
        std::memcpy(out, in, w);
        bool anyMasked = false;
        if (bits == nullptr) return anyMasked;
        for (size_t x = 0; x < w; ++x) {
            if (in[x] != transparentIndex) continue;
            SetMaskBit(bits, static_cast<int>(x));
            anyMasked = true;
        }
        return anyMasked;
    });
}

std::unique_ptr<TBitmap> TGIFSubImage::MakeDitheredBitmap() {
    const int w = Width();
    const TGIFColorMap& map = EffectiveColorMap();
    // Padded to 256 zeroed entries, so a pixel index beyond the end of a short colour map reads
    // black instead of running past the table.
    TGIFColor colors[256] = {};
    std::copy_n(map.Entries(), map.Count(), colors);
    TNetscapeColorLookup lookup;
    const std::unique_ptr<TDitherEngine> ditherer = MakeFrameDitherer(w, &lookup);
    TDitherEngine& engine = *ditherer;
    // The lambda refers to locals of this method, which is sound because MakeBitmapRows calls it
    // only before returning. The engine carries state from row to row, so rows must come in order,
    // each closed by StartNextRow.
    return MakeBitmapRows([&](const uint8_t* in, uint8_t* out, uint8_t* bits, int transparentIndex) {
        // Transparent pixels keep the web entry of the transparent colour.
        uint8_t fill = 0;
        if (transparentIndex >= 0) {
            const TGIFColor& t = colors[transparentIndex];
            fill = static_cast<uint8_t>((36 * t.Red + 25) / 51 + (6 * t.Green + 25) / 51 + t.Blue / 51);
        }
        std::memset(out, fill, static_cast<size_t>(w));
        bool anyMasked = false;
        uint8_t r, g, b;
        // The engine owns the column, and testing both ends lets a row run in either direction.
        // Each pass has to move it: AdvanceColumn does so for a skipped transparent pixel, and
        // DitherPixel is relied on for the others.
        for (int x = engine.CurrentColumn; x >= 0 && x < w; x = engine.CurrentColumn) {
            const uint8_t index = in[x];
            if (index == transparentIndex) {
                SetMaskBit(bits, x);
                anyMasked = true;
                engine.AdvanceColumn();
                continue;
            }
            const TGIFColor& c = colors[index];
            out[x] = engine.DitherPixel(c.Red, c.Green, c.Blue, r, g, b);
        }
        engine.StartNextRow();
        return anyMasked;
    });
}

void TGIFSubImage::AssignTo(platform::TGraphic& target) {
    auto* bitmap = dynamic_cast<TBitmap*>(&target);
    if (bitmap == nullptr)
        throw platform::EConvertError(
            platform::Format(platform::texts::AssignError, "TGIFSubImage", typeid(target).name()));
    // An empty or aborted frame assigns an empty bitmap, so the target does not keep its former
    // picture.
    if (TBitmap* b = BuildBitmap())
        bitmap->Assign(*b);
    else
        bitmap->Assign(TBitmap());
}

// ---- drawing ----

void TGIFSubImage::DrawFrame(platform::TCanvas& canvas, const platform::TRect& rect, bool tile, bool transparent) {
    TBitmap* picture = BuildBitmap();
    if (picture == nullptr) return;
    // Read after BuildBitmap, since that call is what creates Mask.
    const TBitmap* mask = transparent && Transparent ? Mask.get() : nullptr;
    auto blit = [&](const platform::TRect& target) {
        if (mask != nullptr)
            platform::MaskedStretchBlt(canvas.Bitmap(), target, *picture, *mask);
        else
            platform::StretchBlt(canvas.Bitmap(), target, *picture, platform::Rect(0, 0, Width(), Height()),
                                 platform::cmSrcCopy, false);
    };
    // Tiles keep the frame's own size and start at the corner of rect; the frame's offset within
    // the image and the scaling of TargetRect apply only to the untiled case.
    if (tile) {
        for (int y = rect.Top; y < rect.Bottom; y += Height())
            for (int x = rect.Left; x < rect.Right; x += Width())
                blit(platform::Rect(x, y, x + Width(), y + Height()));
        return;
    }
    blit(TargetRect(rect));
}

// Maps the frame's place in the image onto rect, scaling both edges rather than position and size.
// With an image 100 wide and a rect 50 wide, a frame at 25 of width 25 covers 13 to 25, and a
// neighbour starting at 50 starts at 25 too, leaving no gap or overlap.
platform::TRect TGIFSubImage::TargetRect(const platform::TRect& rect) const {
    const int lw = Image != nullptr && Image->Width() > 0 ? Image->Width() : std::max(Width(), 1);
    const int lh = Image != nullptr && Image->Height() > 0 ? Image->Height() : std::max(Height(), 1);
    auto scale = [](int v, int size, int logical) {
        // Adds half the divisor to round to nearest: 25 * 50 / 100 = 12.5 becomes 2600 / 200 = 13.
        // The 64-bit product avoids overflow.
        return static_cast<int>((int64_t(2) * v * size + logical) / (int64_t(2) * logical));
    };
    return platform::Rect(rect.Left + scale(Left(), rect.Width(), lw), rect.Top + scale(Top(), rect.Height(), lh),
                          rect.Left + scale(Left() + Width(), rect.Width(), lw),
                          rect.Top + scale(Top() + Height(), rect.Height(), lh));
}

}  // namespace tabulon
