/*
 * Reads .ico data, picks one of its images and paints it scaled onto a canvas. Both loaders fill
 * data_ and call Decode, which checks the directory, keeps the usable entries as offsets into
 * data_ and unpacks the one nearest 32 x 32. Draw may unpack another entry that suits the target
 * size better and keeps it in other_, so data_ must not change while entries_ refers to it.
 * ToImage and AndMask work from the entry chosen at load, whatever was drawn last.
 */
#include "platform/gui/icon.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/picture.h"
#include "platform/core/streams.h"

namespace platform {

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// PNG stores its numbers high byte first, unlike the icon directory and the bitmap headers.
uint32_t B32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

[[noreturn]] void Invalid(const char* why) { throw EInvalidGraphic(std::string("Invalid icon (") + why + ")"); }

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Bounds each side so that the 64-bit offsets in DecodeEntry stay far from overflow: a 32-bit row
// takes at most 262144 bytes and 65536 such rows 2^34.
constexpr int64_t kMaxSide = 65536;

// An entry's image bytes inside the file.
struct Entry {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool png = false;
    TIcon::TEntryInfo info;
};

bool IsPng(const uint8_t* p, size_t n) { return n >= 8 && std::equal(kPngSignature, kPngSignature + 8, p); }

// Size and depth from the entry's own header; false when it is unusable.
bool ReadEntryInfo(Entry& e) {
    if (e.png) {
        // The signature takes 8 bytes and the first chunk's length and type another 8, so the
        // width lies at 16, the height at 20, and 24 bytes hold both.
        if (e.size < 24) return false;
        const int64_t w = B32(e.data + 16), h = B32(e.data + 20);
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
        // The depth is given as 32 whatever the PNG's own, because DecodeEntry turns it into
        // 32-bit ARGB; NearestEntry ranks it by that.
        e.info = {int(w), int(h), 32};
        return true;
    }
    if (e.size < 40 || U32(e.data) < 40) return false;
    // The stored height counts colour rows and mask rows together, so 64 means a picture 32 high.
    // The signed cast lets negative sizes show, and the test below refuses them.
    const int64_t w = int32_t(U32(e.data + 4)), h = int32_t(U32(e.data + 8)) / 2;
    const int bits = U16(e.data + 14);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    e.info = {int(w), int(h), bits};
    return true;
}

}  // namespace

int TIcon::NearestEntry(const std::vector<TEntryInfo>& entries, int width, int height) {
    int best = -1;
    std::tuple<int64_t, int, int64_t> bestKey{};
    for (size_t i = 0; i < entries.size(); ++i) {
        const TEntryInfo& e = entries[i];
        // Tuples compare from the left and the smallest wins, so depth and area are negated to
        // prefer more of each. For a 32 x 32 drawing, 32-bit entries of 16 x 16 and 48 x 48 both
        // differ by 32; -2304 is below -256, so the 48 x 48 one is taken.
        const std::tuple<int64_t, int, int64_t> key{std::abs(int64_t(e.Width) - width) + std::abs(int64_t(e.Height) - height),
                                                    -e.Bits, -int64_t(e.Width) * e.Height};
        // The strict comparison keeps the earlier entry on a full tie. An empty list leaves best
        // at -1, so callers must not index with the result unchecked.
        if (best < 0 || key < bestKey) {
            best = int(i);
            bestKey = key;
        }
    }
    return best;
}

void TIcon::LoadFromStream(TStream& stream) {
    // Only the header, the directory and the bytes its entries name are
    // read: a non-icon of any size fails after a few bytes.
    const int64_t size = std::max<int64_t>(stream.Size() - stream.Position(), 0);
    // A stream with fewer than six bytes left is passed on short, and Decode refuses it.
    std::vector<uint8_t> bytes(size_t(std::min<int64_t>(size, 6)));
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), int64_t(bytes.size()));
    int64_t extent = int64_t(bytes.size());
    if (bytes.size() == 6 && U16(bytes.data()) == 0 && U16(bytes.data() + 2) == 1) {
        // Three entries end at 6 + 3 * 16 = 54. A directory cut off by the end of the stream is
        // read as far as it goes, and Decode then finds it truncated.
        const int64_t directory = std::min<int64_t>(6 + 16 * int64_t(U16(bytes.data() + 4)), size);
        bytes.resize(size_t(directory));
        stream.ReadBuffer(bytes.data() + 6, directory - 6);
        extent = directory;
        for (int64_t at = 6; at + 16 <= directory; at += 16) {
            // Offset plus size, added in 64 bits so that two large values cannot wrap. An entry
            // that reaches past the stream does not extend the read, and Decode skips it later.
            const int64_t end = int64_t(U32(bytes.data() + at + 12)) + int64_t(U32(bytes.data() + at + 8));
            if (end <= size) extent = std::max(extent, end);
        }
        bytes.resize(size_t(extent));
        // The bytes up to the furthest image are read in one piece, gaps included, so that the
        // directory's offsets index data_ directly.
        if (extent > directory) stream.ReadBuffer(bytes.data() + directory, extent - directory);
    }
    data_ = std::move(bytes);
    Decode();
}

void TIcon::LoadFromBytes(const uint8_t* data, size_t size) {
    data_.assign(data, data + size);
    Decode();
}

void TIcon::SaveToStream(TStream& stream) {
    if (!data_.empty()) stream.WriteBuffer(data_.data(), int64_t(data_.size()));
}

void TIcon::Decode() {
    // The old picture is dropped before the first check and the new one stored only after its
    // pixels are decoded. A load that raises therefore leaves an icon that Empty reports and Draw
    // ignores.
    width_ = height_ = 0;
    entryCount_ = 0;
    entryIndex_ = -1;
    bitCount_ = 0;
    entries_.clear();
    chosen_ = -1;
    pixels_ = {};
    otherEntry_ = -1;
    other_ = {};
    drawnIndex_ = -1;

    const uint8_t* d = data_.data();
    const size_t n = data_.size();
    if (n < 6 || U16(d) != 0 || U16(d + 2) != 1) Invalid("not an icon file");
    const int count = U16(d + 4);
    if (count == 0) Invalid("no entries");
    // Lets the loop below read each 16-byte directory record without a further check.
    if (6 + 16 * size_t(count) > n) Invalid("directory truncated");

    // Entries whose bytes lie outside the file or whose header is unusable are skipped.
    std::vector<TStoredEntry> entries;
    for (int i = 0; i < count; ++i) {
        const uint8_t* dir = d + 6 + 16 * size_t(i);
        const uint64_t bytes = U32(dir + 8), offset = U32(dir + 12);
        // The offset is tested first, so n - offset cannot wrap below zero.
        if (offset > n || bytes > n - offset) continue;
        Entry e;
        e.data = d + offset;
        e.size = size_t(bytes);
        e.png = IsPng(e.data, e.size);
        if (!ReadEntryInfo(e)) continue;
        // The position i is kept because skipped entries make places in this list differ from
        // places in the file's directory.
        entries.push_back({size_t(offset), size_t(bytes), e.png, e.info, i});
    }
    if (entries.empty()) Invalid("no usable entry");
    std::vector<TEntryInfo> infos;
    for (const TStoredEntry& e : entries) infos.push_back(e.Info);
    const int chosen = ChooseEntry(infos);
    TPixels pixels = DecodeEntry(entries[size_t(chosen)]);

    width_ = pixels.Width;
    height_ = pixels.Height;
    pixels_ = std::move(pixels);
    entries_ = std::move(entries);
    chosen_ = chosen;
    entryCount_ = count;
    entryIndex_ = entries_[size_t(chosen)].Index;
    bitCount_ = entries_[size_t(chosen)].Info.Bits;
    Changed();
}

// Unpacks one entry into top-down colour and alpha arrays. A PNG goes through QImage; a bitmap is
// read here as header, colour table, colour rows and 1-bit mask rows. Changes no member, so a
// raised EInvalidGraphic leaves the icon as it was.
TIcon::TPixels TIcon::DecodeEntry(const TStoredEntry& stored) const {
    const uint8_t* data = data_.data() + stored.Offset;
    const size_t size = stored.Size;
    const int w = stored.Info.Width, h = stored.Info.Height, bits = stored.Info.Bits;
    TPixels p;
    if (stored.Png) {
        QImage image;
        if (!image.loadFromData(data, int(std::min<size_t>(size, size_t(INT32_MAX))), "PNG") || image.isNull())
            Invalid("damaged PNG entry");
        // Fixes the layout at one QRgb a pixel with straight alpha, which the loop below and the
        // blending in DrawPixels rely on.
        image = image.convertToFormat(QImage::Format_ARGB32);
        const int iw = image.width(), ih = image.height();
        p.Color.resize(size_t(iw) * size_t(ih));
        p.Alpha.resize(p.Color.size());
        for (int y = 0; y < ih; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < iw; ++x) {
                p.Color[size_t(y) * size_t(iw) + size_t(x)] = row[x] & 0xFFFFFFu;
                p.Alpha[size_t(y) * size_t(iw) + size_t(x)] = uint8_t(qAlpha(row[x]));
            }
        }
        // Set even for an opaque PNG, so that DrawPixels blends its pixels and does not invert
        // under the transparent ones.
        p.HasAlpha = true;
        p.Width = iw;
        p.Height = ih;
        return p;
    }
    const uint64_t headerSize = U32(data);
    // Rows are found below by a fixed stride, which holds only for uncompressed pixels.
    // ReadEntryInfo has made sure that the 40 header bytes are there.
    if (U32(data + 16) != 0) Invalid("compressed entry");
    uint64_t tableCount = 0;
    if (bits <= 8) {
        const uint32_t used = U32(data + 32);
        // A count of 0 stands for the full table, 16 colours at 4 bits. Larger counts are cut to
        // that, so the index never passes table[255].
        tableCount = (used == 0 || used > (1u << bits)) ? (1u << bits) : used;
    }
    // Rows are padded to 4 bytes: 33 pixels of 24 bits need 99 bytes and take 100, and their mask
    // row takes 8.
    const uint64_t xorStride = (uint64_t(w) * uint64_t(bits) + 31) / 32 * 4;
    const uint64_t andStride = (uint64_t(w) + 31) / 32 * 4;
    const uint64_t tableEnd = headerSize + 4 * tableCount;
    const uint64_t andStart = tableEnd + xorStride * uint64_t(h);
    // The loops below read table, colours and mask without bounds checks and depend on this test.
    if (headerSize > size || andStart + andStride * uint64_t(h) > size) Invalid("entry truncated");

    // Zeroed so that a pixel naming a colour beyond a short table comes out black.
    uint32_t table[256] = {};
    for (uint64_t i = 0; i < tableCount; ++i) {
        const uint8_t* t = data + headerSize + 4 * i;
        table[i] = (uint32_t(t[2]) << 16) | (uint32_t(t[1]) << 8) | t[0];
    }
    p.Color.resize(size_t(w) * size_t(h));
    p.Alpha.resize(p.Color.size());
    bool hasAlpha = false;
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom-up.
        const uint8_t* src = data + tableEnd + xorStride * uint64_t(h - 1 - y);
        const uint8_t* mask = data + andStart + andStride * uint64_t(h - 1 - y);
        uint32_t* out = p.Color.data() + size_t(y) * size_t(w);
        uint8_t* a = p.Alpha.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            switch (bits) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
                case 1: out[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
                case 4: out[x] = table[(x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4)]; break;
                case 8: out[x] = table[src[x]]; break;
                case 24: out[x] = (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x]; break;
                default:
                    out[x] = (uint32_t(src[4 * x + 2]) << 16) | (uint32_t(src[4 * x + 1]) << 8) | src[4 * x];
                    a[x] = src[4 * x + 3];
                    // One pixel with nonzero alpha is enough for the whole entry to be taken as
                    // having an alpha channel.
                    hasAlpha = hasAlpha || a[x] != 0;
                    break;
            }
        }
        if (bits != 32)
            for (int x = 0; x < w; ++x) a[x] = ((mask[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
    }
    // A 32-bit entry without any alpha is drawn through its mask.
    if (bits == 32 && !hasAlpha)
        for (int y = 0; y < h; ++y) {
            const uint8_t* mask = data + andStart + andStride * uint64_t(h - 1 - y);
            for (int x = 0; x < w; ++x)
                p.Alpha[size_t(y) * size_t(w) + size_t(x)] = ((mask[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
        }
    // When false, alpha holds only 0 or 255 from the mask, and DrawPixels lets masked colours
    // invert the canvas.
    p.HasAlpha = hasAlpha;
    p.Width = w;
    p.Height = h;
    return p;
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) {
    if (Empty()) return;
    std::vector<TEntryInfo> infos;
    for (const TStoredEntry& e : entries_) infos.push_back(e.Info);
    int nearest = NearestEntry(infos, rect.Width(), rect.Height());
    // Decodes only when neither kept picture is the wanted one, so repeated drawings at one size
    // cost nothing extra.
    if (nearest != chosen_ && nearest != otherEntry_) {
        try {
            // If this raises, other_ and otherEntry_ both keep their former values and still
            // belong together.
            other_ = DecodeEntry(entries_[size_t(nearest)]);
            otherEntry_ = nearest;
        } catch (const EInvalidGraphic&) {
            nearest = chosen_;  // a damaged entry: the one that loaded stands in
        }
    }
    drawnIndex_ = entries_[size_t(nearest)].Index;
    DrawPixels(nearest == chosen_ ? pixels_ : other_, canvas, rect);
}

void TIcon::DrawPixels(const TPixels& pixels, TCanvas& canvas, const TRect& rect) const {
    TBitmap& dst = canvas.Bitmap();
    const int dw = rect.Width(), dh = rect.Height();
    const int sw = pixels.Width, sh = pixels.Height;
    if (sw <= 0 || sh <= 0 || dst.Empty() || dw <= 0 || dh <= 0) return;
    // Clips to the bitmap in coordinates relative to rect: with Left = -5 the first column drawn
    // is 5, and the scaling below still counts from rect's own edge.
    const int x0 = std::max(0, -rect.Left), x1 = std::min(dw, dst.Width() - rect.Left);
    const int y0 = std::max(0, -rect.Top), y1 = std::min(dh, dst.Height() - rect.Top);
    if (x0 >= x1 || y0 >= y1) return;
    // Each target pixel takes the source pixel under its centre.
    std::vector<int> column(size_t(x1 - x0));
    // Halves are avoided by doubling: 4 source columns drawn 2 wide give 4 / 4 = 1 and 12 / 4 = 3.
    // The result stays below sw because 2 * i + 1 is less than 2 * dw.
    for (int i = x0; i < x1; ++i) column[size_t(i - x0)] = int((int64_t(2 * i + 1) * sw) / (2 * int64_t(dw)));
    const bool fast32 = dst.BitsPerPixel() == 32;
    dst.NotifyChanging();
    for (int j = y0; j < y1; ++j) {
        const int sy = int((int64_t(2 * j + 1) * sh) / (2 * int64_t(dh)));
        const uint32_t* srcColor = pixels.Color.data() + size_t(sy) * size_t(sw);
        const uint8_t* srcAlpha = pixels.Alpha.data() + size_t(sy) * size_t(sw);
        const int ty = rect.Top + j;
        uint8_t* row = fast32 ? dst.ScanLine(ty) : nullptr;
        for (int i = x0; i < x1; ++i) {
            const int sx = column[size_t(i - x0)];
            const uint32_t c = srcColor[sx];
            const unsigned a = srcAlpha[sx];
            // A masked black pixel can be skipped too, since inverting with 0 changes nothing.
            if (a == 0 && (pixels.HasAlpha || c == 0)) continue;
            const int tx = rect.Left + i;
            uint32_t under = 0;  // 0x00RRGGBB
            if (a != 255) {
                if (fast32) {
                    const uint8_t* p = row + 4 * tx;
                    under = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                } else {
                    const TColor t = dst.Pixel(tx, ty);
                    under = (uint32_t(GetRValue(t)) << 16) | (uint32_t(GetGValue(t)) << 8) | GetBValue(t);
                }
            }
            uint32_t out;
            if (a == 255) {
                out = c;
            } else if (!pixels.HasAlpha) {
                out = under ^ c;  // masked non-black pixel: inverts
            } else {
                out = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const unsigned s = (c >> shift) & 255, u = (under >> shift) & 255;
                    // Adding 127 rounds to the nearest value: 200 at alpha 128 over 100 gives
                    // (25600 + 12700 + 127) / 255 = 150.
                    out |= ((s * a + u * (255 - a) + 127) / 255) << shift;
                }
            }
            if (fast32) {
                // Bytes lie blue, green, red; the fourth keeps what it held.
                uint8_t* p = row + 4 * tx;
                p[0] = uint8_t(out);
                p[1] = uint8_t(out >> 8);
                p[2] = uint8_t(out >> 16);
            } else {
                dst.SetPixel(tx, ty, RGB(uint8_t(out >> 16), uint8_t(out >> 8), uint8_t(out)));
            }
        }
    }
    dst.NotifyChanged();
}

QImage TIcon::ToImage() const {
    QImage image(width_, height_, QImage::Format_ARGB32);
    for (int y = 0; y < height_; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            const size_t i = size_t(y) * size_t(width_) + size_t(x);
            // Masked pixels keep their colour beneath alpha 0.
            out[x] = (uint32_t(pixels_.Alpha[i]) << 24) | pixels_.Color[i];
        }
    }
    return image;
}

TBitmap TIcon::AndMask() const {
    TBitmap mask(width_, height_, TPixelFormat::pf1bit);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = mask.ScanLine(y);
        // Only alpha 0 sets a bit, so faintly visible pixels count as part of the icon. At x = 10
        // the bit is 0x20 of byte 1.
        const uint8_t* alpha = pixels_.Alpha.data() + size_t(y) * size_t(width_);
        for (int x = 0; x < width_; ++x)
            if (alpha[x] == 0) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return mask;
}

void RegisterIconFormat() {
    RegisterFileFormat("ico", "Icon", [] { return std::unique_ptr<TGraphic>(new TIcon()); });
}

}  // namespace platform
