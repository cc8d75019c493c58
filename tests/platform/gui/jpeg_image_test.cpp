/*
 * Encodes small JPEG pictures with known colours and checks what TJPEGImage makes of them: sizes,
 * pixels, errors and orientation. Lossy coding shifts colours, so those are compared within a
 * tolerance and sampled away from edges, while two decodes of the same data are compared exactly.
 * A scale target or a decode hint is set before loading, and the decoded bitmap is then smaller
 * although the image still reports its full size. The pixel limit and the decode hint are shared
 * beyond a single image, so the tests that change them also put them back.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>

#include "common/exif_jpeg.h"
#include "common/libjpeg_encode.h"
#include "platform/core/canvas.h"
#include "platform/core/decode_hint.h"
#include "platform/core/exceptions.h"
#include "platform/core/picture.h"
#include "platform/core/streams.h"
#include "platform/gui/jpeg_image.h"
#include "platform/gui/qt_image.h"

using namespace platform;

namespace {

// Four flat quadrants: red, green / blue, white.
TColor QuadrantColor(int x, int y, int w, int h) {
    // The halves follow from the size passed in, so the same function colours an 800 x 600
    // original and checks its 100 x 75 reduction.
    if (y < h / 2) return x < w / 2 ? clRed : clLime;
    return x < w / 2 ? clBlue : clWhite;
}

std::vector<uint8_t> QuadrantJpeg(int w, int h) {
    return test_util::EncodeJpeg(w, h, JCS_RGB, 3, [&](int x, int y, uint8_t* p) {
        const TColor c = QuadrantColor(x, y, w, h);
        p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
    });
}

// Lossy decoding: channels within a tolerance.
::testing::AssertionResult Near(TColor actual, TColor expected, int tolerance = 12) {
    // Compares the three colour bytes one by one and ignores the fourth. A difference equal to the
    // tolerance still passes.
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((actual >> shift) & 255) - int((expected >> shift) & 255)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "colour 0x" << actual << " is not near 0x" << expected;
    return ::testing::AssertionSuccess();
}

void ExpectQuadrants(const TBitmap& b) {
    const int w = b.Width(), h = b.Height();
    for (int qy : {0, 1})
        for (int qx : {0, 1}) {
            // Samples the middle of each quadrant, columns 16 and 48 for a width of 64, as far as
            // possible from the edges where the coding blurs colours into each other.
            const int x = (2 * qx + 1) * w / 4, y = (2 * qy + 1) * h / 4;
            EXPECT_TRUE(Near(b.Pixel(x, y), QuadrantColor(x, y, w, h))) << "at " << x << "," << y;
        }
}

}  // namespace

// The scale is a number of eighths, 8 being full size. The out sizes are those of the reduced
// picture, with fractions rounded up.
struct ScaleCase {
    int width, height, targetWidth, targetHeight;
    int scale, outWidth, outHeight;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// ScaleCase; without it a failing case would be shown as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " -> " << c.targetWidth << "x" << c.targetHeight;
}

class JpegScaleChoice : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(JpegScaleChoice, PicksTheSmallestScaleCoveringTheTarget) {
    const ScaleCase& c = GetParam();
    // Both sides have to reach the target. For 640 x 480 and 254 x 280, 4/8 is wide enough with
    // 320 columns but gives only 240 rows; 5/8 gives 400 x 300.
    const int m = TJPEGImage::ChooseScale(c.width, c.height, c.targetWidth, c.targetHeight);
    EXPECT_EQ(m, c.scale);
    // A fraction counts as a whole pixel: 500 rows at 5/8 are 312.5 and come out as 313. The
    // choice relies on the same rounding, as the table's 2025-wide case shows.
    EXPECT_EQ(TJPEGImage::ScaledSize(c.width, m), c.outWidth);
    EXPECT_EQ(TJPEGImage::ScaledSize(c.height, m), c.outHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JpegScaleChoice,
    ::testing::Values(ScaleCase{6000, 4000, 254, 280, 1, 750, 500},   // a camera picture into the preview
                      ScaleCase{4000, 6000, 254, 280, 1, 500, 750},   // upright
                      ScaleCase{1000, 500, 254, 280, 5, 625, 313},    // height decides, rounded up
                      ScaleCase{640, 480, 254, 280, 5, 400, 300},
                      ScaleCase{400, 300, 254, 280, 8, 400, 300},     // 7/8 gives 263 rows, too few
                      ScaleCase{200, 100, 254, 280, 8, 200, 100},     // smaller than the target: full size
                      ScaleCase{2025, 2240, 254, 280, 1, 254, 280},   // 253.1 rounds up to 254
                      ScaleCase{2024, 2240, 254, 280, 2, 506, 560},   // exactly 253: one step up
                      ScaleCase{6000, 4000, 0, 0, 8, 6000, 4000}));   // no target

TEST(JpegImage, DecodesAtFullSizeWithoutHint) {
    const std::vector<uint8_t> bytes = QuadrantJpeg(64, 48);
    TMemoryStream m(bytes);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(m);
    EXPECT_EQ(jpeg.Width(), 64);
    EXPECT_EQ(jpeg.Height(), 48);
    EXPECT_FALSE(jpeg.Empty());
    // Eight eighths: without a target nothing is reduced.
    EXPECT_EQ(jpeg.ScaleNumerator(), 8);
    ASSERT_NE(jpeg.Bitmap(), nullptr);
    const TBitmap& b = *jpeg.Bitmap();
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(b.Width(), 64);
    EXPECT_EQ(b.Height(), 48);
    ExpectQuadrants(b);
    // The fourth byte of a pixel is 0, as in every 32-bit bitmap.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) ASSERT_EQ(b.ScanLine(y)[4 * x + 3], 0) << x << "," << y;

    // Bytes handed over in memory are kept and saved as they were.
    TJPEGImage fromBytes;
    // Loading from memory keeps the file's bytes, so saving can return them exactly instead of
    // encoding the pixels again with further loss.
    fromBytes.LoadFromBytes(bytes.data(), bytes.size());
    TMemoryStream saved;
    fromBytes.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), bytes);
}

TEST(JpegImage, FromAStreamTheSamePixelsAndNoFileDataKept) {
    const std::vector<uint8_t> bytes = QuadrantJpeg(800, 600);
    // Target 0 means none. With 100 x 100 the 800 x 600 picture is reduced to 2/8, 200 x 150,
    // because 1/8 would give only 75 rows.
    for (int target : {0, 100}) {
        SCOPED_TRACE(target);
        TJPEGImage fromBytes, fromStream;
        // Both get the target before loading, so the two decodes are reduced alike and can be
        // compared.
        fromBytes.SetScaleTarget(target, target);
        fromStream.SetScaleTarget(target, target);
        fromBytes.LoadFromBytes(bytes.data(), bytes.size());
        TBytesStream stream(bytes.data(), int64_t(bytes.size()));
        fromStream.LoadFromStream(stream);
        ASSERT_NE(fromStream.Bitmap(), nullptr);
        EXPECT_EQ(fromStream.Width(), 800);
        EXPECT_EQ(fromStream.ScaleNumerator(), fromBytes.ScaleNumerator());
        // No tolerance here: the way the bytes arrive must not change a single pixel.
        EXPECT_EQ(ToQImage(*fromStream.Bitmap()), ToQImage(*fromBytes.Bitmap()));
        TMemoryStream saved;
        // An image read from a stream has its pixels but not the file's bytes, so saving raises an
        // error instead of writing something else.
        EXPECT_THROW(fromStream.SaveToStream(saved), EInvalidGraphicOperation);
    }
    // Cut short: decoded as far as the data goes, like the in-memory reader.
    const size_t half = bytes.size() / 2;
    // Half the file holds the headers and part of the picture. Both ways of loading must accept it
    // and agree, including on the area for which no data arrived.
    TJPEGImage cutBytes, cutStream;
    cutBytes.LoadFromBytes(bytes.data(), half);
    TBytesStream stream(bytes.data(), int64_t(half));
    cutStream.LoadFromStream(stream);
    ASSERT_NE(cutStream.Bitmap(), nullptr);
    EXPECT_EQ(ToQImage(*cutStream.Bitmap()), ToQImage(*cutBytes.Bitmap()));
}

TEST(JpegImage, ScaleTargetDecodesFewerPixelsButReportsFullSize) {
    TJPEGImage jpeg;
    jpeg.SetScaleTarget(100, 75);
    const std::vector<uint8_t> bytes = QuadrantJpeg(800, 600);
    jpeg.LoadFromBytes(bytes.data(), bytes.size());
    EXPECT_EQ(jpeg.Width(), 800);
    EXPECT_EQ(jpeg.Height(), 600);
    // One eighth of 800 x 600 is exactly 100 x 75, which just covers the target; a target one
    // pixel larger would need 2/8.
    EXPECT_EQ(jpeg.ScaleNumerator(), 1);
    ASSERT_NE(jpeg.Bitmap(), nullptr);
    EXPECT_EQ(jpeg.Bitmap()->Width(), 100);
    EXPECT_EQ(jpeg.Bitmap()->Height(), 75);
    ExpectQuadrants(*jpeg.Bitmap());

    // Drawing stretches the reduced pixels into the whole rectangle.
    TBitmap canvas(90, 70, TPixelFormat::pf32bit);
    canvas.Canvas().Brush.Color = clBlack;
    canvas.Canvas().FillRect(Rect(0, 0, 90, 70));
    // The rectangle is smaller than the canvas, leaving a black strip of 10 pixels at the right
    // and below, where the last two checks look for stray painting.
    canvas.Canvas().StretchDraw(Rect(0, 0, 80, 60), jpeg);
    // The drawn part is copied into a bitmap of its own, because ExpectQuadrants takes its sample
    // points from the size of the whole bitmap.
    const TBitmap drawn = [&] {
        TBitmap part(80, 60, TPixelFormat::pf32bit);
        StretchBlt(part, Rect(0, 0, 80, 60), canvas, Rect(0, 0, 80, 60), cmSrcCopy);
        return part;
    }();
    ExpectQuadrants(drawn);
    EXPECT_EQ(canvas.Pixel(85, 10), clBlack);
    EXPECT_EQ(canvas.Pixel(10, 65), clBlack);
}

// Shrinking a photo must drop lines, not AND them together: ANDing the
// neighbouring lines of a smooth gradient gives dark streaks.
TEST(JpegImage, ShrunkGradientKeepsItsColours) {
    // Red and green rise from top to bottom while blue falls, so a row taken from the wrong place,
    // or mixed from several, is off in all three channels.
    const std::vector<uint8_t> bytes = test_util::EncodeJpeg(64, 600, JCS_RGB, 3, [](int, int y, uint8_t* p) {
        p[0] = uint8_t(y * 255 / 599), p[1] = uint8_t(y * 200 / 599), p[2] = uint8_t(255 - y * 255 / 599);
    });
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(bytes.data(), bytes.size());
    TBitmap canvas(64, 97, TPixelFormat::pf32bit);
    canvas.Canvas().StretchDraw(Rect(0, 0, 64, 97), jpeg);
    for (int y = 0; y < 97; ++y) {
        // The source row under the middle of canvas row y, in whole numbers: row 0 gives 600 / 194
        // = 3 and row 96 gives 193 * 600 / 194 = 596.
        const int source = (2 * y + 1) * 600 / (2 * 97);
        const TColor expected = RGB(uint8_t(source * 255 / 599), uint8_t(source * 200 / 599), uint8_t(255 - source * 255 / 599));
        EXPECT_TRUE(Near(canvas.Pixel(32, y), expected)) << "row " << y;
    }
}

TEST(JpegImage, GrayscaleAndCmykComeOutAsRgb) {
    // Grayscale: a horizontal ramp.
    const std::vector<uint8_t> gray =
        test_util::EncodeJpeg(64, 16, JCS_GRAYSCALE, 1, [](int x, int, uint8_t* p) { p[0] = uint8_t(x * 4); });
    TJPEGImage g;
    g.LoadFromBytes(gray.data(), gray.size());
    ASSERT_NE(g.Bitmap(), nullptr);
    for (int x : {4, 30, 60}) {
        const TColor c = g.Bitmap()->Pixel(x, 8);
        // The channels must be exactly equal; a tolerance here would let a slight colour cast
        // pass. Only the brightness is compared loosely, and more tightly than usual, as a gentle
        // ramp loses little in coding.
        EXPECT_EQ(GetRValue(c), GetGValue(c));
        EXPECT_EQ(GetRValue(c), GetBValue(c));
        EXPECT_TRUE(Near(c, RGB(uint8_t(x * 4), uint8_t(x * 4), uint8_t(x * 4)), 6));
    }

    // CMYK as Adobe writes it (inverted): left half red ink-free of cyan,
    // right half 50 % black only.
    const std::vector<uint8_t> cmyk = test_util::EncodeJpeg(32, 16, JCS_CMYK, 4, [](int x, int, uint8_t* p) {
        // Amounts of cyan, magenta, yellow and black. Full magenta and yellow without cyan make
        // red.
        const uint8_t ink[2][4] = {{0, 255, 255, 0}, {0, 0, 0, 128}};
        // Inverted means that 255 stands for no ink, so red is stored as 255, 0, 0, 255. The
        // comparison gives 0 or 1 and picks the row for the left or right half.
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(255 - ink[x >= 16][i]);
    });
    TJPEGImage k;
    k.LoadFromBytes(cmyk.data(), cmyk.size());
    ASSERT_NE(k.Bitmap(), nullptr);
    EXPECT_TRUE(Near(k.Bitmap()->Pixel(6, 8), clRed));
    // Black ink of 128 out of 255 leaves 255 - 128 = 127 in each channel. Column 26, like 6 above,
    // keeps away from the edge at 16.
    EXPECT_TRUE(Near(k.Bitmap()->Pixel(26, 8), RGB(127, 127, 127)));
}

TEST(JpegImage, DamagedDataRaisesInvalidGraphicAndLeavesTheImageEmpty) {
    const std::vector<uint8_t> good = QuadrantJpeg(64, 48);
    const std::string text = "This is a plain text file, not a picture.\n";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"empty", {}},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"start marker only", {0xFF, 0xD8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TJPEGImage jpeg;
        // A good picture is loaded first, so the checks after the failure show that it is gone and
        // not merely that nothing was added.
        jpeg.LoadFromBytes(good.data(), good.size());
        ASSERT_FALSE(jpeg.Empty());
        TMemoryStream m(c.bytes);
        // Caught by hand because the message is examined too. ADD_FAILURE does not leave the test,
        // so the state of the image is checked even when no error came.
        try {
            jpeg.LoadFromStream(m);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        EXPECT_TRUE(jpeg.Empty());
        EXPECT_EQ(jpeg.Bitmap(), nullptr);
        EXPECT_EQ(jpeg.Width(), 0);
    }
}

TEST(JpegImage, TextFileIsNamedInTheLibraryMessage) {
    const std::string text = "hello";
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        FAIL() << "no error";
    } catch (const EInvalidGraphic& e) {
        // The text is libjpeg's own and has to reach the exception. Only its fixed beginning is
        // searched for, as the library adds the first two bytes it found.
        EXPECT_NE(std::string(e.what()).find("Not a JPEG file"), std::string::npos) << e.what();
    }
}

TEST(JpegImage, PictureCutShortStillDecodesWhatIsThere) {
    const std::vector<uint8_t> good = QuadrantJpeg(64, 48);
    // Cut inside the scan data, past its start-of-scan marker.
    size_t sos = 0;
    // Finds the marker FF DA that opens the scan data. Inside those data an FF byte is followed by
    // 00 or a restart marker, so compressed pixels cannot be mistaken for it.
    for (size_t i = 0; i + 1 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xDA) sos = i;
    ASSERT_GT(sos, 0u);
    TJPEGImage jpeg;
    // Keeps everything up to the marker and half of what follows, so the headers are whole and
    // only pixels are missing.
    jpeg.LoadFromBytes(good.data(), sos + (good.size() - sos) / 2);
    EXPECT_EQ(jpeg.Width(), 64);
    EXPECT_EQ(jpeg.Height(), 48);
    ASSERT_NE(jpeg.Bitmap(), nullptr);
    // Only the upper left quadrant is checked: its rows come first in the data, while those
    // further down may lie behind the cut.
    EXPECT_TRUE(Near(jpeg.Bitmap()->Pixel(16, 12), clRed));
}

TEST(JpegImage, PicturesAboveThePixelLimitAreRefused) {
    // The limit belongs to the class, not to one image, so the old value is kept and put back at
    // the end. The checks between are EXPECTs, which do not leave the test, so a failed one cannot
    // skip that.
    const int64_t saved = TJPEGImage::PixelLimit();
    TJPEGImage::SetPixelLimit(64 * 48 - 1);
    const std::vector<uint8_t> bytes = QuadrantJpeg(64, 48);
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.LoadFromBytes(bytes.data(), bytes.size()), EInvalidGraphic);
    // The limit itself is allowed: 64 * 48 = 3072 pixels are refused at 3071 and accepted at 3072,
    // here by the same object that has just failed.
    TJPEGImage::SetPixelLimit(64 * 48);
    EXPECT_NO_THROW(jpeg.LoadFromBytes(bytes.data(), bytes.size()));
    TJPEGImage::SetPixelLimit(saved);
}

TEST(JpegImage, PictureLoaderUsesExtensionAndDecodeHint) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString();
    const std::vector<uint8_t> bytes = QuadrantJpeg(800, 600);
    // The same bytes under three spellings of the extension, none of which may matter.
    for (const char* name : {"/a.jpg", "/b.JPEG", "/c.Jpg"}) WriteFileAtomically(base + name, bytes.data(), int64_t(bytes.size()));
    const std::string text = "not a picture";
    WriteFileAtomically(base + "/text.jpg", text.data(), int64_t(text.size()));

    for (const char* name : {"/a.jpg", "/b.JPEG", "/c.Jpg"}) {
        SCOPED_TRACE(name);
        TPicture full;
        full.LoadFromFile(base + name);
        auto* jpeg = dynamic_cast<TJPEGImage*>(full.Graphic());
        ASSERT_NE(jpeg, nullptr);
        EXPECT_EQ(jpeg->ScaleNumerator(), 8);
        EXPECT_EQ(full.Width(), 800);
    }
    {
        // The hint holds as long as this object lives. The braces end it before the last check,
        // which looks for a hint left behind.
        TDecodeHintScope hint(254, 280);
        EXPECT_TRUE(PictureDecodeHint().Active());
        TPicture reduced;
        reduced.LoadFromFile(base + "/a.jpg");
        auto* jpeg = dynamic_cast<TJPEGImage*>(reduced.Graphic());
        ASSERT_NE(jpeg, nullptr);
        // 3/8 would give 300 x 225, too few rows for 280, so 4/8 is the smallest scale that covers
        // the hint.
        EXPECT_EQ(jpeg->ScaleNumerator(), 4);  // 400 x 300
        EXPECT_EQ(jpeg->Bitmap()->Width(), 400);
        EXPECT_EQ(reduced.Width(), 800);
        EXPECT_EQ(reduced.Height(), 600);

        TPicture bad;
        // The extension leads to the JPEG reader, which then refuses the contents; the picture
        // must be left without a graphic instead of a half-loaded one.
        EXPECT_THROW(bad.LoadFromFile(base + "/text.jpg"), EInvalidGraphic);
        EXPECT_EQ(bad.Graphic(), nullptr);
    }
    EXPECT_FALSE(PictureDecodeHint().Active());
}

// EXIF orientation: the tag is found in either byte order, anything else counts as 1.
TEST(JpegOrientation, TheTagIsReadFromTheExifSegment) {
    using test_util::ExifOrientationData;
    for (bool big : {false, true})
        for (int o = 1; o <= 8; ++o) {
            // Orientations 1 to 8 in both byte orders, the low byte first (II) and the high byte
            // first (MM).
            const std::vector<uint8_t> d = ExifOrientationData(o, big);
            EXPECT_EQ(TJPEGImage::ExifOrientation(d.data(), d.size()), o) << o << (big ? " MM" : " II");
        }
    auto changed = [](const std::function<void(std::vector<uint8_t>&)>& change) {
        // Starts from a valid orientation 6, so a fault that went unnoticed would give 6 and not
        // the expected 1.
        std::vector<uint8_t> d = ExifOrientationData(6);
        change(d);
        return d;
    };
    // Offsets inside the data: header 6, TIFF header 8, entry count 2, then the entry.
    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"value 0", ExifOrientationData(0)},
        {"value 9", ExifOrientationData(9)},
        {"no Exif name", changed([](auto& d) { d[0] = 'X'; })},
        {"unknown byte order", changed([](auto& d) { d[6] = 'X'; })},
        {"not 42", changed([](auto& d) { d[8] = 43; })},
        {"another tag", changed([](auto& d) { d[16] = 0x13; })},
        {"type LONG", changed([](auto& d) { d[18] = 4; })},
        {"two values", changed([](auto& d) { d[20] = 2; })},
        {"IFD past the end", changed([](auto& d) { d[10] = 200; })},
        {"entry cut short", changed([](auto& d) { d.resize(24); })},
        {"no entries", changed([](auto& d) { d[14] = 0; })},
        {"empty", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TJPEGImage::ExifOrientation(c.data.data(), c.data.size()), 1) << c.name;
}

// A photo stored sideways with orientation 6 (turn 90 degrees clockwise to show): red on the
// left of the stored pixels is the top of the picture shown.
TEST(JpegOrientation, Orientation6IsShownUpright) {
    QImage stored(64, 32, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) stored.setPixel(x, y, qRgb(255, 0, 0));
    const std::vector<uint8_t> bytes = test_util::JpegWithOrientation(stored, 6);
    TMemoryStream m(bytes);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(m);
    EXPECT_EQ(jpeg.Orientation(), 6);
    // The sides are those of the picture shown: stored as 64 x 32, it is reported as 32 x 64.
    EXPECT_EQ(jpeg.Width(), 32);
    EXPECT_EQ(jpeg.Height(), 64);
    TBitmap shown(32, 64, TPixelFormat::pf32bit);
    shown.Canvas().StretchDraw(Rect(0, 0, 32, 64), jpeg);
    // After the turn red fills rows 0 to 31 and blue rows 32 to 63; the samples are the middles of
    // the two halves.
    EXPECT_TRUE(Near(shown.Pixel(16, 16), clRed));
    EXPECT_TRUE(Near(shown.Pixel(16, 48), clBlue));
}

// Every orientation shows what the toolkit's own reader shows when it turns the picture.
TEST(JpegOrientation, EveryOrientationAgreesWithTheToolkitReader) {
    // Eight flat blocks of 16 x 16 in a 4 x 2 grid, no two alike.
    const QRgb colours[8] = {qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),   qRgb(255, 255, 0),
                             qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0)};
    // Unlike blocks make a mirrored or wrongly turned picture differ from the right one, which a
    // symmetric pattern could hide.
    QImage stored(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) stored.setPixel(x, y, colours[(y / 16) * 4 + x / 16]);
    for (bool big : {false, true})
        for (int o = 1; o <= 8; ++o) {
            SCOPED_TRACE(std::to_string(o) + (big ? " MM" : " II"));
            const std::vector<uint8_t> bytes = test_util::JpegWithOrientation(stored, o, big);
            QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
            QBuffer buffer(&data);
            QImageReader reader(&buffer, "jpg");
            // The reader does not turn pictures unless asked to; without this line it would
            // deliver the stored position for each orientation.
            reader.setAutoTransform(true);
            const QImage expected = reader.read();
            ASSERT_FALSE(expected.isNull()) << reader.errorString().toStdString();

            TJPEGImage jpeg;
            jpeg.LoadFromBytes(bytes.data(), bytes.size());
            // These stop the test on a mismatch, because the loops below take their range from the
            // expected picture and use it to read the decoded one.
            ASSERT_EQ(jpeg.Width(), expected.width());
            ASSERT_EQ(jpeg.Height(), expected.height());
            ASSERT_NE(jpeg.Bitmap(), nullptr);
            const TBitmap& b = *jpeg.Bitmap();
            // Visits the middle of each block. Orientations 5 to 8 swap the sides, so the grid is
            // then 2 x 4 blocks, and the ranges follow the picture shown, not the stored one.
            for (int y = 8; y < expected.height(); y += 16)
                for (int x = 8; x < expected.width(); x += 16) {
                    const QRgb e = expected.pixel(x, y);
                    EXPECT_TRUE(Near(b.Pixel(x, y), RGB(uint8_t(qRed(e)), uint8_t(qGreen(e)), uint8_t(qBlue(e)))))
                        << "at " << x << "," << y;
                }
        }
}

// A reduced decode of a turned photo covers the target as the photo is shown: a 1000 x 300
// photo stored sideways is shown 300 x 1000, and 7/8 gives 263 x 875 for a 254 x 280 target
// (the stored sides would have asked for 8/8).
TEST(JpegOrientation, ScaleTargetIsOfThePictureShown) {
    QImage stored(1000, 300, QImage::Format_RGB32);
    // One flat colour is enough, as only sizes are checked.
    stored.fill(Qt::gray);
    const std::vector<uint8_t> bytes = test_util::JpegWithOrientation(stored, 6);
    TJPEGImage jpeg;
    jpeg.SetScaleTarget(254, 280);
    jpeg.LoadFromBytes(bytes.data(), bytes.size());
    // As shown, the width decides: 300 columns at 6/8 are 225, short of 254, and at 7/8 they are
    // 262.5, rounded up to 263.
    EXPECT_EQ(jpeg.ScaleNumerator(), 7);
    EXPECT_EQ(jpeg.Width(), 300);
    EXPECT_EQ(jpeg.Height(), 1000);
    ASSERT_NE(jpeg.Bitmap(), nullptr);
    // The reduced bitmap is already turned: its 263 columns come from the 300 stored rows and its
    // 875 rows from the 1000 stored columns.
    EXPECT_EQ(jpeg.Bitmap()->Width(), 263);
    EXPECT_EQ(jpeg.Bitmap()->Height(), 875);
}
