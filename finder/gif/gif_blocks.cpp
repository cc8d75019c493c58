/*
 * Parses the parts of a GIF from a stream: chains of length-prefixed sub-blocks ended by a zero
 * length, colour tables, image descriptors, raster data and extensions. The block types read
 * themselves in their constructors, in file order, so the caller must first move the stream past
 * the bytes that identify the block. Streams held in memory take a shorter path, in which
 * PassSubBlocks checks and measures a chain in place. Plain text is the one block here that also
 * draws itself onto a bitmap.
 */
#include "finder/gif/gif_blocks.h"

#include "platform/core/mapped_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/text_drawing.h"

namespace lumsift {

using platform::TStream;

namespace {
// Low byte first: the bytes 0x2C 0x01 give 300.
uint16_t ReadWord(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
}  // namespace

// ---- sub-blocks ----

void ReadFixedSubBlock(TStream& stream, uint8_t* dest, int n) {
    const int size = stream.ReadByte();
    if (size == 0) return;
    // An n of 0 lifts the limit, so dest must then have room for 255 bytes. A block shorter than n
    // leaves the rest of dest as it was.
    stream.ReadBuffer(dest, n == 0 ? size : std::min(size, n));
}

void ReadStringSubBlocks(TStream& stream, std::vector<std::string>& lines) {
    // A length byte cannot exceed 255, so no sub-block overruns this buffer.
    char buffer[255];
    for (int size = stream.ReadByte(); size != 0; size = stream.ReadByte()) {
        stream.ReadBuffer(buffer, size);
        lines.emplace_back(buffer, size_t(size));
    }
}

// Returns the data bytes of the chain without its length bytes and leaves the position after the
// terminator: lengths 2, 3 and 0 give 5 and advance the stream by 8.
int64_t PassSubBlocks(platform::TBytesStream& source, bool dropPages) {
    const uint8_t* data = source.Memory();
    const int64_t size = source.Size();
    int64_t at = source.Position(), total = 0;
    auto* mapped = dropPages ? dynamic_cast<platform::TMappedStream*>(&source) : nullptr;
    int64_t dropped = at;
    for (;;) {
        // Pages already passed are dropped in steps of at least 1 MiB; what remains after the last
        // step is left to the caller.
        if (mapped && at - dropped >= (int64_t(1) << 20)) {
            mapped->DropPages(dropped, at);
            dropped = at;
        }
        if (at < 0 || at >= size) {
            source.SetPosition(size);
            throw platform::EReadError(platform::texts::StreamRead);
        }
        const int n = data[at];
        if (n == 0) break;
        // The sub-block must fit behind its length byte: with size 10, at 6 and n 4 only 3 bytes
        // are left, so this raises with the position at the end.
        if (size - at - 1 < n) {
            source.SetPosition(size);
            throw platform::EReadError(platform::texts::StreamRead);
        }
        total += n;
        at += n + 1;
    }
    source.SetPosition(at + 1);
    return total;
}

void CopySubBlocks(TStream& stream, TStream& target) {
    auto* source = dynamic_cast<platform::TBytesStream*>(&stream);
    auto* into = dynamic_cast<platform::TMemoryStream*>(&target);
    if (source && into) {
        // Measure the chain first, then copy it in one go.
        const int64_t first = source->Position();
        // This raises on a truncated chain before the target is touched, and it lets the copy loop
        // below do without bounds checks.
        const int64_t total = PassSubBlocks(*source);
        if (total == 0) return;
        const int64_t start = into->Position();
        if (into->Size() < start + total) into->SetSize(start + total);
        const uint8_t* data = source->Memory();
        // Taken only after SetSize, since growing the stream may move its memory.
        uint8_t* out = into->Memory() + start;
        for (int64_t p = first; data[p] != 0; p += data[p] + 1) {
            std::memcpy(out, data + p + 1, data[p]);
            out += data[p];
        }
        into->SetPosition(start + total);
        return;
    }
    uint8_t buffer[255];
    for (int size = stream.ReadByte(); size != 0; size = stream.ReadByte()) {
        stream.ReadBuffer(buffer, size);
        target.WriteBuffer(buffer, size);
    }
}

void SkipSubBlocks(TStream& stream) {
    uint8_t buffer[255];
    for (int size = stream.ReadByte(); size != 0; size = stream.ReadByte()) stream.ReadBuffer(buffer, size);
}

// ---- colour table ----

TColorTable::TColorTable(int byteCount, TStream& stream) : count_(byteCount / 3), bytes_(size_t(byteCount)) {
    stream.ReadBuffer(bytes_.data(), byteCount);
}

platform::TColor TColorTable::Color(int index) const {
    if (index < 0 || index >= count_) {
        std::string text = platform::Format(giftexts::IndexOutOfRange, index);
        throw platform::EListError(platform::Format(text.c_str(), count_ - 1));
    }
    const uint8_t* e = bytes_.data() + 3 * index;
    return platform::RGB(e[0], e[1], e[2]);
}

platform::HPALETTE TColorTable::MakePalette() const {
    if (count_ == 0) return nullptr;
    std::vector<platform::TPaletteEntry> entries(static_cast<size_t>(count_));
    const platform::TScreen& screen = platform::Screen();
    const int paletteSize = screen.PaletteDevice() ? 1 << screen.BitsPerPixel : 0;
    // paletteSize is 0 without a palette device, so this branch needs a palette display of at
    // least 4 bits per pixel (1 << 4 is 16).
    if (count_ == 16 && paletteSize > 15) {
        // A palette display shows 16-colour pictures in its static colours.
        const std::vector<platform::TPaletteEntry>& system = platform::DefaultPalette()->Entries;
        const size_t n = system.size();
        // Takes the first eight and the last eight system entries: of 20, those are 0 to 7 and 12
        // to 19.
        for (size_t i = 0; i < 8; ++i) {
            entries[i] = system[i];
            entries[8 + i] = system[n - 8 + i];
        }
        for (auto& e : entries) e.peFlags = 0;
    } else {
        for (int i = 0; i < count_; ++i)
            entries[size_t(i)] = {bytes_[size_t(3 * i)], bytes_[size_t(3 * i + 1)], bytes_[size_t(3 * i + 2)], 0};
    }
    return platform::CreatePalette(std::move(entries));
}

// ---- blocks ----

TImageDescriptor::TImageDescriptor(TStream& stream, const TColorTable* globalTable) : global_(globalTable) {
    uint8_t b[9];
    stream.ReadBuffer(b, 9);
    Left = ReadWord(b);
    Top = ReadWord(b + 2);
    Width = ReadWord(b + 4);
    Height = ReadWord(b + 6);
    PackedFields = b[8];
    // A local table follows the nine bytes directly, so it has to be read here for the stream to
    // reach the raster data.
    if (HasLocalTable()) local_ = std::make_unique<TColorTable>(ColorTableBytes(PackedFields), stream);
}

TRasterData::TRasterData(TStream& stream, bool dropPages) {
    MinCodeSize = stream.ReadByte();
    // Bytes in memory are decoded where they are; others are copied out.
    if (auto* source = dynamic_cast<platform::TBytesStream*>(&stream)) {
        // Points at the first length byte in the stream's own memory, so that memory must stay
        // valid while the data is decoded. It is taken before PassSubBlocks moves the position.
        SubBlocks = source->Memory() + source->Position();
        PassSubBlocks(*source, dropPages);
        // Covers the whole chain, including the tail that the steps in PassSubBlocks left.
        if (auto* mapped = dropPages ? dynamic_cast<platform::TMappedStream*>(source) : nullptr)
            mapped->DropPages(SubBlocks - source->Memory(), source->Position());
    } else {
        // ImageData receives the contents joined together, whereas SubBlocks still has the length
        // bytes in between.
        CopySubBlocks(stream, ImageData);
    }
}

TGraphicControlExtension::TGraphicControlExtension(TStream& stream) {
    ReadFixedSubBlock(stream, Raw, 4);
    SkipSubBlocks(stream);
}

TPlainTextExtension::TPlainTextExtension(TStream& stream) {
    // Zeroed because a short first sub-block fills only part of it; the fields beyond then read as
    // 0.
    uint8_t b[12] = {};
    ReadFixedSubBlock(stream, b, 12);
    Left = ReadWord(b);
    Top = ReadWord(b + 2);
    Width = ReadWord(b + 4);
    Height = ReadWord(b + 6);
    CellWidth = b[8];
    CellHeight = b[9];
    ForegroundIndex = b[10];
    BackgroundIndex = b[11];
    ReadStringSubBlocks(stream, Lines);
}

// Without a table the text is drawn with a clear background and the font's own colour.
void TPlainTextExtension::Apply(platform::TBitmap& bitmap, const TColorTable* table) const {
    using namespace platform;
    TFont font;
    font.Height = CellHeight;
    bool opaque = false;
    TColor background = clWhite;
    if (table) {
        // Both lookups come before the test for text, so an index outside the table raises even
        // when there is nothing to draw.
        font.Color = table->Color(ForegroundIndex);
        background = table->Color(BackgroundIndex);
        opaque = true;
    }
    if (Lines.empty()) return;

    // Only the text grid's part of the bitmap can change: draw there in true
    // colour and map the pixels that changed back to palette indices.
    const int x0 = std::max<int>(0, Left), y0 = std::max<int>(0, Top);
    // Clips the grid to the bitmap: Left 90 and Width 40 on a bitmap 100 wide give x1 100 and w
    // 10.
    const int x1 = std::min(bitmap.Width(), Left + Width), y1 = std::min(bitmap.Height(), Top + Height);
    if (x0 >= x1 || y0 >= y1 || bitmap.PixelFormat() != TPixelFormat::pf8bit) return;
    const int w = x1 - x0, h = y1 - y0;
    const std::vector<TPaletteEntry>& colors = bitmap.ColorTable();
    auto colorOf = [&](uint8_t index) -> uint32_t {
        // An index beyond the palette counts as black.
        if (index >= colors.size()) return 0;
        const TPaletteEntry& e = colors[index];
        return uint32_t(e.peBlue) | uint32_t(e.peGreen) << 8 | uint32_t(e.peRed) << 16;
    };
    TBitmap area(w, h, TPixelFormat::pf32bit);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap.ScanLine(y0 + y) + x0;
        auto* out = reinterpret_cast<uint32_t*>(area.ScanLine(y));
        for (int x = 0; x < w; ++x) out[x] = colorOf(src[x]);
    }
    TCanvas& canvas = area.Canvas();
    canvas.Font = font;
    canvas.Brush.Style = opaque ? TBrushStyle::bsSolid : TBrushStyle::bsClear;
    canvas.Brush.Color = background;
    // The grid is shifted into the area's coordinates but keeps its full size, so clipping at an
    // edge does not change the rectangle the text is laid out in.
    DrawLine(canvas, Lines.front(), Rect(Left - x0, Top - y0, Left + Width - x0, Top + Height - y0));

    bitmap.NotifyChanging();
    // No masked 24-bit colour equals this start value, so the first changed pixel looks up its
    // index; runs of one colour then reuse it.
    uint32_t lastColor = 0xFFFFFFFFu;
    uint8_t lastIndex = 0;
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = bitmap.ScanLine(y0 + y) + x0;
        const auto* in = reinterpret_cast<const uint32_t*>(area.ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t c = in[x] & 0xFFFFFF;
            // Pixels whose colour is unchanged keep their index, even when another palette entry
            // has the same colour.
            if (c == colorOf(dst[x])) continue;
            if (c != lastColor) {
                lastColor = c;
                lastIndex = uint8_t(NearestIndex(colors, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
            }
            dst[x] = lastIndex;
        }
    }
    bitmap.NotifyChanged();
}

TApplicationExtension::TApplicationExtension(TStream& stream) {
    // The identifier takes at most 11 bytes; the sub-blocks after it are joined in Data without
    // their lengths.
    ReadFixedSubBlock(stream, Identifier, 11);
    CopySubBlocks(stream, Data);
}

// Each sub-block becomes an entry of its own in Lines, whatever line breaks it contains.
TCommentExtension::TCommentExtension(TStream& stream) { ReadStringSubBlocks(stream, Lines); }

}  // namespace lumsift
