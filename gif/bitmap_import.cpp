// A frame made from a picture: bitmaps of any pixel format, icons, vector pictures, other frames.
#include <algorithm>
#include <array>
#include <cstring>

#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/gif_items.h"
#include "gif/reduce/dib.h"
#include "gif/reduce/reduce.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/picture.h"
#include "platform/core/scope_exit.h"
#include "platform/core/streams.h"

namespace tabulon {

using platform::TBitmap;
using platform::TPixelFormat;
using platform::TProgressStage;

namespace {

// These three formats already store palette indices, so AssignBitmap copies such a picture as it
// is; every other format goes through colour reduction first.
bool Paletted(TPixelFormat pf) {
    return pf == TPixelFormat::pf1bit || pf == TPixelFormat::pf4bit || pf == TPixelFormat::pf8bit;
}

// The 24-bit importer's cache of the last colours met: 8 slots searched from the cursor backwards.
class TRecentColors {
public:
    // The slot's index for the colour, or -1.
    int Find(uint32_t color) {
        // Adding 7 modulo 8 steps one slot back, from 0 to 7. An unfilled slot ends the search, so
        // a colour cached beyond it can be missed; that only costs the full lookup in
        // AddUniqueColor, which returns the existing index.
        for (int n = 0, slot = cursor_; n < 8; ++n, slot = (slot + 7) & 7) {
            if (index_[slot] < 0) return -1;
            if (color_[slot] == color) {
                cursor_ = slot;
                return index_[slot];
            }
        }
        return -1;
    }
    void Store(uint32_t color, int index) {
        // The new colour takes the slot after the last hit or store, not the oldest slot. The
        // first colour goes to slot 1; after a later hit on slot 1, the next new colour overwrites
        // slot 2.
        cursor_ = (cursor_ + 1) & 7;
        color_[cursor_] = color;
        index_[cursor_] = index;
    }

private:
    std::array<uint32_t, 8> color_{};
    // -1 marks a slot not yet filled. Without it the zeros in color_ would pass for cached black.
    std::array<int, 8> index_{-1, -1, -1, -1, -1, -1, -1, -1};
    int cursor_ = 0;
};

// Copies a graphic into the bitmap where the graphic knows how; false otherwise.
bool AssignGraphic(platform::TGraphic& graphic, TBitmap& bitmap) {
    // The bitmap is left untouched when the answer is false, so the caller can still choose
    // between drawing the graphic and raising an error.
    if (auto* b = dynamic_cast<TBitmap*>(&graphic)) {
        bitmap.Assign(*b);
        return true;
    }
    if (auto* gif = dynamic_cast<TGIFImage*>(&graphic)) {
        gif->AssignTo(bitmap);
        return true;
    }
    if (const TBitmap* decoded = graphic.DecodedBitmap()) {
        bitmap.Assign(*decoded);
        return true;
    }
    return false;
}

void AssignOrFail(platform::TGraphic& graphic, TBitmap& bitmap) {
    // The EConvertError raised here is what TGIFImage::Assign catches and replaces by one naming
    // the source's type.
    if (!AssignGraphic(graphic, bitmap))
        throw platform::EConvertError(platform::Format(platform::texts::AssignError, "graphic", "TBitmap"));
}

// A 24-bit picture of the graphic drawn over the colour.
void DrawOver(platform::TGraphic& graphic, TBitmap& bitmap, platform::TColor background) {
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(graphic.Width(), graphic.Height());
    bitmap.Canvas().Brush.Color = background;
    bitmap.Canvas().Brush.Style = platform::TBrushStyle::bsSolid;
    // The fill has to come before the drawing: places the graphic does not paint keep the
    // background colour, and the white and black pair in Assign relies on that to find them.
    bitmap.Canvas().FillRect(platform::Rect(0, 0, graphic.Width(), graphic.Height()));
    bitmap.Canvas().Draw(0, 0, graphic);
}

}  // namespace

// ---- frames ----

void TGIFSubImage::Assign(platform::TPicture& source) {
    // A picture without a graphic empties the frame and is not an error.
    if (source.Graphic() == nullptr) {
        Clear();
        return;
    }
    Assign(*source.Graphic());
}

// ---- graphics ----

void TGIFSubImage::Assign(platform::TGraphic& source) {
    // A bitmap needs no temporary copy, and AssignBitmap reads its transparency from the bitmap
    // itself.
    if (auto* bitmap = dynamic_cast<TBitmap*>(&source)) {
        AssignBitmap(*bitmap);
        return;
    }
    Clear();
    if (source.Empty()) return;
    using TMaskSource = platform::TGraphic::TMaskSource;
    const TMaskSource maskSource = source.MaskSource();
    TBitmap temporary;
    // A graphic with a mask is drawn over black first and copied only if drawing throws. One
    // without a mask goes the other way: copied where possible, drawn only when AssignGraphic
    // cannot handle it.
    if (maskSource != TMaskSource::None) {
        try {
            DrawOver(source, temporary, platform::clBlack);
        } catch (const platform::Exception&) {
            AssignOrFail(source, temporary);
        }
    } else if (!AssignGraphic(source, temporary)) {
        DrawOver(source, temporary, platform::clBlack);
    }
    // This has to precede ImportMask, which edits the pixels and the colour map filled here;
    // AssignBitmap also clears the frame, so a mask imported earlier would be lost.
    AssignBitmap(temporary);
    if (maskSource == TMaskSource::AndMask) {
        TBitmap mask = source.AndMask();
        ImportMask(mask);
    } else if (maskSource == TMaskSource::Drawing) {
        TBitmap overWhite, overBlack;
        DrawOver(source, overWhite, platform::clWhite);
        DrawOver(source, overBlack, platform::clBlack);
        // cmSrcInvert combines the two drawings by XOR. An opaque red pixel is the same in both
        // and gives 0; an unpainted one is white against black and gives FFFFFF. Nonzero therefore
        // means transparent, as ImportMask expects.
        overWhite.Canvas().CopyMode = platform::cmSrcInvert;
        const platform::TRect all = platform::Rect(0, 0, overWhite.Width(), overWhite.Height());
        overWhite.Canvas().CopyRect(all, overBlack.Canvas(), all);
        ImportMask(overWhite);
    }
}

void TGIFSubImage::AssignBitmap(TBitmap& source) {
    Clear();
    if (source.Empty()) return;
    SetFrameRect(Left(), Top(), source.Width(), source.Height());
    TPixelFormat format = source.PixelFormat();
    // Held here while the colour map fills: its changes drop the frame's cached bitmap.
    std::unique_ptr<TBitmap> picture;
    if (Paletted(format)) {
        picture = std::make_unique<TBitmap>(source);
    } else {
        const TGIFDefaults& d = GIFDefaults();
        // A frame that belongs to an image takes the image's reduction settings; a free-standing
        // one takes the global defaults.
        picture = ReduceBitmapColors(source, Image != nullptr ? Image->ReductionMethod : d.ReductionMethod,
                                     Image != nullptr ? Image->DitherKind : d.DitherKind,
                                     Image != nullptr ? Image->ReductionBits : d.ReductionBits, nullptr);
        // An unusable method, dither kind or palette gives an empty picture.
        if (!picture || picture->Empty()) throw GIFException("Color reduction failed");
        format = picture->PixelFormat();
    }
    Pixels.resize(static_cast<size_t>(Width()) * Height());  // every row is imported below
    auto progress = [this](TProgressStage stage, int percent, bool redraw) {
        if (Image != nullptr) Image->NotifyProgress(this, stage, percent, redraw, gifmsg::Converting);
    };
    progress(TProgressStage::psStarting, 0, false);
    try {
        // A reduced picture that still has no palette format is read as 24-bit, and ImportRows
        // then collects the colours itself.
        if (!Paletted(format)) format = TPixelFormat::pf24bit;
        ImportRows(*picture, format);
        if (source.Transparent()) {
            // The mask is made from the source, not from the reduced picture, because reduction
            // may have altered the transparent colour.
            TBitmap mask = source.CreateMask(source.TransparentColor());
            ImportMask(mask);
        }
    } catch (...) {
        // Closes the progress begun above at 0 percent before the exception goes on. Bitmap has
        // not been set at this point.
        progress(TProgressStage::psEnding, 0, Image != nullptr && Image->PaletteModified);
        throw;
    }
    Bitmap = std::move(picture);
    progress(TProgressStage::psEnding, 100, Image != nullptr && Image->PaletteModified);
}

void TGIFSubImage::ImportRows(TBitmap& bitmap, TPixelFormat format) {
    TDIBReader reader(bitmap, format);
    const int w = Width(), h = Height();
    auto rowProgress = [&](int y) {
        // Reports on rows 0, 32, 64 and so on, to keep notifications rare on tall pictures.
        if (y % 32 == 0 && Image != nullptr)
            Image->NotifyProgress(this, TProgressStage::psRunning, ProgressPercent(y, h), gifmsg::Converting);
    };
    switch (format) {
        case TPixelFormat::pf1bit:
        case TPixelFormat::pf4bit: {
            ColorMap.LoadFromPaletteHandle(bitmap.Palette());
            const bool oneBit = format == TPixelFormat::pf1bit;
            for (int y = 0; y < h; ++y) {
                rowProgress(y);
                const uint8_t* in = reader.RowAddress(y);
                uint8_t* out = Pixels.data() + static_cast<size_t>(y) * w;
                // The leftmost pixel sits in the highest bits. With one bit per pixel, x = 10
                // reads byte 1 shifted right by 5; with four bits, even x takes the high half of
                // the byte and odd x the low half.
                if (oneBit)
                    for (int x = 0; x < w; ++x) out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
                else
                    for (int x = 0; x < w; ++x) out[x] = (x & 1) ? in[x >> 1] & 15 : in[x >> 1] >> 4;
            }
            break;
        }
        case TPixelFormat::pf8bit:
            ColorMap.LoadFromDIBSection(bitmap);
            for (int y = 0; y < h; ++y) {
                rowProgress(y);
                // Copied row by row because DIB rows are padded to four bytes, while Pixels holds
                // exactly w bytes per row.
                std::memcpy(Pixels.data() + static_cast<size_t>(y) * w, reader.RowAddress(y), static_cast<size_t>(w));
            }
            break;
        default: {
            TRecentColors recent;
            for (int y = 0; y < h; ++y) {
                rowProgress(y);
                const uint8_t* in = reader.RowAddress(y);
                uint8_t* out = Pixels.data() + static_cast<size_t>(y) * w;
                for (int x = 0; x < w; ++x, in += 3) {
                    // Bytes in file order: blue lands in the red place until the exchange below.
                    const uint32_t color = uint32_t(platform::RGB(in[0], in[1], in[2]));
                    int index = recent.Find(color);
                    if (index < 0) {
                        // AppendColor throws once a 257th distinct colour turns up, so the index
                        // always fits the byte stored below.
                        index = ColorMap.AddUniqueColor(static_cast<platform::TColor>(color));
                        recent.Store(color, index);
                    }
                    out[x] = static_cast<uint8_t>(index);
                }
            }
            // Red and blue are exchanged only after the last row, since the lookups above compare
            // colours in the swapped form. File bytes 0, 128, 255 are first stored as red 0, blue
            // 255 and end as red 255, blue 0.
            for (int i = 0; i < ColorMap.Count(); ++i) std::swap(ColorMap[i].Red, ColorMap[i].Blue);
            break;
        }
    }
}

void TGIFSubImage::ImportMask(TBitmap& mask) {
    // Sorting first can drop unused entries and so make room for the transparent one. If the table
    // is still full, or empty, the mask is ignored and the frame stays opaque.
    ColorMap.SortByUse();
    if (ColorMap.Count() == 0 || ColorMap.Count() == 256) return;
    // A fresh entry at the end is used by no pixel yet, so no opaque pixel, black ones included,
    // turns transparent by sharing it.
    const int index = ColorMap.AppendColor(platform::clBlack);
    TDIBReader reader(mask, TPixelFormat::pf8bit);
    // Only the common area is handled: a larger mask is clipped, and pixels outside a smaller one
    // stay opaque.
    const int w = std::min(Width(), mask.Width()), h = std::min(Height(), mask.Height());
    bool any = false;
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = reader.RowAddress(y);
        uint8_t* out = RowPointer(y);
        for (int x = 0; x < w; ++x) {
            if (in[x] == 0) continue;
            out[x] = static_cast<uint8_t>(index);
            any = true;
        }
    }
    // Nothing was transparent, so the entry is taken out again. It is the last one, so no pixel
    // index has to move.
    if (!any) {
        ColorMap.RemoveColor(index);
        return;
    }
    // The constructor registers the extension with the frame, SetTransparent also marks the frame
    // itself, and Extensions then takes ownership.
    auto control = std::make_unique<TGIFGraphicControlExtension>(this);
    control->SetTransparent(true);
    control->SetTransparentColorIndex(index);
    Extensions.Add(std::move(control));
}

// ---- images ----

int TGIFImage::Add(platform::TGraphic& source) {
    StopDraw();
    auto frame = std::make_unique<TGIFSubImage>(this);
    // If the conversion throws, the unique_ptr frees the new frame and AddFrame is not reached.
    frame->Assign(source);
    return AddFrame(std::move(frame));
}

void TGIFImage::Assign(const platform::TGraphic* source) {
    // Assigning an image to itself must stop here, because the Clear below would destroy the
    // frames about to be copied.
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    if (const auto* other = dynamic_cast<const TGIFImage*>(source)) {
        Clear();
        // The source's handlers serve for the duration of the copy. The scope exit sets both to
        // null, whatever this image had before.
        OnProgress = other->OnProgress;
        OnGIFWarning = other->OnGIFWarning;
        bool done = false;
        // Runs on an exception too, reporting 0 percent because done is still false. The
        // notification has to come before OnProgress is reset.
        auto finish = platform::OnScopeExit([this, &done] {
            NotifyProgress(this, TProgressStage::psEnding, done ? 100 : 0, gifmsg::Copying);
            OnProgress = nullptr;
            OnGIFWarning = nullptr;
        });
        NotifyProgress(this, TProgressStage::psStarting, 0, gifmsg::Copying);
        // The header is filled before the frames, so a frame relying on the global table finds its
        // colours there.
        Header->ColorMap.Assign(other->Header->ColorMap);
        Header->LogicalWidth = other->Header->LogicalWidth;
        Header->LogicalHeight = other->Header->LogicalHeight;
        Header->ScreenFlags = other->Header->ScreenFlags;
        Header->BackgroundIndex = other->Header->BackgroundIndex;
        Header->AspectRatio = other->Header->AspectRatio;
        PainterPriority = other->PainterPriority;
        BackdropColor = other->BackdropColor;
        PaintOptions = other->PaintOptions;
        ReductionMethod = other->ReductionMethod;
        DitherKind = other->DitherKind;
        const int total = other->Frames->Count();
        for (int i = 0; i < total; ++i) {
            auto frame = std::make_unique<TGIFSubImage>(this);
            frame->Assign(static_cast<const TGIFSubImage*>((*other->Frames)[i]));
            Add(std::move(frame));
            NotifyProgress(this, TProgressStage::psRunning, ProgressPercent(i + 1, total), gifmsg::Copying);
        }
        done = true;
        return;
    }
    // The image is emptied before the conversion is tried, so a failed one does not bring the old
    // frames back.
    Clear();
    auto frame = std::make_unique<TGIFSubImage>(this);
    try {
        frame->Assign(const_cast<platform::TGraphic&>(*source));
    } catch (const platform::EConvertError&) {
        throw platform::EConvertError(
            platform::Format(platform::texts::AssignError, typeid(*source).name(), "TGIFImage"));
    }
    Add(std::move(frame));
}

}  // namespace tabulon
