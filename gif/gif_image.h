#pragma once
// The GIF container: header, frames, settings, caches, painters, warnings and progress.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gif/gif_items.h"
#include "gif/optimize/frame_optimizer.h"
#include "gif/reduce/reduction_kinds.h"
#include "platform/core/clipboard.h"
#include "platform/core/graphics.h"

namespace platform {
class TPicture;
}

namespace tabulon {

// How frames are coded: LZW, or runs of one value with no string table.
enum class TGIFCoder : uint8_t { LZW = 0, RLE = 1 };

// PaintOptions bits.
enum : uint16_t {
    poThreaded = 1 << 0,           // the animation runs in its own thread
    poTransparent = 1 << 1,        // frames are drawn through their masks
    poAnimate = 1 << 2,            // images of more than one frame are animated
    poLoop = 1 << 3,               // the animation starts again after the last frame
    poLoopForever = 1 << 4,        // with poThreaded: whatever the loop count
    poKeepHandle = 1 << 5,         // the painter takes the target's handle once
    poDirectDraw = 1 << 6,         // the painter draws on the target instead of into Bitmap
    poPrepareBackground = 1 << 7,  // background restoration even when no frame asks for it
    poTile = 1 << 8,               // tiled over the target instead of stretched
    poDither = 1 << 9,             // frames dithered to the 216-colour palette as bitmaps
    poDitherOnPaletteDisplay = 1 << 10,  // with poDither: only on displays of 8 bits or fewer
};

class TGIFPainter;
using TGIFWarning = std::function<void(TGIFObject* sender, int severity, const std::string& message)>;
using TGIFPainterEvent = std::function<void(TGIFPainter* sender)>;

// The unit-wide defaults every new image starts with.
struct TGIFDefaults {
    uint16_t PaintOptions = 0x060F;
    TColorReduction ReductionMethod = TColorReduction::Web216;
    int ReductionBits = 8;
    TDitherKind DitherKind = TDitherKind::None;
    TGIFCoder Coder = TGIFCoder::LZW;
    uint8_t PainterPriority = 3;
    int SpeedPercent = 100;
};
TGIFDefaults& GIFDefaults();

// Whether the display is palette-based, as found when the unit was set up or at the last check.
bool GIFPaletteDisplay();
void CheckGIFPaletteDisplay();
// Registers "GIF" ("GIF Image") with the picture loader and the "GIF Image" clipboard format;
// the display check is made here. Unregister drops both and the reader's lookup tables.
void RegisterGIFImage();
void UnregisterGIFImage();
platform::TClipboardFormat CF_GIF();

// The painters of an image, owned from their start until the image frees them after they have
// ended, behind one lock.
class TGIFPainterList {
public:
    TGIFPainterList();
    ~TGIFPainterList();
    TGIFPainterList(const TGIFPainterList&) = delete;
    TGIFPainterList& operator=(const TGIFPainterList&) = delete;

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
    // The listed painters, drawing or ended; only under the lock.
    std::vector<std::unique_ptr<TGIFPainter>>& Items() { return items_; }
    // The painters still drawing for the image.
    int Count();
    // Whether a hold keeps painters from starting; only under the lock.
    bool Held() const { return holds_ > 0; }

    // Keeps painters from starting while it lives.
    class THold {
    public:
        explicit THold(TGIFPainterList& list);
        THold(THold&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
        THold& operator=(THold&&) = delete;
        ~THold();

    private:
        TGIFPainterList* list_;
    };

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<TGIFPainter>> items_;
    int holds_ = 0;
};

class TGIFImage : public platform::TGraphic, public TGIFObject {
public:
    TGIFImage();
    ~TGIFImage() override;

    std::unique_ptr<TGIFHeader> Header;
    std::unique_ptr<TGIFImageList> Frames;

    uint16_t PaintOptions;
    TColorReduction ReductionMethod;
    int ReductionBits;
    TDitherKind DitherKind;
    TGIFCoder Coder;
    // LZW frames are coded with lookahead and early clears where shorter (OptimizeFrames with
    // ShrinkFrames sets it; Clear resets it).
    bool SmallestCoding = false;
    uint8_t PainterPriority;
    int SpeedPercent;
    platform::TColor BackdropColor = platform::clNone;
    TGIFWarning OnGIFWarning;
    // Painter notifications, copied into each painter as it starts.
    TGIFPainterEvent OnStartPaint, OnLoop, OnPaint, OnAfterPaint, OnEndPaint;
    // Set when a new palette was given while a cached bitmap had another one.
    bool PaletteModified = false;

    TGIFPainterList Painters;
    // The painter started by the last Draw while it draws; main thread only.
    TGIFPainter* CurrentPainter = nullptr;

    int Width() const override { return Header->LogicalWidth; }
    int Height() const override { return Header->LogicalHeight; }
    // "Image width/height too small for contained frames" below a frame's extent.
    void SetWidth(int value);
    void SetHeight(int value);
    bool Empty() const override { return Frames->Count() == 0; }
    bool Equals(const platform::TGraphic* other) const { return other == this; }

    // Draws frame 0, or starts a painter for an animation.
    void Draw(platform::TCanvas& canvas, const platform::TRect& rect) override;
    void SaveToStream(platform::TStream& stream) override;
    void LoadFromStream(platform::TStream& stream) override;

    // Stops the painters, drops the cached bitmap, frames and the global table, sets the
    // logical size to 0 x 0 and recomputes the header flags; BackgroundIndex and AspectRatio
    // are kept; releases the palette.
    void Clear();
    // A graphic becomes a new frame through the frame's Assign (the frame is freed when that
    // raises); answers the new frame's index.
    int Add(platform::TGraphic& source);
    // A frame is taken over as it is; any other object raises "Object type not supported for operation".
    int Add(std::unique_ptr<TGIFObject> source);
    int Add(std::unique_ptr<TGIFSubImage> frame);

    // The palette of the cached bitmap, the cached handle, the web palette when dithering, the
    // global table's palette, or frame 0's; "No global or local color table defined" when
    // frame 0 asks back.
    platform::HPALETTE Palette() const override;
    void SetPalette(const platform::HPALETTE& palette);
    // Dithering to the web palette is in force for bitmaps made from frames.
    bool DoDither() const;

    // Copies another image (not ReductionBits, Coder or SpeedPercent), clears for none, or
    // converts any other graphic into one frame.
    void Assign(const platform::TGraphic* source);
    // A bitmap target gets a copy of the composed picture of frame 0.
    void AssignTo(platform::TGraphic& target);
    // The composed picture of frame 0 at the logical size (cached); none when empty.
    platform::TBitmap* Bitmap();

    void LoadFromClipboardFormat(platform::TClipboardFormat format, const std::vector<uint8_t>* data,
                                 const platform::HPALETTE& palette);
    // Fills in the bitmap format and the composed picture, and puts the GIF stream on the
    // clipboard under its own format.
    void SaveToClipboardFormat(platform::TClipboardFormat& format, platform::TBitmap& data,
                               platform::HPALETTE& palette);

    // Stops every painter of the image and waits for them, handing out their pending
    // main-thread calls meanwhile.
    void StopDraw();
    // StopDraw with painters held until the answer goes: no painter starts while the caller
    // changes the frames.
    [[nodiscard]] TGIFPainterList::THold StopAndLockPainters();

    // The highest version the frames need, stopping at the first that needs 89a; 0 without frames.
    int RequiredVersion() const;
    // The largest Depth of the global and all local tables.
    int Depth() const;

    // One global colour table holding the colours the frames use, most used first; frames with
    // colours beyond it keep their own tables. Answers the number of such frames.
    int BuildGlobalColorMap();
    // Rewrites the frames for a smaller file showing the same animation; ReduceFrameColors
    // without CleanUpFrames is refused ("Invalid reduction method") for a custom palette.
    void OptimizeFrames(TGIFOptimizeOptions options, TColorReduction reductionMethod = TColorReduction::None);

    // Passes an item's warning to OnGIFWarning when one is set.
    void Warning(TGIFObject* sender, int severity, const std::string& message);
    void NotifyProgress(TGIFObject* sender, platform::TProgressStage stage, int percent, const std::string& message);
    void NotifyProgress(TGIFObject* sender, platform::TProgressStage stage, int percent, bool redraw,
                        const std::string& message);
    // Signals a change of the image (sender: the image or one of its items).
    void NotifyChanged(TGIFObject* sender = nullptr);
    // Drops the cached composed bitmap.
    void FreeBitmap();
    // Drops the cached palette handle.
    void ReleasePalette();

    // Pixels allocated by the load in progress (checked against TGIFSubImage::MaxLoadPixels).
    int64_t LoadedPixels = 0;

private:
    friend class TGIFPainter;
    int AddFrame(std::unique_ptr<TGIFSubImage> frame);
    // Frees the painters that have ended; raises the first exception one of them kept.
    void ReapPainters();
    void DrawStill(platform::TCanvas& canvas, const platform::TRect& rect);
    void DrawBitmap(platform::TCanvas& canvas, const platform::TRect& rect);

    mutable platform::HPALETTE paletteHandle_;
    std::unique_ptr<platform::TBitmap> bitmap_;
    mutable bool paletteGuard_ = false;
    bool drawGuard_ = false;
};

// step x 100 / total rounded to the nearest integer.
int ProgressPercent(int64_t step, int64_t total);

}  // namespace tabulon
