/*
 * Checks colour reduction from source picture to 8-bit result, together with the parts behind it:
 * web lookup and palette, the plain engine that walks the rows, and the DIB reader and writer that
 * hand out row pointers. The driver cases paint a small picture, reduce it, and compare indices
 * with ones computed here by separate arithmetic. A Web216 reduction converts its source to 24
 * bits in place, so tests that need the original colours copy the bitmap first. A writer's rows
 * are requested, filled, and then put into the target by Install or the destructor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/reduce_test_util.h"
#include "gif/gif_exception.h"
#include "gif/reduce/color_lookup.h"
#include "gif/reduce/dib.h"
#include "gif/reduce/dither_engine.h"
#include "gif/reduce/palettes.h"
#include "gif/reduce/reduce.h"
#include "platform/core/exceptions.h"

using namespace tabulon;
using platform::RGB;
using platform::TBitmap;
using platform::TPixelFormat;
using test_util::IndexAt;
using test_util::MakePicture;

namespace {

struct WebCase {
    uint8_t r, g, b;
    int index;
    uint8_t cr, cg, cb;
};

TEST(WebLookup, OffsetOfThreeNotRounding) {
    // Channel levels use integer division, and the index is 36 * red + 6 * green + blue. The cases
    // sit on both sides of a step: 47 gives 50 / 51 = 0 and 48 gives 51 / 51 = 1, so grey 48 is 36
    // + 6 + 1 = 43. Rounding to the nearest multiple of 51 would already step up at 26.
    const WebCase cases[] = {
        {255, 0, 0, 180, 255, 0, 0},     {47, 47, 47, 0, 0, 0, 0},      {48, 48, 48, 43, 51, 51, 51},
        {98, 0, 0, 36, 51, 0, 0},        {99, 0, 0, 72, 102, 0, 0},     {0, 149, 0, 12, 0, 102, 0},
        {0, 150, 0, 18, 0, 153, 0},      {0, 0, 200, 3, 0, 0, 153},     {0, 0, 201, 4, 0, 0, 204},
        {251, 251, 251, 172, 204, 204, 204}, {252, 252, 252, 215, 255, 255, 255}, {255, 255, 255, 215, 255, 255, 255},
    };
    TNetscapeColorLookup lookup;
    EXPECT_EQ(lookup.ColorCount, 216);
    for (const WebCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        uint8_t r = 1, g = 1, b = 1;
        EXPECT_EQ(lookup.FindColor(c.r, c.g, c.b, r, g, b), c.index);
        EXPECT_EQ(r, c.cr);
        EXPECT_EQ(g, c.cg);
        EXPECT_EQ(b, c.cb);
    }
}

// The 32-bit row mapping: every value in every channel goes to level (v + 3) / 51, the fourth byte
// is ignored, and the row length leaves a tail after whole vectors.
TEST(WebLookup, Rows32GiveEachChannelsLevel) {
    constexpr int kCount = 256 + 7;
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        std::vector<uint8_t> bgrx(size_t(kCount) * 4);
        for (int i = 0; i < kCount; ++i) {
            uint8_t* p = bgrx.data() + size_t(i) * 4;
            // The other channels follow a different sequence, so a mapping that mixes up channels
            // gives wrong indices. This line fills all three and must come before p[channel] is
            // set.
            p[0] = p[1] = p[2] = uint8_t(i * 37 + 11);
            p[channel] = uint8_t(i);
            p[3] = uint8_t(255 - i);
        }
        // 0xEE is 238, above the highest web index 215, so a byte that was not written can't pass
        // for a result.
        std::vector<uint8_t> out(kCount, 0xEE);
        TNetscapeColorLookup::MapRow32(bgrx.data(), out.data(), kCount);
        for (int i = 0; i < kCount; ++i) {
            const uint8_t* p = bgrx.data() + size_t(i) * 4;
            ASSERT_EQ(out[size_t(i)], (p[2] + 3) / 51 * 36 + (p[1] + 3) / 51 * 6 + (p[0] + 3) / 51) << i;
        }
    }
}

TEST(WebPalette, RedVariesSlowestBlueFastest) {
    const platform::HPALETTE p = MakeWebPalette();
    ASSERT_EQ(p->Entries.size(), 216u);
    TNetscapeColorLookup lookup;
    // Index 43 splits into levels 1, 1 and 1, the colour (51, 51, 51), and looking that up must
    // lead back to 43. If palette and lookup disagreed on the order, the indices in a bitmap would
    // point at the wrong colours.
    for (int i = 0; i < 216; ++i) {
        const platform::TPaletteEntry& e = p->Entries[size_t(i)];
        EXPECT_EQ(e.peRed, 51 * (i / 36));
        EXPECT_EQ(e.peGreen, 51 * (i / 6 % 6));
        EXPECT_EQ(e.peBlue, 51 * (i % 6));
        EXPECT_EQ(e.peFlags, 0);
        uint8_t r, g, b;
        EXPECT_EQ(lookup.FindColor(e.peRed, e.peGreen, e.peBlue, r, g, b), i);
    }
}

TEST(PlainEngine, WalksRowsSerpentine) {
    TNetscapeColorLookup lookup;
    TDitherEngine engine(3, &lookup);
    EXPECT_EQ(engine.CurrentColumn, 0);
    EXPECT_EQ(engine.ScanDirection, 1);
    uint8_t r, g, b;
    EXPECT_EQ(engine.DitherPixel(255, 0, 0, r, g, b), 180);
    EXPECT_EQ(engine.CurrentColumn, 1);
    engine.AdvanceColumn();
    EXPECT_EQ(engine.CurrentColumn, 2);
    // The row start follows from the new direction: the last column when going left, column 0 when
    // going right. It does not wait for the row to be finished; the second call comes after one
    // pixel of three.
    engine.StartNextRow();
    EXPECT_EQ(engine.ScanDirection, -1);
    EXPECT_EQ(engine.CurrentColumn, 2);
    engine.DitherPixel(0, 0, 0, r, g, b);
    EXPECT_EQ(engine.CurrentColumn, 1);
    engine.StartNextRow();
    EXPECT_EQ(engine.ScanDirection, 1);
    EXPECT_EQ(engine.CurrentColumn, 0);
}

// The casts wrap: in row 0 red is 222 at x = 6 and 3 at x = 7, so wider pictures get sharp edges
// as well as smooth runs.
platform::TColor Gradient(int x, int y) { return RGB(uint8_t(x * 37 + y), uint8_t(255 - x * 11), uint8_t(y * 29 + x * 3)); }

int WebIndex(platform::TColor c) {
    auto level = [](int v) { return (v + 3) / 51; };
    return level(platform::GetRValue(c)) * 36 + level(platform::GetGValue(c)) * 6 + level(platform::GetBValue(c));
}

TEST(ReduceDriver, EverySourceFormatGivesWebIndicesAndA256EntryTable) {
    for (TPixelFormat pf : {TPixelFormat::pf32bit, TPixelFormat::pf24bit, TPixelFormat::pf16bit, TPixelFormat::pf15bit,
                            TPixelFormat::pfDevice, TPixelFormat::pf8bit, TPixelFormat::pf4bit, TPixelFormat::pf1bit}) {
        SCOPED_TRACE(platform::BitsOf(pf));
        TBitmap source = MakePicture(7, 9, pf, Gradient);
        // Must be taken before the call, which converts source. It also holds the colours that the
        // low-depth formats really stored, which can differ from Gradient.
        const TBitmap original(source);
        const auto result = ReduceBitmapColors(source, TColorReduction::Web216, TDitherKind::None, 8, nullptr);
        EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf24bit);  // converted in place
        ASSERT_EQ(result->Width(), 7);
        ASSERT_EQ(result->Height(), 9);
        EXPECT_EQ(result->PixelFormat(), TPixelFormat::pf8bit);
        const auto& table = result->ColorTable();
        ASSERT_EQ(table.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            // The 40 entries after the web colours are black. An index among them would still draw
            // without an error, hence the separate check that indices stay below 216.
            const platform::TColor expected =
                i < 216 ? RGB(uint8_t(51 * (i / 36)), uint8_t(51 * (i / 6 % 6)), uint8_t(51 * (i % 6))) : 0;
            EXPECT_EQ(platform::PaletteEntryColor(table[size_t(i)]), expected) << i;
        }
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x) {
                const int index = IndexAt(*result, x, y);
                EXPECT_LT(index, 216);
                EXPECT_EQ(index, WebIndex(original.Pixel(x, y))) << x << "," << y;
            }
    }
}

TEST(ReduceDriver, NoneGivesA24BitCopyAndLeavesTheSourceAlone) {
    TBitmap source = MakePicture(5, 4, TPixelFormat::pf32bit, Gradient);
    const auto result = ReduceBitmapColors(source, TColorReduction::None, TDitherKind::None, 8, nullptr);
    EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(result->PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(result->Width(), 5);
    ASSERT_EQ(result->Height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(result->Pixel(x, y), source.Pixel(x, y));
}

TEST(ReduceDriver, UnusableSettingsGiveAnEmptyResult) {
    struct Case {
        TColorReduction method;
        TDitherKind kind;
        bool customPalette;
    };
    // Values outside the enumerations, and CustomPalette with a null palette, give a bitmap
    // without a picture, not a null pointer. Callers tell success by Empty(), not by testing the
    // pointer.
    const Case cases[] = {{TColorReduction(10), TDitherKind::None, false},
                          {TColorReduction(255), TDitherKind::None, false},
                          {TColorReduction::Web216, TDitherKind(7), false},
                          {TColorReduction::CustomPalette, TDitherKind::None, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.method) << "/" << int(c.kind));
        TBitmap source = MakePicture(4, 4, TPixelFormat::pf24bit, Gradient);
        const auto result = ReduceBitmapColors(source, c.method, c.kind, 8, c.customPalette ? MakeWebPalette() : nullptr);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->Empty());
    }
    TBitmap source = MakePicture(4, 4, TPixelFormat::pf24bit, Gradient);
    const auto empty = platform::CreatePalette({});
    EXPECT_TRUE(ReduceBitmapColors(source, TColorReduction::CustomPalette, TDitherKind::None, 8, empty)->Empty());
}

TEST(ReduceDriver, CustomPaletteIsCopiedNotChanged) {
    const platform::HPALETTE custom = platform::CreatePalette({{255, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}});
    const auto before = custom->Entries;
    // No pixel equals an entry: (250, 10, 0) is 5 + 10 = 15 away from red at index 0, and (5, 0,
    // 200) is 5 + 55 = 60 away from blue at index 1. Green sits at 2, so the expected order is 0,
    // 2, 1.
    TBitmap source = MakePicture(3, 1, TPixelFormat::pf24bit, [](int x, int) {
        return x == 0 ? RGB(250, 10, 0) : x == 1 ? RGB(0, 240, 20) : RGB(5, 0, 200);
    });
    const auto result = ReduceBitmapColors(source, TColorReduction::CustomPalette, TDitherKind::None, 8, custom);
    EXPECT_EQ(custom->Entries, before);
    ASSERT_EQ(result->ColorTable().size(), 256u);
    EXPECT_EQ(result->ColorTable()[1], (platform::TPaletteEntry{0, 0, 255, 0}));
    EXPECT_EQ(IndexAt(*result, 0, 0), 0);
    EXPECT_EQ(IndexAt(*result, 1, 0), 2);
    EXPECT_EQ(IndexAt(*result, 2, 0), 1);
}

TEST(DIBWriter, RefusesOtherFormatsAndEmptySizes) {
    struct Case {
        TPixelFormat pf;
        int width, height;
        const char* message;
    };
    // Each case breaks one rule: refused formats come with a valid size and bad sizes with an
    // accepted format, so a message has a single cause.
    const Case cases[] = {
        {TPixelFormat::pf4bit, 4, 4, "Unsupported PixelFormat"},
        {TPixelFormat::pf32bit, 4, 4, "Unsupported PixelFormat"},
        {TPixelFormat::pf1bit, 4, 4, "Unsupported PixelFormat"},
        {TPixelFormat::pf8bit, 0, 4, "Invalid image dimensions"},
        {TPixelFormat::pf8bit, 4, 0, "Invalid image dimensions"},
        {TPixelFormat::pf24bit, 4, -3, "Invalid image dimensions"},
    };
    for (const Case& c : cases) {
        TBitmap target;
        try {
            TDIBWriter writer(target, c.pf, c.width, c.height, nullptr);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const platform::EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(DIBWriter, RowsAreTopDownAndPaddedTo32Bits) {
    struct Case {
        TPixelFormat pf;
        int width, stride;
    };
    // A row takes width * bits / 8 bytes, rounded up to a multiple of 4. At 24 bits, width 3 needs
    // 9 bytes and gets 12, and width 5 needs 15 and gets 16.
    const Case cases[] = {{TPixelFormat::pf8bit, 1, 4},  {TPixelFormat::pf8bit, 5, 8},   {TPixelFormat::pf24bit, 1, 4},
                          {TPixelFormat::pf24bit, 3, 12}, {TPixelFormat::pf24bit, 5, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << platform::BitsOf(c.pf) << " bits, width " << c.width);
        TBitmap target;
        const int height = 3;
        {
            TDIBWriter writer(target, c.pf, c.width, height, MakeWebPalette());
            // The pixel buffer appears with the first RowAddress call; before that Buffer() is
            // null, so a row has to be asked for first.
            EXPECT_EQ(writer.Buffer(), nullptr);
            uint8_t* row0 = writer.RowAddress(0);
            EXPECT_EQ(writer.Stride(), c.stride);
            EXPECT_EQ(row0, writer.Buffer());
            EXPECT_EQ(writer.RowAddress(height - 1), writer.Buffer() + (height - 1) * c.stride);
            EXPECT_THROW(writer.RowAddress(height), platform::EInvalidGraphicOperation);
            EXPECT_THROW(writer.RowAddress(-1), platform::EInvalidGraphicOperation);
            for (int y = 0; y < height; ++y) {
                uint8_t* row = writer.RowAddress(y);
                const int bytes = c.width * platform::BitsOf(c.pf) / 8;
                // Only pixel bytes are written, with values from 1 to 35, so the zeros checked
                // later in the padding must come from the writer. The 10 * y part makes rows
                // differ, which would reveal a flipped picture.
                for (int i = 0; i < bytes; ++i) row[i] = uint8_t(10 * y + i + 1);
            }
        }  // installed on destruction
        ASSERT_EQ(target.Width(), c.width);
        ASSERT_EQ(target.Height(), height);
        EXPECT_EQ(target.PixelFormat(), c.pf);
        EXPECT_EQ(target.BytesPerScanLine(), c.stride);
        EXPECT_EQ(target.ColorTable().size(), c.pf == TPixelFormat::pf8bit ? 256u : 0u);
        for (int y = 0; y < height; ++y) {
            const int bytes = c.width * platform::BitsOf(c.pf) / 8;
            for (int i = 0; i < bytes; ++i) EXPECT_EQ(target.ScanLine(y)[i], 10 * y + i + 1) << y << "," << i;
            for (int i = bytes; i < c.stride; ++i) EXPECT_EQ(target.ScanLine(y)[i], 0) << y << "," << i;
        }
    }
}

TEST(DIBWriter, ColourTableIsThePaletteThenBlack) {
    TBitmap target;
    TDIBWriter writer(target, TPixelFormat::pf8bit, 2, 2, platform::CreatePalette({{1, 2, 3, 4}, {250, 251, 252, 0}}));
    // Needed before Install, since a writer that has not handed out a row leaves its target as it
    // was.
    writer.RowAddress(0);
    writer.Install();
    // Install takes the buffer away from the writer, so the rows have to be filled before it.
    EXPECT_EQ(writer.Buffer(), nullptr);
    ASSERT_EQ(target.ColorTable().size(), 256u);
    EXPECT_EQ(target.ColorTable()[0], (platform::TPaletteEntry{1, 2, 3, 0}));
    EXPECT_EQ(target.ColorTable()[1], (platform::TPaletteEntry{250, 251, 252, 0}));
    EXPECT_EQ(target.ColorTable()[2], (platform::TPaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(target.ColorTable()[255], (platform::TPaletteEntry{0, 0, 0, 0}));
}

TEST(DIBWriter, WriterWithoutRowsLeavesTheTargetAlone) {
    // The existing picture differs from the writer's settings in size and format, so an install by
    // mistake would show. Leaving early, before the first row, costs the target nothing.
    TBitmap target(2, 2, TPixelFormat::pf24bit);
    { TDIBWriter writer(target, TPixelFormat::pf8bit, 4, 4, nullptr); }
    EXPECT_EQ(target.Width(), 2);
    EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf24bit);
}

TEST(DIBReader, ConvertsThePictureInPlaceAndKeepsIndices) {
    TBitmap paletted(3, 2, TPixelFormat::pf8bit);
    paletted.ScanLine(1)[2] = 77;
    {
        TDIBReader reader(paletted, TPixelFormat::pf8bit);
        EXPECT_EQ(reader.RowAddress(1)[2], 77);
        // The reader gives pointers into the bitmap's own rows, not into a copy, so they depend on
        // the bitmap keeping its pixels where they are.
        EXPECT_EQ(reader.RowAddress(1), paletted.ScanLine(1));
    }
    TBitmap colour = MakePicture(3, 2, TPixelFormat::pf32bit, Gradient);
    // Building the reader is what converts the bitmap, here from 32 to 24 bits; the caller's own
    // picture changes.
    TDIBReader reader(colour, TPixelFormat::pf24bit);
    EXPECT_EQ(colour.PixelFormat(), TPixelFormat::pf24bit);
    const platform::TColor c = Gradient(2, 1);
    // Pixel 2 starts at byte 2 * 3 = 6, and its bytes lie blue, green, red. Gradient(2, 1) is red
    // 75, green 233 and blue 35, so a swapped order fails.
    const uint8_t* p = reader.RowAddress(1) + 6;
    EXPECT_EQ(p[0], platform::GetBValue(c));
    EXPECT_EQ(p[1], platform::GetGValue(c));
    EXPECT_EQ(p[2], platform::GetRValue(c));
}

}  // namespace

namespace {

// Every method against the palette it should use: each index is a colour of the result's table,
// the table holds that palette followed by black, and nearest-colour methods pick a nearest entry.
TEST(ReduceDriver, EveryMethodUsesItsPalette) {
    const platform::HPALETTE custom = platform::CreatePalette({{255, 255, 0, 0}, {0, 64, 128, 0}, {30, 30, 30, 0}});
    struct Case {
        TColorReduction method;
        int bits;
        size_t paletteSize;  // entries before the black fill
    };
    // Quantize gets 2 to the power of bits entries: 2, 16 or 256. The result is an 8-bit bitmap
    // even for 1 or 4 bits; just fewer entries are in use.
    const Case cases[] = {{TColorReduction::System20, 8, 20},    {TColorReduction::Halftone256, 8, 256},
                          {TColorReduction::SystemGray4, 8, 4},  {TColorReduction::Monochrome, 8, 2},
                          {TColorReduction::GrayScale, 8, 256},  {TColorReduction::Web216, 8, 216},
                          {TColorReduction::Quantize, 1, 2},     {TColorReduction::Quantize, 4, 16},
                          {TColorReduction::Quantize, 8, 256},   {TColorReduction::QuantizeSystem, 8, 256},
                          {TColorReduction::CustomPalette, 8, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << int(c.method) << " bits " << c.bits);
        TBitmap source = MakePicture(23, 19, TPixelFormat::pf32bit, Gradient);
        const auto result = ReduceBitmapColors(source, c.method, TDitherKind::None, c.bits, custom);
        ASSERT_EQ(result->Width(), 23);
        ASSERT_EQ(result->PixelFormat(), TPixelFormat::pf8bit);
        const auto& table = result->ColorTable();
        ASSERT_EQ(table.size(), 256u);
        for (size_t i = c.paletteSize; i < 256; ++i) EXPECT_EQ(platform::PaletteEntryColor(table[i]), 0) << i;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 23; ++x) {
                const int index = IndexAt(*result, x, y);
                ASSERT_LT(size_t(index), c.paletteSize);
                // These three choose by weighted sum or by level, not by distance. For pure green
                // 150 * 255 = 38250 is above 32512, so monochrome gives white, 510 away, though
                // black is 255 away.
                if (c.method == TColorReduction::Monochrome || c.method == TColorReduction::GrayScale ||
                    c.method == TColorReduction::Web216)
                    continue;
                // Sum of absolute differences, as the fast lookup measures (first miss of a key decides).
                const platform::TColor s = source.Pixel(x, y);
                auto distance = [&](const platform::TPaletteEntry& e) {
                    return std::abs(e.peRed - platform::GetRValue(s)) + std::abs(e.peGreen - platform::GetGValue(s)) +
                           std::abs(e.peBlue - platform::GetBValue(s));
                };
                int best = distance(table[0]);
                for (size_t i = 1; i < c.paletteSize; ++i) best = std::min(best, distance(table[i]));
                // The slack of 24, 8 per channel, is there because colours with the same cache key
                // share one answer, found for whichever of them came first.
                EXPECT_LE(distance(table[size_t(index)]), best + 3 * 8) << x << "," << y;
            }
    }
}

TEST(ReduceDriver, GreyAndMonochromeIndicesFollowTheirWeights) {
    TBitmap source = MakePicture(9, 4, TPixelFormat::pf24bit, Gradient);
    const TBitmap original(source);
    const auto grey = ReduceBitmapColors(source, TColorReduction::GrayScale, TDitherKind::None, 8, nullptr);
    const auto mono = ReduceBitmapColors(source, TColorReduction::Monochrome, TDitherKind::None, 8, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            const platform::TColor c = original.Pixel(x, y);
            // The weights add up to 256, so white gives 65280 / 256 = 255. Monochrome compares the
            // undivided sum with 32512 = 127 * 256: grey 127 hits it exactly and stays black,
            // while grey 128 gives 32768 and turns white.
            const int s = 77 * platform::GetRValue(c) + 150 * platform::GetGValue(c) + 29 * platform::GetBValue(c);
            EXPECT_EQ(IndexAt(*grey, x, y), s / 256);
            EXPECT_EQ(IndexAt(*mono, x, y), s > 32512 ? 1 : 0);
        }
}

TEST(ReduceDriver, QuantizeBitsOutsideOneToEightGiveAnEmptyResult) {
    // The picture itself is usable, so the bit count alone causes the empty result. Bad counts are
    // reported this way and not by an exception.
    for (int bits : {0, 9, -1, 31}) {
        TBitmap source = MakePicture(4, 4, TPixelFormat::pf24bit, Gradient);
        EXPECT_TRUE(ReduceBitmapColors(source, TColorReduction::Quantize, TDitherKind::None, bits, nullptr)->Empty())
            << bits;
    }
}

TEST(ReduceDriver, EveryDitherKindKeepsTheAverageColour) {
    // A flat colour between palette entries: diffusion mixes entries so the mean stays close.
    for (int k = int(TDitherKind::FloydSteinberg); k <= int(TDitherKind::Burkes); ++k) {
        const auto kind = TDitherKind(k);
        SCOPED_TRACE(k);
        TBitmap source = MakePicture(40, 40, TPixelFormat::pf24bit, [](int, int) { return RGB(100, 100, 100); });
        const auto result = ReduceBitmapColors(source, TColorReduction::Monochrome, kind, 8, nullptr);
        int white = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) white += IndexAt(*result, x, y);
        // Index 1 is white, so the sum counts white pixels. A mean of 100 needs about 627 of 1600,
        // and the tolerance allows 590 to 665. Without diffusion grey 100 would be black
        // everywhere and the mean 0.
        EXPECT_NEAR(white * 255.0 / 1600, 100.0, 6.0);
    }
}

}  // namespace
