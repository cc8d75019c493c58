/*
 * Holds the parts of a GIF stream and writes them: the item lists, the header, the frames with
 * their extensions and pixels, and the trailer. Lists own their items, while a frame also unlinks
 * itself from its image's list when destroyed, so the list code empties a slot before the item in
 * it dies. Flag bytes are recomputed from the colour tables just before they are written. A
 * frame's coding is kept apart from its writing, which lets the frame list code later frames on a
 * second thread and still write everything in order.
 */
#include "gif/gif_items.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "gif/extensions.h"
#include "gif/gif_encoder.h"
#include "gif/gif_exception.h"
#include "gif/gif_format.h"
#include "gif/gif_image.h"
#include "platform/core/streams.h"

namespace tabulon {

using namespace gifformat;

// ---- items ----

void TGIFItem::Warn(int severity, const std::string& message) {
    if (Image != nullptr) Image->Warning(this, severity, message);
}

void TGIFItem::SaveToFile(const std::string& fileName) {
    platform::TFileStream stream(fileName, platform::fmCreate);
    SaveToStream(stream);
}

void TGIFItem::LoadFromFile(const std::string& fileName) {
    platform::TFileStream stream(fileName, platform::fmOpenRead);
    LoadFromStream(stream);
}

// ---- lists ----

void TGIFList::Warn(int severity, const std::string& message) {
    if (Image != nullptr) Image->Warning(this, severity, message);
}

void TGIFList::SaveToStream(platform::TStream& stream) {
    for (auto& item : Items) item->SaveToStream(stream);
}

int TGIFList::Add(std::unique_ptr<TGIFItem> item) {
    Items.push_back(std::move(item));
    return Count() - 1;
}

void TGIFList::Delete(int index) {
    // Unlinked first, so the item's own unlinking finds nothing.
    std::unique_ptr<TGIFItem> item = std::move(Items.at(static_cast<size_t>(index)));
    // The item is destroyed on return, when its slot is already gone; an index out of range has
    // thrown from at before any change.
    Items.erase(Items.begin() + index);
}

void TGIFList::Clear() {
    // The items move to a local vector first: a frame's destructor calls Remove on the list, which
    // must then find it empty rather than half destroyed.
    std::vector<std::unique_ptr<TGIFItem>> items;
    items.swap(Items);
    for (auto& item : items) item.reset();
}

// Hands ownership to the caller without destroying the item; null when the item is not in the
// list, which is what a frame's destructor meets after Delete or Clear.
std::unique_ptr<TGIFItem> TGIFList::Remove(TGIFItem* item) {
    for (size_t i = Items.size(); i-- > 0;) {
        if (Items[i].get() == item) {
            std::unique_ptr<TGIFItem> owner = std::move(Items[i]);
            Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
            return owner;
        }
    }
    return nullptr;
}

TGIFSubImage* TGIFImageList::operator[](int i) const {
    return static_cast<TGIFSubImage*>(Items[static_cast<size_t>(i)].get());
}

namespace {

// Below this many pixels to code in all, a second thread costs more than it saves.
constexpr int64_t kPixelsWorthAThread = int64_t(1) << 16;

}  // namespace

void TGIFImageList::SaveToStream(platform::TStream& stream) {
    const int total = Count();
    // The image data of the frames from split on (about half the pixels) is coded on a second
    // thread while this one writes the frames before; all are written in order here.
    int64_t pixels = 0;
    for (int i = 0; i < total; ++i) pixels += int64_t((*this)[i]->Pixels.size());
    int split = total;
    if (std::thread::hardware_concurrency() >= 2 && pixels >= kPixelsWorthAThread) {
        int64_t before = 0;
        // Four frames of 100000 pixels give split 2, as 2 * 200000 is no longer below 400000. A
        // single frame, however large, gives split 1, equal to total, and no thread is started.
        split = 0;
        while (split < total && 2 * before < pixels) before += int64_t((*this)[split++]->Pixels.size());
    }
    std::vector<std::vector<uint8_t>> coded(size_t(total - split));
    // The frames before this one have their data coded; a failure stops the thread there, and
    // the frame is coded again here, failing as it would have without a second thread.
    int codedEnd = split;
    // Declared after coded and codedEnd, so it is destroyed before them: if writing throws below,
    // its destructor joins the thread while the variables it uses still exist.
    std::jthread worker;
    if (split < total) {
        // Until the join the thread reads the frames from split on, the colour tables and the
        // coder settings, so none of these may change meanwhile, not even from a progress handler.
        worker = std::jthread([&] {
            // An exception leaving a thread function would end the program. The count grows only
            // after a frame's bytes are stored, so a failed frame is not included.
            try {
                for (; codedEnd < total; ++codedEnd) {
                    platform::TMemoryStream data;
                    (*this)[codedEnd]->EncodeData(data);
                    coded[size_t(codedEnd - split)] = data.TakeBytes();
                }
            } catch (...) {
            }
        });
    }
    for (int i = 0; i < total; ++i) {
        // The join also makes codedEnd and the coded bytes safe to read: the test below looks at
        // codedEnd only for i >= split, that is, after it. Without a thread split equals total and
        // this is not reached.
        if (i == split) worker.join();
        (*this)[i]->SaveToStream(stream, i >= split && i < codedEnd ? &coded[size_t(i - split)] : nullptr);
        if (Image != nullptr)
            Image->NotifyProgress(this, platform::TProgressStage::psRunning, ProgressPercent(i + 1, total),
                                  gifmsg::Saving);
    }
}

TGIFExtension* TGIFExtensionList::operator[](int i) const {
    return static_cast<TGIFExtension*>(Items[static_cast<size_t>(i)].get());
}

// ---- header ----

const TGIFItemClass TGIFHeader::Class{"TGIFHeader", [](TGIFImage* image) -> std::unique_ptr<TGIFItem> { return std::make_unique<TGIFHeader>(image); }};

TGIFHeader::TGIFHeader(TGIFImage* image) : TGIFItem(image), ColorMap(this) {}

// With a global table the size bits describe that table; without one they give the largest local
// depth. The resolution bits come from the deepest table of all. An unsorted global table of depth
// 3 beside a local one of depth 8 gives 0x80 | 0x70 | 0x02 = 0xF2; the local table alone gives
// 0x77.
void TGIFHeader::PrepareFlags() {
    uint8_t flags = 0;
    const int global = ColorMap.Depth();
    int resolution = global - 1;
    int largest = global;
    if (Image != nullptr) {
        auto& frames = *Image->Frames;
        for (int i = 0; i < frames.Count(); ++i) {
            const int d = frames[i]->ColorMap.Depth();
            resolution = std::max(resolution, d - 1);
            largest = std::max(largest, d);
        }
    }
    if (ColorMap.Count() > 0) {
        flags |= ScreenGlobalTable;
        if (ColorMap.Sorted) flags |= ScreenSorted;
        flags |= TableSizeBits(global);
    } else {
        flags |= TableSizeBits(largest);
    }
    flags |= ScreenResolutionBits(resolution);
    ScreenFlags = flags;
}

void TGIFHeader::SaveToStream(platform::TStream& stream) {
    const int version = Image != nullptr ? Image->RequiredVersion() : gvNone;
    // An image without frames needs no version and is refused here, before the first byte reaches
    // the stream.
    if (version == gvNone) throw GIFException(gifmsg::UnsupportedVersion);
    stream.WriteBuffer(version == gv87a ? Signature87a : Signature89a, SignatureSize);
    PrepareFlags();
    const uint8_t d[7] = {uint8_t(LogicalWidth), uint8_t(LogicalWidth >> 8), uint8_t(LogicalHeight),
                          uint8_t(LogicalHeight >> 8), ScreenFlags, BackgroundIndex, AspectRatio};
    stream.WriteBuffer(d, 7);
    if (ScreenFlags & ScreenGlobalTable) ColorMap.SaveToStream(stream);
}

// ---- frame ----

const TGIFItemClass TGIFSubImage::Class{"TGIFSubImage",
                                        [](TGIFImage* image) -> std::unique_ptr<TGIFItem> { return std::make_unique<TGIFSubImage>(image); }};

TGIFSubImage::TGIFSubImage(TGIFImage* image) : TGIFItem(image), ColorMap(this), Extensions(image) {}

TGIFSubImage::~TGIFSubImage() {
    Extensions.Clear();
    // Being destroyed already: the owner the list hands back is released, not freed again.
    if (Image != nullptr) Image->Frames->Remove(this).release();
}

void TGIFSubImage::SetFrameRect(int left, int top, int width, int height) {
    const bool sizeChanged = width != width_ || height != height_;
    left_ = static_cast<uint16_t>(left);
    top_ = static_cast<uint16_t>(top);
    width_ = static_cast<uint16_t>(width);
    height_ = static_cast<uint16_t>(height);
    // A pure move keeps the pixels; a new size replaces them with zeros. The old buffer is let go
    // before the new one is requested, so that both need not exist at once.
    if (sizeChanged) {
        FreeBitmap();
        Pixels.clear();
        Pixels.shrink_to_fit();
        // The cast makes the product a size_t; multiplied as int, 65535 * 65535 would overflow.
        Pixels.assign(static_cast<size_t>(width_) * height_, 0);
    }
    if (Image == nullptr) return;
    TGIFHeader& h = *Image->Header;
    bool warned = false;
    if (h.LogicalWidth < left_ + width_) {
        // A logical width of 0 means no size was set yet, so the first frame sets it silently.
        // Otherwise a frame at left 80 and 50 wide on a screen of 100 warns and widens it to 130.
        if (h.LogicalWidth >= 1) {
            Warn(1, gifmsg::WidthTooSmall);
            warned = true;
        }
        h.LogicalWidth = static_cast<uint16_t>(left_ + width_);
    }
    if (h.LogicalHeight < top_ + height_) {
        if (h.LogicalHeight > 0) {
            Warn(1, gifmsg::HeightTooSmall);
            warned = true;
        }
        h.LogicalHeight = static_cast<uint16_t>(top_ + height_);
    }
    if (warned) Warn(1, gifmsg::ExceedsScreen);
}

void TGIFSubImage::SetInterlaced(bool value) {
    DescriptorFlags =
        static_cast<uint8_t>(value ? DescriptorFlags | DescriptorInterlaced : DescriptorFlags & ~DescriptorInterlaced);
}

// Position, separator and descriptor flags are kept, and the image's logical size does not shrink.
void TGIFSubImage::Clear() {
    Extensions.Clear();
    ColorMap.Clear();
    Pixels.clear();
    Pixels.shrink_to_fit();
    width_ = 0;
    height_ = 0;
    Transparent = false;
    GraphicControl = nullptr;
    FreeBitmap();
}

// The frame's own table wins over the global one. With neither, the frame's empty table is
// returned, so callers must be ready for a Count of 0.
TGIFColorMap& TGIFSubImage::EffectiveColorMap() {
    if (ColorMap.Count() > 0) return ColorMap;
    if (Image != nullptr && Image->Header->ColorMap.Count() > 0) return Image->Header->ColorMap;
    return ColorMap;
}

int TGIFSubImage::RequiredVersion() const {
    return ColorMap.Sorted || Extensions.Count() > 0 ? gv89a : gv87a;
}

// With a local table only the interlace bit survives from the old flags: interlaced, unsorted and
// depth 4 give 0x80 | 0x40 | 0x03 = 0xC3. Without one the interlace and reserved bits stay, and
// 0xC3 becomes 0x40.
void TGIFSubImage::PrepareFlags() {
    if (ColorMap.Count() > 0)
        DescriptorFlags =
            static_cast<uint8_t>(DescriptorLocalTable | (DescriptorFlags & DescriptorInterlaced) |
                                 (ColorMap.Sorted ? DescriptorSorted : 0) | TableSizeBits(ColorMap.Depth()));
    else
        DescriptorFlags &= DescriptorInterlaced | DescriptorReserved;
}

void TGIFSubImage::SaveToStream(platform::TStream& stream) { SaveToStream(stream, nullptr); }

void TGIFSubImage::SaveToStream(platform::TStream& stream, const std::vector<uint8_t>* coded) {
    Extensions.SaveToStream(stream);
    // An empty frame has still written its extensions by now, but gets no descriptor or image
    // data.
    if (Empty()) return;
    PrepareFlags();
    // Whatever separator was read, an image descriptor starts with the image separator.
    const uint8_t d[10] = {ImageSeparator,        uint8_t(left_),  uint8_t(left_ >> 8),  uint8_t(top_),
                           uint8_t(top_ >> 8),    uint8_t(width_), uint8_t(width_ >> 8), uint8_t(height_),
                           uint8_t(height_ >> 8), DescriptorFlags};
    stream.WriteBuffer(d, 10);
    ColorMap.SaveToStream(stream);
    // The ready bytes must come from EncodeData for this same frame, as they take the place of
    // that call's whole output.
    if (coded != nullptr)
        stream.WriteBuffer(coded->data(), int64_t(coded->size()));
    else
        EncodeData(stream);
}

void TGIFSubImage::EncodeData(platform::TStream& stream) {
    if (Empty()) return;
    int bits;
    int limit;
    if (ColorMap.Count() > 0) {
        bits = ColorMap.Depth();
        limit = ColorMap.Count();
    } else {
        // Without a local table the deepest table of the image sets the code width, and the limit
        // is every index of that width: depth 8 gives 256. A local table sets the limit to its
        // exact entry count instead.
        bits = Image != nullptr ? Image->Depth() : 0;
        limit = 1 << bits;
    }
    // Each call makes its own encoder, so two frames can be coded on two threads without sharing
    // coding state.
    auto encoder = Image != nullptr ? CreateEncoder(Image->Coder, Image->SmallestCoding) : CreateEncoder(TGIFCoder::LZW);
    encoder->Encode(stream, bits, width_, height_, Interlaced(), Pixels.data(), limit);
}

// ---- trailer ----

const TGIFItemClass TGIFTrailer::Class{"TGIFTrailer",
                                       [](TGIFImage* image) -> std::unique_ptr<TGIFItem> { return std::make_unique<TGIFTrailer>(image); }};

void TGIFTrailer::SaveToStream(platform::TStream& stream) { stream.WriteByte(Trailer); }

// ---- text sub-blocks ----

void WriteTextBlocks(platform::TStream& stream, const std::vector<std::string>& lines) {
    uint8_t block[256];
    for (const std::string& line : lines) {
        size_t pos = 0;
        // A line of 600 bytes becomes blocks of 255, 255 and 90, and the next line starts a new
        // block. An empty line writes nothing, because a size byte of 0 would end the sequence
        // early.
        while (pos < line.size()) {
            const size_t n = std::min<size_t>(255, line.size() - pos);
            block[0] = static_cast<uint8_t>(n);
            std::copy_n(line.data() + pos, n, block + 1);
            stream.WriteBuffer(block, static_cast<int64_t>(n) + 1);
            pos += n;
        }
    }
    stream.WriteByte(0);
}

void TGIFSubImage::Assign(const TGIFSubImage* source) {
    // Without this test Clear would wipe the source before it is copied.
    if (source == this) return;
    Clear();
    if (source == nullptr || source->Empty()) return;
    Separator = source->Separator;
    DescriptorFlags = source->DescriptorFlags;
    // Must come before the pixels are copied, since a changed size fills them with zeros. It may
    // also enlarge the logical screen of the image this frame belongs to.
    SetFrameRect(source->Left(), source->Top(), source->Width(), source->Height());
    Transparent = source->Transparent;
    Pixels = source->Pixels;
    ColorMap.Assign(source->ColorMap);
    // The extensions are copied by writing them to memory and reading them back, which gives this
    // frame objects of its own. The stream has to be rewound first, as writing leaves it at its
    // end.
    platform::TMemoryStream stream;
    const_cast<TGIFSubImage*>(source)->Extensions.SaveToStream(stream);
    stream.WriteByte(ImageSeparator);  // ends the extension list
    stream.SetPosition(0);
    Extensions.LoadFromStream(stream, this);
    // Set again so that the source's value holds, whatever reading the extensions did to it.
    Transparent = source->Transparent;
    if (source->Bitmap) Bitmap = std::make_unique<platform::TBitmap>(*source->Bitmap);
}

}  // namespace tabulon
