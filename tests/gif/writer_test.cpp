// The writer: exact bytes of every block, versions, flags, table padding, progress and warnings.
#include <gtest/gtest.h>

#include <functional>

#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/gif_writer.h"
#include "common/gif_test_util.h"

using namespace tabulon;
using test_util::Bytes;

namespace {

// Writes one extension by itself, without header or frame, so offsets in the result count from the
// block's own 0x21.
Bytes SaveExtension(TGIFExtension& ext) {
    platform::TMemoryStream s;
    ext.SaveToStream(s);
    return s.Bytes();
}

// The range has to lie within b, since iterators are not checked; the callers rely on the block
// being as long as they expect.
Bytes Slice(const Bytes& b, size_t from, size_t n) { return Bytes(b.begin() + long(from), b.begin() + long(from + n)); }

}  // namespace

// The smallest complete file. 0x80 says that a global table follows, and its size field 0 means
// two entries.
TEST(GifWriter, OnePixelFrameIsExact) {
    TGIFImage image;
    test_util::SetColors(image.Header->ColorMap, 2);
    test_util::AddFrame(image, 0, 0, 1, 1);
    const Bytes b = test_util::Save(image);
    // The image data can be worked out by hand. The code size is 2, so codes start at three bits:
    // clear (4), pixel 0 (0) and end (5), packed from the lowest bit up, make 4 + (0 << 3) + (5 <<
    // 6) = 0x144, written as 0x44, 0x01.
    const Bytes expected = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                            0,   255, 0,   1,   254, 7,                     // two table entries
                            0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,                // descriptor
                            0x02, 0x02, 0x44, 0x01, 0x00,                   // image data
                            0x3B};
    EXPECT_EQ(b, expected);
}

// An image without frames is refused before the signature is written, so the stream stays empty.
// Progress still gets its ending call, which lets a listener that opened a display on the starting
// call close it again.
TEST(GifWriter, ImageWithoutFramesWritesNothing) {
    TGIFImage image;
    platform::TMemoryStream s;
    std::vector<std::pair<int, std::string>> progress;
    image.OnProgress = [&](platform::TProgressStage st, int pct, bool, const platform::TRect&, const std::string& m) {
        // Stage and percentage are packed into one number, stage times 1000 plus percent, so 2000
        // is stage 2 at 0 %.
        progress.emplace_back(int(st) * 1000 + pct, m);
    };
    try {
        image.SaveToStream(s);
        FAIL() << "no exception";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), "Unsupported GIF version");
    }
    EXPECT_EQ(s.Size(), 0);
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0], std::make_pair(0, std::string("Saving...")));
    EXPECT_EQ(progress[1], std::make_pair(2000, std::string("Saving...")));  // ending, 0 %
}

TEST(GifWriter, ProgressPerFrameEndsWithHundred) {
    TGIFImage image;
    test_util::SetColors(image.Header->ColorMap, 4);
    for (int i = 0; i < 3; ++i) test_util::AddFrame(image, 0, 0, 2, 2);
    std::vector<std::pair<platform::TProgressStage, int>> seen;
    image.OnProgress = [&](platform::TProgressStage st, int pct, bool, const platform::TRect&, const std::string& m) {
        EXPECT_EQ(m, "Saving...");
        seen.emplace_back(st, pct);
    };
    test_util::Save(image);
    using S = platform::TProgressStage;
    // The percentage is rounded and not cut: two frames of three are 66.67 %, reported as 67.
    const std::vector<std::pair<S, int>> expected = {
        {S::psStarting, 0}, {S::psRunning, 33}, {S::psRunning, 67}, {S::psRunning, 100}, {S::psEnding, 100}};
    EXPECT_EQ(seen, expected);
}

// Images large enough for the frames' data to be coded on a second thread: the bytes are those
// of the frames written one after another, and a frame whose pixels lie beyond its table fails
// with the same bytes written before it, wherever it lies.
TEST(GifWriter, LargeImageWritesFramesInOrder) {
    constexpr int kFrames = 8, kWidth = 160, kHeight = 90;
    // -1 spoils no frame. Frame 1 has a table of its own with 8 colours and frame 6 uses the
    // global one with 16, so both kinds of table are checked for pixels out of range.
    for (const int bad : {-1, 1, kFrames - 2}) {
        SCOPED_TRACE(bad);
        TGIFImage image;
        test_util::SetColors(image.Header->ColorMap, 16);
        for (int f = 0; f < kFrames; ++f) {
            TGIFSubImage* frame = test_util::AddFrame(image, 0, 0, kWidth, kHeight);
            if (f % 3 == 1) test_util::SetColors(frame->ColorMap, 8);
            const int colors = f % 3 == 1 ? 8 : 16;
            // The factor f + 3 gives the frames different data, so frames written in the wrong
            // order would change the bytes. The remainder keeps every index inside the frame's
            // table.
            for (size_t i = 0; i < frame->Pixels.size(); ++i)
                frame->Pixels[i] = uint8_t((i * (f + 3) / 7 + i / kWidth) % colors);
            // The table size itself is the first index beyond the table. It sits half way through,
            // at pixel 7200 of 14400, so the frame fails after much of it has been read.
            if (f == bad) frame->Pixels[frame->Pixels.size() / 2] = uint8_t(colors);
        }
        // The reference is the same image written step by step on this thread: header, frames,
        // trailer. If a frame throws, the trailer is skipped and the stream keeps what was written
        // up to then.
        platform::TMemoryStream expected;
        std::string expectedError;
        try {
            image.Header->SaveToStream(expected);
            for (int f = 0; f < kFrames; ++f) (*image.Frames)[f]->SaveToStream(expected);
            expected.WriteByte(0x3B);
        } catch (const GIFException& e) {
            expectedError = e.Message();
        }
        platform::TMemoryStream written;
        std::string error;
        try {
            image.SaveToStream(written);
        } catch (const GIFException& e) {
            error = e.Message();
        }
        // Compared with the fixed text as well as with the reference, because both ways of saving
        // could miss the bad pixel and still agree with each other.
        EXPECT_EQ(error, bad < 0 ? "" : "Color not in color table");
        EXPECT_EQ(error, expectedError);
        EXPECT_EQ(written.Bytes(), expected.Bytes());
    }
}

// GIF89a is chosen if a frame holds an extension or a sorted table of its own. A sorted global
// table only sets its flag in the screen descriptor and leaves the version at GIF87a.
TEST(GifWriter, VersionFollowsExtensionsAndSortedTables) {
    struct Case {
        const char* name;
        bool extension;
        bool sortedLocal;
        bool sortedGlobal;
        const char* version;
    } cases[] = {
        {"plain", false, false, false, "GIF87a"},
        {"extension", true, false, false, "GIF89a"},
        {"sorted local", false, true, false, "GIF89a"},
        {"sorted global only", false, false, true, "GIF87a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage image;
        test_util::SetColors(image.Header->ColorMap, 4);
        image.Header->ColorMap.Sorted = c.sortedGlobal;
        test_util::AddFrame(image, 0, 0, 2, 2);
        TGIFSubImage* second = test_util::AddFrame(image, 0, 0, 2, 2);
        // The comment has no lines and writes no bytes, yet its presence in the model is enough to
        // raise the version.
        if (c.extension) second->Extensions.Add(new TGIFCommentExtension(second));
        if (c.sortedLocal) {
            test_util::SetColors(second->ColorMap, 4);
            second->ColorMap.Sorted = true;
        }
        const Bytes b = test_util::Save(image);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 6), c.version);
        // Byte 10 holds the screen descriptor's flags, after six bytes of signature and four of
        // width and height; 0x08 is the sort flag of the global table.
        EXPECT_EQ((b[10] & 0x08) != 0, c.sortedGlobal);
    }
}

// A table size can only be stated as a power of two of at least 2, so the rest is filled with
// black. Three colours are written as four entries: the bytes 22 to 24 are zero and the frame's
// 0x2C follows at 25.
TEST(GifWriter, ColorTablesArePaddedToPowersOfTwo) {
    const struct {
        int colors;
        int written;
        int sizeField;  // the screen descriptor's table size: 2^(field + 1) entries
    } cases[] = {{1, 2, 0}, {2, 2, 0}, {3, 4, 1}, {5, 8, 2}, {16, 16, 3}, {17, 32, 4}, {129, 256, 7}, {256, 256, 7}};
    for (auto c : cases) {
        SCOPED_TRACE(c.colors);
        TGIFImage image;
        test_util::SetColors(image.Header->ColorMap, c.colors);
        test_util::AddFrame(image, 0, 0, 1, 1);
        const Bytes b = test_util::Save(image);
        // 13 is the signature plus the screen descriptor. The size is asserted first because the
        // lines below index the bytes directly.
        ASSERT_GT(b.size(), size_t(13 + c.written * 3));
        // SetColors gives entry i the red value i, so the first byte of each entry identifies it.
        for (int i = 0; i < c.colors; ++i) EXPECT_EQ(b[size_t(13 + i * 3)], uint8_t(i));
        for (int i = c.colors * 3; i < c.written * 3; ++i) EXPECT_EQ(b[size_t(13 + i)], 0) << i;
        EXPECT_EQ(b[size_t(13 + c.written * 3)], 0x2C);
        EXPECT_EQ(b[10] & 7, c.sizeField);
    }
}

// Bits 4 to 6 follow the largest table in the image: with 16 global and 256 local colours they are
// 7, while the low bits give 3 for the global table. Without a global table the top bit is clear
// and the low bits follow the local table, 7 for 256 colours and 0 for 2. An image without tables
// gets the same 0x77 as one with 256 colours.
TEST(GifWriter, ScreenFlags) {
    const struct {
        const char* name;
        int global;
        int local;
        int flags;
        int globalEntriesWritten;
    } cases[] = {
        {"no table anywhere", 0, 0, 0x77, 0},
        {"256-colour locals only", 0, 256, 0x77, 0},
        {"16 global, 256 local", 16, 256, 0x80 | 0x70 | 3, 16},
        {"4 global only", 4, 0, 0x80 | 0x10 | 1, 4},
        {"2 local only", 0, 2, 0x00, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage image;
        if (c.global) test_util::SetColors(image.Header->ColorMap, c.global);
        TGIFSubImage* f = test_util::AddFrame(image, 0, 0, 1, 1);
        if (c.local) test_util::SetColors(f->ColorMap, c.local);
        const Bytes b = test_util::Save(image);
        EXPECT_EQ(b[10], c.flags);
        // Saving also stores the computed flags in the header object, so the model agrees with the
        // file afterwards.
        EXPECT_EQ(image.Header->ScreenFlags, c.flags);
        EXPECT_EQ(b[size_t(13 + c.globalEntriesWritten * 3)], 0x2C);
    }
}

TEST(GifWriter, DescriptorFlagsAndInterlace) {
    // The interlace bit is kept, with or without a table of the frame's own (of 4 or 256 colours),
    // and the data follows it; the reserved bits go with a local table.
    const struct {
        int localColors;
        // The expected byte. Without a local table only the stale size is cleared, 0x5F to 0x58.
        // With one, the reserved bits go as well, the table bit is set and the size is computed
        // anew: 0x80 | 0x40 | 1 for 4 colours.
        uint8_t flags;
    } cases[] = {{0, 0x58}, {4, 0xC1}, {256, 0xC7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localColors);
        TGIFImage image;
        test_util::SetColors(image.Header->ColorMap, 4);
        TGIFSubImage* f = test_util::AddFrame(image, 0, 0, 1, 3);
        if (c.localColors > 0) test_util::SetColors(f->ColorMap, c.localColors);
        f->DescriptorFlags = 0x40 | 0x18 | 0x07;  // interlaced, reserved bits, stale size
        f->Pixels = {0, 1, 2};
        const Bytes b = test_util::Save(image);
        // The frame starts after the 13 bytes of signature and screen descriptor and a global
        // table of four entries of three bytes.
        const size_t d = 13 + 12;
        ASSERT_EQ(b[d], 0x2C);
        EXPECT_EQ(b[d + 9], c.flags);
        EXPECT_TRUE(f->Interlaced());
        // The data follows the ten bytes of the descriptor and the local table, if there is one.
        const size_t data = d + 10 + size_t(c.localColors) * 3;
        const auto trace = test_util::TraceCodes(b.data() + data, b.size() - data);
        // Of three rows the first interlace pass takes row 0, the second none, the third row 2 and
        // the last row 1. The pixels in the model stay in screen order, and only the written data
        // is rearranged.
        EXPECT_EQ(trace.Pixels, (Bytes{0, 2, 1}));
        const auto decoded = test_util::DecodeWithGiflib(b);
        ASSERT_TRUE(decoded.Ok);
        EXPECT_TRUE(decoded.Frames.at(0).Interlaced);
        EXPECT_EQ(decoded.Frames[0].Pixels, f->Pixels);
    }
}

// A frame that was never given a size writes neither descriptor nor image data. Its comment
// therefore comes directly after the first frame's data and before the trailer.
TEST(GifWriter, EmptyFrameWritesOnlyExtensions) {
    TGIFImage image;
    test_util::SetColors(image.Header->ColorMap, 2);
    test_util::AddFrame(image, 0, 0, 1, 1);
    auto* empty = new TGIFSubImage(&image);
    image.Frames->Add(empty);
    auto* comment = new TGIFCommentExtension(empty);
    comment->Lines = {"x"};
    empty->Extensions.Add(comment);
    const Bytes b = test_util::Save(image);
    const Bytes tail = {0x02, 0x02, 0x44, 0x01, 0x00, 0x21, 0xFE, 0x01, 'x', 0x00, 0x3B};
    EXPECT_EQ(Bytes(b.end() - long(tail.size()), b.end()), tail);
}

// The fixed offsets follow from the sizes: 13 + 2 * 3 = 19 for header and table, then 19 bytes of
// looping block, so the graphic control starts at 38.
TEST(GifWriter, RenderedImageStartsWithLoopAndControlBlocks) {
    TGIFImage image;
    test_util::SetColors(image.Header->ColorMap, 2);
    TGIFSubImage* f = test_util::AddFrame(image, 0, 0, 1, 1);
    auto* loop = new TGIFAppExtNSLoop(f);
    f->Extensions.Add(loop);
    auto* gce = new TGIFGraphicControlExtension(f);
    f->Extensions.Add(gce);
    // The properties are set after the extension was added, and the frame still has to notice the
    // transparency, as the last check shows.
    gce->SetDelay(0x1234);
    gce->SetDisposal(TGIFDisposal::RestoreBackground);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(1);
    const Bytes b = test_util::Save(image);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "GIF89a");
    const Bytes loopBytes = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                             '2',  '.',  '0',  0x03, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(Slice(b, 19, 19), loopBytes);
    // The flags 0x09 are disposal 2 shifted left by two plus the transparency bit. The delay
    // 0x1234 is written low byte first.
    const Bytes gceBytes = {0x21, 0xF9, 0x04, 0x09, 0x34, 0x12, 0x01, 0x00};
    EXPECT_EQ(Slice(b, 38, 8), gceBytes);
    EXPECT_EQ(f->GraphicControl, gce);
    EXPECT_TRUE(f->Transparent);
}

TEST(GifWriter, LoopBlockWithBufferSize) {
    TGIFImage image;
    // The frame is declared before its extension so that it is destroyed after it; an extension
    // unlinks itself from its frame when it goes.
    TGIFSubImage f(&image);
    TGIFAppExtNSLoop loop(&f);
    loop.LoopCount = 0x0102;
    EXPECT_EQ(SaveExtension(loop).size(), 19u);
    // A buffer size adds a second sub-block of six bytes: length 5, id 2 and four bytes, lowest
    // first. Left at its default it writes nothing, hence 19 bytes before and 25 now.
    loop.BufferSize = 0x0A0B0C0D;
    const Bytes b = SaveExtension(loop);
    const Bytes tail = {0x03, 0x01, 0x02, 0x01, 0x05, 0x02, 0x0D, 0x0C, 0x0B, 0x0A, 0x00};
    // 14 skips the two introducer bytes, the length byte and the eleven characters of the
    // identifier.
    EXPECT_EQ(Slice(b, 14, tail.size()), tail);
    EXPECT_EQ(b.size(), 25u);
}

// Each line starts a sub-block of its own, and a line longer than 255 is split: 300 becomes 255
// and 45. An empty line is skipped, because a length of zero would end the whole extension there.
TEST(GifWriter, TextSubBlocks) {
    TGIFImage image;
    TGIFSubImage f(&image);
    TGIFCommentExtension comment(&f);
    comment.Lines = {std::string(300, 'x'), "", "ab"};
    const Bytes b = SaveExtension(comment);
    ASSERT_EQ(b.size(), 2u + 1 + 255 + 1 + 45 + 1 + 2 + 1);
    EXPECT_EQ(b[2], 255);
    EXPECT_EQ(b[258], 45);
    // 304 is where the long line ends: 2 + 1 + 255 + 1 + 45. The next length byte belongs to "ab",
    // so the empty line left no trace.
    EXPECT_EQ(Slice(b, 304, 4), (Bytes{2, 'a', 'b', 0}));

    TGIFTextExtension text(&f);
    text.GridLeft = 0x0201;
    text.GridTop = 3;
    text.GridWidth = 4;
    text.GridHeight = 5;
    text.CellWidth = 6;
    text.CellHeight = 7;
    text.ForegroundIndex = 8;
    text.BackgroundIndex = 9;
    text.Lines = {"hi"};
    // The header of 12 bytes holds four 16-bit values, low byte first (0x0201 becomes 1, 2), then
    // four single bytes. The text follows in sub-blocks like those of a comment.
    EXPECT_EQ(SaveExtension(text),
              (Bytes{0x21, 0x01, 12, 1, 2, 3, 0, 4, 0, 5, 0, 6, 7, 8, 9, 2, 'h', 'i', 0}));
}

TEST(GifWriter, UnknownApplicationBlocks) {
    TGIFImage image;
    TGIFSubImage f(&image);
    TGIFUnknownAppExtension app(&f);
    app.SetIdentifier("ABCDEFGH", "123");
    // Each entry of Blocks keeps its own boundaries: three bytes and one byte stay two sub-blocks
    // and are not joined into one of four.
    app.Blocks.push_back({{1, 2, 3}});
    app.Blocks.push_back({{9}});
    EXPECT_EQ(SaveExtension(app), (Bytes{0x21, 0xFF, 11, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', '3', 3, 1,
                                         2, 3, 1, 9, 0}));
}

// Comments and application blocks without data are left out of the file (giflib refuses an
// empty comment); the file around them stays readable.
TEST(GifWriter, ExtensionsWithoutDataAreLeftOut) {
    const struct {
        const char* Name;
        // A function and not a finished object, because an extension needs its frame when it is
        // constructed and the frame is created anew for each case.
        std::function<TGIFExtension*(TGIFSubImage*)> Make;
    } kCases[] = {
        {"comment without lines", [](TGIFSubImage* f) { return new TGIFCommentExtension(f); }},
        {"comment of empty lines",
         [](TGIFSubImage* f) {
             auto* c = new TGIFCommentExtension(f);
             c->Lines = {"", ""};
             return c;
         }},
        {"application block without data",
         [](TGIFSubImage* f) {
             auto* a = new TGIFUnknownAppExtension(f);
             a->SetIdentifier("XMP Data", "XMP");
             return a;
         }},
        {"application block of empty sub-blocks",
         [](TGIFSubImage* f) {
             auto* a = new TGIFUnknownAppExtension(f);
             a->SetIdentifier("ABCDEFGH", "123");
             // Written as it stands, this sub-block would be a zero length byte, which readers
             // take for the end of the extension.
             a->Blocks.push_back({});
             return a;
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        TGIFImage image;
        test_util::SetColors(image.Header->ColorMap, 2);
        TGIFSubImage* f = test_util::AddFrame(image, 0, 0, 1, 1);
        // Saved before the extension is added, from the same image, so a difference between the
        // two files can only come from the extension.
        const Bytes without = test_util::Save(image);
        f->Extensions.Add(c.Make(f));
        EXPECT_TRUE(SaveExtension(*f->Extensions[0]).empty());
        const Bytes with = test_util::Save(image);
        // Only the version may differ: the model still holds an extension.
        EXPECT_EQ(Bytes(with.begin() + 6, with.end()), Bytes(without.begin() + 6, without.end()));
        EXPECT_TRUE(test_util::DecodeWithGiflib(with).Ok);
    }
}

TEST(GifWriter, GraphicControlProperties) {
    TGIFImage image;
    std::vector<std::string> warnings;
    image.OnGIFWarning = [&](TGIFObject*, int severity, const std::string& m) {
        EXPECT_EQ(severity, 1);
        warnings.push_back(m);
    };
    test_util::SetColors(image.Header->ColorMap, 16);
    TGIFSubImage* f = test_util::AddFrame(image, 0, 0, 1, 1);
    auto* gce = new TGIFGraphicControlExtension(f);
    f->Extensions.Add(gce);
    // Sets every bit except the three of the disposal, to show that SetDisposal changes only its
    // own bits.
    gce->GCFlags = 0xE3;
    gce->SetDisposal(TGIFDisposal(9));  // (9 * 4) & 0x1C = 4
    EXPECT_EQ(gce->GCFlags, 0xE7);
    EXPECT_EQ(gce->Disposal(), TGIFDisposal::LeaveInPlace);
    EXPECT_TRUE(gce->UserInput());
    // 15 is the last index of the 16 colours and passes without a warning. 200 lies beyond them:
    // it is reported and 0 is stored in its place.
    gce->SetTransparentColorIndex(15);
    EXPECT_EQ(gce->TransparentColorIndex(), 15);
    EXPECT_TRUE(warnings.empty());
    gce->SetTransparentColorIndex(200);
    EXPECT_EQ(gce->TransparentColorIndex(), 0);
    EXPECT_EQ(warnings, std::vector<std::string>{"Invalid color index"});
    // A local table takes precedence; no table at all stores any value.
    test_util::SetColors(f->ColorMap, 256);
    gce->SetTransparentColorIndex(200);
    EXPECT_EQ(gce->TransparentColorIndex(), 200);
    TGIFImage bare;
    TGIFSubImage g(&bare);
    TGIFGraphicControlExtension free(&g);
    free.SetTransparentColorIndex(255);
    EXPECT_EQ(free.TransparentColorIndex(), 255);
    // The extension was constructed with the frame but never added to its list, and setting the
    // flag still reaches the frame.
    free.SetTransparent(true);
    EXPECT_TRUE(g.Transparent);
}

TEST(GifWriter, ItemsUnlinkThemselves) {
    TGIFImage image;
    TGIFSubImage* f = test_util::AddFrame(image, 0, 0, 1, 1);
    auto* first = new TGIFGraphicControlExtension(f);
    f->Extensions.Add(first);
    auto* second = new TGIFGraphicControlExtension(f);
    f->Extensions.Add(second);
    // With two graphic controls the frame uses the first one added.
    EXPECT_EQ(f->GraphicControl, first);
    first->SetTransparent(true);
    // Deleting an extension takes it out of its frame's list and resets what the frame derived
    // from it. The second graphic control is not moved up in its place, so the pointer becomes
    // null.
    delete first;
    EXPECT_EQ(f->Extensions.Count(), 1);
    EXPECT_EQ(f->GraphicControl, nullptr);
    EXPECT_FALSE(f->Transparent);
    TGIFSubImage* g = test_util::AddFrame(image, 0, 0, 1, 1);
    // Frames do the same for their image: after this delete the list holds only g, now at index 0.
    delete f;
    ASSERT_EQ(image.Frames->Count(), 1);
    EXPECT_EQ((*image.Frames)[0], g);
    image.Frames->Delete(0);
    EXPECT_TRUE(image.Empty());
}

// The first frame sets the screen to 25 by 25 without a warning. The second reaches 10 + 20 = 30
// in both directions, which is reported for width, for height and for the frame as a whole, and
// the screen grows to 30 by 30.
TEST(GifWriter, FrameRectWarnings) {
    TGIFImage image;
    std::vector<std::string> warnings;
    image.OnGIFWarning = [&](TGIFObject*, int, const std::string& m) { warnings.push_back(m); };
    test_util::AddFrame(image, 0, 0, 25, 25);
    EXPECT_TRUE(warnings.empty());
    test_util::AddFrame(image, 10, 10, 20, 20);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Image width too small for contained frames",
                                                   "Image height too small for contained frames",
                                                   "Image exceeds Logical Screen size"}));
    EXPECT_EQ(image.Width(), 30);
    EXPECT_EQ(image.Height(), 30);
}

// Bytes written in pieces of any size come out as full sub-blocks of 255 and one partial last
// block, also across the refills of the writer's buffer.
TEST(GifWriter, AdapterCutsSubBlocks) {
    // The totals sit on both sides of a full sub-block (255, 256) and of 16384, and 40000 needs
    // many sub-blocks. A total of 0 must write nothing at all.
    for (const size_t total : {size_t(0), size_t(1), size_t(255), size_t(256), size_t(16383), size_t(16385), size_t(40000)})
        for (const size_t piece : {size_t(1), size_t(7), size_t(5000)}) {
            SCOPED_TRACE(testing::Message() << total << " in pieces of " << piece);
            Bytes data(total);
            // The second term shifts the pattern every 255 bytes, so neighbouring sub-blocks
            // differ and a repeated or swapped one would show.
            for (size_t i = 0; i < total; ++i) data[i] = uint8_t(i * 131 + i / 255);
            platform::TMemoryStream target;
            TGIFWriter writer(target);
            for (size_t at = 0; at < total; at += piece)
                writer.Write(data.data() + at, int64_t(std::min(piece, total - at)));
            // Close writes out the last partial sub-block. It adds no terminator, which is left to
            // the caller, so the terminator is taken off the expected bytes too.
            writer.Close();
            Bytes expected = test_util::SubBlocks(data);
            expected.pop_back();  // the terminator
            EXPECT_EQ(target.Bytes(), expected);
        }
}

TEST(GifWriter, AdapterRefusesReadingAndSeeking) {
    platform::TMemoryStream target;
    TGIFWriter writer(target);
    uint8_t b;
    // Each operation gets its own try, so one that wrongly succeeds does not hide the others.
    for (auto op : {0, 1, 2}) {
        try {
            if (op == 0) writer.Read(&b, 1);
            if (op == 1) writer.Seek(0, platform::TSeekOrigin::soBeginning);
            if (op == 2) writer.Position();
            ADD_FAILURE() << op;
        } catch (const GIFException& e) {
            EXPECT_EQ(e.Message(), "Invalid stream operation");
        }
    }
    // A plain TGIFStream refuses even to write.
    TGIFStream plain(target);
    EXPECT_THROW(plain.Write(&b, 1), GIFException);
}
