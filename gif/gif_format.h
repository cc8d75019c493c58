#pragma once
// Bytes and bit fields of the GIF file format.
#include <cstdint>

namespace tabulon {

namespace gifformat {

// Signature and version at the start of a file.
inline constexpr char Signature87a[] = "GIF87a";
inline constexpr char Signature89a[] = "GIF89a";
inline constexpr int SignatureSize = 6;

// The byte that starts each block after the logical screen.
inline constexpr uint8_t ExtensionIntroducer = 0x21;
inline constexpr uint8_t ImageSeparator = 0x2C;
inline constexpr uint8_t Trailer = 0x3B;

// Extension labels, the byte after the introducer.
inline constexpr uint8_t PlainTextLabel = 0x01;
inline constexpr uint8_t GraphicControlLabel = 0xF9;
inline constexpr uint8_t CommentLabel = 0xFE;
inline constexpr uint8_t ApplicationLabel = 0xFF;

// Size bytes of the fixed blocks of the extensions.
inline constexpr uint8_t GraphicControlBlockSize = 4;
inline constexpr uint8_t PlainTextBlockSize = 12;
inline constexpr uint8_t ApplicationBlockSize = 11;

// Logical screen descriptor flags.
inline constexpr uint8_t ScreenGlobalTable = 0x80;
inline constexpr uint8_t ScreenResolutionMask = 0x70;  // colour bits - 1, shifted by 4
inline constexpr uint8_t ScreenSorted = 0x08;

// Image descriptor flags.
inline constexpr uint8_t DescriptorLocalTable = 0x80;
inline constexpr uint8_t DescriptorInterlaced = 0x40;
inline constexpr uint8_t DescriptorSorted = 0x20;
inline constexpr uint8_t DescriptorReserved = 0x18;

// Both descriptors: a table of 2 << (flags & TableSizeMask) entries.
inline constexpr uint8_t TableSizeMask = 0x07;

// Graphic control flags.
inline constexpr uint8_t DisposalMask = 0x1C;
inline constexpr int DisposalShift = 2;
inline constexpr uint8_t UserInputFlag = 0x02;
inline constexpr uint8_t TransparentFlag = 0x01;

// Sub-blocks of the looping application block, told apart by the low bits of their first byte.
inline constexpr uint8_t LoopSubBlockIdMask = 0x07;
inline constexpr uint8_t LoopCountSubBlock = 1;
inline constexpr uint8_t BufferSizeSubBlock = 2;

// The table-size bits for a table of 2^depth entries (depth 1 to 8).
constexpr uint8_t TableSizeBits(int depth) { return static_cast<uint8_t>((depth - 1) & TableSizeMask); }
// The entries of the table whose size bits flags holds.
constexpr int TableEntries(uint8_t flags) { return 2 << (flags & TableSizeMask); }
// The colour-resolution bits of the logical screen for colours of resolution + 1 bits.
constexpr uint8_t ScreenResolutionBits(int resolution) {
    return static_cast<uint8_t>((resolution * 16) & ScreenResolutionMask);
}

}  // namespace gifformat

// Disposal of a frame, as stored in its graphic control (values 4 to 7 are reserved and kept).
enum class TGIFDisposal : uint8_t {
    None = 0,               // not specified
    LeaveInPlace = 1,       // the frame stays beneath the next one
    RestoreBackground = 2,  // its area is cleared to the background
    RestorePrevious = 3,    // its area shows again what lay beneath it
};

// The frame stays on screen beneath the next one: only 2 and 3 restore anything, and viewers
// leave frames with the reserved values 4 to 7 in place.
constexpr bool StaysOnScreen(TGIFDisposal disposal) {
    return disposal != TGIFDisposal::RestoreBackground && disposal != TGIFDisposal::RestorePrevious;
}

}  // namespace tabulon
