// The toolkit-free PNG writer, read back by the toolkit's PNG reader.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/core/graphics.h"
#include "platform/core/png_format.h"

using namespace platform;

namespace {
// Saves bitmaps with the core PNG writer, loads the files with QImage and compares size,
// resolution and pixels. Pattern fills a bitmap row by row between NotifyChanging and
// NotifyChanged. The expected colours are read back from the bitmap with ReadPixels, not computed
// again, so what a palette does to the pattern does not count as a PNG error.
TBitmap Pattern(int width, int height, TPixelFormat format) {
    TBitmap b(width, height, format);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    TPixelWriter writer(b);
    b.NotifyChanging();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = uint32_t((x * 7 + y) & 255) | uint32_t((y * 3) & 255) << 8 | uint32_t((x ^ y) & 255) << 16;
        writer.Write(y, 0, width, row.data());
    }
    b.NotifyChanged();
    return b;
}
}  // namespace

TEST(PngFormat, TheToolkitReadsBackEveryPixelAndTheResolution) {
    QTemporaryDir dir;
    struct Case {
        int width, height;
        TPixelFormat format;
    } cases[] = {
        {1, 1, TPixelFormat::pf32bit},
        {5, 3, TPixelFormat::pf24bit},      // rows padded in the bitmap
        {254, 280, TPixelFormat::pf32bit},  // more than one stored block
        {300, 250, TPixelFormat::pf8bit},   // colours through the palette
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const TBitmap bitmap = Pattern(c.width, c.height, c.format);
        const std::string file = dir.filePath("out.png").toStdString();
        ASSERT_TRUE(SavePngFile(bitmap, file, 3780));
        const QImage read(QString::fromStdString(file));
        ASSERT_FALSE(read.isNull());
        ASSERT_EQ(read.size(), QSize(c.width, c.height));
        EXPECT_EQ(read.dotsPerMeterX(), 3780);
        EXPECT_EQ(read.dotsPerMeterY(), 3780);
        std::vector<uint32_t> row(static_cast<size_t>(c.width));
        // Counting the mismatches gives one failure per picture; an EXPECT per pixel could print
        // 75000 for the 300x250 case.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            ReadPixels(bitmap, y, 0, c.width, row.data());
            for (int x = 0; x < c.width; ++x) {
                const uint32_t v = row[size_t(x)];
                // Red is the low byte, so 0x030201 must read back as qRgb(1, 2, 3). qRgb sets
                // alpha to 255, so a pixel that is not opaque counts as wrong too.
                wrong += read.pixel(x, y) != qRgb(int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255));
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngFormat, FailsWhereNothingCanBeWritten) {
    QTemporaryDir dir;
    EXPECT_FALSE(SavePngFile(Pattern(4, 4, TPixelFormat::pf32bit), dir.filePath("no/such/folder.png").toStdString(), 3780));
    EXPECT_FALSE(SavePngFile(TBitmap(), dir.filePath("empty.png").toStdString(), 3780));
}
