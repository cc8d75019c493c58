// The reader: lenient parsing, every error and warning, the decoder's bounds, and the suites.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "gif/extensions.h"
#include "gif/gif_encoder.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "common/gif_bytes.h"
#include "common/gif_test_util.h"

using namespace tabulon;
using test_util::Bytes;

namespace {

// Stream pieces. The header's global table holds greys 0, 1, 2, ... padded to a power of two.
Bytes Header(int w, int h, int globalColors, const char* sig = "GIF89a") {
    // A colour table in a GIF holds a power of two entries, at least 2, so the count starts at 2
    // and doubles: 1 colour gives 2 entries, 5 give 8. With no colours it stays 0 and the loop
    // must not run, since doubling 0 would never end.
    int entries = globalColors > 0 ? 2 : 0;
    while (entries < globalColors) entries *= 2;
    std::vector<test_util::Rgb> table;
    for (int i = 0; i < entries; ++i) table.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    return test_util::GifBuilder(w, h, table, sig).Data();
}

// The builder made without arguments contributes no header, so the result starts with the
// separator byte and can be joined behind a Header() piece. Bit 0x40 of flags marks the frame as
// interlaced.
Bytes Descriptor(int l, int t, int w, int h, uint8_t flags = 0) {
    return test_util::GifBuilder().Descriptor(l, t, w, h, flags).Data();
}

// Gives the minimum code size byte, the sub-blocks and their terminator, ready to follow a
// Descriptor(). The size passed here need not match the descriptor's: tests use that to give a
// frame too much data, too little, or rows already in stream order. pixels must hold w * h
// indexes, each below 1 << bits.
Bytes Data(int bits, int w, int h, const Bytes& pixels, bool interlaced = false) {
    platform::TMemoryStream s;
    CreateEncoder(TGIFCoder::LZW)->Encode(s, bits, w, h, interlaced, pixels.data(), 1 << bits);
    return s.Bytes();
}

// The delay is fixed at 10 because no test here depends on it. Bit 0 of flags turns transparency
// on, and index is then the transparent colour.
Bytes Gce(uint8_t flags, uint8_t index) { return test_util::GifBuilder().GraphicControl(flags, 10, index).Data(); }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Everything one load leaves behind. An empty Error means no GIFException was thrown; after a
// failure Image still holds the frames that were kept, which the error tests count.
struct Loaded {
    std::unique_ptr<TGIFImage> Image = std::make_unique<TGIFImage>();
    std::vector<std::string> Warnings;
    std::string Error;
    int64_t PositionAfter = -1;
};

Loaded Load(const Bytes& bytes, int64_t start = 0) {
    Loaded r;
    // The handler writes into the local result through a reference, so it is valid only while this
    // function runs. Each warning must carry severity 1, and their order is kept because tests
    // compare the whole list.
    r.Image->OnGIFWarning = [&r](TGIFObject*, int severity, const std::string& m) {
        EXPECT_EQ(severity, 1);
        r.Warnings.push_back(m);
    };
    platform::TMemoryStream s(bytes);
    s.SetPosition(start);
    // Only GIFException is turned into a result. Any other exception leaves the helper and fails
    // the calling test, so a crash-like error cannot pass for a refused file.
    try {
        r.Image->LoadFromStream(s);
    } catch (const GIFException& e) {
        r.Error = e.Message();
    }
    r.PositionAfter = s.Position();
    // The image outlives this call while the handler's reference to r does not, so the handler is
    // removed before the result is handed over.
    r.Image->OnGIFWarning = nullptr;
    return r;
}

using Strings = std::vector<std::string>;

// Uses all four indexes of a 2-bit frame, and its second row is the first one reversed, so swapped
// rows or a shifted read show up in a comparison.
const Bytes kPixels4x2 = {0, 1, 2, 3, 3, 2, 1, 0};

}  // namespace

TEST(GifReader, ReadsWhatTheWriterWrote) {
    TGIFImage image;
    test_util::SetColors(image.Header->ColorMap, 16);
    TGIFSubImage* f = test_util::AddFrame(image, 0, 0, 5, 4);
    f->Pixels = test_util::RandomPixels(20, 16, 1);
    auto* loop = new TGIFAppExtNSLoop(f);
    loop->LoopCount = 7;
    f->Extensions.Add(loop);
    auto* gce = new TGIFGraphicControlExtension(f);
    f->Extensions.Add(gce);
    gce->SetDelay(12);
    gce->SetDisposal(TGIFDisposal::RestoreBackground);
    // The second frame lies at (1, 2) and is 3 x 2, so it ends at column 4 and row 4, inside the 5
    // x 4 first frame. Going past the screen would add a warning and break the check for none.
    TGIFSubImage* g = test_util::AddFrame(image, 1, 2, 3, 2);
    // Five colours are not a power of two, so this table has to be padded when written; the count
    // of 8 checked below comes from here.
    test_util::SetColors(g->ColorMap, 5);
    g->Pixels = {0, 1, 2, 3, 4, 0};
    auto* comment = new TGIFCommentExtension(g);
    comment->Lines = {"hello"};
    g->Extensions.Add(comment);
    const Bytes b = test_util::Save(image);

    const Loaded r = Load(b);
    EXPECT_EQ(r.Error, "");
    EXPECT_TRUE(r.Warnings.empty());
    TGIFImage& back = *r.Image;
    ASSERT_EQ(back.Frames->Count(), 2);
    EXPECT_EQ(back.Width(), 5);
    EXPECT_EQ(back.Header->ColorMap.Count(), 16);
    TGIFSubImage* f2 = (*back.Frames)[0];
    EXPECT_EQ(f2->Pixels, f->Pixels);
    ASSERT_EQ(f2->Extensions.Count(), 2);
    auto* loop2 = dynamic_cast<TGIFAppExtNSLoop*>(f2->Extensions[0]);
    ASSERT_NE(loop2, nullptr);
    EXPECT_EQ(loop2->LoopCount, 7);
    auto* gce2 = dynamic_cast<TGIFGraphicControlExtension*>(f2->Extensions[1]);
    ASSERT_NE(gce2, nullptr);
    EXPECT_EQ(f2->GraphicControl, gce2);
    EXPECT_EQ(gce2->Delay(), 12);
    EXPECT_EQ(gce2->Disposal(), TGIFDisposal::RestoreBackground);
    TGIFSubImage* g2 = (*back.Frames)[1];
    EXPECT_EQ(g2->Left(), 1);
    EXPECT_EQ(g2->Top(), 2);
    EXPECT_EQ(g2->ColorMap.Count(), 8);  // padded table reads back whole
    EXPECT_EQ(g2->Pixels, g->Pixels);
    ASSERT_EQ(g2->Extensions.Count(), 1);
    EXPECT_EQ(dynamic_cast<TGIFCommentExtension*>(g2->Extensions[0])->Lines, Strings{"hello"});
    // Saving the loaded image must give the same bytes again, which also covers whatever the field
    // comparisons above leave out.
    EXPECT_EQ(test_util::Save(back), b);
}

TEST(GifReader, LenientCases) {
    const Bytes frame = Cat({Descriptor(0, 0, 4, 2), Data(2, 4, 2, kPixels4x2)});
    // Each row gives the stream, the frames expected and the exact warnings in order. Frames are
    // counted even when they hold no image: a graphic control after the last image makes a second
    // frame. The unknown byte 0x99 ends the reading, so the valid frame behind it is not counted
    // and the missing trailer adds a second warning.
    const struct Case {
        const char* name;
        Bytes bytes;
        int frames;
        Strings warnings;
    } cases[] = {
        {"plain", Cat({Header(4, 2, 4), frame, {0x3B}}), 1, {}},
        {"four junk bytes first", Cat({{1, 2, 3, 4}, Header(4, 2, 4), frame, {0x3B}}), 1, {}},
        {"lower-case signature, odd version", Cat({Header(4, 2, 4, "gif12z"), frame, {0x3B}}), 1, {}},
        {"no trailer", Cat({Header(4, 2, 4), frame}), 1, {}},
        {"stray zero bytes", Cat({Header(4, 2, 4), {0, 0}, frame, {0, 0, 0}, frame, {0, 0x3B}}), 2, {}},
        {"unknown block", Cat({Header(4, 2, 4), frame, {0x99}, frame, {0x3B}}), 1,
         {"Unknown GIF block type", "Invalid Image trailer"}},
        {"trailing extensions", Cat({Header(4, 2, 4), frame, Gce(0, 0), {0x3B}}), 2, {}},
        {"zero frame size", Cat({Header(4, 2, 4), Descriptor(0, 0, 0, 2), Data(2, 4, 2, kPixels4x2), {0x3B}}), 1,
         {"Image exceeds Logical Screen size"}},
        {"bad extension introducer", Cat({Header(4, 2, 4), Gce(0, 0), {0x00}, frame, {0x3B}}), 2,
         {"Invalid extension introducer"}},
        {"graphic control cut short", Cat({Header(4, 2, 4), {0x21, 0xF9, 4, 1, 0}}), 1, {"Premature end of data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded r = Load(c.bytes);
        EXPECT_EQ(r.Error, "");
        EXPECT_EQ(r.Warnings, c.warnings);
        ASSERT_EQ(r.Image->Frames->Count(), c.frames);
        const TGIFSubImage* f = (*r.Image->Frames)[0];
        // A frame made from a control block alone, as in the case cut short, has no pixels to
        // compare. Whenever the first frame does have pixels, they must be the usual eight.
        if (!f->Empty()) {
            EXPECT_EQ(f->Pixels, kPixels4x2);
        }
    }
}

TEST(GifReader, ShortDataKeepsTheFillValue) {
    // Codes clear, 0, 1, 2 (3 bits) and 3 (4 bits, the width grew) fill exactly two bytes and give
    // 4 of 8 pixels; cut after the first byte, the data gives 1 pixel and leaves two padding bits.
    const uint32_t bits = 4u | 0u << 3 | 1u << 6 | 2u << 9 | 3u << 12;
    // Minimum code size 2, one sub-block of 2 bytes, then the terminator. The codes pack from the
    // low bit up into 0x3444, stored as 0x44, 0x34.
    const Bytes exact = {2, 2, uint8_t(bits), uint8_t(bits >> 8), 0};
    // The single byte 0x04 holds the clear code 4 in its low three bits, pixel 0 in the next
    // three, and two bits too few for another code.
    const Bytes cut = {2, 1, 0x04, 0};
    const struct {
        const char* name;
        // A reference is enough because both byte vectors are named locals that outlive the table.
        const Bytes& data;
        int reached;
        Strings warnings;
    } cases[] = {
        {"ends on a byte boundary", exact, 4, {"Decoder bit buffer under-run"}},
        {"ends inside a code", cut, 1, {"Decoder bit buffer under-run"}},
    };
    // Only the first reached entries are compared, at most four here; the later ones just make up
    // the frame's eight pixels.
    const Bytes full = {0, 1, 2, 3, 0, 1, 2, 0};
    for (const auto& c : cases)
        for (bool transparent : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << " transparent " << transparent);
            const Bytes b =
                Cat({Header(4, 2, 4), transparent ? Gce(1, 3) : Bytes{}, Descriptor(0, 0, 4, 2), c.data, {0x3B}});
            const Loaded r = Load(b);
            EXPECT_EQ(r.Error, "");
            EXPECT_EQ(r.Warnings, c.warnings);
            const TGIFSubImage* f = (*r.Image->Frames)[0];
            EXPECT_EQ(f->Transparent, transparent);
            // Pixels the data never reached keep what the frame was filled with before decoding:
            // the transparent index when there is one, otherwise 0. For the cut data with
            // transparency the expected row is 0 followed by seven 3s.
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(f->Pixels[size_t(i)], i < c.reached ? full[size_t(i)] : (transparent ? 3 : 0)) << i;
        }
}

TEST(GifReader, EarlyEndCodeDoesNotEatTheNextBlock) {
    // Codes clear, 1, 2, 3 (3 bits) and the end code (4 bits, the width grew) fill exactly two
    // bytes: three pixels of a 4 x 2 frame. The discarded read after the end code needs more bits;
    // it must not take the next frame's separator for a sub-block length.
    const uint32_t bits = 4u | 1u << 3 | 2u << 6 | 3u << 9 | 5u << 12;
    // The codes add up to 0x568C, so the sub-block holds 0x8C, 0x56 and no spare bits. The zero
    // terminator follows at once, and the reader must stop there.
    const Bytes early = {2, 2, uint8_t(bits), uint8_t(bits >> 8), 0};
    // The second frame is the real check. Its separator 0x2C, taken as a sub-block length, would
    // swallow 44 bytes, and that frame would be lost.
    const Bytes b = Cat({Header(4, 2, 4), Descriptor(0, 0, 4, 2), early, Descriptor(0, 0, 4, 2),
                         Data(2, 4, 2, kPixels4x2), {0x3B}});
    const Loaded r = Load(b);
    EXPECT_EQ(r.Error, "");
    // The end code ends on the data's last bit: the read after it finds no bit left.
    EXPECT_EQ(r.Warnings, Strings{"Decoder bit buffer under-run"});
    ASSERT_EQ(r.Image->Frames->Count(), 2);
    // The five pixels after the end code keep the fill value 0, since this frame has no
    // transparent colour.
    EXPECT_EQ((*r.Image->Frames)[0]->Pixels, (Bytes{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ((*r.Image->Frames)[1]->Pixels, kPixels4x2);
}

// Frames whose data goes on past their last pixel (more sub-blocks before the end code): each
// is skipped to its terminator, so every frame is kept, as giflib keeps them.
TEST(GifReader, DataPastTheLastPixelIsSkipped) {
    Bytes pixels(600);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 4);
    // The encoder is told 600 x 1 while the descriptor says 2 x 2, so the frame is full after 4
    // pixels and 596 more remain in the data. Stopping at the last pixel without skipping them
    // would leave the reader in the middle of a sub-block.
    const Bytes frame = Cat({Descriptor(0, 0, 2, 2), Data(2, 600, 1, pixels)});
    const Bytes b = Cat({Header(2, 2, 4), frame, Gce(0, 0), frame, frame, {0x3B}});
    const Loaded r = Load(b);
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Warnings, Strings{});
    // giflib decodes the same bytes independently, so the expected frames do not rest on this
    // library's own idea of the format.
    const auto oracle = test_util::DecodeWithGiflib(b);
    ASSERT_TRUE(oracle.Ok);
    ASSERT_EQ(r.Image->Frames->Count(), int(oracle.Frames.size()));
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*r.Image->Frames)[i]->Pixels, oracle.Frames[size_t(i)].Pixels) << i;
    // Checks the oracle as well: agreement between two decoders would prove little if both gave
    // the wrong four pixels.
    EXPECT_EQ(oracle.Frames[0].Pixels, (Bytes{0, 1, 2, 3}));
}

// Fixed-size blocks whose size byte differs from the nominal size are read as the byte says and
// skipped to their terminator: the image after them is kept and written back validly.
TEST(GifReader, FixedBlocksFollowTheirSizeByte) {
    const Bytes frame = Cat({Descriptor(0, 0, 4, 2), Data(2, 4, 2, kPixels4x2)});
    const struct {
        const char* name;
        // The nominal sizes are 4 for a graphic control and 12 for a plain text header. A shorter
        // block warns and its fields are not applied, so size 3 leaves the frame opaque although
        // its flag byte is 1. In a longer one the leading bytes count and the surplus is skipped:
        // size 6 gives flags 1, delay 10 and index 2, then drops 7, 7.
        Bytes block;
        Strings warnings;
        bool transparent;
    } cases[] = {
        {"graphic control of size 3", {0x21, 0xF9, 3, 1, 10, 0, 0}, {"Premature end of data"}, false},
        {"graphic control of size 6", {0x21, 0xF9, 6, 1, 10, 0, 2, 7, 7, 0}, {}, true},
        {"graphic control with an extra sub-block", {0x21, 0xF9, 4, 1, 10, 0, 2, 2, 9, 9, 0}, {}, true},
        {"plain text header of 8", {0x21, 0x01, 8, 0, 0, 0, 0, 4, 0, 2, 0, 2, 'h', 'i', 0}, {"Premature end of data"},
         false},
        {"plain text header of 14", {0x21, 0x01, 14, 0, 0, 0, 0, 4, 0, 2, 0, 8, 8, 1, 0, 5, 5, 0}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The odd block stands before the first of two equal frames. If it were skipped by one
        // byte too many or too few, the frames behind it would not decode, so both are compared.
        const Bytes b = Cat({Header(4, 2, 4), c.block, frame, frame, {0x3B}});
        const Loaded r = Load(b);
        EXPECT_EQ(r.Error, "");
        EXPECT_EQ(r.Warnings, c.warnings);
        const auto oracle = test_util::DecodeWithGiflib(b);
        ASSERT_TRUE(oracle.Ok);
        ASSERT_EQ(r.Image->Frames->Count(), int(oracle.Frames.size()));
        for (int i = 0; i < r.Image->Frames->Count(); ++i)
            EXPECT_EQ((*r.Image->Frames)[i]->Pixels, oracle.Frames[size_t(i)].Pixels) << i;
        EXPECT_EQ((*r.Image->Frames)[0]->Transparent, c.transparent);
        // Saves what was read and lets giflib judge it, so a block of odd size must not come out
        // as a broken one.
        const auto written = test_util::DecodeWithGiflib(test_util::Save(*r.Image));
        ASSERT_TRUE(written.Ok) << "giflib error " << written.Error;
        ASSERT_EQ(written.Frames.size(), oracle.Frames.size());
        for (size_t i = 0; i < written.Frames.size(); ++i) EXPECT_EQ(written.Frames[i].Pixels, oracle.Frames[i].Pixels);
    }
}

// A frame read with a stray separator byte is written back with 0x2C.
TEST(GifReader, StraySeparatorIsWrittenAsImageSeparator) {
    Bytes stray = Descriptor(0, 0, 4, 2);
    // The graphic control in front matters: after it the reader expects another extension or the
    // image. The byte 0x2D is neither, so it draws the introducer warning, yet the descriptor
    // behind it is still used.
    stray[0] = 0x2D;
    const Bytes b = Cat({Header(4, 2, 4), Gce(0, 0), stray, Data(2, 4, 2, kPixels4x2), {0x3B}});
    const Loaded r = Load(b);
    EXPECT_EQ(r.Warnings, Strings{"Invalid extension introducer"});
    ASSERT_EQ(r.Image->Frames->Count(), 1);
    EXPECT_EQ((*r.Image->Frames)[0]->Pixels, kPixels4x2);
    const Bytes out = test_util::Save(*r.Image);
    // giflib refuses a record that starts with an unknown byte, so a successful decode shows that
    // 0x2D was not carried into the output.
    const auto written = test_util::DecodeWithGiflib(out);
    ASSERT_TRUE(written.Ok) << "giflib error " << written.Error;
    ASSERT_EQ(written.Frames.size(), 1u);
    EXPECT_EQ(written.Frames[0].Pixels, kPixels4x2);
}

// Literal codes with minimum code size 1, each as wide as giflib reads it: the first code after
// a clear is 2 bits wide, the next already 3.
Bytes LiteralsAtCodeSize1(const Bytes& pixels) {
    test_util::CodeWriter w(1);
    // With code size 1 the clear code is 2, the end code is 3 and the first free entry is 4, so
    // counting starts there with 2-bit codes.
    int width = 2, running = 4;
    w.Raw(w.ClearCode(), width);
    for (uint8_t p : pixels) {
        w.Raw(p, width);
        // A decoder adds a table entry for each code even when all are literals, so the width must
        // grow too. The first literal takes running to 5, above 4, and the width becomes 3; the
        // fifth takes it to 9, above 8, and it becomes 4. It stops at 12, the widest code GIF
        // allows.
        if (++running > (1 << width) && width < 12) ++width;
    }
    // The end code is as wide as the next literal would be; a fixed width would put its bits out
    // of step with the decoder.
    w.Raw(w.EndCode(), width);
    return test_util::ImageData(1, w.Bytes());
}

TEST(GifReader, MinimumCodeSize1DecodesAsGiflib) {
    const int w = 33, h = 17;
    Bytes pixels(size_t(w) * h);
    // Mixes both indexes and shifts the pattern from row to row, so a lost or doubled pixel
    // changes the result. The 561 literals bring the code width up to 10 bits.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 7 / 5 + i / 33) % 2);
    const Bytes b = Cat({Header(w, h, 2), Descriptor(0, 0, w, h), LiteralsAtCodeSize1(pixels), {0x3B}});
    const auto oracle = test_util::DecodeWithGiflib(b);
    ASSERT_TRUE(oracle.Ok);
    ASSERT_EQ(oracle.Frames.at(0).Pixels, pixels);  // the stream says what it is meant to
    const Loaded r = Load(b);
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Warnings, Strings{});
    ASSERT_EQ(r.Image->Frames->Count(), 1);
    EXPECT_EQ((*r.Image->Frames)[0]->Pixels, pixels);
}

TEST(GifReader, InterlacedFillOrder) {
    // Stream order rows 0, 2, 1 for height 3.
    const Bytes streamOrder = {10, 11, 12, 20, 21, 22, 30, 31, 32};
    // The nine pixels are encoded as one plain row so that the encoder does not reorder them; only
    // the 0x40 flag tells the reader they are interlaced. The second group of three, 20 to 22,
    // therefore belongs in row 2 and not row 1.
    const Bytes b = Cat({Header(3, 3, 64), Descriptor(0, 0, 3, 3, 0x40), Data(6, 9, 1, streamOrder), {0x3B}});
    const Loaded r = Load(b);
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ((*r.Image->Frames)[0]->Pixels, (Bytes{10, 11, 12, 30, 31, 32, 20, 21, 22}));
}

// An interlaced frame shows the rows a plain frame of the same data shows, each moved to its
// place in the passes: for every row count the passes give (one row to seventeen), with the
// data whole and cut short (its rows past the cut keep the frame's fill), with strings that
// repeat across rows.
TEST(GifReader, InterlacedRowsAreThePlainRowsMoved) {
    const int w = 5;
    for (int h = 1; h <= 17; ++h)
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(testing::Message() << h << " rows" << (cut ? ", cut short" : ""));
            Bytes pixels(size_t(w) * h);
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i / 3 + i / 7) % 4);
            Bytes data = Data(2, w, h, pixels);
            // The length byte keeps its old value while half of the data is gone. The trailer
            // added behind it is then taken as data too, and the stream ends inside the sub-block.
            if (cut) data.resize(data.size() / 2);
            auto load = [&](uint8_t flags) {
                const Loaded r = Load(Cat({Header(w, h, 4), Descriptor(0, 0, w, h, flags), data, {0x3B}}));
                EXPECT_EQ(r.Image->Frames->Count(), 1);
                return r.Image->Frames->Count() == 1 ? (*r.Image->Frames)[0]->Pixels : Bytes();
            };
            // The same bytes are loaded twice and only the descriptor flag differs, so any
            // difference between the results comes from row placement.
            const Bytes plain = load(0), interlaced = load(0x40);
            if (!cut) EXPECT_EQ(plain, pixels);
            ASSERT_EQ(interlaced.size(), plain.size());
            // Rows 0, 8, 16, ..., then 4, 12, ..., then 2, 6, ..., then the odd ones.
            std::vector<int> order;
            // Builds the screen row for each row of the stream. For 5 rows the passes give 0, then
            // 4, then 2, then 1 and 3; a pass whose first row lies below the frame adds nothing.
            for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int row = first; row < h; row += step) order.push_back(row);
            // Row i of the plain frame is the i-th row in the stream, so it must appear at
            // order[i] in the interlaced one. With cut data this also compares the rows left at
            // the fill value.
            for (int i = 0; i < h; ++i)
                EXPECT_EQ(Bytes(interlaced.begin() + order[size_t(i)] * w, interlaced.begin() + (order[size_t(i)] + 1) * w),
                          Bytes(plain.begin() + i * w, plain.begin() + (i + 1) * w))
                    << "row " << order[size_t(i)];
        }
}

TEST(GifReader, ExtensionsReadBack) {
    // Comment written as 255 + 45 comes back as two lines; sorted tables read unsorted;
    // "ANIMEXTS1.0" loads as a looping block and keeps its name.
    Bytes anim = {0x21, 0xFF, 11, 'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0', 3, 1, 5, 0, 0};
    Bytes comment = {0x21, 0xFE, 255};
    comment.insert(comment.end(), 255, 'a');
    comment.push_back(45);
    comment.insert(comment.end(), 45, 'b');
    comment.push_back(0);
    Bytes header = Header(4, 2, 4);
    // Offset 10 is the packed byte, after 6 bytes of signature and version and 4 of screen size.
    // Bit 0x08 in it says that the global table is sorted.
    header[10] |= 0x08;
    const Bytes b = Cat({header, anim, comment, Descriptor(0, 0, 4, 2), Data(2, 4, 2, kPixels4x2), {0x3B}});
    const Loaded r = Load(b);
    EXPECT_EQ(r.Error, "");
    EXPECT_FALSE(r.Image->Header->ColorMap.Sorted);
    TGIFSubImage* f = (*r.Image->Frames)[0];
    ASSERT_EQ(f->Extensions.Count(), 2);
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(f->Extensions[0]);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->LoopCount, 5);
    EXPECT_EQ(loop->IdentifierText(), "ANIMEXTS1.0");
    auto* c = dynamic_cast<TGIFCommentExtension*>(f->Extensions[1]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Lines, (Strings{std::string(255, 'a'), std::string(45, 'b')}));
    const Bytes out = test_util::Save(*r.Image);
    EXPECT_EQ(out[10] & 0x08, 0);
    // The first extension starts at 25: 13 bytes of header and screen descriptor plus 4 colours of
    // 3 bytes. Comparing the block byte for byte shows that its identifier was not replaced by
    // another looping name.
    EXPECT_EQ(Bytes(out.begin() + 25, out.begin() + 25 + long(anim.size())), anim);
}

TEST(GifReader, ApplicationBlockSizes) {
    const struct Case {
        const char* name;
        Bytes ext;
        const char* error;
        // Null marks a case that must fail, so there is no frame to look at. Otherwise these are
        // the 11 identifier bytes expected after loading: a 10-byte identifier is filled up with a
        // zero, and of a 13-byte one the last two bytes are left out.
        const char* id;
        bool streamEnds = false;
    } cases[] = {
        {"size 10", {0x21, 0xFF, 10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', 1, 7, 0}, "", "ABCDEFGH12\0"},
        {"size 13 kept as unknown", {0x21, 0xFF, 13, 'X', 'Y', 'Z', 'W', 'X', 'Y', 'Z', 'W', '9', '9', '9', 1, 2, 2, 5, 6, 0},
         "", "XYZWXYZW999"},
        {"size 5", {0x21, 0xFF, 5, 1, 2, 3, 4, 5, 0}, "Unsupported Application Extension block size", nullptr},
        {"size 10 cut short", {0x21, 0xFF, 10, 'A'}, "Unknown extension type", nullptr, true},
        {"size 11 cut short", {0x21, 0xFF, 11, 'A'}, "Premature end of data", nullptr, true},
        {"loop block too short", {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 2, 1, 0, 0},
         "Invalid GIF data", nullptr},
        {"buffer block too short",
         {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 2, 0, 0, 0},
         "Invalid GIF data", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases cut short get no image behind them. With one, the reader would take the
        // descriptor's bytes for the missing part of the block and never meet the end of the
        // stream.
        const Loaded r = Load(c.streamEnds ? Cat({Header(4, 2, 4), c.ext})
                                           : Cat({Header(4, 2, 4), c.ext, Descriptor(0, 0, 4, 2), Data(2, 4, 2, kPixels4x2)}));
        EXPECT_EQ(r.Error, c.error);
        if (c.id == nullptr) continue;
        ASSERT_EQ(r.Image->Frames->Count(), 1);
        auto* app = dynamic_cast<TGIFUnknownAppExtension*>((*r.Image->Frames)[0]->Extensions[0]);
        ASSERT_NE(app, nullptr);
        // The length is given explicitly because the 10-byte identifier ends in a zero byte, which
        // a plain C string comparison would drop.
        EXPECT_EQ(app->IdentifierText(), std::string(c.id, 11));
    }
}

TEST(GifReader, Errors) {
    const Bytes frame = Cat({Descriptor(0, 0, 4, 2), Data(2, 4, 2, kPixels4x2)});
    // A self-referencing entry: clear, pixel, then code 6 (defined as prefix 4 ... ) built by hand:
    // codes 3 bits: 4 (clear), 0, 6 (KwKwK, defines 6 = 0 0), 7 -> not yet defined, uses prefix 6 ...
    const struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
        int framesKept;
    } cases[] = {
        {"not a GIF", {'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, "Invalid GIF signature", 0},
        {"short header", {'G', 'I', 'F', '8', '9', 'a', 1}, "Premature end of data", 0},
        {"short global table", Cat({Header(4, 2, 4), {}}).size() ? Bytes{'G', 'I', 'F', '8', '9', 'a', 4, 0, 2, 0, 0x81, 0, 0, 1, 2}
                                                                 : Bytes{},
         "Premature end of data", 0},
        {"short descriptor", Cat({Header(4, 2, 4), frame, {0x2C, 0, 0}}), "Premature end of data", 1},
        {"unknown label", Cat({Header(4, 2, 4), frame, {0x21, 0x7F, 0}, frame}), "Unknown extension type", 1},
        {"minimum code size 12", Cat({Header(4, 2, 4), frame, Descriptor(0, 0, 4, 2), {12, 1, 0, 0}}),
         "Invalid GIF data", 1},
        {"short text block", Cat({Header(4, 2, 4), {0x21, 0x01, 12, 0, 0}}), "Premature end of data", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded r = Load(c.bytes);
        EXPECT_EQ(r.Error, c.error);
        EXPECT_EQ(r.Image->Frames->Count(), c.framesKept);
        EXPECT_EQ(r.PositionAfter, 0);  // the stream is put back
    }
}

TEST(GifReader, StreamGoesBackToWhereTheLoadStarted) {
    // The load starts behind three foreign bytes, so going back to the start of the load can be
    // told apart from going back to 0.
    const Bytes b = Cat({{9, 9, 9}, Header(4, 2, 4), {0x21, 0x7F, 0}});
    const Loaded r = Load(b, 3);
    EXPECT_EQ(r.Error, "Unknown extension type");
    EXPECT_EQ(r.PositionAfter, 3);
}

TEST(GifReader, CorruptCodeChainsAreBounded) {
    // Clear, then codes that reach beyond the table build cycles of prefixes.
    std::mt19937 rng(7);
    int circular = 0;
    for (int trial = 0; trial < 300; ++trial) {
        Bytes data = {2};
        Bytes block(255);
        for (auto& v : block) v = uint8_t(rng());
        // Repeats the same 255 random bytes four times, giving 1020 bytes of codes that are very
        // unlikely to be valid. A load may end in only two ways: the circular entry error or no
        // error at all.
        for (int k = 0; k < 4; ++k) {
            data.push_back(255);
            data.insert(data.end(), block.begin(), block.end());
        }
        data.push_back(0);
        const Loaded r = Load(Cat({Header(64, 64, 4), Descriptor(0, 0, 64, 64), data, {0x3B}}));
        if (r.Error == "Circular decoder table entry") ++circular;
        else
            EXPECT_EQ(r.Error, "");
    }
    // No particular number of circular tables is required from random data; the hand-made stream
    // below is what asserts that error.
    SUCCEED() << circular << " circular";
    // A hand-made cycle: 4 (clear) 0, then 7 (beyond the next free 6) makes entry 6 = (0, 0) and
    // old code 7; the next code 7 adds entry 7 with prefix 7.
    test_util::CodeWriter codes(2);
    // An entry that is its own prefix never leads back to a literal, so following it must be
    // stopped by a bound instead of running on or overflowing a buffer.
    for (int c : {4, 0, 7, 7, 7}) codes.Raw(c, 3);
    const Bytes data = test_util::ImageData(2, codes.Bytes());
    const Loaded r = Load(Cat({Header(8, 8, 4), Descriptor(0, 0, 8, 8), data, {0x3B}}));
    EXPECT_EQ(r.Error, "Circular decoder table entry");
}

TEST(GifReader, HugeFramesAreRefused) {
    const int64_t saved = TGIFSubImage::MaxLoadPixels;
    // The limit is static and so shared by all images in the process. It is put back right after
    // the two loads, before any check, so that later tests see the usual value.
    TGIFSubImage::MaxLoadPixels = 1000;
    const Bytes frame = Cat({Descriptor(0, 0, 30, 30), Data(2, 1, 1, {0})});
    const Loaded one = Load(Cat({Header(30, 30, 4), frame, {0x3B}}));
    // One frame of 30 x 30 is 900 pixels and passes the limit of 1000. Two make 1800, so the
    // second is refused although it is no larger than the first: the limit counts the whole image.
    // The size comes from the descriptor, which is why a single encoded pixel is enough.
    const Loaded two = Load(Cat({Header(30, 30, 4), frame, frame, {0x3B}}));
    TGIFSubImage::MaxLoadPixels = saved;
    EXPECT_EQ(one.Error, "");
    EXPECT_EQ(two.Error, "Frame too large to allocate");
    EXPECT_EQ(two.Image->Frames->Count(), 1);
}

TEST(GifReader, Progress) {
    const Bytes frame = Cat({Descriptor(0, 0, 4, 2), Data(2, 4, 2, kPixels4x2)});
    TGIFImage image;
    std::vector<std::pair<platform::TProgressStage, int>> seen;
    image.OnProgress = [&](platform::TProgressStage st, int pct, bool, const platform::TRect&, const std::string& m) {
        EXPECT_EQ(m, "Loading...");
        seen.emplace_back(st, pct);
    };
    platform::TMemoryStream s(Cat({Header(4, 2, 4), frame, frame, {0x3B}}));
    image.LoadFromStream(s);
    // One call at the start, one after each of the two frames and one at the end.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.front(), std::make_pair(platform::TProgressStage::psStarting, 0));
    // After the second frame the stream stands before the trailer.
    EXPECT_EQ(seen[2].second, int(std::lround(100.0 * double(s.Size() - 1) / double(s.Size()))));
    EXPECT_EQ(seen.back(), std::make_pair(platform::TProgressStage::psEnding, 100));
    // Without this the last entry could still be the one from the successful load.
    seen.clear();
    platform::TMemoryStream bad(Bytes{'x', 'y'});
    EXPECT_THROW(image.LoadFromStream(bad), GIFException);
    // A failed load must still report the ending stage, so that a listener can close its display,
    // but with 0 instead of 100.
    EXPECT_EQ(seen.back(), std::make_pair(platform::TProgressStage::psEnding, 0));
}

namespace {
std::vector<std::string> SuiteFiles(const char* dir) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/gif/" + dir))
        if (e.path().extension() == ".gif") files.push_back(e.path().string());
    // Directory order is unspecified, so the files are sorted to keep runs and their failure
    // output in the same order.
    std::sort(files.begin(), files.end());
    return files;
}
}  // namespace

TEST(GifReader, ConformanceSuiteRoundTrips) {
    const auto files = SuiteFiles("conformance");
    // A minimum count keeps an empty or misplaced data folder from passing as success, since the
    // loop below would then check nothing.
    ASSERT_GE(files.size(), 10u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Bytes original = platform::ReadFileBytes(file);
        const Loaded r = Load(original);
        ASSERT_EQ(r.Error, "");
        const auto expected = test_util::DecodeWithGiflib(original);
        ASSERT_TRUE(expected.Ok);
        // The same loaded image is saved once with each coder, so the first save must not disturb
        // the pixels the second one needs. Both outputs are compared with giflib's decoding of the
        // original file, not with each other.
        for (TGIFCoder coder : {TGIFCoder::LZW, TGIFCoder::RLE}) {
            r.Image->Coder = coder;
            const auto got = test_util::DecodeWithGiflib(test_util::Save(*r.Image));
            ASSERT_TRUE(got.Ok) << got.Error;
            ASSERT_EQ(got.Frames.size(), expected.Frames.size());
            for (size_t i = 0; i < got.Frames.size(); ++i) {
                EXPECT_EQ(got.Frames[i].Pixels, expected.Frames[i].Pixels) << "frame " << i;
                EXPECT_EQ(got.Frames[i].Left, expected.Frames[i].Left);
                EXPECT_EQ(got.Frames[i].Width, expected.Frames[i].Width);
            }
        }
    }
}

TEST(GifReader, MalformedSuiteLoadsOrFailsCleanly) {
    // The complete lists of messages a damaged file may produce. A new or reworded message in the
    // reader must be added here, or the suite fails.
    const std::set<std::string> errors = {
        "Invalid GIF signature",        "Premature end of data",
        "Unknown extension type",       "Invalid extension introducer",
        "Internal error: Extension Instance does not match Extension Label",
        "Unsupported Application Extension block size", "Invalid GIF data",
        "Circular decoder table entry", "Frame too large to allocate"};
    const std::set<std::string> warnings = {"Unknown GIF block type",        "Invalid Image trailer",
                                            "Invalid extension introducer",  "Image exceeds Logical Screen size",
                                            "Premature end of data",         "Decoder bit buffer under-run"};
    const auto files = SuiteFiles("malformed");
    ASSERT_GE(files.size(), 10u);
    int failed = 0, warned = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Loaded r = Load(platform::ReadFileBytes(file));
        if (!r.Error.empty()) {
            ++failed;
            EXPECT_TRUE(errors.count(r.Error)) << r.Error;
        }
        if (!r.Warnings.empty()) ++warned;
        for (const auto& w : r.Warnings) EXPECT_TRUE(warnings.count(w)) << w;
        // Whatever was read can be written again (or is refused with the writer's message).
        try {
            // Even after a failed load the image holds the frames that were kept, and saving them
            // must either work or end in one of the two messages below. Any other exception type
            // fails the test.
            test_util::Save(*r.Image);
        } catch (const GIFException& e) {
            EXPECT_TRUE(e.Message() == "Unsupported GIF version" || e.Message() == "Color not in color table")
                << e.Message();
        }
    }
    // If no file failed or warned, the suite would not be exercising the error paths at all.
    EXPECT_GT(failed + warned, 0);
}

TEST(GifReader, OneByteSubBlocksWithWideCodes) {
    // Valid data may use sub-blocks of any length; with 9- to 12-bit codes one byte per block is
    // less than a code, so a code can span three sub-blocks.
    const Bytes pixels = test_util::RandomPixels(64 * 64, 256, 5);
    const Bytes data = Data(8, 64, 64, pixels);
    const auto trace = test_util::TraceCodes(data.data(), data.size());
    Bytes payload;
    // Starts at 1 to pass the minimum code size, then steps over each length byte and its data
    // until the zero terminator. A first block of 255 bytes moves pos from 1 to 257.
    for (size_t pos = 1; data[pos] != 0; pos += data[pos] + 1u)
        payload.insert(payload.end(), data.begin() + long(pos) + 1, data.begin() + long(pos) + 1 + data[pos]);
    // The same code bits are cut into sub-blocks of one byte. A 12-bit code that starts at bit 6
    // takes 2 bits from one block, 8 from the next and 2 from a third, so the reader has to refill
    // more than once for a single code.
    const Bytes repacked = test_util::ImageData(8, payload, 1);
    const Loaded r = Load(Cat({Header(64, 64, 256), Descriptor(0, 0, 64, 64), repacked, {0x3B}}));
    EXPECT_EQ(r.Error, "");
    EXPECT_TRUE(r.Warnings.empty());
    ASSERT_EQ(r.Image->Frames->Count(), 1);
    EXPECT_EQ((*r.Image->Frames)[0]->Pixels, pixels);
    // The trace decodes the original packing, which shows that the encoded data itself was right
    // and that a mismatch above comes from reading the small blocks.
    EXPECT_EQ(trace.Pixels, pixels);
}
