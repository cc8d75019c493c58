#pragma once
// The blocks of a GIF file (GIF87a / GIF89a) as the reader builds them from
// the data's stream, the data sub-block readers and the colour table.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/graphics.h"
#include "platform/core/streams.h"

namespace lumsift {

namespace giftexts {
inline constexpr const char* InvalidSignature = "Invalid GIF signature";
inline constexpr const char* InvalidSeparator = "Invalid GIF format seperator: $%x";
inline constexpr const char* IndexOutOfRange = "Index %d out of range [0..%d]";
inline constexpr const char* InvalidFrame = "Invalid frame number %d (0..%d)";
inline constexpr const char* NoData = "No GIF data";
inline constexpr const char* CannotAssign = "Cannot assign to %s";
inline constexpr const char* CannotModify = "Cannot modify %s bitmap";
}  // namespace giftexts

// A list that owns and frees its items.
template <class T>
class TOwnedObjectList {
public:
    void Add(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
    int Count() const { return int(items_.size()); }
    T& operator[](int i) const { return *items_[size_t(i)]; }
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

// Data sub-block readers.
// One sub-block into dest: at most n bytes of it (n = 0: all of it, dest
// holding 255 bytes); the rest of a longer sub-block stays unread.
void ReadFixedSubBlock(platform::TStream& stream, uint8_t* dest, int n);
// One string per sub-block until the terminator.
void ReadStringSubBlocks(platform::TStream& stream, std::vector<std::string>& lines);
// The contents of every sub-block until the terminator, joined, into target.
void CopySubBlocks(platform::TStream& stream, platform::TStream& target);
// Moves past the sub-blocks and their terminator; returns their data bytes.
// dropPages: a mapped file gives back the pages passed as it goes.
int64_t PassSubBlocks(platform::TBytesStream& source, bool dropPages = false);
void SkipSubBlocks(platform::TStream& stream);

// A table size code c (0 to 7) means 2^(c + 1) entries of three bytes.
inline int ColorTableBytes(int sizeCode) { return 3 << ((sizeCode & 7) + 1); }

class TColorTable {
public:
    // Reads exactly byteCount bytes: byteCount / 3 entries of red, green, blue.
    TColorTable(int byteCount, platform::TStream& stream);
    int Count() const { return count_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // Raises "Index %d out of range [0..%d]" outside 0 .. Count() - 1.
    platform::TColor Color(int index) const;
    // A palette of the table's colours (or, for 16 colours on a display with a
    // palette of 16 or more entries, the 16 static system colours); none for an
    // empty table.
    platform::HPALETTE MakePalette() const;

private:
    int count_;
    std::vector<uint8_t> bytes_;
};

class TImageDescriptor {
public:
    // Reads the descriptor after its "," and a local table when it has one;
    // otherwise the image uses globalTable (which may be null).
    TImageDescriptor(platform::TStream& stream, const TColorTable* globalTable);
    uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
    uint8_t PackedFields = 0;
    bool HasLocalTable() const { return PackedFields & 0x80; }
    bool Interlaced() const { return PackedFields & 0x40; }
    const TColorTable* ColorTable() const { return local_ ? local_.get() : global_; }

private:
    std::unique_ptr<TColorTable> local_;
    const TColorTable* global_ = nullptr;
};

class TRasterData {
public:
    // dropPages: the sub-blocks are not read again soon (a mapped file gives
    // back their pages once they are checked).
    explicit TRasterData(platform::TStream& stream, bool dropPages = false);
    uint8_t MinCodeSize = 0;
    // The sub-blocks where they lie in the stream's memory (first size byte),
    // checked to end with their terminator; else null, and ImageData holds
    // their contents joined.
    const uint8_t* SubBlocks = nullptr;
    platform::TMemoryStream ImageData;
};

class TGIFExtension {
public:
    virtual ~TGIFExtension() = default;
};

class TGraphicControlExtension : public TGIFExtension {
public:
    explicit TGraphicControlExtension(platform::TStream& stream);
    uint8_t Raw[4] = {};  // packed fields, delay (2 bytes), transparent index
};

class TPlainTextExtension : public TGIFExtension {
public:
    explicit TPlainTextExtension(platform::TStream& stream);
    uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
    uint8_t CellWidth = 0, CellHeight = 0, ForegroundIndex = 0, BackgroundIndex = 0;
    std::vector<std::string> Lines;
    // Draws the first line on the bitmap, in the table's colours when there is one.
    void Apply(platform::TBitmap& bitmap, const TColorTable* table) const;
};

class TApplicationExtension : public TGIFExtension {
public:
    explicit TApplicationExtension(platform::TStream& stream);
    uint8_t Identifier[11] = {};  // identifier and authentication code
    platform::TMemoryStream Data;
};

class TCommentExtension : public TGIFExtension {
public:
    explicit TCommentExtension(platform::TStream& stream);
    std::vector<std::string> Lines;
};

}  // namespace lumsift
