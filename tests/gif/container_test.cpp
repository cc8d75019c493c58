// The container's operations: frames from bitmaps, sizes, palettes, colour tables, copying,
// frame bitmaps and masks, drawing one frame, the clipboard and the picture loader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/gif_test_util.h"
#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "common/error_of.h"
#include "common/gif_test_util.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/picture.h"
#include "platform/core/streams.h"

using namespace tabulon;
using test_util::AddFrame;
using test_util::ErrorOf;
using platform::RGB;
using platform::TBitmap;
using platform::TPixelFormat;

namespace {

// Records warnings of an image.
struct Warnings {
    std::vector<std::string> Messages;
    // The handler captures this, so the object must stay at its address while the image can still
    // warn; a copy or move would leave the handler writing to the old object.
    explicit Warnings(TGIFImage& image) {
        image.OnGIFWarning = [this](TGIFObject*, int, const std::string& m) { Messages.push_back(m); };
    }
};

// An 8-bit bitmap whose pixel (x, y) is index (x + y) % colors of a grey table.
TBitmap IndexedBitmap(int w, int h, int colors) {
    // The colour count must be at least 1, since it divides in the modulo below.
    TBitmap b(w, h, TPixelFormat::pf8bit);
    std::vector<platform::TPaletteEntry> table;
    // Greys step by 10 in a byte, so the levels rise up to entry 25 (250); entry 26 would wrap to
    // 4.
    for (int i = 0; i < colors; ++i) table.push_back({uint8_t(i * 10), uint8_t(i * 10), uint8_t(i * 10), 0});
    b.SetColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = uint8_t((x + y) % colors);
    return b;
}

// AssignCopiesFramesAndSomeSettings leans on these values: it recognises settings that a copy
// leaves alone by finding LZW, 8 bits and 100 percent in the target.
TEST(GifContainer, UnitDefaults) {
    TGIFImage image;
    EXPECT_EQ(image.PaintOptions, 0x060F);
    EXPECT_EQ(image.ReductionMethod, TColorReduction::Web216);
    EXPECT_EQ(image.ReductionBits, 8);
    EXPECT_EQ(image.DitherKind, TDitherKind::None);
    EXPECT_EQ(image.Coder, TGIFCoder::LZW);
    EXPECT_EQ(image.PainterPriority, 3);
    EXPECT_EQ(image.SpeedPercent, 100);
    EXPECT_EQ(image.BackdropColor, 0x1FFFFFFF);
    EXPECT_TRUE(image.Empty());
}

TEST(GifContainer, AddBitmapsSetsScreenFromFirstAndAnswersIndices) {
    TGIFImage image;
    Warnings w(image);
    // Both bitmaps have the same size, so the second one has no cause to enlarge the screen or to
    // warn.
    TBitmap a = IndexedBitmap(7, 5, 4), b = IndexedBitmap(7, 5, 4);
    EXPECT_EQ(image.Add(a), 0);
    EXPECT_EQ(image.Width(), 7);
    EXPECT_EQ(image.Height(), 5);
    EXPECT_EQ(image.Add(b), 1);
    EXPECT_EQ(image.Width(), 7);
    EXPECT_EQ(image.Height(), 5);
    EXPECT_TRUE(w.Messages.empty());
    TGIFSubImage& f = *(*image.Frames)[1];
    // The bitmap's own table becomes the frame's local table, entry for entry, and pixel indices
    // pass through unchanged: (3, 2) holds 5 % 4 = 1.
    EXPECT_EQ(f.ColorMap.Count(), 4);
    EXPECT_EQ(f.PixelAt(3, 2), (3 + 2) % 4);
}

TEST(GifContainer, AddRefusesObjectsThatAreNoFrames) {
    TGIFImage image;
    EXPECT_EQ(ErrorOf([&] { image.Add(std::unique_ptr<TGIFObject>(new TGIFHeader(&image))); }),
              "Object type not supported for operation");
    // Index 0 shows that the refused header left no entry behind in the frame list.
    EXPECT_EQ(image.Add(std::unique_ptr<TGIFObject>(new TGIFSubImage(&image))), 0);
}

TEST(GifContainer, WidthAndHeightBelowFramesRaise) {
    TGIFImage image;
    AddFrame(image, 2, 3, 5, 4);  // reaches 7 x 7
    // The screen may not cut into a frame: its right edge is 2 + 5 = 7 and its bottom edge 3 + 4 =
    // 7, so 6 is one too small for either.
    EXPECT_EQ(ErrorOf([&] { image.SetWidth(6); }), "Image width too small for contained frames");
    EXPECT_EQ(ErrorOf([&] { image.SetHeight(6); }), "Image height too small for contained frames");
    int changes = 0;
    // Installed after the two refused calls, so the count covers just the two settings below.
    image.OnChange = [&](platform::TGraphic&) { ++changes; };
    image.SetWidth(12);
    image.SetHeight(7);  // unchanged: no signal
    EXPECT_EQ(image.Width(), 12);
    EXPECT_EQ(changes, 1);
}

TEST(GifContainer, FrameRectBeyondScreenWarnsThreeTimesAndGrowsIt) {
    TGIFImage image;
    AddFrame(image, 0, 0, 25, 25);
    // Attached once the frame is in place, so that the list holds the warnings of the rectangle
    // change alone.
    Warnings w(image);
    (*image.Frames)[0]->SetFrameRect(10, 10, 20, 20);
    EXPECT_EQ(w.Messages, (std::vector<std::string>{"Image width too small for contained frames",
                                                    "Image height too small for contained frames",
                                                    "Image exceeds Logical Screen size"}));
    // The screen follows the frame instead of clipping it: 10 + 20 = 30 in both directions.
    EXPECT_EQ(image.Width(), 30);
    EXPECT_EQ(image.Height(), 30);
}

TEST(GifContainer, PaletteWithoutTablesRaisesUnlessDithering) {
    TGIFImage image;
    AddFrame(image, 0, 0, 2, 2);
    // Neither the header nor the frame has colours yet, so there is nothing to build a palette
    // from.
    EXPECT_EQ(ErrorOf([&] { image.Palette(); }), "No global or local color table defined");
    // With this pair of flags the palette no longer depends on the image's colours, and the same
    // call that raised above now answers a fixed table.
    image.PaintOptions = uint16_t((image.PaintOptions | poDither) & ~poDitherOnPaletteDisplay);
    platform::HPALETTE p = image.Palette();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Entries.size(), 216u);
    // The 216 entries form a 6 x 6 x 6 cube with red as the slowest digit: 180 = 5 * 36 + 0 * 6 +
    // 0, which is full red without green or blue.
    EXPECT_EQ(p->Entries[180], (platform::TPaletteEntry{255, 0, 0, 0}));
}

TEST(GifContainer, PaletteFromGlobalTableIsCachedAndReleasedByChange) {
    TGIFImage image;
    AddFrame(image, 0, 0, 2, 2);
    test_util::SetColors(image.Header->ColorMap, 5);
    platform::HPALETTE p = image.Palette();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Entries.size(), 5u);
    EXPECT_EQ(p->Entries[0].peFlags, 4);
    // Asking again without a change in between gives the identical handle, not an equal new one.
    EXPECT_EQ(image.Palette(), p);
    // A change to the global table must drop the cached palette, or the image would go on showing
    // five colours where the table has six.
    image.Header->ColorMap.AppendColor(RGB(1, 2, 3));
    EXPECT_NE(image.Palette(), p);
    EXPECT_EQ(image.Palette()->Entries.size(), 6u);
}

TEST(GifColorTable, ColorAtOutsideWarnsAndEmptyRaises) {
    TGIFImage image;
    TGIFSubImage* f = AddFrame(image, 0, 0, 1, 1);
    Warnings w(image);
    test_util::SetColors(f->ColorMap, 16);
    // An index past the end falls back to entry 0, not to the last entry: 300 in a table of 16
    // gives the first colour, along with a warning.
    EXPECT_EQ(f->ColorMap.ColorAt(300), RGB(0, 255, 0));
    EXPECT_EQ(w.Messages, std::vector<std::string>{"Invalid color index"});
    EXPECT_EQ(f->ColorMap.ColorAt(3), RGB(3, 252, 21));
    // Without entries there is no first colour to fall back to, so even index 0 raises.
    f->ColorMap.Clear();
    EXPECT_EQ(ErrorOf([&] { f->ColorMap.ColorAt(0); }), "Color table is empty");
}

TEST(GifColorTable, IndexOfColorSearchDirectionFollowsSorted) {
    TGIFImage image;
    TGIFSubImage* f = AddFrame(image, 0, 0, 1, 1);
    test_util::SetColors(f->ColorMap, 10);
    // The same colour now stands at 2 and 7, which makes the search direction visible: from the
    // end an unsorted table answers 7, from the front a sorted one answers 2.
    f->ColorMap[7] = f->ColorMap[2];
    const platform::TColor c = RGB(f->ColorMap[2].Red, f->ColorMap[2].Green, f->ColorMap[2].Blue);
    EXPECT_EQ(f->ColorMap.IndexOfColor(c), 7);
    f->ColorMap.Sorted = true;
    EXPECT_EQ(f->ColorMap.IndexOfColor(c), 2);
    EXPECT_EQ(f->ColorMap.IndexOfColor(RGB(250, 1, 1)), -1);
}

TEST(GifColorTable, AppendRemoveAndOverflow) {
    TGIFImage image;
    TGIFSubImage* f = AddFrame(image, 0, 0, 1, 1);
    TGIFColorMap& map = f->ColorMap;
    EXPECT_EQ(map.AppendColor(RGB(1, 1, 1)), 0);
    EXPECT_EQ(map.AddUniqueColor(RGB(2, 2, 2)), 1);
    // A colour already present is not added again; the answer is the index of the existing entry.
    EXPECT_EQ(map.AddUniqueColor(RGB(1, 1, 1)), 0);
    // Set by hand to show that removing an entry withdraws the claim of being sorted.
    map.Sorted = true;
    map.RemoveColor(0);
    EXPECT_FALSE(map.Sorted);
    ASSERT_EQ(map.Count(), 1);
    EXPECT_EQ(map.ColorAt(0), RGB(2, 2, 2));
    // One entry is left, so index 1 equals the count and is the first invalid one.
    EXPECT_EQ(ErrorOf([&] { map.RemoveColor(1); }), "Invalid color index");
    // Pixels are single bytes, so 256 entries is the most they can address and one more has to
    // raise.
    test_util::SetColors(map, 256);
    EXPECT_EQ(ErrorOf([&] { map.AppendColor(0); }), "Color table overflow");
}

TEST(GifColorTable, ImportsAndPaletteHandle) {
    TGIFImage image;
    TGIFSubImage* f = AddFrame(image, 0, 0, 1, 1);
    // The quads are stored blue, green, red, reserved, so the bytes 4, 5, 6 come out as red 6,
    // green 5, blue 4.
    const uint8_t quads[] = {1, 2, 3, 0, 4, 5, 6, 0};
    f->ColorMap.LoadFromRGBQuads(quads, 2);
    EXPECT_EQ(f->ColorMap.ColorAt(1), RGB(6, 5, 4));
    platform::HPALETTE p = f->ColorMap.MakePaletteHandle();
    ASSERT_EQ(p->Entries.size(), 2u);
    // A second table filled from the handle proves the way back: the channels keep their order
    // through the palette.
    TGIFGlobalColorMap other(image.Header.get());
    other.LoadFromPaletteHandle(p);
    EXPECT_EQ(other.ColorAt(0), RGB(3, 2, 1));
    f->ColorMap.Clear();
    // An empty table yields a null handle here, unlike ColorAt, which raises.
    EXPECT_EQ(f->ColorMap.MakePaletteHandle(), nullptr);
}

struct SortCase {
    const char* name;
    int colors;
    std::vector<uint8_t> pixels;
    // Tells whether the pixels get new indices; the table can be marked as sorted without that.
    bool changes;
    std::vector<int> order;  // old index of each new entry
};

TEST(GifColorTable, SortByUseKeepsOrderedTablesAndDropsUnusedEntries) {
    // In the first case the uses are 3, 2, 1, 0, already descending, so the unused entry 3
    // survives. In the second, index 3 is used four times and index 1 twice: they become 0 and 1,
    // the other four entries go, and the pixels turn into 0, 0, 0, 1, 1, 0.
    const SortCase cases[] = {
        {"already ordered, unused last entry", 4, {0, 0, 0, 1, 1, 2}, false, {0, 1, 2, 3}},
        {"reordered and shrunk", 6, {3, 3, 3, 1, 1, 3}, true, {3, 1}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage image;
        TGIFSubImage* f = AddFrame(image, 0, 0, 6, 1);
        test_util::SetColors(f->ColorMap, c.colors);
        f->Pixels = c.pixels;
        // A copy is needed because sorting rewrites the entries in place.
        std::vector<TGIFColor> before(f->ColorMap.Entries(), f->ColorMap.Entries() + c.colors);
        EXPECT_TRUE(f->ColorMap.SortByUse());
        EXPECT_TRUE(f->ColorMap.Sorted);
        ASSERT_EQ(f->ColorMap.Count(), int(c.order.size()));
        for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(f->ColorMap[int(i)].Red, before[size_t(c.order[i])].Red);
        for (int x = 0; x < 6; ++x) {
            // Table and pixels must be renumbered together: looked up through its new index, a
            // pixel has to show the colour its old index had.
            const TGIFColor& now = f->ColorMap[f->Pixels[size_t(x)]];
            EXPECT_EQ(now.Red, before[c.pixels[size_t(x)]].Red);
        }
        EXPECT_EQ(f->Pixels != c.pixels, c.changes);
    }
}

TEST(GifColorTable, SortByUseRenumbersTheTransparentIndex) {
    struct Case {
        const char* name;
        uint8_t transparent;
        std::vector<uint8_t> pixels;
        int transparentAfter;
        std::vector<uint8_t> pixelsAfter;
    };
    // Index 2 is the most used in both cases and moves to 0. In the first, 0 moves to 1 and the
    // transparent index goes with it; in the second, 3 lies past the three entries, has no colour
    // to follow and keeps its value.
    const Case cases[] = {
        {"an index in the table moves with its colour", 0, {2, 2, 2, 0}, 1, {0, 0, 0, 1}},
        // Other encoders mark transparency with an index no pixel uses, past the table's end.
        {"an index beyond the table stays", 3, {2, 2, 2, 1}, 3, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage image;
        TGIFSubImage* f = AddFrame(image, 0, 0, 4, 1);
        test_util::SetColors(f->ColorMap, 3);
        f->Pixels = c.pixels;
        auto* gce = new TGIFGraphicControlExtension(f);
        // The frame's list holds the extension from here on; the raw pointer serves to set it up
        // and to read it after the sort.
        f->Extensions.Add(gce);
        gce->SetTransparent(true);
        gce->TransparentIndex = c.transparent;
        f->ColorMap.SortByUse();
        EXPECT_EQ(gce->TransparentColorIndex(), c.transparentAfter);
        EXPECT_EQ(f->Pixels, c.pixelsAfter);
    }
    // With an empty table there is nothing to sort, and the result is false.
    TGIFImage none;
    EXPECT_FALSE(none.Header->ColorMap.SortByUse());
}

TEST(GifFrame, PixelAccessChecksCoordinates) {
    TGIFImage image;
    TGIFSubImage* f = AddFrame(image, 0, 0, 3, 2);
    f->RowPointer(1)[2] = 9;
    EXPECT_EQ(f->PixelAt(2, 1), 9);
    // The four points lie one step outside each edge of the 3 x 2 frame. The lambda captures x and
    // y by initialiser because C++17 does not let it capture structured bindings directly.
    for (auto [x, y] : {std::pair{3, 0}, std::pair{-1, 0}, std::pair{0, 2}, std::pair{0, -1}})
        EXPECT_EQ(ErrorOf([&, x = x, y = y] { f->PixelAt(x, y); }), "Invalid pixel coordinates");
    // A frame without a size has no rows, so even row 0 is out of range.
    TGIFSubImage empty(&image);
    EXPECT_EQ(ErrorOf([&] { empty.RowPointer(0); }), "Invalid pixel coordinates");
}

TEST(GifFrame, BitmapCarriesColoursAndMaskOfTransparentPixels) {
    TGIFImage image;
    TGIFSubImage* f = AddFrame(image, 0, 0, 3, 2);
    test_util::SetColors(f->ColorMap, 4);
    // Rows follow one another, so (1, 0) holds index 1 and (0, 1) index 3; the transparent index 2
    // sits at (2, 0) and (1, 1).
    f->Pixels = {0, 1, 2, 3, 2, 1};
    auto* gce = new TGIFGraphicControlExtension(f);
    f->Extensions.Add(gce);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(2);
    // One call makes both the bitmap and the mask, in which white marks the transparent pixels.
    TBitmap* b = f->BuildBitmap();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(b->Pixel(1, 0), RGB(1, 254, 7));
    EXPECT_EQ(b->Pixel(0, 1), RGB(3, 252, 21));
    ASSERT_NE(f->Mask, nullptr);
    EXPECT_FALSE(f->MaskPending);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f->Mask->Pixel(i % 3, i / 3) == platform::clWhite, f->Pixels[size_t(i)] == 2) << i;
    // The frame keeps its bitmap and hands out the same pointer until something changes.
    EXPECT_EQ(f->BuildBitmap(), b);
    // A new rectangle makes both stale: the bitmap is dropped, the mask is due again, and b must
    // not be used any more.
    f->SetFrameRect(0, 0, 4, 2);
    EXPECT_EQ(f->Bitmap, nullptr);
    EXPECT_TRUE(f->MaskPending);
}

TEST(GifFrame, DrawFrameScalesToScreenAndLeavesMaskedPixels) {
    TGIFImage image;
    // The target rectangle stands for the whole logical screen, not for the frame: 4 x 2 onto 8 x
    // 4 doubles everything, so the frame's left edge 2 lands at 4 and its second column at 6.
    image.Header->LogicalWidth = 4;
    image.Header->LogicalHeight = 2;
    TGIFSubImage* f = AddFrame(image, 2, 0, 2, 2);
    test_util::SetColors(f->ColorMap, 2);
    f->Pixels = {0, 1, 1, 1};
    auto* gce = new TGIFGraphicControlExtension(f);
    f->Extensions.Add(gce);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(0);
    for (bool transparent : {false, true}) {
        TBitmap target(8, 4, TPixelFormat::pf32bit);
        // The red ground shows which target pixels the drawing left alone.
        target.Canvas().Brush.Color = platform::clRed;
        target.Canvas().FillRect(platform::Rect(0, 0, 8, 4));
        f->DrawFrame(target.Canvas(), platform::Rect(0, 0, 8, 4), false, transparent);
        EXPECT_EQ(target.Pixel(3, 0), platform::clRed);  // left of the frame
        // This is the frame's one pixel of index 0: skipped when drawing transparently, otherwise
        // painted in the colour of entry 0.
        EXPECT_EQ(target.Pixel(4, 0), transparent ? platform::clRed : RGB(0, 255, 0));
        EXPECT_EQ(target.Pixel(6, 0), RGB(1, 254, 7));
        EXPECT_EQ(target.Pixel(7, 3), RGB(1, 254, 7));
    }
}

TEST(GifContainer, AssignCopiesFramesAndSomeSettings) {
    TGIFImage source;
    TBitmap a = IndexedBitmap(4, 3, 5);
    source.Add(a);
    auto* comment = new TGIFCommentExtension((*source.Frames)[0]);
    comment->Lines = {"hello"};
    (*source.Frames)[0]->Extensions.Add(comment);
    // These settings differ from the defaults, so the target tells which ones travel: the paint
    // options do, while coder, reduction bits, speed and handlers stay its own.
    source.PaintOptions = 0x0001;
    source.Coder = TGIFCoder::RLE;
    source.ReductionBits = 3;
    source.SpeedPercent = 50;
    source.OnGIFWarning = [](TGIFObject*, int, const std::string&) {};
    std::vector<std::string> progress;
    // The handler sits on the source, which is therefore the image that reports the progress of
    // the copy.
    source.OnProgress = [&](platform::TProgressStage, int percent, bool, const platform::TRect&, const std::string& m) {
        progress.push_back(m + std::to_string(percent));
    };
    TGIFImage target;
    target.Assign(&source);
    EXPECT_EQ(target.PaintOptions, 0x0001);
    EXPECT_EQ(target.Coder, TGIFCoder::LZW);
    EXPECT_EQ(target.ReductionBits, 8);
    EXPECT_EQ(target.SpeedPercent, 100);
    EXPECT_FALSE(target.OnGIFWarning);
    EXPECT_FALSE(target.OnProgress);
    EXPECT_EQ(progress.front(), "Copying...0");
    EXPECT_EQ(progress.back(), "Copying...100");
    ASSERT_EQ(target.Frames->Count(), 1);
    TGIFSubImage& copy = *(*target.Frames)[0];
    EXPECT_EQ(copy.Pixels, (*source.Frames)[0]->Pixels);
    ASSERT_EQ(copy.Extensions.Count(), 1);
    // Extensions are duplicated, not shared: another object with the same lines, so either image
    // can change or go without touching the other.
    EXPECT_NE(copy.Extensions[0], comment);
    EXPECT_EQ(dynamic_cast<TGIFCommentExtension*>(copy.Extensions[0])->Lines, comment->Lines);
    // The coder was not copied, so the source returns to LZW first; otherwise the same pixels
    // would be encoded in two ways and the bytes would differ.
    source.Coder = TGIFCoder::LZW;
    EXPECT_EQ(test_util::Save(target), test_util::Save(source));
}

TEST(GifContainer, AssignToBitmapComposesFrameZero) {
    TGIFImage image;
    image.Header->LogicalWidth = 3;
    image.Header->LogicalHeight = 1;
    TGIFSubImage* f = AddFrame(image, 1, 0, 1, 1);
    test_util::SetColors(f->ColorMap, 2);
    f->Pixels = {1};
    TBitmap out;
    image.AssignTo(out);
    // The bitmap has the size of the logical screen, 3 x 1, with the 1 x 1 frame set in at its
    // offset.
    ASSERT_EQ(out.Width(), 3);
    EXPECT_EQ(out.Pixel(1, 0), RGB(1, 254, 7));
    platform::TPicture picture;
    // AssignTo refuses another GIF image as its destination; copying between images goes through
    // Assign on the receiving side.
    EXPECT_FALSE(ErrorOf([&] { image.AssignTo(*std::make_unique<TGIFImage>()); }).empty());
}

TEST(GifClipboard, StreamAndBitmapGoOnTheClipboard) {
    TGIFImage image;
    TBitmap a = IndexedBitmap(5, 4, 3);
    image.Add(a);
    platform::TClipboardFormat format = 0;
    TBitmap data;
    platform::HPALETTE palette;
    // The clipboard stays open over both steps so that the GIF stream, placed by the image, and
    // the bitmap, placed by the caller, end up in the same contents.
    platform::Clipboard().Open();
    image.SaveToClipboardFormat(format, data, palette);
    platform::Clipboard().SetBitmap(data);
    platform::Clipboard().Close();
    EXPECT_EQ(format, platform::CF_BITMAP);
    EXPECT_EQ(data.Width(), 5);
    EXPECT_TRUE(platform::Clipboard().HasFormat(CF_GIF()));
    EXPECT_TRUE(platform::Clipboard().HasFormat(platform::CF_BITMAP));
    EXPECT_EQ(platform::ClipboardMimeType(CF_GIF()), "image/gif");

    TGIFImage pasted;
    // The GIF format is read from the clipboard itself, so no data or palette needs to be passed.
    pasted.LoadFromClipboardFormat(CF_GIF(), nullptr, nullptr);
    EXPECT_EQ(test_util::Save(pasted), test_util::Save(image));
    EXPECT_EQ(ErrorOf([&] { pasted.LoadFromClipboardFormat(12345, nullptr, nullptr); }),
              "Unsupported clipboard format");
}

TEST(GifRegistration, PictureLoaderOpensGifFiles) {
    RegisterGIFImage();
    bool found = false;
    for (const auto& f : platform::FileFormats()) found |= f.Extension == "gif" && f.Description == "GIF Image";
    EXPECT_TRUE(found);
    EXPECT_TRUE(platform::TPicture::SupportsClipboardFormat(CF_GIF()));
    TGIFImage image;
    TBitmap a = IndexedBitmap(6, 2, 3);
    image.Add(a);
    // The process id keeps test processes running side by side from writing to the same file.
    const std::string file = testing::TempDir() + "registration_" + std::to_string(::getpid()) + ".gif";
    image.SaveToFile(file);
    platform::TPicture picture;
    // The picture finds the class by the file's extension, which works only after the registration
    // above.
    picture.LoadFromFile(file);
    EXPECT_NE(dynamic_cast<TGIFImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 6);
    std::remove(file.c_str());
    // The registration is global to the process, so it is undone here; the checks above are
    // EXPECTs, so a failed one still lets the test get this far.
    UnregisterGIFImage();
    EXPECT_FALSE(platform::TPicture::SupportsClipboardFormat(CF_GIF()));
}

}  // namespace
