/*
 * Loads the program's built-in pictures and icon by name and checks their sizes, colours and
 * formats, and how each of the two loaders answers an unknown name.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "finder/picture/assets.h"
#include "platform/core/exceptions.h"
#include "platform/gui/icon.h"

using namespace platform;

TEST(Assets, FallbackPictureIsRedOnBlackAtPreviewSize) {
    const TBitmap bad = lumsift::LoadAssetBitmap("bad_file.bmp");
    EXPECT_EQ(bad.Width(), 254);
    EXPECT_EQ(bad.Height(), 280);
    EXPECT_EQ(bad.PixelFormat(), TPixelFormat::pf4bit);
    // Only black, red and the dark red shadow; both lines carry red.
    int redTop = 0, redBottom = 0;
    for (int y = 0; y < bad.Height(); ++y)
        for (int x = 0; x < bad.Width(); ++x) {
            const TColor c = bad.Pixel(x, y);
            // ASSERT rather than EXPECT, so a wrong picture stops at its first bad pixel instead
            // of reporting up to 71,120 of them.
            ASSERT_TRUE(c == clBlack || c == clRed || c == clMaroon) << x << "," << y;
            // Row 140 splits the 280 rows in half, one text line in each; each half must then hold
            // more than 254 * 280 / 20 = 3556 red pixels.
            if (c == clRed) ++(y < 140 ? redTop : redBottom);
        }
    EXPECT_GT(redTop, 254 * 280 / 20);
    EXPECT_GT(redBottom, 254 * 280 / 20);
    EXPECT_EQ(bad.Pixel(0, 0), clBlack);
    EXPECT_EQ(bad.Pixel(253, 279), clBlack);
}

TEST(Assets, ProductPictureAndProgramIcon) {
    const TBitmap product = lumsift::LoadAssetBitmap("product.bmp");
    EXPECT_EQ(product.Width(), 100);
    EXPECT_EQ(product.Height(), 100);

    const std::vector<uint8_t> png = lumsift::AssetBytes("lumsift.png");
    QImage image;
    ASSERT_TRUE(image.loadFromData(png.data(), int(png.size()), "PNG"));
    EXPECT_EQ(image.width(), 48);
    EXPECT_EQ(image.height(), 48);
    EXPECT_TRUE(image.hasAlphaChannel());

    const std::vector<uint8_t> ico = lumsift::AssetBytes("lumsift.ico");
    TIcon icon;
    icon.LoadFromBytes(ico.data(), ico.size());
    EXPECT_EQ(icon.EntryCount(), 4);
    EXPECT_EQ(icon.Width(), 32);
    EXPECT_EQ(icon.BitCount(), 32);
}

TEST(Assets, MissingNamesAreReported) {
    // The byte loader returns an empty vector for an unknown name while the bitmap loader throws,
    // so callers of AssetBytes have to test for empty.
    EXPECT_TRUE(lumsift::AssetBytes("no_such.bmp").empty());
    EXPECT_THROW(lumsift::LoadAssetBitmap("no_such.bmp"), EInvalidGraphic);
}
