#pragma once
// The item tree of a GIF image: items, item lists, the header, frames and the trailer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gif/color_map.h"
#include "gif/gif_format.h"
#include "gif/gif_object.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

namespace platform {
class TCanvas;
class TPicture;
}

namespace tabulon {

class TGIFImage;
class TGIFItem;
class TGIFSubImage;
class TGIFExtension;
class TGIFGraphicControlExtension;

// Version codes: what an item needs to be written.
enum : int { gvNone = 0, gv87a = 1, gv89a = 2 };

// A class reference for items: creates an instance for an image.
struct TGIFItemClass {
    const char* Name;
    std::unique_ptr<TGIFItem> (*Create)(TGIFImage* image);
};

class TGIFItem : public TGIFObject {
public:
    explicit TGIFItem(TGIFImage* image) : Image(image) {}
    ~TGIFItem() override = default;

    TGIFImage* Image;  // not owned

    virtual int RequiredVersion() const { return gv87a; }
    virtual void Warn(int severity, const std::string& message);
    virtual void SaveToStream(platform::TStream& stream) = 0;
    virtual void LoadFromStream(platform::TStream& stream) = 0;
    virtual void SaveToFile(const std::string& fileName);
    virtual void LoadFromFile(const std::string& fileName);
};

// An ordered list that owns its items; an item freed on its own unlinks itself.
class TGIFList : public TGIFObject {
public:
    explicit TGIFList(TGIFImage* image) : Image(image) {}
    ~TGIFList() override { Clear(); }

    TGIFImage* Image;
    std::vector<std::unique_ptr<TGIFItem>> Items;

    virtual void Warn(int severity, const std::string& message);
    virtual void SaveToStream(platform::TStream& stream);
    virtual void LoadFromStream(platform::TStream& stream, TGIFObject* parent) = 0;

    int Count() const { return static_cast<int>(Items.size()); }
    // Appends and takes ownership; answers the index.
    int Add(std::unique_ptr<TGIFItem> item);
    // Adopts an item made with new.
    int Add(TGIFItem* item) { return Add(std::unique_ptr<TGIFItem>(item)); }
    TGIFItem* Item(int index) const { return Items.at(static_cast<size_t>(index)).get(); }
    // Unlinks and frees.
    void Delete(int index);
    // Frees every item, first to last.
    void Clear();
    // Unlinks without freeing (an item being destroyed calls it); answers the owner, empty
    // when the item was not listed.
    [[nodiscard]] std::unique_ptr<TGIFItem> Remove(TGIFItem* item);
};

class TGIFImageList : public TGIFList {
public:
    using TGIFList::TGIFList;
    TGIFSubImage* operator[](int i) const;
    void SaveToStream(platform::TStream& stream) override;
    void LoadFromStream(platform::TStream& stream, TGIFObject* parent) override;
};

class TGIFExtensionList : public TGIFList {
public:
    using TGIFList::TGIFList;
    TGIFExtension* operator[](int i) const;
    void LoadFromStream(platform::TStream& stream, TGIFObject* parent) override;
};

// The logical screen descriptor and the global colour table.
class TGIFHeader : public TGIFItem {
public:
    explicit TGIFHeader(TGIFImage* image);
    static const TGIFItemClass Class;

    uint16_t LogicalWidth = 0;
    uint16_t LogicalHeight = 0;
    uint8_t ScreenFlags = 0;
    uint8_t BackgroundIndex = 0;
    uint8_t AspectRatio = 0;
    TGIFGlobalColorMap ColorMap;

    // Recomputes ScreenFlags from the global and all local tables.
    void PrepareFlags();
    void SaveToStream(platform::TStream& stream) override;
    void LoadFromStream(platform::TStream& stream) override;
};

// One frame: descriptor, local table, extensions and pixel indices.
class TGIFSubImage : public TGIFItem {
public:
    explicit TGIFSubImage(TGIFImage* image);
    ~TGIFSubImage() override;
    static const TGIFItemClass Class;

    uint8_t Separator = gifformat::ImageSeparator;
    uint8_t DescriptorFlags = 0;
    TGIFLocalColorMap ColorMap;
    TGIFExtensionList Extensions;
    // Width x Height colour indices, rows top to bottom; empty when the frame has none.
    std::vector<uint8_t> Pixels;
    // The first graphic control extension created for this frame (lives in Extensions).
    TGIFGraphicControlExtension* GraphicControl = nullptr;
    bool Transparent = false;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Stores the rectangle; a changed size gets a new zero-filled pixel buffer; grows the
    // logical screen to hold the frame, warning when a non-empty screen was too small.
    void SetFrameRect(int left, int top, int width, int height);
    bool Interlaced() const { return (DescriptorFlags & gifformat::DescriptorInterlaced) != 0; }
    void SetInterlaced(bool value);

    // Drops extensions, local table, pixels, size, transparency, bitmap and mask.
    void Clear();
    bool Empty() const { return Pixels.empty() || width_ == 0 || height_ == 0; }
    // The local table when it has entries, else the global one when it has, else the local one.
    TGIFColorMap& EffectiveColorMap();

    // The index at (x, y); "Invalid pixel coordinates" outside the frame.
    uint8_t PixelAt(int x, int y);
    // Row y of the pixels (made when absent); "Invalid pixel coordinates", "Image is empty".
    uint8_t* RowPointer(int y);

    // Cached picture of the frame (made on demand; none for an empty frame) and its mask
    // (1 bits where the pixel is transparent).
    std::unique_ptr<platform::TBitmap> Bitmap;
    std::unique_ptr<platform::TBitmap> Mask;
    bool MaskPending = true;
    platform::HPALETTE PaletteHandle;
    platform::TBitmap* BuildBitmap();
    // Drops the cached bitmap and mask; the mask is pending again.
    void FreeBitmap();
    // A bitmap target gets the frame's bitmap.
    void AssignTo(platform::TGraphic& target);
    // Draws the frame's area of the logical screen scaled into rect (or tiled), through its
    // mask when transparent drawing is asked for.
    void DrawFrame(platform::TCanvas& canvas, const platform::TRect& rect, bool tile, bool transparent);
    // The frame's rectangle of the logical screen scaled into rect.
    platform::TRect TargetRect(const platform::TRect& rect) const;
    platform::HPALETTE Palette();
    void SetPalette(const platform::HPALETTE& palette);
    // Dithering for bitmaps is in force (the image's options).
    bool DoDither() const;

    // Replaces the content by the picture: none clears, the frame itself does nothing.
    void Assign(const TGIFSubImage* source);
    void Assign(platform::TGraphic& source);
    void Assign(platform::TPicture& source);
    // Pixels where the mask is not black become transparent through a new colour.
    void ImportMask(platform::TBitmap& mask);

    // Crops the transparent border; a frame with nothing else left is cleared.
    void TrimTransparentBorders();
    // Makes pixels transparent that show the same colour as the earlier frame beneath. With
    // reuseIndex a frame without a transparent index takes one of its table's indices that no
    // pixel keeps, before appending a colour (and even when the table is full).
    void ClearUnchangedPixels(TGIFSubImage* previous, bool reuseIndex = false);
    // Whether a transparent colour can still be appended to the colour table the frame uses.
    bool HasRoomForColor();
    // The index the frame's transparent pixels get (appending black when needed).
    int PickTransparentIndex();

    int RequiredVersion() const override;
    // Recomputes DescriptorFlags from the local table.
    void PrepareFlags();
    void SaveToStream(platform::TStream& stream) override;
    void LoadFromStream(platform::TStream& stream) override;
    // Reads the minimum code size and the image data sub-blocks into Pixels.
    void Decode(platform::TStream& stream);

    // A load refuses frames beyond this many pixels in all (the sum over the frames it read).
    static inline int64_t MaxLoadPixels = int64_t(1) << 30;

private:
    friend class TGIFImageList;
    // SaveToStream with the image data as EncodeData wrote it (null: coded here).
    void SaveToStream(platform::TStream& stream, const std::vector<uint8_t>* coded);
    // The image data: minimum code size, sub-blocks, terminator.
    void EncodeData(platform::TStream& stream);
    void AllocatePixels(uint8_t fill);
    std::unique_ptr<platform::TBitmap> MakeBitmap();
    std::unique_ptr<platform::TBitmap> MakeDitheredBitmap();
    // What both makers share: an 8-bit bitmap in the frame's palette whose rows come from
    // row(source, out, maskBits, transparentIndex), which answers whether it masked a pixel;
    // maskBits is null and transparentIndex -1 when no mask is due.
    using TRowMaker = std::function<bool(const uint8_t* source, uint8_t* out, uint8_t* maskBits, int transparentIndex)>;
    std::unique_ptr<platform::TBitmap> MakeBitmapRows(const TRowMaker& row);
    void AssignBitmap(platform::TBitmap& source);
    void ImportRows(platform::TBitmap& bitmap, platform::TPixelFormat format);
    uint16_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

class TGIFTrailer : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    static const TGIFItemClass Class;
    void SaveToStream(platform::TStream& stream) override;
    void LoadFromStream(platform::TStream& stream) override;
};

// Exact reads of the reader: "Premature end of data" when bytes are missing.
void ReadCheck(platform::TStream& stream, void* buffer, int64_t count);
uint8_t ReadByteCheck(platform::TStream& stream);
// One byte, or false at the end of the stream.
bool ReadByteOrEnd(platform::TStream& stream, uint8_t& value);
// Text sub-blocks: each string cut into pieces of at most 255 bytes, then a terminator.
void WriteTextBlocks(platform::TStream& stream, const std::vector<std::string>& lines);
std::vector<std::string> ReadTextBlocks(platform::TStream& stream);
// Reads a block of nominal size n as its size byte says: min(size, n) bytes into dest, the rest
// of a longer block skipped. Returns the size byte, or -1 when the stream ends inside the block.
int ReadFixedBlock(platform::TStream& stream, uint8_t* dest, int n);
// Skips data sub-blocks up to and including the terminator; false when the stream ends first.
bool SkipSubBlocks(platform::TStream& stream);

}  // namespace tabulon
