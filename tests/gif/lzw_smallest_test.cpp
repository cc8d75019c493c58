// The LZW coder for the smallest data and its parser: every parse decodes to the pixels (our
// trace and giflib), the greedy parse is the plain coder's, lookahead and early clears shorten
// the data where they should, and the coder is never longer than the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/gif_bytes.h"
#include "common/gif_test_util.h"
#include "common/giflib_oracle.h"
#include "gif/gif_encoder.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "gif/lzw_parser.h"
#include "gif/lzw_plain_sizes.h"
#include "gif/pixel_runs.h"

using namespace tabulon;
using test_util::Bytes;

namespace {

struct Input {
    const char* name;
    int bits;
    int w, h;
    Bytes pixels;
};

// Runs, noise, grain over a gradient, stretches of each by turns, one colour; 1- to 8-bit
// values, tables that fill (4096 codes) and clear several times.
std::vector<Input> Inputs() {
    // Two colours in short runs: the 1-bit table fills with long strings.
    Bytes twoRuns(512 * 400);
    const Bytes coin = test_util::RandomPixels(twoRuns.size(), 2, 21);
    for (size_t i = 1; i < twoRuns.size(); ++i) twoRuns[i] = coin[i] && coin[i - 1] ? uint8_t(1 - twoRuns[i - 1]) : twoRuns[i - 1];
    return {
        {"one pixel", 1, 1, 1, {1}},
        {"noise 8 bits", 8, 311, 157, test_util::RandomPixels(311 * 157, 256, 11)},
        {"noise 1 bit", 1, 300, 301, test_util::RandomPixels(300 * 301, 2, 12)},
        {"noise 3 bits", 3, 257, 129, test_util::RandomPixels(257 * 129, 8, 13)},
        {"runs 4 bits", 4, 300, 200, test_util::RunsPixels()},
        {"two colours in runs", 1, 512, 400, twoRuns},
        {"one colour", 8, 640, 480, Bytes(640 * 480, 200)},
        {"grain 8 bits", 8, 400, 300, test_util::GrainPixels()},
        {"flat, grain and noise by turns", 8, 400, 300, test_util::TurnsPixels()},
    };
}

Bytes Encode(bool smallest, const Input& in, bool interlaced = false) {
    platform::TMemoryStream s;
    CreateEncoder(TGIFCoder::LZW, smallest)->Encode(s, in.bits, in.w, in.h, interlaced, in.pixels.data(), 1 << in.bits);
    return s.Bytes();
}

// The image data of parsed codes, as the coders write it.
Bytes Write(const TLZWCodes& codes, int minCodeSize) {
    test_util::CodeWriter w(minCodeSize);
    for (size_t k = 0; k < codes.Codes.size(); ++k) w.Raw(codes.Codes[k], codes.Widths[k]);
    w.Raw((1 << minCodeSize) + 1, codes.EndWidth);
    return test_util::ImageData(uint8_t(minCodeSize), w.Bytes());
}

TLZWCodes Parse(const Input& in, const TLZWParseRule& rule) {
    TLZWCodes codes;
    TLZWParser().Parse(in.pixels.data(), in.pixels.size(), std::max(in.bits, 2), rule, codes);
    return codes;
}

// The parse as its rules read, every match walked afresh from the pixels in a plain map: the
// longest match, with lookahead the match one pixel shorter when the match after it reaches
// more than one pixel farther; entries, widths and clears as the decoder makes them.
TLZWCodes ParseByRules(const Bytes& pixels, int minCodeSize, const TLZWParseRule& rule) {
    const uint32_t clearCode = 1u << minCodeSize;
    const size_t n = pixels.size();
    std::map<uint32_t, uint32_t> table;  // code << 8 | pixel -> code
    uint32_t width = uint32_t(minCodeSize) + 1, freeCode = 0;
    TLZWCodes out;
    auto emit = [&](uint32_t code) {
        out.Codes.push_back(uint16_t(code));
        out.Widths.push_back(uint8_t(width));
        out.Bits += width;
    };
    auto clear = [&] {
        emit(clearCode);
        table.clear();
        width = uint32_t(minCodeSize) + 1;
        freeCode = clearCode + 2;
    };
    // The longest string in the table at pixels[at..n): its length and code.
    auto longest = [&](size_t at) {
        uint32_t code = pixels[at];
        size_t length = 1;
        for (; at + length < n; ++length) {
            const auto it = table.find(code << 8 | pixels[at + length]);
            if (it == table.end()) break;
            code = it->second;
        }
        return std::make_pair(length, code);
    };
    clear();
    size_t clearedAt = 0, markAt = 0;
    uint64_t clearedBits = out.Bits, markBits = out.Bits;
    for (size_t i = 0; i < n;) {
        auto [length, code] = longest(i);
        if (i + length == n) {
            emit(code);
            break;
        }
        if (rule.lookahead && length > 1 && longest(i + length - 1).first > longest(i + length).first + 1) {
            // The match less its last pixel.
            --length;
            code = pixels[i];
            for (size_t k = 1; k < length; ++k) code = table.at(code << 8 | pixels[i + k]);
        }
        emit(code);
        i += length;
        bool cleared = false;
        if (width < 12 && freeCode > (1u << width) - 1) {
            ++width;
        } else if (width == 12 && freeCode >= 4095) {
            clear();
            cleared = true;
        }
        if (!cleared) table.emplace(code << 8 | pixels[i], freeCode++);
        const auto bitsPerPixel = [&](size_t from, uint64_t bits) { return double(out.Bits - bits) / double(i - from); };
        if (cleared) {
            clearedAt = markAt = i;
            clearedBits = markBits = out.Bits;
        } else if (rule.clearRatio > 0 && freeCode == 2049 &&
                   bitsPerPixel(markAt, markBits) > rule.clearRatio * bitsPerPixel(clearedAt, clearedBits)) {
            clear();
            out.ClearedEarly = true;
            clearedAt = markAt = i;
            clearedBits = markBits = out.Bits;
        } else if (freeCode == 1025) {
            markAt = i;
            markBits = out.Bits;
        }
    }
    out.EndWidth = int(width < 12 && freeCode > (1u << width) - 1 ? width + 1 : width);
    return out;
}

}  // namespace

TEST(LzwParser, GreedyParseIsThePlainCoders) {
    for (const Input& in : Inputs()) {
        SCOPED_TRACE(in.name);
        const TLZWCodes codes = Parse(in, {false, 0});
        const Bytes data = Write(codes, std::max(in.bits, 2));
        EXPECT_EQ(data, Encode(false, in));
        EXPECT_EQ(codes.DataSize(), data.size());
    }
}

TEST(LzwParser, EveryRuleDecodesToThePixels) {
    const TLZWParseRule rules[] = {{true, 0}, {false, 0.8}, {true, 0.8}, {true, 1.5}};
    for (const Input& in : Inputs())
        for (const TLZWParseRule& rule : rules) {
            SCOPED_TRACE(testing::Message() << in.name << " lookahead " << rule.lookahead << " ratio " << rule.clearRatio);
            const TLZWCodes codes = Parse(in, rule);
            const Bytes data = Write(codes, std::max(in.bits, 2));
            EXPECT_EQ(codes.DataSize(), data.size());
            const auto t = test_util::TraceCodes(data.data(), data.size());
            EXPECT_TRUE(t.Terminated);
            EXPECT_EQ(t.Pixels, in.pixels);
            // The widths the decoder reads are the ones written.
            EXPECT_EQ(t.Widths.size(), codes.Widths.size() + 1);
            for (size_t k = 0; k < std::min(t.Widths.size(), codes.Widths.size()); ++k)
                ASSERT_EQ(t.Widths[k], codes.Widths[k]) << "code " << k;
            EXPECT_EQ(t.Widths.back(), codes.EndWidth);
        }
}

// The parser's shortcuts (matches carried over, walks left out where no string in the table can
// reach farther) change no code.
TEST(LzwParser, CodesAreThoseOfTheRules) {
    const TLZWParseRule rules[] = {{false, 0}, {true, 0}, {false, 0.8}, {true, 0.8}};
    std::vector<Input> inputs = Inputs();
    // Runs of one value between runs of two values by turns: strings repeat at shifted starts.
    Bytes shifted(30000);
    for (size_t i = 0; i < shifted.size(); ++i) shifted[i] = uint8_t(i % 37 < 20 ? 0 : 1 + (i / 3) % 2);
    inputs.push_back({"runs by turns", 2, 300, 100, shifted});
    for (const Input& in : inputs)
        for (const TLZWParseRule& rule : rules) {
            SCOPED_TRACE(testing::Message() << in.name << " lookahead " << rule.lookahead << " ratio " << rule.clearRatio);
            const TLZWCodes codes = Parse(in, rule), expected = ParseByRules(in.pixels, std::max(in.bits, 2), rule);
            EXPECT_EQ(codes.Codes, expected.Codes);
            EXPECT_EQ(codes.Widths, expected.Widths);
            EXPECT_EQ(codes.Bits, expected.Bits);
            EXPECT_EQ(codes.EndWidth, expected.EndWidth);
            EXPECT_EQ(codes.ClearedEarly, expected.ClearedEarly);
        }
}

// Runs end at the first other value, within a word of eight or past it, or at the limit.
TEST(PixelRuns, LengthUpToTheLimit) {
    Bytes twenty(20, 7);
    twenty[11] = 6;
    const struct {
        Bytes pixels;
        size_t limit, expected;
    } cases[] = {
        {{5}, 1, 1}, {{5, 5, 4}, 3, 2}, {{5, 5, 5}, 2, 2}, {twenty, 20, 11}, {twenty, 9, 9}, {twenty, 11, 11},
        {Bytes(20, 7), 20, 20}, {Bytes(20, 7), 17, 17}, {{1, 1, 1, 1, 1, 1, 1, 1, 2}, 9, 8},
    };
    for (const auto& c : cases) EXPECT_EQ(RunLength(c.pixels.data(), c.limit), c.expected) << c.limit;
}

// A parser kept from frame to frame (as the coder keeps one per thread) answers what a new one
// does, its table emptied of the last frame's strings whatever the widths of both.
TEST(LzwParser, ReusedParserAnswersAsANewOne) {
    const std::vector<Input> inputs = Inputs();
    TLZWParser parser;
    for (const bool backwards : {false, true})
        for (size_t i = 0; i < inputs.size(); ++i) {
            const Input& in = inputs[backwards ? inputs.size() - 1 - i : i];
            SCOPED_TRACE(in.name);
            const TLZWParseRule rule{true, 0.8};
            TLZWCodes reused;
            parser.Parse(in.pixels.data(), in.pixels.size(), std::max(in.bits, 2), rule, reused);
            const TLZWCodes fresh = Parse(in, rule);
            EXPECT_EQ(reused.Codes, fresh.Codes);
            EXPECT_EQ(reused.Widths, fresh.Widths);
            EXPECT_EQ(reused.EndWidth, fresh.EndWidth);
        }
}

const Input& Named(const std::vector<Input>& inputs, const std::string& name) {
    return *std::find_if(inputs.begin(), inputs.end(), [&](const Input& in) { return in.name == name; });
}

// Lookahead sends fewer bits on data with repeated strings; early clears come at code 2048 on
// noise, where the table past it no longer pays, and not when the ratio asks too much.
TEST(LzwParser, LookaheadAndEarlyClearsShortenTheData) {
    const std::vector<Input> inputs = Inputs();
    for (const char* name : {"runs 4 bits", "grain 8 bits", "flat, grain and noise by turns"}) {
        SCOPED_TRACE(name);
        EXPECT_LT(Parse(Named(inputs, name), {true, 0}).Bits, Parse(Named(inputs, name), {false, 0}).Bits);
    }
    // The decoder's next free entry when each clear after the first arrives.
    auto clearsAt = [](const Input& in, const TLZWParseRule& rule) {
        const TLZWCodes codes = Parse(in, rule);
        const Bytes data = Write(codes, std::max(in.bits, 2));
        const auto t = test_util::TraceCodes(data.data(), data.size());
        std::vector<int> at;
        for (size_t k = 1; k < t.Codes.size(); ++k)
            if (t.Codes[k] == 1 << t.MinCodeSize) at.push_back(t.NextFreeAt[k]);
        return at;
    };
    const Input& noise = Named(inputs, "noise 8 bits");
    const struct {
        TLZWParseRule rule;
        int at;
    } cases[] = {{{false, 0}, 4095}, {{true, 0}, 4095}, {{false, 100}, 4095}, {{false, 0.8}, 2048}, {{true, 0.8}, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lookahead " << c.rule.lookahead << " ratio " << c.rule.clearRatio);
        const std::vector<int> at = clearsAt(noise, c.rule);
        ASSERT_GE(at.size(), c.at == 4095 ? 2u : 4u);
        for (int a : at) EXPECT_EQ(a, c.at);
        EXPECT_EQ(Parse(noise, c.rule).ClearedEarly, c.at == 2048);
    }
    EXPECT_LT(Parse(noise, {false, 0.8}).Bits, Parse(noise, {false, 0}).Bits);
}

TEST(LzwSmallestCoder, NeverLongerThanThePlainCoderAndGiflibReadsIt) {
    int plainKept = 0, clearedEarly = 0;
    for (const Input& in : Inputs())
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << in.name << (interlaced ? " interlaced" : ""));
            const Bytes plain = Encode(false, in, interlaced), small = Encode(true, in, interlaced);
            EXPECT_LE(small.size(), plain.size());
            // Where the rule clears early, no longer than the greedy parse under the same rule.
            if (!interlaced && Parse(in, {true, 0.8}).ClearedEarly) {
                EXPECT_LE(small.size(), Parse(in, {false, 0.8}).DataSize());
                EXPECT_LE(small.size(), Parse(in, {true, 0.8}).DataSize());
                ++clearedEarly;
            }
            // Where the parse is no shorter, the plain coder's data is sent as it is.
            if (!interlaced && Parse(in, {true, 0.8}).DataSize() >= plain.size()) {
                EXPECT_EQ(small, plain);
                ++plainKept;
            }
            TGIFImage image;
            image.SmallestCoding = true;
            test_util::SetColors(image.Header->ColorMap, 1 << in.bits);
            TGIFSubImage* f = test_util::AddFrame(image, 0, 0, in.w, in.h);
            f->SetInterlaced(interlaced);
            f->Pixels = in.pixels;
            const Bytes file = test_util::Save(image);
            EXPECT_NE(std::search(file.begin(), file.end(), small.begin(), small.end()), file.end());
            const auto d = test_util::DecodeWithGiflib(file);
            ASSERT_TRUE(d.Ok) << d.Error;
            ASSERT_EQ(d.Frames.size(), 1u);
            EXPECT_EQ(d.Frames[0].Pixels, in.pixels);
        }
    EXPECT_GT(plainKept, 0);
    EXPECT_GT(clearedEarly, 0);
    // Shorter where lookahead or an early clear pays.
    const std::vector<Input> inputs = Inputs();
    for (const char* name : {"noise 8 bits", "flat, grain and noise by turns"}) {
        SCOPED_TRACE(name);
        EXPECT_LT(Encode(true, Named(inputs, name)).size(), Encode(false, Named(inputs, name)).size());
    }
}

TEST(LzwSmallestCoder, ColourPastTheTableIsRefused) {
    Input in{"past", 2, 8, 8, Bytes(64, 1)};
    in.pixels[40] = 3;
    platform::TMemoryStream s;
    EXPECT_THROW(CreateEncoder(TGIFCoder::LZW, true)->Encode(s, 2, 8, 8, false, in.pixels.data(), 3), GIFException);
}

// Only the ShrinkFrames optimisation selects the coder, and a cleared image drops it.
TEST(LzwSmallestCoder, ChosenByTheSmallestOptimisationAlone) {
    const struct {
        TGIFOptimizeOption option;
        bool smallest;
    } cases[] = {{TGIFOptimizeOption::MergeFrames, false}, {TGIFOptimizeOption::CropFrames, false},
                 {TGIFOptimizeOption::ShrinkFrames, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.option));
        TGIFImage image;
        test_util::SetColors(image.Header->ColorMap, 4);
        TGIFSubImage* f = test_util::AddFrame(image, 0, 0, 16, 16);
        for (size_t i = 0; i < f->Pixels.size(); ++i) f->Pixels[i] = uint8_t(i * 7 / 5 % 4);
        image.OptimizeFrames(c.option);
        EXPECT_EQ(image.SmallestCoding, c.smallest);
        image.Clear();
        EXPECT_FALSE(image.SmallestCoding);
    }
}

TEST(LzwPlainSizes, NotedByPixelsAndCodeSize) {
    const Bytes p = test_util::RandomPixels(3000, 16, 31);
    Bytes q = p;
    q[1500] ^= 1;
    NotePlainLZWSize(p.data(), p.size(), 4, 1234);
    EXPECT_EQ(NotedPlainLZWSize(p.data(), p.size(), 4), 1234u);
    EXPECT_EQ(NotedPlainLZWSize(p.data(), p.size(), 5), 0u);
    EXPECT_EQ(NotedPlainLZWSize(q.data(), q.size(), 4), 0u);
    EXPECT_EQ(NotedPlainLZWSize(p.data(), p.size() - 1, 4), 0u);
    NotePlainLZWSize(p.data(), p.size(), 4, 1000);
    EXPECT_EQ(NotedPlainLZWSize(p.data(), p.size(), 4), 1000u);
}

// A noted plain size spares the coder the plain coding where its parse is shorter, and changes
// no byte: the shorter of the parse (where the rule clears early, also the greedy parse under
// the rule) and the plain data. A wrong size (too large) makes it send its parse, which still
// decodes to the pixels.
TEST(LzwSmallestCoder, NotedPlainSizeOnlySparesWork) {
    int early = 0;
    for (const Input& in : Inputs()) {
        SCOPED_TRACE(in.name);
        const int minCodeSize = std::max(in.bits, 2);
        Bytes changed = in.pixels;  // pixels no other test codes, so that their notes stay apart
        changed[0] = uint8_t(changed[0] ^ 1);
        const Input own{in.name, in.bits, in.w, in.h, changed};
        const Bytes unnoted = Encode(true, own), plain = Encode(false, own);
        TLZWCodes parsed = Parse(own, {true, 0.8});
        if (parsed.ClearedEarly) {
            const TLZWCodes greedy = Parse(own, {false, 0.8});
            if (greedy.DataSize() < parsed.DataSize()) parsed = greedy;
            ++early;
        }
        EXPECT_EQ(unnoted, plain.size() <= parsed.DataSize() ? plain : Write(parsed, minCodeSize));
        NotePlainLZWSize(changed.data(), changed.size(), minCodeSize, plain.size());
        EXPECT_EQ(Encode(true, own), unnoted);
        NotePlainLZWSize(changed.data(), changed.size(), minCodeSize, plain.size() + 1000000);
        const Bytes sent = Encode(true, own);
        EXPECT_EQ(sent, Write(parsed, minCodeSize));
        const auto t = test_util::TraceCodes(sent.data(), sent.size());
        EXPECT_TRUE(t.Terminated);
        EXPECT_EQ(t.Pixels, changed);
        NotePlainLZWSize(changed.data(), changed.size(), minCodeSize, plain.size());
    }
    EXPECT_GT(early, 0);
}
