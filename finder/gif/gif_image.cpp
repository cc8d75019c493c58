/*
 * Turns the bytes of a GIF into frames and draws one of them at a given size. A load puts the
 * bytes into a fresh TGIFData and selects frame 0, which sets off EnsureParsed; that reads the
 * header and then has a TGIFFrame read and decode itself for each image. Images assigned from one
 * another share one reference-counted TGIFData, while the current frame belongs to the image. A
 * first frame wanted at one size only may be kept as the pixels shown at that size, with a pointer
 * to its compressed data in the stream; DecodeWhole makes the full bitmap from that later. The
 * stream must therefore live as long as the frames.
 */
#include "finder/gif/gif_image.h"

#include <algorithm>
#include <new>

#include "finder/gif/lzw_decoder.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/picture.h"

namespace lumsift {

using platform::TSeekOrigin;

namespace {
int64_t& Limit() {
    static int64_t limit = int64_t(1) << 30;
    return limit;
}

// Takes 0 to 255 and writes no leading zero: 0x3A gives "3A", 5 gives "5".
std::string HexByte(int value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    if (value >= 16) s += digits[value >> 4];
    s += digits[value & 15];
    return s;
}

// Relies on the text holding "%x": without it find returns npos and replace throws
// std::out_of_range.
std::string SeparatorMessage(int value) {
    std::string text = giftexts::InvalidSeparator;
    text.replace(text.find("%x"), 2, HexByte(value));
    return text;
}

TGIFErrorHandler& ErrorHandler() {
    static TGIFErrorHandler handler;
    return handler;
}

// The repeat count of a looping block ("NETSCAPE2.0" or "ANIMEXTS1.0", sub-block 1), else -1.
int LoopingCount(TApplicationExtension& app) {
    // The identifier has no terminating zero, so its length of 11 is given explicitly.
    const std::string id(reinterpret_cast<const char*>(app.Identifier), 11);
    if (id != "NETSCAPE2.0" && id != "ANIMEXTS1.0") return -1;
    const auto* d = static_cast<const uint8_t*>(app.Data.Memory());
    // The size test comes first, so d is read only when three bytes are there. They are the
    // sub-block's number and the count, low byte first: 1, 5, 0 gives 5.
    if (app.Data.Size() < 3 || d[0] != 1) return -1;
    return d[1] | d[2] << 8;
}

// With no bytes loaded a parse ends here in a read error, which FrameCount turns into 0 and Frame
// lets through.
platform::TMappedStream& StreamOf(TGIFData& data) {
    if (!data.Stream) throw platform::EReadError(platform::texts::StreamRead);
    return *data.Stream;
}
}  // namespace

TGIFErrorHandler SetGIFErrorHandler(TGIFErrorHandler handler) {
    // After the swap the parameter holds the former handler, which is what gets returned.
    std::swap(ErrorHandler(), handler);
    return handler;
}

int64_t FrameMemoryLimit() { return Limit(); }
void SetFrameMemoryLimit(int64_t bytes) { Limit() = bytes; }

// ---- data ----

bool TGIFData::ReserveFrameBytes(int64_t bytes) {
    // Subtracting from the limit avoids overflow in a sum. The total only grows while the data
    // lives, so the frames count together; a limit lowered below the total refuses even small
    // requests.
    if (bytes > Limit() - frameBytes_) return false;
    frameBytes_ += bytes;
    return true;
}

void TGIFData::EnsureParsed() {
    // The frames list doubles as the mark that the parse has run. Errors before it is made leave
    // it null, so the next call starts again from the first byte.
    if (Frames) return;
    platform::TMappedStream& s = StreamOf(*this);
    // "GIF" first; the version is not checked.
    uint8_t signature[3];
    s.SetPosition(0);
    s.ReadBuffer(signature, 3);
    if (signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F') {
        ParseError = std::make_exception_ptr(platform::EInvalidGraphic(giftexts::InvalidSignature));
        std::rethrow_exception(ParseError);
    }
    // Goes past the signature and the three version bytes to the logical screen's size.
    s.SetPosition(6);
    // Field by field: a header cut short keeps the fields read before the cut.
    uint8_t b[2];
    s.ReadBuffer(b, 2);
    Width = uint16_t(b[0] | (b[1] << 8));
    s.ReadBuffer(b, 2);
    Height = uint16_t(b[0] | (b[1] << 8));
    PackedFields = s.ReadByte();
    BackgroundIndex = s.ReadByte();
    AspectRatio = s.ReadByte();
    GlobalColorTable.reset();
    // The low three bits give the table's size: 0xF7 has code 7, so 3 << 8 = 768 bytes, or 256
    // colours.
    if (PackedFields & 0x80) GlobalColorTable = std::make_unique<TColorTable>(ColorTableBytes(PackedFields), s);
    // Made before the first frame is read because LoadFrame looks at its count to tell whether it
    // is loading the first one.
    Frames = std::make_unique<TOwnedObjectList<TGIFFrame>>();
    try {
        for (int c = s.ReadByte(); c != 0x3B; c = s.ReadByte()) {
            auto frame = std::make_unique<TGIFFrame>(*this);
            frame->LoadFrame();
            // Added only once loaded, so a frame that fails never enters the list, and the list is
            // still empty while the first frame loads.
            Frames->Add(std::move(frame));
        }
    } catch (...) {
        // Kept for ParseErrorText as well as rethrown: later calls return at once because the list
        // exists, and would otherwise give no sign of the error.
        ParseError = std::current_exception();
        throw;
    }
}

// ---- frame ----

void TGIFFrame::LoadFrame() {
    platform::TMappedStream& s = StreamOf(data_);
    // EnsureParsed has already read the frame's first byte to test for the trailer; stepping back
    // lets the loop below treat it like any later block byte.
    s.Seek(-1, TSeekOrigin::soCurrent);

    std::unique_ptr<TOwnedObjectList<TGIFExtension>> extensions;
    int b = s.ReadByte();
    while (b == 0x21) {
        std::unique_ptr<TGIFExtension> extension;
        switch (s.ReadByte()) {
            case 0x01: extension = std::make_unique<TPlainTextExtension>(s); break;
            case 0xF9: extension = std::make_unique<TGraphicControlExtension>(s); break;
            case 0xFE: extension = std::make_unique<TCommentExtension>(s); break;
            case 0xFF: extension = std::make_unique<TApplicationExtension>(s); break;
            // An unknown extension is passed over by its sub-blocks alone; extension stays null
            // and nothing is kept of it.
            default: SkipSubBlocks(s); break;
        }
        if (auto* control = dynamic_cast<const TGraphicControlExtension*>(extension.get())) {
            // A later graphic control before the same image overwrites an earlier one. Packed
            // fields of 0x09 mean: bit 0 set, so Raw[3] is the transparent index, and 9 >> 2 = 2
            // is the disposal method.
            TransparentIndex = (control->Raw[0] & 1) ? control->Raw[3] : -1;
            Delay = control->Raw[1] | control->Raw[2] << 8;
            Disposal = (control->Raw[0] >> 2) & 7;
        }
        // The count belongs to the whole file, so it goes to the shared data. The first looping
        // block found wins, since LoopCount is no longer negative after it.
        if (auto* app = dynamic_cast<TApplicationExtension*>(extension.get()); app && data_.LoopCount < 0)
            data_.LoopCount = LoopingCount(*app);
        if (extension) {
            if (!extensions) extensions = std::make_unique<TOwnedObjectList<TGIFExtension>>();
            extensions->Add(std::move(extension));
        }
        b = s.ReadByte();
    }
    if (b == 0x3B) {
        s.Seek(-1, TSeekOrigin::soCurrent);  // the caller reads the trailer
        // The caller still adds this frame, so extensions after the last image count as one more
        // frame, with HasImage false.
        return;
    }
    if (b != 0x2C) throw platform::EInvalidGraphic(SeparatorMessage(b));

    const TImageDescriptor descriptor(s, data_.GlobalColorTable.get());
    HasImage = true;
    Left = descriptor.Left;
    Top = descriptor.Top;

    // The first frame of a picture that is only to be drawn at one size is
    // kept as drawn there (text drawn on the frame needs the whole of it).
    bool hasText = false;
    if (extensions)
        for (const auto& extension : *extensions) hasText |= dynamic_cast<const TPlainTextExtension*>(extension.get()) != nullptr;
    // The rectangle the logical screen takes up within the wanted size; it stays empty when no
    // size was set or the screen has none, which rules out the short form below.
    const platform::TRect fit = data_.DrawWidth > 0 && data_.DrawHeight > 0 && data_.Width > 0 && data_.Height > 0
                                    ? platform::FitInside(data_.Width, data_.Height, data_.DrawWidth, data_.DrawHeight)
                                    : platform::TRect{};
    const bool drawnOnly = fit.Width() > 0 && fit.Height() > 0 && !hasText && data_.Frames && data_.Frames->Count() == 0;
    TRasterData raster(s, drawnOnly);

    // Refuse a declared size whose pixels cannot be had before allocating them.
    const int64_t stride = ((int64_t(descriptor.Width) * 8 + 31) / 32) * 4;
    // Rows are padded to four bytes: a width of 5 takes (40 + 31) / 32 * 4 = 8 bytes. The full
    // size is reserved even for a frame kept only as drawn, because DecodeWhole may allocate it
    // later without asking again.
    if (!data_.ReserveFrameBytes(stride * descriptor.Height))
        throw platform::EOutOfResources(platform::texts::OutOfResources);
    const TColorTable* table = descriptor.ColorTable();
    // The short form needs compressed data lying in the stream's memory, since decoding again
    // starts from that pointer. Joined data in raster.ImageData is gone when this method returns,
    // so such an image is decoded in full now.
    if (drawnOnly && raster.SubBlocks) {
        auto drawn = std::make_unique<TDrawn>();
        drawn->Width = fit.Width();
        drawn->Height = fit.Height();
        drawn->SubBlocks = raster.SubBlocks;
        drawn->MinCodeSize = raster.MinCodeSize;
        drawn->FrameWidth = descriptor.Width;
        drawn->FrameHeight = descriptor.Height;
        drawn->Interlaced = descriptor.Interlaced();
        if (table) drawn->Palette = table->MakePalette();
        DecodeDrawn(std::move(drawn));
        // The lock goes on although bitmap_ is not filled yet; DecodeWhole lifts it for its own
        // work and puts it back.
        bitmap_.OnChanging = [] {
            throw platform::EInvalidGraphicOperation(platform::Format(giftexts::CannotModify, ClassName));
        };
        return;
    }

    try {
        bitmap_.SetPixelFormat(platform::TPixelFormat::pf8bit);
        bitmap_.SetSize(descriptor.Width, descriptor.Height);
    } catch (const std::bad_alloc&) {
        throw platform::EOutOfResources(platform::texts::OutOfResources);
    }
    if (table) {
        if (platform::HPALETTE palette = table->MakePalette()) bitmap_.SetPalette(palette);
    }
    if (raster.SubBlocks)
        TDecoder(raster.MinCodeSize, raster.SubBlocks).DecodeInto(bitmap_, descriptor.Interlaced());
    else
        TDecoder(raster.MinCodeSize, raster.ImageData).DecodeInto(bitmap_, descriptor.Interlaced());

    // Text goes on after the decoding, which would otherwise overwrite it. A failure to draw it
    // goes to the handler, if one is set, and the frame is kept.
    if (extensions) {
        for (const auto& extension : *extensions) {
            if (auto* text = dynamic_cast<const TPlainTextExtension*>(extension.get())) {
                try {
                    text->Apply(bitmap_, table);
                } catch (const std::exception& e) {
                    if (ErrorHandler()) ErrorHandler()(e);
                }
            }
        }
    }

    // Set last, because a change to the bitmap raises from here on and the steps above all work on
    // it.
    bitmap_.OnChanging = [] {
        throw platform::EInvalidGraphicOperation(platform::Format(giftexts::CannotModify, ClassName));
    };
}

namespace {
// Each target pixel shows the screen pixel nearest to its centre.
int Nearest(int i, int n, int m) { return int((int64_t(2 * i + 1) * m) / (2 * int64_t(n))); }

// Takes the rows a drawing needs and keeps the pixels it shows of them.
class TDrawnRows : public TDecoder::TRowTarget {
public:
    // firstRow[r] .. firstRow[r + 1]: the drawn rows that show frame row r;
    // column[k]: the frame column drawn column k shows.
    TDrawnRows(int frameWidth, std::vector<int> firstRow, std::vector<int> column, platform::TBitmap& out,
               platform::TMappedStream& stream, const uint8_t* data)
        : line_(size_t(frameWidth)), firstRow_(std::move(firstRow)), column_(std::move(column)), out_(out),
          stream_(stream), dropped_(data - stream.Memory()) {}
    // The file's pages behind the reader are given back as it goes (a megabyte
    // at a time), so that a large image does not stay in memory.
    void Passed(const uint8_t* next) override {
        // Holds back the last 64 bytes before the reader's position and waits until at least 1 MiB
        // can go, so that DropPages is not called for every small advance.
        const int64_t at = next - stream_.Memory() - 64;
        if (at - dropped_ < (int64_t(1) << 20)) return;
        stream_.DropPages(dropped_, at);
        dropped_ = at;
    }
    // Null stands for a frame row that no drawn row shows. One buffer serves every row, so a row
    // must go through Done before the next is written.
    uint8_t* Row(int y) override { return firstRow_[size_t(y)] < firstRow_[size_t(y) + 1] ? line_.data() : nullptr; }
    void Done(int y) override {
        // When the picture is enlarged several drawn rows show the same frame row, and each gets
        // its own copy of the chosen pixels.
        for (int j = firstRow_[size_t(y)]; j < firstRow_[size_t(y) + 1]; ++j) {
            uint8_t* to = out_.ScanLine(j);
            for (size_t k = 0; k < column_.size(); ++k) to[k] = line_[size_t(column_[k])];
        }
    }

private:
    std::vector<uint8_t> line_;
    std::vector<int> firstRow_, column_;
    platform::TBitmap& out_;
    platform::TMappedStream& stream_;
    // Offset in the stream up to which pages have been given back; it starts at the image's own
    // data, so earlier blocks are not touched.
    int64_t dropped_;
};
}  // namespace

void TGIFFrame::DecodeDrawn(std::unique_ptr<TDrawn> drawn) {
    TDrawn& d = *drawn;
    const int W = data_.Width, H = data_.Height;
    // Clips the frame to the logical screen, as a frame may reach past its edge or lie wholly
    // outside, which leaves an empty range.
    const int fx0 = std::min<int>(Left, W), fx1 = std::min<int>(Left + d.FrameWidth, W);
    const int fy0 = std::min<int>(Top, H), fy1 = std::min<int>(Top + d.FrameHeight, H);
    // Drawn columns and rows inside the frame: a run each, the mapping being monotonic.
    std::vector<int> column;
    d.Left = d.Right = 0;
    for (int i = 0; i < d.Width; ++i) {
        // For 4 drawn columns of a screen 10 wide, the columns 0 to 3 show screen columns 1, 3, 6
        // and 8 (10/8, 30/8, 50/8 and 70/8, rounded down).
        const int sx = Nearest(i, d.Width, W);
        if (sx < fx0 || sx >= fx1) continue;
        if (column.empty()) d.Left = i;
        d.Right = i + 1;
        column.push_back(sx - Left);
    }
    // Counts, one place further on, how many drawn rows show each frame row. The running sum below
    // turns counts into starts: for drawn rows showing frame rows 0, 0 and 2 of 3, the counts 0,
    // 2, 0, 1 become 0, 2, 2, 3. Row 0 then fills drawn rows 0 and 1, row 1 none, and row 2 fills
    // drawn row 2.
    std::vector<int> firstRow(size_t(d.FrameHeight) + 1, 0);
    d.Top = d.Bottom = 0;
    for (int j = 0; j < d.Height; ++j) {
        const int sy = Nearest(j, d.Height, H);
        if (sy < fy0 || sy >= fy1) continue;
        // Bottom is at least 1 once a row has been found, so 0 means this is the first.
        if (d.Bottom == 0) d.Top = j;
        d.Bottom = j + 1;
        ++firstRow[size_t(sy - Top) + 1];
    }
    for (size_t r = 1; r < firstRow.size(); ++r) firstRow[r] += firstRow[r - 1];
    d.Pixels.SetPixelFormat(platform::TPixelFormat::pf8bit);
    // Holds only the frame's visible part, so its row 0 is drawn row d.Top and its column 0 is
    // d.Left.
    d.Pixels.SetSize(d.Right - d.Left, d.Bottom - d.Top);
    if (d.Palette) d.Pixels.SetPalette(d.Palette);
    platform::TMappedStream& stream = *data_.Stream;
    TDrawnRows rows(d.FrameWidth, std::move(firstRow), std::move(column), d.Pixels, stream, d.SubBlocks);
    TDecoder(d.MinCodeSize, d.SubBlocks).DecodeRows(d.FrameWidth, d.FrameHeight, d.Interlaced, rows);
    // Handed over last, so an error in decoding leaves no half-filled drawing behind. The
    // reference d stays valid, as only the pointer to the object moves.
    drawn_ = std::move(drawn);
}

void TGIFFrame::DecodeWhole() {
    // Taking drawn_ away is what switches Bitmap and DrawScreen to bitmap_; the local pointer
    // keeps the decoding details alive until the end.
    const std::unique_ptr<TDrawn> d = std::move(drawn_);
    auto lock = std::move(bitmap_.OnChanging);
    // The lock would raise on the changes below. It is emptied explicitly because a moved-from
    // callback need not be empty.
    bitmap_.OnChanging = nullptr;
    try {
        bitmap_.SetPixelFormat(platform::TPixelFormat::pf8bit);
        bitmap_.SetSize(d->FrameWidth, d->FrameHeight);
    } catch (const std::bad_alloc&) {
        throw platform::EOutOfResources(platform::texts::OutOfResources);
    }
    if (d->Palette) bitmap_.SetPalette(d->Palette);
    TDecoder(d->MinCodeSize, d->SubBlocks).DecodeInto(bitmap_, d->Interlaced);
    bitmap_.OnChanging = std::move(lock);
}

platform::TBitmap& TGIFFrame::Bitmap() {
    if (drawn_) DecodeWhole();
    return bitmap_;
}

void TGIFFrame::DrawScreen(platform::TBitmap& target, const platform::TRect& dest, platform::TCopyMode mode) {
    const int W = data_.Width, H = data_.Height;
    const int dw = dest.Width(), dh = dest.Height();
    if (W <= 0 || H <= 0 || dw <= 0 || dh <= 0 || target.Empty()) return;
    // The kept pixels fit one size only. After DecodeWhole drawn_ is null, so the tests of it
    // below take the route through bitmap_.
    if (drawn_ && (dw != drawn_->Width || dh != drawn_->Height)) DecodeWhole();
    // Only the part of dest inside the target is made.
    const int x0 = std::max(0, -dest.Left), x1 = std::min(dw, target.Width() - dest.Left);
    // For a dest 100 high with its top at -10 on a target 50 high this gives rows 10 up to 60,
    // counted from the top of dest.
    const int y0 = std::max(0, -dest.Top), y1 = std::min(dh, target.Height() - dest.Top);
    if (x0 >= x1 || y0 >= y1) return;

    // Pixels as stored in a 32-bit bitmap: blue, green, red, 0.
    auto pack = [](uint8_t r, uint8_t g, uint8_t b) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16; };
    uint32_t background = 0;
    if (const TColorTable* global = data_.GlobalColorTable.get(); global && data_.BackgroundIndex < global->Count()) {
        const uint8_t* e = global->Bytes().data() + 3 * data_.BackgroundIndex;
        background = pack(e[0], e[1], e[2]);
    }
    uint32_t colors[256];
    // Filling all 256 entries lets any pixel byte be looked up without a range test; indexes past
    // the palette come out black.
    const std::vector<platform::TPaletteEntry>& table = (drawn_ ? drawn_->Pixels : bitmap_).ColorTable();
    for (size_t i = 0; i < 256; ++i)
        colors[i] = i < table.size() ? pack(table[i].peRed, table[i].peGreen, table[i].peBlue) : 0;
    // Changing this one entry makes transparent pixels show the background with no test per pixel.
    // The index came from a byte, so it fits the table.
    if (TransparentIndex >= 0) colors[TransparentIndex] = background;

    // The frame's pixel where the frame lies, the background elsewhere: for each
    // target column the pixel of a frame row it shows, and each target row's frame row.
    const int fx0 = std::min<int>(Left, W), fx1 = std::min<int>(Left + bitmap_.Width(), W);
    // These ranges serve the route through bitmap_ only; a frame kept as drawn uses the runs that
    // DecodeDrawn stored.
    const int fy0 = std::min<int>(Top, H), fy1 = std::min<int>(Top + bitmap_.Height(), H);
    std::vector<int> column(size_t(x1 - x0));
    for (int i = x0; i < x1; ++i) {
        if (drawn_) {
            column[size_t(i - x0)] = i >= drawn_->Left && i < drawn_->Right ? i - drawn_->Left : -1;
        } else {
            // The same mapping as in DecodeDrawn, so a frame looks the same at a given size
            // whether kept as drawn or whole. A column of -1 stands for background.
            const int sx = Nearest(i, dw, W);
            column[size_t(i - x0)] = sx >= fx0 && sx < fx1 ? sx - Left : -1;
        }
    }
    auto rowOf = [&](int j) -> const uint8_t* {
        if (drawn_) return j >= drawn_->Top && j < drawn_->Bottom ? drawn_->Pixels.ScanLine(j - drawn_->Top) : nullptr;
        const int sy = Nearest(j, dh, H);
        return sy >= fy0 && sy < fy1 ? bitmap_.ScanLine(sy - Top) : nullptr;
    };
    platform::TBitmap part(x1 - x0, y1 - y0, platform::TPixelFormat::pf32bit);
    for (int j = y0; j < y1; ++j) {
        auto* out = reinterpret_cast<uint32_t*>(part.ScanLine(j - y0));
        const uint8_t* in = rowOf(j);
        if (!in) {
            std::fill(out, out + (x1 - x0), background);
            continue;
        }
        for (size_t i = 0; i < column.size(); ++i) out[i] = column[i] < 0 ? background : colors[in[column[i]]];
    }
    // The part already has its final scale, so source and destination are equal in size and this
    // step only places it using the copy mode.
    platform::StretchBlt(target, platform::Rect(dest.Left + x0, dest.Top + y0, dest.Left + x1, dest.Top + y1), part,
                         platform::Rect(0, 0, x1 - x0, y1 - y0), mode, false);
}

// ---- image ----

TGIFImage::TGIFImage() : data_(new TGIFData) {}

TGIFImage::~TGIFImage() { data_->Release(); }

// Takes new data rather than clearing the old, which other images may still share. The scale
// target and the requested sizes stay.
void TGIFImage::Reset() {
    data_->Release();
    data_ = new TGIFData;
    currentFrame_ = -1;
}

int TGIFImage::Width() const { return data_->Width; }
int TGIFImage::Height() const { return data_->Height; }

// Judged by the bytes alone: a file that could not be parsed is not empty and can still be saved.
bool TGIFImage::Empty() const { return !data_->Stream || data_->Stream->Size() == 0; }

void TGIFImage::Draw(platform::TCanvas& canvas, const platform::TRect& rect) {
    Frame(currentFrame_).DrawScreen(canvas.Bitmap(), rect, canvas.CopyMode);
}

// Only noted here; Load passes it to the data before the parse, so frames already loaded do not
// change.
void TGIFImage::SetScaleTarget(int w, int h) {
    drawWidth_ = std::max(0, w);
    drawHeight_ = std::max(0, h);
}

void TGIFImage::Load(std::unique_ptr<platform::TMappedStream> bytes) {
    // The size and the bytes must be in place before SelectFrame, which parses through FrameCount.
    // Callers reset first, so the data has no frames yet. FrameCount drops standard exceptions, so
    // a broken GIF does not make the load itself fail.
    data_->DrawWidth = drawWidth_;
    data_->DrawHeight = drawHeight_;
    data_->Stream = std::move(bytes);
    SelectFrame(0);
}

void TGIFImage::LoadFromStream(platform::TStream& stream) {
    Reset();
    // A file is mapped, not read: the parse touches only what it reads, so a huge file that is
    // no GIF fails at once.
    if (auto* file = dynamic_cast<platform::TFileStream*>(&stream)) {
        Load(std::make_unique<platform::TMappedStream>(*file));
        return;
    }
    const int64_t count = std::max<int64_t>(0, stream.Size() - stream.Position());
    std::vector<uint8_t> bytes;
    // The image keeps its own copy, as the memory belongs to the caller's stream; the Seek then
    // leaves that stream where a read would have.
    if (auto* memory = dynamic_cast<platform::TBytesStream*>(&stream)) {
        // Taken as they are, without clearing the copy first.
        if (count > 0) bytes.assign(memory->Memory() + stream.Position(), memory->Memory() + stream.Position() + count);
        stream.Seek(count, TSeekOrigin::soCurrent);
    } else {
        bytes.resize(static_cast<size_t>(count));
        stream.ReadBuffer(bytes.data(), count);
    }
    Load(std::make_unique<platform::TMappedStream>(std::move(bytes)));
}

void TGIFImage::SaveToStream(platform::TStream& stream) {
    if (!data_->Stream) throw platform::EInvalidGraphicOperation(giftexts::NoData);
    // Writes the loaded bytes unchanged; nothing is encoded again from the frames.
    stream.WriteBuffer(data_->Stream->Memory(), data_->Stream->Size());
}

void TGIFImage::ReadData(platform::TStream& stream) {
    uint8_t b[4];
    stream.ReadBuffer(b, 4);
    const int64_t count = int64_t(b[0]) | int64_t(b[1]) << 8 | int64_t(b[2]) << 16 | int64_t(b[3]) << 24;
    // Comes after the count is read, so a stream too short for the count leaves the present
    // picture alone, while a later failure leaves the image without one.
    Reset();
    // A count beyond the stream's end fails before anything is allocated.
    if (count > stream.Size() - stream.Position()) throw platform::EReadError(platform::texts::StreamRead);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    stream.ReadBuffer(bytes.data(), count);
    Load(std::make_unique<platform::TMappedStream>(std::move(bytes)));
}

void TGIFImage::WriteData(platform::TStream& stream) {
    const int64_t size = data_->Stream ? data_->Stream->Size() : 0;
    // Low byte first, as ReadData expects: 300 is written as 2C 01 00 00. Without data only a
    // count of 0 is written.
    const uint8_t b[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    stream.WriteBuffer(b, 4);
    if (size > 0) stream.WriteBuffer(data_->Stream->Memory(), size);
}

void TGIFImage::SetWidth(int value) {
    // Only recorded and announced; Draw takes its size from the rectangle it is given.
    requestedWidth_ = std::min<int>(value, data_->Width);
    Changed();
}

void TGIFImage::SetHeight(int value) {
    requestedHeight_ = std::min<int>(value, data_->Height);
    Changed();
}

void TGIFImage::Assign(const platform::TGraphic* source) {
    if (!source) {
        Reset();
        Changed();
        return;
    }
    const auto* other = dynamic_cast<const TGIFImage*>(source);
    if (!other) throw platform::EInvalidGraphicOperation(platform::Format(giftexts::CannotAssign, ClassName));
    // The new reference is taken before the old one is released: if both images already share the
    // data, the other order could free it in between.
    other->data_->AddRef();
    data_->Release();
    data_ = other->data_;
    // Only the starting value is shared; each image then moves through the common frames on its
    // own.
    currentFrame_ = other->currentFrame_;
    Changed();
}

std::string TGIFImage::ParseErrorText() const {
    if (!data_->ParseError) return {};
    try {
        std::rethrow_exception(data_->ParseError);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

// After an error the first call gives 0, but later ones count the frames completed before it: with
// a fault in the third frame, 0 and then 2.
int TGIFImage::FrameCount() {
    try {
        data_->EnsureParsed();
    } catch (const std::exception&) {
        return 0;
    }
    return data_->Frames ? data_->Frames->Count() : 0;
}

void TGIFImage::SelectFrame(int index) {
    const int count = FrameCount();
    // With a count of 0, asking for frame 0 gives -1, the value for no current frame.
    if (index >= count)
        index = count - 1;
    else if (index < 0)
        index = 0;
    if (index == currentFrame_) return;
    currentFrame_ = index;
    Changed();
}

TGIFFrame& TGIFImage::Frame(int index) {
    // Unlike FrameCount this lets a parse error through to the caller.
    data_->EnsureParsed();
    const int count = data_->Frames->Count();
    if (index < 0 || index >= count) {
        // The message has two numbers and each Format call fills in one: index 7 of 3 frames gives
        // "Invalid frame number 7 (0..2)".
        const std::string text = platform::Format(giftexts::InvalidFrame, index);
        throw platform::EInvalidGraphic(platform::Format(text.c_str(), count - 1));
    }
    return (*data_->Frames)[index];
}

platform::TBitmap& TGIFImage::FrameBitmap(int index) { return Frame(index).Bitmap(); }

void RegisterGifFormat() {
    platform::RegisterFileFormat("GIF", "Graphics Interchange Format",
                                 [] { return std::unique_ptr<platform::TGraphic>(new TGIFImage()); });
}

}  // namespace lumsift
