#include <gtest/gtest.h>

#include "gif/gif_image.h"
#include "gif/gif_items.h"
#include "common/reduce_test_util.h"

using namespace tabulon;

namespace {

// Frames drawn for a palette display diffuse the web lookup's error: a flat grey between two
// web greys comes out as a mix of both whose mean is the grey.
TEST(DitheredFrameBitmap, FlatGreyMixesTheNeighbouringWebGreys) {
    TGIFImage image;
    image.PaintOptions = uint16_t((image.PaintOptions | poDither) & ~poDitherOnPaletteDisplay);
    platform::TBitmap picture(32, 24, platform::TPixelFormat::pf8bit);
    picture.SetColorTable({{90, 90, 90, 0}});
    TGIFSubImage& frame = *(*image.Frames)[image.Add(picture)];
    frame.FreeBitmap();  // drop the bitmap kept from the import
    platform::TBitmap* bitmap = frame.BuildBitmap();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->PixelFormat(), platform::TPixelFormat::pf8bit);
    int low = 0, high = 0, sum = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const platform::TColor c = bitmap->Pixel(x, y);
            low += c == platform::RGB(51, 51, 51);
            high += c == platform::RGB(102, 102, 102);
            sum += platform::GetRValue(c);
        }
    EXPECT_EQ(low + high, 32 * 24);
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 0);
    EXPECT_NEAR(sum / (32.0 * 24), 90.0, 2.0);
}

}  // namespace
