// The LZW decoder: code reading, clear and end codes, table growth, the
// repeated-string case, the full table, row order and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/gif_bytes.h"
#include "common/giflib_oracle.h"
#include "finder/gif/lzw_decoder.h"
#include "gif_test_util.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

using test_util::CodeWriter;
using lumsift::TDecoder;
using platform::TBitmap;
using platform::TMemoryStream;
using platform::TPixelFormat;

namespace {

// Pixel rows of an 8-bit bitmap as palette indices.
std::vector<std::vector<int>> Rows(const TBitmap& b) {
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < b.Height(); ++y) rows.emplace_back(b.ScanLine(y), b.ScanLine(y) + b.Width());
    return rows;
}

struct DecodeCase {
    std::string name;
    int m;
    std::function<void(CodeWriter&)> codes;
    int width, height;
    bool interlaced;
    std::vector<std::vector<int>> rows;  // expected indices
    std::string error;                   // expected message, empty for none
};

std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.name; }

constexpr int kUnwritten = 9;  // no case writes this index

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, WritesExpectedRows) {
    const DecodeCase& c = GetParam();
    CodeWriter w(c.m);
    c.codes(w);
    TMemoryStream data(w.Bytes());
    TBitmap bitmap(c.width, c.height, TPixelFormat::pf8bit);
    for (int y = 0; y < c.height; ++y) std::fill_n(bitmap.ScanLine(y), c.width, uint8_t(kUnwritten));
    TDecoder decoder(c.m, data);
    if (c.error.empty()) {
        EXPECT_NO_THROW(decoder.DecodeInto(bitmap, c.interlaced));
    } else {
        try {
            decoder.DecodeInto(bitmap, c.interlaced);
            ADD_FAILURE() << "no error";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }
    EXPECT_EQ(Rows(bitmap), c.rows);
}

// Literals 1..n as one row each of width 1 (m = 3).
void Literals(CodeWriter& w, int n) {
    w.Clear();
    for (int i = 1; i <= n; ++i) w.Code(i);
    w.End();
}

const DecodeCase kDecodeCases[] = {
    {"OnePixel", 2, [](CodeWriter& w) { w.Clear().Code(1).End(); }, 1, 1, false, {{1}}, ""},
    {"LiteralsAndKnownEntry", 2, [](CodeWriter& w) { w.Clear().Code(1).Code(2).Code(6).End(); }, 4, 1, false,
     {{1, 2, 1, 2}}, ""},
    // Without the leading clear code the same codes give the same pixels.
    {"NoLeadingClear", 2, [](CodeWriter& w) { w.Code(1).Code(2).Code(6).End(); }, 4, 1, false, {{1, 2, 1, 2}}, ""},
    // Code 6 and then 7 are each the next free code: 1, 11, 111.
    {"RepeatedString", 2, [](CodeWriter& w) { w.Clear().Code(1).Code(6).Code(7).End(); }, 6, 1, false,
     {{1, 1, 1, 1, 1, 1}}, ""},
    {"RepeatedStringAcrossRows", 2, [](CodeWriter& w) { w.Clear().Code(3).Code(6).Code(7).Code(8).End(); }, 4, 3,
     false, {{3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 9, 9}}, ""},
    {"Interlaced3Rows", 3, [](CodeWriter& w) { Literals(w, 3); }, 1, 3, true, {{1}, {3}, {2}}, ""},
    {"Interlaced5Rows", 3, [](CodeWriter& w) { Literals(w, 5); }, 1, 5, true, {{1}, {4}, {3}, {5}, {2}}, ""},
    {"Interlaced9Rows", 4, [](CodeWriter& w) { Literals(w, 9); }, 1, 9, true,
     {{1}, {6}, {4}, {7}, {3}, {8}, {5}, {9}, {2}}, ""},
    {"Plain3Rows", 3, [](CodeWriter& w) { Literals(w, 3); }, 1, 3, false, {{1}, {2}, {3}}, ""},
    {"SeventhPixelStartsRow2", 3, [](CodeWriter& w) { Literals(w, 7); }, 3, 3, false,
     {{1, 2, 3}, {4, 5, 6}, {7, 9, 9}}, ""},
    {"PixelsBelowThePictureDropped", 3, [](CodeWriter& w) { Literals(w, 7); }, 2, 2, false, {{1, 2}, {3, 4}}, ""},
    {"InterlacedPixelsBelowThePictureDropped", 3, [](CodeWriter& w) { Literals(w, 7); }, 2, 2, true,
     {{1, 2}, {3, 4}}, ""},
    // After a clear code a code that is not yet in the table counts as 0.
    {"UnknownCodeAfterClearIsZero", 2, [](CodeWriter& w) { w.Clear().Raw(7, 3).Raw(5, 3); }, 1, 1, false, {{0}}, ""},
    {"SeveralClearCodes", 2, [](CodeWriter& w) { w.Clear().Clear().Clear().Code(2).Clear().Code(3).End(); }, 2, 1,
     false, {{2, 3}}, ""},
    // m = 9: codes start 10 bits wide; literal 300 keeps its low 8 bits.
    {"NineBitLiteralsReduced", 9, [](CodeWriter& w) { w.Clear().Code(300).Code(511).Code(7).End(); }, 3, 1, false,
     {{44, 255, 7}}, ""},
    {"EndAfterClear", 2, [](CodeWriter& w) { w.Clear().Code(1).Clear().Raw(5, 3); }, 2, 1, false, {{1, 9}},
     "Invalid stream format"},
    {"EndAfterFirstClears", 2, [](CodeWriter& w) { w.Clear().Clear().Raw(5, 3); }, 2, 1, false, {{9, 9}},
     "Invalid stream format"},
    {"CodeAboveNextFree", 2, [](CodeWriter& w) { w.Clear().Code(1).Raw(7, 3); }, 4, 1, false, {{1, 9, 9, 9}},
     "Invalid stream format"},
    // Image data that ends without an end code keeps what was decoded.
    {"DataRunsOut", 3, [](CodeWriter& w) { w.Clear().Code(1).Code(2).Code(3); }, 4, 1, false, {{1, 2, 3, 9}}, ""},
    // The 7 padding bits of the last byte are one 3-bit and one 4-bit code 0.
    {"DataRunsOutAfterPadding", 2, [](CodeWriter& w) { w.Clear().Code(1).Code(2); }, 5, 1, false,
     {{1, 2, 0, 0, 9}}, ""},
    {"NoData", 2, [](CodeWriter&) {}, 2, 1, false, {{9, 9}}, ""},
    {"ZeroWidth", 2, [](CodeWriter& w) { w.Clear().Code(1).Code(2).End(); }, 0, 3, false, {{}, {}, {}}, ""},
};

INSTANTIATE_TEST_SUITE_P(Lzw, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return info.param.name; });

// Fills the table with m = 2 (4090 entries after the first code), then writes `then`.
std::vector<uint8_t> FullTable(const std::function<void(CodeWriter&)>& then, int& pixels) {
    CodeWriter w(2);
    w.Clear();
    pixels = 0;
    while (w.NextFree() < 4096) {
        w.Code(pixels % 4);
        ++pixels;
    }
    EXPECT_EQ(w.Width(), 12);
    then(w);
    return w.Bytes();
}

// After a full table an encoder may clear, or go on with 12-bit codes and no new entries (a
// deferred clear); both decode as giflib decodes them. Codes above the table stay refused.
TEST(LzwFullTable, ClearOrDeferredClearDecodeAsGiflib) {
    struct Case {
        const char* name;
        std::function<void(CodeWriter&)> then;
        int extra;  // pixels after the full table
    } cases[] = {
        {"clear", [](CodeWriter& w) { w.Clear().Code(3).Code(2).End(); }, 2},
        {"end", [](CodeWriter& w) { w.End(); }, 0},
        {"deferred literal", [](CodeWriter& w) { w.Code(2).End(); }, 1},
        // Every entry of the literal-filled table holds two pixels; then a late clear.
        {"deferred entries then clear",
         [](CodeWriter& w) { w.Code(6).Code(4000).Code(4095).Code(1).Clear().Code(3).Code(3).End(); }, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pixels = 0;
        const std::vector<uint8_t> codes = FullTable(c.then, pixels);
        const int width = pixels + c.extra;
        const std::vector<uint8_t> file = test_util::GifBuilder(width, 1, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}})
                                              .Image(0, 0, width, 1, {}, false, 2, codes)
                                              .Trailer()
                                              .Data();
        const auto oracle = test_util::DecodeWithGiflib(file);
        ASSERT_TRUE(oracle.Ok) << "giflib error " << oracle.Error;
        TMemoryStream data(codes);
        TBitmap bitmap(width, 1, TPixelFormat::pf8bit);
        TDecoder decoder(2, data);
        EXPECT_NO_THROW(decoder.DecodeInto(bitmap, false));
        EXPECT_EQ(std::vector<uint8_t>(bitmap.ScanLine(0), bitmap.ScanLine(0) + width), oracle.Frames.at(0).Pixels);
        for (int i = 0; i < pixels; ++i) ASSERT_EQ(bitmap.ScanLine(0)[i], i % 4) << i;
    }
}

TEST(LzwCodeSize, OnlyTwoToNineAccepted) {
    for (int m : {0, 1, 10, 12, 255}) {
        TMemoryStream data;
        try {
            TDecoder decoder(m, data);
            ADD_FAILURE() << m << " accepted";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), "Invalid LZW Code Size: " + std::to_string(m));
        }
    }
    for (int m = 2; m <= 9; ++m) {
        TMemoryStream data;
        TDecoder decoder(m, data);
        EXPECT_EQ(decoder.CodeWidth(), m + 1);
    }
}

TEST(LzwReadCode, LeastSignificantBitFirstThenDataEnd) {
    // 3-bit codes 4, 1, 7, 0, 5 and 6 packed into 18 bits = 3 bytes.
    const std::vector<int> codes = {4, 1, 7, 0, 5, 6};
    CodeWriter w(2);
    for (int c : codes) w.Raw(c, 3);
    const std::vector<uint8_t> bytes = w.Bytes();
    ASSERT_EQ(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0b11001100);  // 4 | 1 << 3 | (7 & 3) << 6
    TMemoryStream data(bytes);
    TDecoder decoder(2, data);
    for (int c : codes) EXPECT_EQ(decoder.ReadCode(), c);
    EXPECT_EQ(decoder.ReadCode(), 0);  // the six padding bits
    EXPECT_EQ(decoder.ReadCode(), 0);
    EXPECT_EQ(decoder.ReadCode(), -1);
    EXPECT_EQ(decoder.ReadCode(), -1);
}

TEST(LzwReadCode, LongStreamsReadAcrossWordRefills) {
    // 12-bit codes over many bytes exercise the wide refill.
    CodeWriter w(2);
    for (int i = 0; i < 1000; ++i) w.Raw((i * 2654435761u) & 0xFFF, 12);
    TMemoryStream data(w.Bytes());
    TDecoder decoder(2, data);
    // The decoder reads with its own width; mimic a width of 12 by reading 4 x 3 bits.
    for (int i = 0; i < 1000; ++i) {
        int v = 0;
        for (int k = 0; k < 4; ++k) v |= decoder.ReadCode() << (3 * k);
        ASSERT_EQ(v, int((i * 2654435761u) & 0xFFF)) << i;
    }
    EXPECT_EQ(decoder.ReadCode(), -1);
}

// Pictures whose strings are long (flat areas, runs longer than a row), short
// (noise) or repeat themselves, in padded, odd-width and interlaced frames,
// encoded by giflib: the decoded rows equal giflib's.
TEST(LzwDecode, LongAndShortStringsDecodeAsGiflib) {
    struct Shape {
        const char* name;
        int colors;
        std::function<uint8_t(int x, int y, int n)> pixel;  // n: index in stream order
    } shapes[] = {
        {"flat", 4, [](int, int, int) { return uint8_t(2); }},
        {"runs", 16, [](int, int, int n) { return uint8_t((n / 37) % 16); }},
        {"stripes", 2, [](int x, int, int) { return uint8_t((x / 3) & 1); }},
        {"noise", 256, [](int, int, int n) { return uint8_t((uint32_t(n) * 2654435761u) >> 24); }},
        {"noisy runs", 256, [](int x, int y, int n) { return uint8_t(n % 97 < 60 ? y & 255 : (x * 7919u) >> 3); }},
    };
    const struct {
        int width, height;
    } sizes[] = {{1, 7}, {3, 5}, {17, 9}, {33, 20}, {257, 11}, {1000, 3}};
    for (const Shape& shape : shapes)
        for (const auto& size : sizes)
            for (bool interlaced : {false, true}) {
                SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + (interlaced ? " interlaced" : ""));
                const int w = size.width, h = size.height;
                std::vector<uint8_t> rows(size_t(w) * size_t(h));
                for (int y = 0, n = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x, ++n) rows[size_t(y) * size_t(w) + size_t(x)] = shape.pixel(x, y, n);
                const std::vector<uint8_t> file = test_util::EncodeWithGiflib(w, h, shape.colors, rows, interlaced);
                const auto oracle = test_util::DecodeWithGiflib(file);
                ASSERT_TRUE(oracle.Ok) << "giflib error " << oracle.Error;
                ASSERT_EQ(oracle.Frames.at(0).Pixels, rows);
                // The image data: minimum code size, then the sub-blocks joined.
                size_t at = 13 + 3 * size_t(shape.colors <= 2 ? 2 : shape.colors <= 4 ? 4 : shape.colors <= 16 ? 16 : 256);
                while (file[at] == 0x21) {
                    at += 2;
                    while (file[at] != 0) at += file[at] + 1u;
                    ++at;
                }
                ASSERT_EQ(file[at], 0x2C);
                at += 10;
                const int m = file[at++];
                std::vector<uint8_t> codes;
                for (; file[at] != 0; at += file[at] + 1u) codes.insert(codes.end(), &file[at + 1], &file[at + 1 + file[at]]);
                TMemoryStream data(codes);
                TBitmap bitmap(w, h, TPixelFormat::pf8bit);
                TDecoder(m, data).DecodeInto(bitmap, interlaced);
                std::vector<uint8_t> decoded;
                for (int y = 0; y < h; ++y) decoded.insert(decoded.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + w);
                EXPECT_EQ(decoded, rows);
            }
}

TEST(LzwDecode, OtherDepthsBecomeEightBit) {
    CodeWriter w(2);
    w.Clear().Code(1).Code(2).End();
    TMemoryStream data(w.Bytes());
    TBitmap bitmap(2, 1, TPixelFormat::pf32bit);
    TDecoder(2, data).DecodeInto(bitmap, false);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(Rows(bitmap), (std::vector<std::vector<int>>{{1, 2}}));
}

TEST(LzwDecode, RefusedBitmapIsNotWritten) {
    CodeWriter w(2);
    w.Clear().Code(1).End();
    TMemoryStream data(w.Bytes());
    TBitmap bitmap(1, 1, TPixelFormat::pf8bit);
    bitmap.OnChanging = [] { throw platform::EInvalidGraphicOperation("refused"); };
    EXPECT_THROW(TDecoder(2, data).DecodeInto(bitmap, false), platform::EInvalidGraphicOperation);
    EXPECT_EQ(bitmap.ScanLine(0)[0], 0);
}

}  // namespace

// The codes of a giflib-encoded picture (the image data's sub-blocks joined)
// and its minimum code size.
struct Coded {
    int m;
    std::vector<uint8_t> codes;
};

Coded EncodeCodes(int w, int h, int colors, const std::vector<uint8_t>& rows) {
    const std::vector<uint8_t> file = test_util::EncodeWithGiflib(w, h, colors, rows, false);
    size_t at = 13 + 3 * size_t(colors);
    while (file[at] == 0x21) {
        at += 2;
        while (file[at] != 0) at += file[at] + 1u;
        ++at;
    }
    at += 10;
    Coded c{file[at++], {}};
    for (; file[at] != 0; at += file[at] + 1u) c.codes.insert(c.codes.end(), &file[at + 1], &file[at + 1 + file[at]]);
    return c;
}

std::vector<uint8_t> DecodeJoined(const Coded& c, const std::vector<uint8_t>& codes, int w, int h) {
    TMemoryStream data(codes);
    TBitmap bitmap(w, h, TPixelFormat::pf8bit);
    for (int y = 0; y < h; ++y) std::fill_n(bitmap.ScanLine(y), w, uint8_t(kUnwritten));
    TDecoder(c.m, data).DecodeInto(bitmap, false);
    return test_util::Indices(bitmap);
}

// Image data read in place from its sub-blocks, of any size, decodes as the
// same data joined; data cut anywhere gives the pixels up to the cut and
// leaves every later pixel as it was (block copies that run past the last
// string put back what they ran over), with short strings and with strings
// spanning many 64-byte stretches.
TEST(LzwDecode, SubBlocksAndCutDataDecodeAsJoined) {
    const struct {
        const char* name;
        int w, h, colors;
        std::function<uint8_t(size_t n)> pixel;
    } pictures[] = {
        {"mixed", 61, 23, 16,
         [](size_t n) { return uint8_t(n % 90 < 50 ? (n / 40) & 15 : (uint32_t(n) * 2654435761u) >> 28); }},
        {"long runs", 160, 90, 2, [](size_t n) { return uint8_t(n % 3001 < 2980 ? 0 : 1); }},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const int w = p.w, h = p.h;
        std::vector<uint8_t> rows(size_t(w) * size_t(h));
        for (size_t n = 0; n < rows.size(); ++n) rows[n] = p.pixel(n);
        const Coded c = EncodeCodes(w, h, p.colors, rows);
        ASSERT_EQ(DecodeJoined(c, c.codes, w, h), rows);
        for (size_t blockSize : {size_t(1), size_t(7), size_t(254), size_t(255)}) {
            SCOPED_TRACE("sub-blocks of " + std::to_string(blockSize));
            const std::vector<uint8_t> chain = test_util::SubBlocks(c.codes, blockSize);
            TBitmap bitmap(w, h, TPixelFormat::pf8bit);
            TDecoder(c.m, chain.data()).DecodeInto(bitmap, false);
            EXPECT_EQ(test_util::Indices(bitmap), rows);
        }
        for (size_t cut = 1; cut < c.codes.size(); cut += 3) {
            SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
            const std::vector<uint8_t> part(c.codes.begin(), c.codes.begin() + long(cut));
            const std::vector<uint8_t> got = DecodeJoined(c, part, w, h);
            size_t k = 0;
            while (k < got.size() && got[k] == rows[k]) ++k;
            EXPECT_TRUE(std::all_of(got.begin() + long(k), got.end(), [](uint8_t v) { return v == kUnwritten; }));
            const std::vector<uint8_t> chain = test_util::SubBlocks(part, 5);
            TBitmap bitmap(w, h, TPixelFormat::pf8bit);
            for (int y = 0; y < h; ++y) std::fill_n(bitmap.ScanLine(y), w, uint8_t(kUnwritten));
            TDecoder(c.m, chain.data()).DecodeInto(bitmap, false);
            EXPECT_EQ(test_util::Indices(bitmap), got);
        }
    }
}
