// TGIFImage: parsing into frames, drawing, palettes, the plain text
// extension, frame selection, streaming, assignment and every failure.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/error_of.h"
#include "common/run_program.h"
#include "finder/gif/gif_image.h"
#include "gif_test_util.h"
#include "platform/application.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/picture.h"
#include "platform/core/streams.h"
#include "platform/gui/canvas_text.h"

using test_util::ErrorOf;
using test_util::GifBuilder;
using test_util::Indices;
using test_util::ParseError;
using test_util::Rgb;
using lumsift::TGIFData;
using lumsift::TGIFImage;
using platform::TBitmap;
using platform::TColor;
using platform::TPixelFormat;

namespace {

// The tests lean on these positions: index 0 is black, 1 white, 2 red and 3 green, so a colour
// read from a drawn bitmap tells which index was painted. Four entries also give the "[0..3]" in
// the range messages and the 12 table bytes that the two-frame plain text case cuts away.
const std::vector<Rgb> kFour = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 128, 0}};

// Callers often pass a temporary vector, and the stream is local, so the image has to stand on its
// own once this returns. A GIF that fails to parse does not throw here; the message is found
// afterwards in ParseErrorText().
std::unique_ptr<TGIFImage> Load(const std::vector<uint8_t>& bytes) {
    auto image = std::make_unique<TGIFImage>();
    platform::TBytesStream s(bytes.data(), int64_t(bytes.size()));
    image->LoadFromStream(s);
    return image;
}

// The logical screen is stretched over the whole target without keeping its proportions, so pass w
// and h as exact multiples of the screen when comparing pixels. Whatever Draw raises passes
// through to the caller, which the failure tests rely on.
TBitmap Drawn(TGIFImage& image, int w, int h) {
    TBitmap target(w, h, TPixelFormat::pf32bit);
    image.Draw(target.Canvas(), platform::Rect(0, 0, w, h));
    return target;
}

// Gives n palette indices below mod, so mod must not exceed the size of the table used. The i / 5
// term shifts the pattern every five pixels: Ramp(12, 4) starts 0 3 2 1 0, then 0 3 2, so pixels
// put in the wrong place are likely to show up.
std::vector<uint8_t> Ramp(int n, int mod) {
    std::vector<uint8_t> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) p[size_t(i)] = uint8_t((i * 7 + i / 5) % mod);
    return p;
}

// The screen's depth is shared by the whole process. Restoring it in the destructor keeps it from
// leaking into later tests even when a failed ASSERT leaves the test early.
struct ScreenDepth {
    explicit ScreenDepth(int bits) : saved(platform::Screen().BitsPerPixel) { platform::Screen().BitsPerPixel = bits; }
    ~ScreenDepth() { platform::Screen().BitsPerPixel = saved; }
    int saved;
};

// ---- parsing ----

// "GIF" must come first; the version after it is not checked. A file whose first bytes are
// not a GIF signature (a JPEG named .gif, whose JFIF bytes would read as a 17994 x 17993 screen)
// is refused before its header is read.
TEST(GifImage, TheSignatureIsCheckedTheVersionIsNot) {
    const std::vector<uint8_t> pixels = Ramp(12, 4);
    for (const char* version : {"GIF87a", "GIF89a", "GIF12z"}) {
        SCOPED_TRACE(version);
        auto image = Load(GifBuilder(4, 3, kFour, version).Pixels(4, 3, pixels, 2).Trailer().Data());
        ASSERT_EQ(image->FrameCount(), 1);
        EXPECT_EQ(image->CurrentFrame(), 0);
        EXPECT_EQ(Indices(image->FrameBitmap(0)), pixels);
        // Index 2 of the global table comes back as red, with the flags byte zero.
        EXPECT_EQ(image->FrameBitmap(0).ColorTable()[2], (platform::TPaletteEntry{255, 0, 0, 0}));
    }
    // Read as a GIF header, bytes 6 to 9 would be the screen size, low byte first: 'J' 'F' is
    // 0x464A = 17994 and 'I' 'F' is 0x4649 = 17993. The zero width and height expected below show
    // that they were not taken as such.
    const std::vector<uint8_t> jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00};
    for (const std::vector<uint8_t>& bytes :
         {GifBuilder(4, 3, kFour, "JUNK!!").Pixels(4, 3, pixels, 2).Trailer().Data(), jfif}) {
        auto image = Load(bytes);
        EXPECT_EQ(image->FrameCount(), 0);
        EXPECT_EQ(image->Width(), 0);
        EXPECT_EQ(image->Height(), 0);
        EXPECT_EQ(image->ParseErrorText(), "Invalid GIF signature");
        // When the signature fails, asking for a frame repeats the parse error instead of
        // complaining about the frame number.
        EXPECT_EQ(test_util::ErrorOf([&] { image->FrameBitmap(0); }), "Invalid GIF signature");
    }
}

// What the full-size view plays by: each frame's delay, disposal and transparent index from
// the graphic control before it, the looping block's count, and which frames hold an image.
TEST(GifImage, FramesKeepTheirTimingAndTheFileItsLoopCount) {
    const std::vector<uint8_t> pixels(6, 1);
    const std::string netscape = "NETSCAPE2.0";
    const std::vector<uint8_t> id(netscape.begin(), netscape.end());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // -1 stands for a file without a looping block, which keeps it apart from a stored count
        // of 0. The count is read low byte first after the leading 1: {1, 2, 1} is 2 + 1 * 256 =
        // 258. The block of eleven 'X' has the same length as the NETSCAPE2.0 name, so matching by
        // length alone would wrongly give 5.
        int loop;
    } cases[] = {
        {"no looping block", GifBuilder(3, 2, kFour).Pixels(3, 2, pixels, 2).Trailer().Data(), -1},
        {"loop 0", GifBuilder(3, 2, kFour).Extension(0xFF, {id, {1, 0, 0}}).Pixels(3, 2, pixels, 2).Trailer().Data(), 0},
        {"loop 258", GifBuilder(3, 2, kFour).Extension(0xFF, {id, {1, 2, 1}}).Pixels(3, 2, pixels, 2).Trailer().Data(), 258},
        {"other application block", GifBuilder(3, 2, kFour).Extension(0xFF, {std::vector<uint8_t>(11, 'X'), {1, 5, 0}})
                                        .Pixels(3, 2, pixels, 2).Trailer().Data(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Load(c.bytes);
        ASSERT_EQ(image->FrameCount(), 1);
        EXPECT_EQ(image->Data().LoopCount, c.loop);
    }
    // The first argument is the packed byte: disposal sits from bit 2 up and bit 0 says that the
    // transparent index counts. 2 << 2 | 1 is disposal 2 with index 3 in force; 3 << 2 is disposal
    // 3 with the bit clear, so its index 0 must be reported as -1. The last control has no image
    // after it and still makes a third frame, one without an image.
    auto image = Load(GifBuilder(3, 2, kFour)
                          .Pixels(3, 2, pixels, 2)
                          .GraphicControl(2 << 2 | 1, 0x0107, 3)
                          .Pixels(3, 2, pixels, 2)
                          .GraphicControl(3 << 2, 0, 0)
                          .Trailer()
                          .Data());
    ASSERT_EQ(image->FrameCount(), 3);
    const auto& frames = *image->Data().Frames;
    struct Expected {
        int delay, disposal, transparent;
        // Tells a frame that holds a picture from one made up of extensions alone.
        bool image;
    } expected[] = {{0, 0, -1, true}, {0x0107, 2, 3, true}, {0, 3, -1, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].Delay, expected[i].delay);
        EXPECT_EQ(frames[i].Disposal, expected[i].disposal);
        EXPECT_EQ(frames[i].TransparentIndex, expected[i].transparent);
        EXPECT_EQ(frames[i].HasImage, expected[i].image);
    }
}

TEST(GifImage, EveryFrameIsDecodedAndTheFirstIsShown) {
    const std::vector<uint8_t> first(6, 2), second(6, 3);
    auto image = Load(GifBuilder(3, 2, kFour).Pixels(3, 2, first, 2).GraphicControl(0, 10, 0).Pixels(3, 2, second, 2)
                          .Trailer().Data());
    ASSERT_EQ(image->FrameCount(), 2);
    EXPECT_EQ(image->CurrentFrame(), 0);
    EXPECT_EQ(Indices(image->FrameBitmap(0)), first);
    EXPECT_EQ(Indices(image->FrameBitmap(1)), second);
    // Red is index 2, the fill of the first frame; the second frame would have given green.
    EXPECT_EQ(Drawn(*image, 3, 2).Pixel(1, 1), platform::RGB(255, 0, 0));
}

// A frame smaller than the screen, at an offset, with a transparent index: drawn at its place
// on the screen, uncovered and transparent pixels in the background colour (black without a
// global table), at 1x and at an exact 2x.
TEST(GifImage, FrameIsDrawnAtItsPlaceOnTheLogicalScreen) {
    const std::vector<uint8_t> pixels = {1, 3, 0, 3, 1, 1};  // 3 x 2; index 0 transparent
    struct Case {
        const char* name;
        bool global;
        TColor background;
    } cases[] = {{"global table", true, platform::RGB(255, 0, 0)}, {"local table only", false, platform::clBlack}};
    // Both cases store background index 2. With the global table that is red; with only a local
    // table the index has nothing to refer to and the background is black, although the local
    // table also has red at 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifBuilder b(6, 4, c.global ? kFour : std::vector<Rgb>{});
        b.Background(2).GraphicControl(1, 0, 0);
        b.Image(2, 1, 3, 2, c.global ? std::vector<Rgb>{} : kFour, false, 2, test_util::EncodeLiterals(2, pixels));
        auto image = Load(b.Trailer().Data());
        ASSERT_EQ(image->FrameCount(), 1);
        // Slot 0 holds the background colour instead of the table's black, because index 0 is the
        // transparent one.
        const TColor colors[4] = {c.background, platform::RGB(255, 255, 255), platform::RGB(255, 0, 0),
                                  platform::RGB(0, 128, 0)};
        // The frame covers x 2 to 4 and y 1 to 2 of the 6 x 4 screen; anything else is background.
        // Inside, (3, 2) maps to (2 - 1) * 3 + 3 - 2 = 4, where the index is 1, so white is
        // expected.
        auto expected = [&](int x, int y) {
            if (x < 2 || x >= 5 || y < 1 || y >= 3) return c.background;
            return colors[pixels[size_t((y - 1) * 3 + x - 2)]];
        };
        // At scale 2 each screen pixel must fill a 2 x 2 block exactly: target pixel (7, 4) is
        // compared with screen pixel (3, 2). Blending between neighbours would count as wrong.
        for (int scale : {1, 2}) {
            const TBitmap target = Drawn(*image, 6 * scale, 4 * scale);
            // Mismatches are counted and checked once, so a misplaced frame gives one failure for
            // each scale instead of one for each pixel.
            int wrong = 0;
            for (int y = 0; y < 4 * scale; ++y)
                for (int x = 0; x < 6 * scale; ++x) wrong += target.Pixel(x, y) != expected(x / scale, y / scale);
            EXPECT_EQ(wrong, 0) << "scale " << scale;
        }
    }
}

// A frame reaching beyond the screen is cut at the screen's edge; a background index beyond the
// global table gives black.
TEST(GifImage, FrameBeyondTheScreenIsClipped) {
    // The 4 x 3 frame starts at (1, 1) on a 3 x 2 screen, so of its 12 white pixels just (1, 1)
    // and (2, 1) can be seen. Background index 7 lies past the four table entries.
    auto image = Load(GifBuilder(3, 2, kFour).Background(7).Image(1, 1, 4, 3, {}, false, 2,
                                                                 test_util::EncodeLiterals(2, std::vector<uint8_t>(12, 1)))
                          .Trailer()
                          .Data());
    const TBitmap target = Drawn(*image, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.Pixel(x, y), x >= 1 && y >= 1 ? platform::RGB(255, 255, 255) : platform::clBlack)
                << x << "," << y;
}

TEST(GifImage, ExtensionsAfterTheLastImageMakeAnEmptyFrame) {
    // The comment block follows the image, so it opens a second frame that the trailer then
    // closes. That frame has an empty bitmap, and the current frame stays at 0.
    auto image = Load(GifBuilder(2, 1, kFour).Pixels(2, 1, {1, 2}, 2).Extension(0xFE, {{'h', 'i'}}).Trailer().Data());
    ASSERT_EQ(image->FrameCount(), 2);
    EXPECT_TRUE(image->FrameBitmap(1).Empty());
    EXPECT_EQ(image->CurrentFrame(), 0);
}

TEST(GifImage, AllExtensionKindsAreReadAndSkipped) {
    // Extensions standing before an image belong to that image's frame, so four of them still
    // leave one frame. 0x42 is a label the format does not define: its sub-blocks must be stepped
    // over by their lengths for the image behind them to be found.
    auto image = Load(GifBuilder(2, 1, kFour)
                          .Extension(0xFF, {{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, {1, 0, 0}})
                          .Extension(0xFE, {{'a'}, {'b', 'c'}})
                          .Extension(0x42, {{1, 2, 3}, {4}})
                          .GraphicControl(1, 5, 1)
                          .Pixels(2, 1, {3, 1}, 2)
                          .Trailer()
                          .Data());
    ASSERT_EQ(image->FrameCount(), 1);
    // Index 1 is marked transparent by the graphic control but stays in the bitmap as it is;
    // transparency matters when drawing, not in the stored indices.
    EXPECT_EQ(Indices(image->FrameBitmap(0)), (std::vector<uint8_t>{3, 1}));
}

TEST(GifImage, InterlacedImageRowsAreInPlace) {
    const std::vector<uint8_t> rows = {1, 2, 3, 1, 2};  // row r has index rows[r]
    std::vector<uint8_t> stream;
    // Interlacing sends rows 0, 8, ... first, then 4, 12, ..., then 2, 6, ..., then the odd ones;
    // with five rows that is 0, 4, 2, 1, 3. The stream therefore carries row values 1 2 3 2 1, and
    // a decoder that kept them in arrival order would differ from 1 2 3 1 2 in the last two rows.
    for (int r : {0, 4, 2, 1, 3}) stream.insert(stream.end(), 3, rows[size_t(r)]);
    auto image = Load(GifBuilder(3, 5, kFour).Pixels(3, 5, stream, 2, {}, true).Trailer().Data());
    std::vector<uint8_t> expected;
    for (uint8_t v : rows) expected.insert(expected.end(), 3, v);
    EXPECT_EQ(Indices(image->FrameBitmap(0)), expected);
}

TEST(GifImage, LocalTableWinsOverGlobal) {
    // The local table has two entries against four in the global one, so both the table's size and
    // the colour of index 1 (white in the global table) show which table was used.
    auto image = Load(GifBuilder(1, 1, kFour).Pixels(1, 1, {1}, 2, {{9, 8, 7}, {6, 5, 4}}).Trailer().Data());
    EXPECT_EQ(image->FrameBitmap(0).ColorTable().size(), 2u);
    EXPECT_EQ(Drawn(*image, 1, 1).Pixel(0, 0), platform::RGB(6, 5, 4));
}

// ---- palettes ----

TEST(GifPalette, SixteenColoursOnAPaletteDisplayUseTheSystemColours) {
    const std::vector<Rgb> table = test_util::GrayTable(16);
    // The system colours replace the file's own when two conditions meet: the display has at most
    // 8 bits, and the table has exactly 16 entries. The cases with 24 and 32 bits, and those with
    // 8 and 256 entries, each break one of them.
    struct Case {
        int bits;
        int entries;
        bool system;
    } cases[] = {{32, 16, false}, {24, 16, false}, {8, 16, true}, {4, 16, true}, {8, 256, false}, {8, 8, false}};
    const std::vector<platform::TPaletteEntry>& stock = platform::DefaultPalette()->Entries;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.entries) + " entries");
        // Must be set before loading and stay in force while the colour table is read.
        ScreenDepth depth(c.bits);
        const std::vector<Rgb> colours = test_util::GrayTable(c.entries);
        auto image = Load(GifBuilder(2, 1, colours).Pixels(2, 1, {0, 15}, 8).Trailer().Data());
        const auto& ct = image->FrameBitmap(0).ColorTable();
        ASSERT_EQ(int(ct.size()), c.entries);
        for (int i = 0; i < c.entries; ++i) {
            platform::TPaletteEntry want{colours[size_t(i)].r, colours[size_t(i)].g, colours[size_t(i)].b, 0};
            if (c.system) {
                // The sixteen colours are the first eight and the last eight entries of the
                // default palette. With 20 entries, i = 7 takes entry 7, i = 8 takes 20 - 16 + 8 =
                // 12 and i = 15 takes 19.
                want = stock[size_t(i < 8 ? i : int(stock.size()) - 16 + i)];
                // The stock entries may carry flags, while the frame's table is expected with zero
                // there.
                want.peFlags = 0;
            }
            EXPECT_EQ(ct[size_t(i)], want) << i;
        }
    }
}

// ---- plain text ----

struct MessageCapture {
    MessageCapture() {
        platform::Application().OnMessageBox = [this](const std::string& text, const std::string&,
                                                      platform::TMsgDlgType, unsigned) {
            messages.push_back(text);
            return int(platform::mrOk);
        };
    }
    ~MessageCapture() { platform::Application().OnMessageBox = nullptr; }
    std::vector<std::string> messages;
};

// Builds a plain text extension: a 12-byte head, then one sub-block for each line. Positions and
// sizes are split low byte first, so a width of 300 becomes 0x2C 0x01. The cells are fixed at 8 x
// 14 pixels. A GIF sub-block carries at most 255 bytes, so keep lines shorter than that. The
// result still has the builder's file header in front, which WithPlainText removes.
std::vector<uint8_t> PlainText(int left, int top, int width, int height, uint8_t fg, uint8_t bg,
                               const std::vector<std::string>& lines) {
    std::vector<uint8_t> head = {uint8_t(left), uint8_t(left >> 8), uint8_t(top),   uint8_t(top >> 8),
                                 uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
                                 8,             14,                  fg,           bg};
    std::vector<std::vector<uint8_t>> blocks = {head};
    for (const auto& l : lines) blocks.emplace_back(l.begin(), l.end());
    std::vector<uint8_t> out;
    GifBuilder b(0, 0, {});
    return b.Extension(0x01, blocks).Data();
}

// Puts the text before a 60 x 20 image filled with index 0, both in one frame. Because the image
// is all zeros, any other index found in the frame's bitmap was put there by the text.
std::vector<uint8_t> WithPlainText(const std::vector<uint8_t>& extension, const std::vector<Rgb>& table) {
    GifBuilder b(60, 20, table);
    // The header is 13 bytes, 6 of signature and 7 of screen description; no table follows, since
    // PlainText builds with an empty one.
    std::vector<uint8_t> ext(extension.begin() + 13, extension.end());  // drop the builder's header
    return b.Bytes(ext).Pixels(60, 20, std::vector<uint8_t>(1200, 0), 2).Trailer().Data();
}

TEST(GifPlainText, DrawsTheFirstLineInTheTableColoursInsideTheGrid) {
    MessageCapture capture;
    // The grid is 30 x 14 at (2, 3), so it covers x 2 to 31 and y 3 to 16: one row of cells, 14
    // pixels high. "WW" takes two of them, 16 pixels wide.
    auto image = Load(WithPlainText(PlainText(2, 3, 30, 14, 1, 2, {"WW", "second"}), kFour));
    ASSERT_EQ(image->FrameCount(), 1);
    const TBitmap& b = image->FrameBitmap(0);
    // Pixels inside the grid are counted by index, outside it just those that are not 0. How many
    // pixels a glyph covers depends on the font, so the test asks for some of each colour and not
    // for an exact number.
    int inside[4] = {}, outside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const int v = b.ScanLine(y)[x];
            if (x >= 2 && x < 32 && y >= 3 && y < 17)
                ++inside[v];
            else
                outside += v != 0;
        }
    EXPECT_GT(inside[1], 0);  // foreground
    EXPECT_GT(inside[2], 0);  // opaque background
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(capture.messages.empty());
}

// The error goes to the owner's handler, never to the application's error display (which would
// open a dialog even without a display), also in a later frame.
TEST(GifPlainText, ColourIndexOutsideTheTableGoesToTheHandlerAndTheFrameIsKept) {
    struct Case {
        uint8_t fg, bg;
        std::string message;
    } cases[] = {{9, 1, "Index 9 out of range [0..3]"}, {1, 4, "Index 4 out of range [0..3]"}};
    for (const Case& c : cases) {
        for (bool later : {false, true}) {
            SCOPED_TRACE(c.message + (later ? " in frame 1" : " in frame 0"));
            MessageCapture capture;
            std::vector<std::string> reported;
            // The handler is shared by the process and refers to the local list of messages. It is
            // put back right after loading, before any ASSERT could leave the loop with the
            // handler still pointing at a list that is gone.
            const lumsift::TGIFErrorHandler saved =
                lumsift::SetGIFErrorHandler([&](const std::exception& e) { reported.push_back(e.what()); });
            std::vector<uint8_t> bytes = WithPlainText(PlainText(0, 0, 60, 20, c.fg, c.bg, {"text"}), kFour);
            if (later) {
                // Makes a two-frame file out of two one-frame files: the first keeps its header,
                // table and image, and the second adds its extension and image. The trailer has to
                // go and be added again at the very end, or the joined file would end with two.
                bytes.pop_back();  // the trailer
                GifBuilder first(60, 20, kFour);
                // Filled with index 2, so that frame 0 cannot be mistaken for frame 1, which is
                // all zeros.
                first.Pixels(60, 20, std::vector<uint8_t>(1200, 2), 2);
                std::vector<uint8_t> head = first.Data();
                // 13 bytes of header and screen description plus 4 entries of 3 bytes each; the
                // first file already supplies the same ones.
                bytes.erase(bytes.begin(), bytes.begin() + 13 + 12);  // screen and global table
                head.insert(head.end(), bytes.begin(), bytes.end());
                head.push_back(0x3B);
                bytes = head;
            }
            auto image = Load(bytes);
            lumsift::SetGIFErrorHandler(saved);
            ASSERT_EQ(image->FrameCount(), later ? 2 : 1);
            EXPECT_EQ(image->CurrentFrame(), 0);
            // The image's pixels survive and nothing of the text is drawn, not even the background
            // when just one of the two colours is bad.
            EXPECT_EQ(Indices(image->FrameBitmap(later ? 1 : 0)), std::vector<uint8_t>(1200, 0));
            EXPECT_EQ(reported, std::vector<std::string>{c.message});
            EXPECT_TRUE(capture.messages.empty());
        }
    }
}

TEST(GifPlainText, NoLinesDrawsNothing) {
    MessageCapture capture;
    // Both colours are valid here, so the untouched zeros come from the missing lines: without
    // text the grid's background is not filled either.
    auto image = Load(WithPlainText(PlainText(0, 0, 60, 20, 1, 2, {}), kFour));
    EXPECT_EQ(Indices(image->FrameBitmap(0)), std::vector<uint8_t>(1200, 0));
}

// ---- failures ----

struct FailureCase {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string parseError;
    int frames;      // completed before the error
    int width;       // logical width reported
    std::string drawError;
};

// Lets googletest print a failing parameter by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

// Takes its own copy, so the caller's bytes stay whole for the next case. drop must not exceed the
// size: the subtraction is unsigned and would wrap to a huge length.
std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t drop) {
    v.resize(v.size() - drop);
    return v;
}

// The draw error depends on how far the parser came. A failure in the header or the global table
// is repeated when drawing. Past those, the screen is known but no frame is current, so drawing
// complains about frame -1 and the range of completed frames: (0..0) after one frame, (0..-1)
// after none.
std::vector<FailureCase> FailureCases() {
    const std::vector<uint8_t> one = GifBuilder(2, 1, kFour).Pixels(2, 1, {1, 2}, 2).Trailer().Data();
    // With code size 2, clear is 4, end is 5 and the first free code is 6. The first code after a
    // clear adds no entry, so after 1 the next free code is still 6. Code 6 would be legal there;
    // 7 is one beyond it.
    test_util::CodeWriter above(2);
    above.Clear().Code(1).Raw(7, 3).End();
    // Dropping one byte of the small file takes just the trailer, so its frame counts as
    // completed; dropping four reaches into the image data, so it does not. CutInHeader has both
    // width bytes (100, 0) and reports 100, while CutInWidth has one of them and reports 0.
    // HugeFrame asks for 65535 * 65535 pixels, over 4 billion, with a few bytes of data behind it.
    return {
        {"SeparatorZero", GifBuilder(2, 1, kFour).Pixels(2, 1, {1, 2}, 2).Byte(0).Data(),
         "Invalid GIF format seperator: $0", 1, 2, "Invalid frame number -1 (0..0)"},
        {"SeparatorAB", GifBuilder(2, 1, kFour).Byte(0xAB).Data(), "Invalid GIF format seperator: $AB", 0, 2,
         "Invalid frame number -1 (0..-1)"},
        {"NoTrailer", Cut(one, 1), "Stream read error", 1, 2, "Invalid frame number -1 (0..0)"},
        {"CutInExtension", GifBuilder(2, 1, kFour).Byte(0x21).Byte(0xFE).Byte(5).Byte('a').Data(),
         "Stream read error", 0, 2, "Invalid frame number -1 (0..-1)"},
        {"CutInImageData", Cut(one, 4), "Stream read error", 0, 2, "Invalid frame number -1 (0..-1)"},
        {"CutInDescriptor", GifBuilder(2, 1, kFour).Byte(0x2C).Word(0).Data(), "Stream read error", 0, 2,
         "Invalid frame number -1 (0..-1)"},
        // The logical screen was read before the table.
        {"CutInGlobalTable", Cut(GifBuilder(2, 1, kFour).Data(), 2), "Stream read error", 0, 2, "Stream read error"},
        // The width was read before the cut.
        {"CutInHeader", {'G', 'I', 'F', '8', '9', 'a', 100, 0, 100}, "Stream read error", 0, 100, "Stream read error"},
        {"CutInWidth", {'G', 'I', 'F', '8', '9', 'a', 100}, "Stream read error", 0, 0, "Stream read error"},
        {"Nothing", {}, "Stream read error", 0, 0, "Stream read error"},
        {"CodeSize1", GifBuilder(2, 1, kFour).Image(0, 0, 2, 1, {}, false, 1, {0x0D, 0x0B}).Trailer().Data(),
         "Invalid LZW Code Size: 1", 0, 2, "Invalid frame number -1 (0..-1)"},
        {"CodeSize10", GifBuilder(2, 1, kFour).Image(0, 0, 2, 1, {}, false, 10, {0, 4, 0}).Trailer().Data(),
         "Invalid LZW Code Size: 10", 0, 2, "Invalid frame number -1 (0..-1)"},
        {"CodeAboveNextFree",
         GifBuilder(2, 1, kFour).Pixels(2, 1, {1, 2}, 2).Image(0, 0, 2, 1, {}, false, 2, above.Bytes()).Trailer().Data(),
         "Invalid stream format", 1, 2, "Invalid frame number -1 (0..0)"},
        {"HugeFrame", GifBuilder(2, 1, kFour).Image(0, 0, 65535, 65535, {}, false, 2, {0x0C, 0x0A}).Trailer().Data(),
         "Out of system resources", 0, 2, "Invalid frame number -1 (0..-1)"},
    };
}

class GifFailure : public ::testing::TestWithParam<FailureCase> {};

// Loading must not throw, yet no frame is current afterwards, even when one was completed before
// the error. Completed frames are still counted.
TEST_P(GifFailure, LoadsButCannotBeDrawn) {
    const FailureCase& c = GetParam();
    EXPECT_EQ(ParseError(c.bytes), c.parseError);
    std::unique_ptr<TGIFImage> image;
    ASSERT_NO_THROW(image = Load(c.bytes));
    EXPECT_EQ(image->CurrentFrame(), -1);
    EXPECT_EQ(image->FrameCount(), c.frames);
    EXPECT_EQ(image->Width(), c.width);
    EXPECT_EQ(ErrorOf([&] { Drawn(*image, 4, 4); }), c.drawError);
    // A failed draw must leave the image as it was, so a second attempt gives the same message.
    EXPECT_EQ(ErrorOf([&] { Drawn(*image, 4, 4); }), c.drawError);  // every time
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores. The Gif prefix keeps these tests apart from the plain TEST that also uses the
// GifFailure name.
INSTANTIATE_TEST_SUITE_P(Gif, GifFailure, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return info.param.name; });

TEST(GifFailure, FramesBeyondTheMemoryLimitAreRefused) {
    const int64_t saved = lumsift::FrameMemoryLimit();
    // The limit covers the frames together: one 8 x 8 frame takes 64 bytes at a byte a pixel and
    // fits in 100, the second would bring the total to 128 and is refused.
    lumsift::SetFrameMemoryLimit(100);
    const auto bytes = GifBuilder(8, 8, kFour).Pixels(8, 8, Ramp(64, 4), 2).Pixels(8, 8, Ramp(64, 4), 2).Trailer().Data();
    const std::string error = ParseError(bytes);
    auto image = Load(bytes);
    // The limit is process-wide, so it is restored before the checks; both the parse and the load
    // above had to run under the low one.
    lumsift::SetFrameMemoryLimit(saved);
    EXPECT_EQ(error, "Out of system resources");
    EXPECT_EQ(image->FrameCount(), 1);
    // The frame that fitted can still be read after the error.
    EXPECT_EQ(Indices(image->FrameBitmap(0)), Ramp(64, 4));
}

// ---- frames ----

TEST(GifFrames, FrameBitmapsRefuseChanges) {
    auto image = Load(GifBuilder(3, 2, kFour).Pixels(3, 2, Ramp(6, 4), 2).Trailer().Data());
    TBitmap& b = image->FrameBitmap(0);
    const TBitmap other(1, 1, TPixelFormat::pf8bit);
    // Covers the bitmap's own setters as well as drawing through its canvas. Each change must be
    // refused before it touches anything: the checks after the loop expect the same pixels, width
    // and table.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"SetPixel", [&] { b.SetPixel(0, 0, platform::clWhite); }},
        {"SetSize", [&] { b.SetSize(1, 1); }},
        {"SetWidth", [&] { b.SetWidth(9); }},
        {"SetPixelFormat", [&] { b.SetPixelFormat(TPixelFormat::pf24bit); }},
        {"SetColorTable", [&] { b.SetColorTable({}); }},
        {"Assign", [&] { b.Assign(other); }},
        {"FillRect", [&] { b.Canvas().FillRect(platform::Rect(0, 0, 3, 2)); }},
        {"TextOut", [&] { TextOut(b.Canvas(), 0, 0, "x"); }},
    };
    for (const auto& [name, change] : changes)
        EXPECT_EQ(ErrorOf(change), "Cannot modify TGIFFrame bitmap") << name;
    EXPECT_EQ(Indices(b), Ramp(6, 4));
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.ColorTable().size(), 4u);
}

TEST(GifFrames, FrameBitmapIndexOutsideTheFramesFails) {
    auto image = Load(GifBuilder(1, 1, kFour).Pixels(1, 1, {1}, 2).Pixels(1, 1, {2}, 2).Trailer().Data());
    // -1 lies below the range and 2 is the number of frames, one past the last valid index. Unlike
    // SelectFrame, FrameBitmap does not clamp.
    for (int i : {-1, 2, 100})
        EXPECT_EQ(ErrorOf([&] { image->FrameBitmap(i); }),
                  "Invalid frame number " + std::to_string(i) + " (0..1)");
}

TEST(GifFrames, SelectFrameClampsAndSignalsChanges) {
    auto image = Load(GifBuilder(1, 1, kFour).Pixels(1, 1, {1}, 2).Pixels(1, 1, {2}, 2).Pixels(1, 1, {3}, 2)
                          .Trailer().Data());
    int changes = 0;
    // Set after loading, so that the count starts with the first SelectFrame.
    image->OnChange = [&](platform::TGraphic&) { ++changes; };
    struct Step {
        int index, current, changes;
    } steps[] = {{0, 0, 0}, {2, 2, 1}, {7, 2, 1}, {-4, 0, 2}, {1, 1, 3}, {1, 1, 3}};
    for (const Step& s : steps) {
        image->SelectFrame(s.index);
        EXPECT_EQ(image->CurrentFrame(), s.current) << s.index;
        EXPECT_EQ(changes, s.changes) << s.index;
    }
    EXPECT_EQ(Drawn(*image, 1, 1).Pixel(0, 0), platform::RGB(255, 0, 0));  // frame 1 holds index 2
}

// ---- streams ----

TEST(GifStreams, LoadKeepsTheBytesFromThePositionAndSaveWritesThem) {
    // The byte 0x55 comes after the trailer. It is not part of the picture but must be saved
    // again, because the image keeps what it was given and does not encode the file anew.
    const auto gif = GifBuilder(2, 1, kFour).Pixels(2, 1, {1, 2}, 2).Trailer().Byte(0x55).Data();
    std::vector<uint8_t> input = {9, 9, 9};
    input.insert(input.end(), gif.begin(), gif.end());
    platform::TMemoryStream in(input);
    // Skips the three foreign bytes; had loading started at 0, the signature check would have
    // failed.
    in.SetPosition(3);
    TGIFImage image;
    image.LoadFromStream(in);
    EXPECT_FALSE(image.Empty());
    EXPECT_EQ(image.FrameCount(), 1);
    platform::TMemoryStream out;
    image.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), gif);
}

// From a file the bytes are mapped, not read: what follows the position is kept and saved,
// and a huge file that is no GIF fails without being loaded into memory.
TEST(GifStreams, AFileIsMappedFromItsPosition) {
    const auto gif = GifBuilder(2, 1, kFour).Pixels(2, 1, {1, 2}, 2).Trailer().Data();
    // The random number keeps test runs going on at the same time from using the same file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("lumsift_gif_map_test_" + std::to_string(std::random_device{}()) + ".gif");
    {
        std::ofstream out(path, std::ios::binary);
        out.write("abc", 3);
        out.write(reinterpret_cast<const char*>(gif.data()), std::streamsize(gif.size()));
    }
    TGIFImage image;
    {
        platform::TFileStream in(path.string(), platform::fmOpenRead);
        in.SetPosition(3);
        image.LoadFromStream(in);
        // The stream ends up at its end, just as if the bytes had been read.
        EXPECT_EQ(in.Position(), in.Size());
    }
    // The stream is closed and the file's name is gone before the image is used, so the image has
    // to hold the bytes by itself. On Linux a mapping outlives both.
    std::filesystem::remove(path);
    EXPECT_EQ(image.FrameCount(), 1);
    platform::TMemoryStream out;
    image.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), gif);
}

TEST(GifStreams, AHugeFileThatIsNoGifIsNotLoadedIntoMemory) {
    // The second number in /proc/self/statm is the memory the process has resident, in pages;
    // multiplied by the page size it gives bytes.
    const auto resident = [] {
        std::ifstream statm("/proc/self/statm");
        int64_t pages = 0, residentPages = 0;
        statm >> pages >> residentPages;
        return residentPages * int64_t(sysconf(_SC_PAGESIZE));
    };
    const auto path = std::filesystem::temp_directory_path() /
                      ("lumsift_gif_huge_test_" + std::to_string(std::random_device{}()) + ".gif");
    {
        std::ofstream out(path, std::ios::binary);
        out << "This is plain text, not a picture.";
    }
    // Extends the short text to 1 GiB with a hole. The file's length is what matters: reading it
    // whole would make about that much memory resident.
    std::filesystem::resize_file(path, uintmax_t(1) << 30);  // sparse: no disk space taken
    // The picture picks its graphic class by the file's extension, so the format has to be
    // registered before loading.
    lumsift::RegisterGifFormat();
    const int64_t before = resident();
    platform::TPicture picture;
    picture.LoadFromFile(path.string());
    const int64_t after = resident();
    std::filesystem::remove(path);
    auto* image = dynamic_cast<TGIFImage*>(picture.Graphic());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->FrameCount(), 0);
    EXPECT_FALSE(image->ParseErrorText().empty());
    // 64 MiB leaves room for whatever else the process allocates meanwhile and is still far below
    // the 1 GiB of the file.
    EXPECT_LT(after - before, int64_t(64) << 20);
}

TEST(GifStreams, EmptyImage) {
    TGIFImage image;
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.CurrentFrame(), -1);
    EXPECT_EQ(image.FrameCount(), 0);
    platform::TMemoryStream out;
    // Saving to a stream needs data, but WriteData accepts an empty image and writes a count of
    // zero in four bytes.
    EXPECT_EQ(ErrorOf([&] { image.SaveToStream(out); }), "No GIF data");
    image.WriteData(out);
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(GifStreams, ReadDataAndWriteDataRoundTrip) {
    const auto gif = GifBuilder(2, 1, kFour).Pixels(2, 1, {3, 2}, 2).Trailer().Data();
    TGIFImage a;
    {
        platform::TBytesStream s(gif.data(), int64_t(gif.size()));
        a.LoadFromStream(s);
    }
    platform::TMemoryStream stream;
    a.WriteData(stream);
    // WriteData puts a 4-byte count before the GIF, so ReadData can stop at the right place with
    // other data behind it. The size is therefore the GIF plus 4 plus this one byte, and reading
    // must end just before it.
    stream.WriteByte(0x77);  // whatever follows stays unread
    ASSERT_EQ(stream.Size(), int64_t(gif.size()) + 5);
    // The count is stored low byte first, so the first byte is the size modulo 256.
    EXPECT_EQ(stream.Bytes()[0], uint8_t(gif.size()));
    stream.SetPosition(0);
    TGIFImage b;
    b.ReadData(stream);
    EXPECT_EQ(stream.Position(), int64_t(gif.size()) + 4);
    EXPECT_EQ(Indices(b.FrameBitmap(0)), (std::vector<uint8_t>{3, 2}));

    // A count beyond the stream's end.
    platform::TMemoryStream shortStream(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 'G'});
    TGIFImage c;
    // The count claims 0x7FFFFFFF bytes and one follows. Unlike a GIF that breaks off inside,
    // which loads with a parse error, a short count raises from ReadData itself.
    EXPECT_EQ(ErrorOf([&] { c.ReadData(shortStream); }), "Stream read error");
}

// ---- assignment and sizes ----

TEST(GifAssign, SharesDataResetsOrRefuses) {
    auto source = Load(GifBuilder(2, 1, kFour).Pixels(2, 1, {1, 2}, 2).Pixels(2, 1, {2, 3}, 2).Trailer().Data());
    // Moves away from frame 0, so that the copy's current frame shows whether the selection came
    // along.
    source->SelectFrame(1);
    auto image = std::make_unique<TGIFImage>();
    int changes = 0;
    image->OnChange = [&](platform::TGraphic&) { ++changes; };
    image->Assign(source.get());
    EXPECT_EQ(changes, 1);
    // Assignment shares one data object instead of copying the frames; the count of 2 is the two
    // images.
    EXPECT_EQ(&image->Data(), &source->Data());
    EXPECT_EQ(image->Data().RefCount(), 2);
    EXPECT_EQ(image->CurrentFrame(), 1);
    // The data must outlive the image it was loaded into. The draw below still finds frame 1,
    // whose second pixel is index 3, green.
    source.reset();
    EXPECT_EQ(image->Data().RefCount(), 1);
    EXPECT_EQ(Drawn(*image, 2, 1).Pixel(1, 0), platform::RGB(0, 128, 0));

    const TBitmap bitmap(1, 1);
    // A graphic of another class is refused before anything is given up, so the image keeps its
    // data and its frame.
    EXPECT_EQ(ErrorOf([&] { image->Assign(&bitmap); }), "Cannot assign to TGIFImage");
    EXPECT_EQ(image->CurrentFrame(), 1);

    // Assigning null empties the image and signals a change. Data() can still be called afterwards
    // and returns an object with a single owner.
    image->Assign(nullptr);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(image->Empty());
    EXPECT_EQ(image->CurrentFrame(), -1);
    EXPECT_EQ(image->Data().RefCount(), 1);
}

TEST(GifSizes, RequestedSizeIsCappedByTheLogicalScreen) {
    // The frame is just 1 x 1, so the limits 200 and 100 come from the logical screen and not from
    // the picture in it.
    auto image = Load(GifBuilder(200, 100, kFour).Pixels(1, 1, {1}, 2).Trailer().Data());
    int changes = 0;
    image->OnChange = [&](platform::TGraphic&) { ++changes; };
    struct Case {
        int value, width, height;
    } cases[] = {{50, 50, 50}, {150, 150, 100}, {500, 200, 100}};
    for (const Case& c : cases) {
        image->SetWidth(c.value);
        image->SetHeight(c.value);
        EXPECT_EQ(image->RequestedWidth(), c.width);
        EXPECT_EQ(image->RequestedHeight(), c.height);
    }
    // Three rounds of two setters. Each call signals, even the last SetHeight, where 500 is cut to
    // the 100 already set; SelectFrame, by contrast, is silent when nothing changes.
    EXPECT_EQ(changes, 6);
    // The requested size is kept beside the real one and does not alter it.
    EXPECT_EQ(image->Width(), 200);
}

// ---- registration ----

TEST(GifFormat, RegisteredForGifFilesWhateverTheCase) {
    lumsift::RegisterGifFormat();
    bool found = false;
    for (const auto& f : platform::FileFormats())
        if (f.Extension == "gif") found = f.Description == "Graphics Interchange Format";
    EXPECT_TRUE(found);

    // The extension is written in mixed case, while the format is registered as "gif".
    const auto path = std::filesystem::temp_directory_path() /
                      ("lumsift_gif_format_test_" + std::to_string(std::random_device{}()) + ".Gif");
    const auto gif = GifBuilder(5, 4, kFour).Pixels(5, 4, Ramp(20, 4), 2).Trailer().Data();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the picture loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(gif.data()), std::streamsize(gif.size()));
    platform::TPicture picture;
    picture.LoadFromFile(path.string());
    std::filesystem::remove(path);
    auto* image = dynamic_cast<TGIFImage*>(picture.Graphic());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(picture.Height(), 4);
    EXPECT_EQ(Indices(image->FrameBitmap(0)), Ramp(20, 4));
}

}  // namespace

// lumsift --preview of a GIF whose plain-text colours lie beyond its table, in a later frame too:
// one line on standard error, no dialog to wait on (the run ends), the preview is written.
TEST(GifCommandLine, PlainTextErrorIsOneLineOnStandardError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("text.gif"), out = dir.filePath("out.png");
    // Foreground 9 lies outside the four colours, while the image behind the text is sound, so
    // there is still something to preview.
    std::vector<uint8_t> bytes = WithPlainText(PlainText(0, 0, 60, 20, 9, 1, {"text"}), kFour);
    {
        std::ofstream f(file.toStdString(), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The offscreen platform lets Qt start without a display.
    const test_util::ProgramRun r =
        test_util::Run({LUMSIFT_BINARY, "--preview", file.toStdString(), "--output", out.toStdString()},
                       {{{"QT_QPA_PLATFORM", "offscreen"}}});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Other lines on standard error, such as Qt's own warnings, are left out; among the program's
    // lines there must be exactly one, naming the file and the message.
    std::vector<std::string> ours;
    for (const QString& line : QString::fromStdString(r.Err).split('\n'))
        if (line.startsWith("lumsift: ")) ours.push_back(line.toStdString());
    EXPECT_EQ(ours, std::vector<std::string>{"lumsift: " + file.toStdString() + ": Index 9 out of range [0..3]"});
    // The text error does not stop the preview: the status is 0 and the picture is written.
    EXPECT_TRUE(QFile::exists(out));
}
