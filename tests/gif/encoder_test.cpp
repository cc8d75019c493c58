// The LZW and RLE coders: code sizes, code widths, clears, sub-blocks, traversal, errors and
// round trips through giflib.
#include <gtest/gtest.h>

#include <map>

#include <set>

#include "gif/gif_encoder.h"
#include "gif/gif_exception.h"
#include "gif/lzw_hash_table.h"
#include "gif/rle_encoder.h"
#include "common/gif_test_util.h"

using namespace tabulon;
using test_util::Bytes;

namespace {

Bytes EncodeFrame(int coder, int bits, int w, int h, bool interlaced, const Bytes& pixels, int limit) {
    platform::TMemoryStream s;
    CreateEncoder(TGIFCoder(coder))->Encode(s, bits, w, h, interlaced, pixels.data(), limit);
    return s.Bytes();
}

// Every adjacent pair differs from all earlier pairs, so the LZW table never matches.
Bytes MissingSequence(size_t n) {
    std::vector<std::vector<bool>> used(256, std::vector<bool>(256));
    Bytes seq{0};
    while (seq.size() < n) {
        int last = seq.back();
        int next = -1;
        for (int s = 255; s >= 0; --s)
            if (!used[size_t(last)][size_t(s)]) {
                next = s;
                break;
            }
        if (next < 0) break;
        used[size_t(last)][size_t(next)] = true;
        seq.push_back(uint8_t(next));
    }
    return seq;
}

}  // namespace

TEST(GifEncoder, MinimumCodeSize) {
    const struct {
        int bits, minCodeSize;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {7, 7}, {8, 8}};
    for (auto c : cases)
        for (int coder : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.bits << " coder " << coder);
            const Bytes b = EncodeFrame(coder, c.bits, 1, 1, false, {0}, 1 << c.bits);
            EXPECT_EQ(b[0], c.minCodeSize);
            const auto t = test_util::TraceCodes(b.data(), b.size());
            ASSERT_FALSE(t.Codes.empty());
            EXPECT_EQ(t.Codes.front(), 1 << c.minCodeSize);  // clear first
            EXPECT_EQ(t.Codes.back(), (1 << c.minCodeSize) + 1);
            EXPECT_EQ(t.Widths.front(), c.minCodeSize + 1);
            EXPECT_TRUE(t.Terminated);
        }
}

TEST(GifEncoder, OnePixelIsExact) {
    EXPECT_EQ(EncodeFrame(0, 1, 1, 1, false, {0}, 2), (Bytes{0x02, 0x02, 0x44, 0x01, 0x00}));
}

TEST(GifEncoder, LzwCodeWidthTimingAndClearAfter4094) {
    const Bytes pixels = MissingSequence(5000);
    ASSERT_EQ(pixels.size(), 5000u);
    const Bytes b = EncodeFrame(0, 8, int(pixels.size()), 1, false, pixels, 256);
    const auto t = test_util::TraceCodes(b.data(), b.size());
    EXPECT_EQ(t.Pixels, pixels);
    // Code k (1-based after the clear) is pixel k; the decoder widens after code 255, 767, 1791.
    ASSERT_GT(t.Codes.size(), 3900u);
    EXPECT_EQ(t.Codes[0], 256);
    // The coder's next free code runs one ahead of the decoder's (which adds its entry one code later).
    EXPECT_EQ(t.NextFreeAt[255] + 1, 512);  // emitted while the next free code is 512 ...
    EXPECT_EQ(t.Widths[255], 9);        // ... still 9 bits
    EXPECT_EQ(t.Widths[256], 10);
    EXPECT_EQ(t.Widths[767], 10);
    EXPECT_EQ(t.Widths[768], 11);
    EXPECT_EQ(t.Widths[1792], 12);
    for (int w : t.Widths) EXPECT_LE(w, 12);
    // The second clear follows code 3838, when entry 4094 exists and a further miss occurs.
    std::vector<size_t> clears;
    for (size_t i = 0; i < t.Codes.size(); ++i)
        if (t.Codes[i] == 256) clears.push_back(i);
    ASSERT_GE(clears.size(), 2u);
    EXPECT_EQ(clears[1], 3839u);
    EXPECT_EQ(t.NextFreeAt[3839], 4095);
    EXPECT_EQ(t.Widths[3839], 12);
    EXPECT_EQ(t.Widths[3840], 9);
}

TEST(GifEncoder, SubBlockBoundaries) {
    // With 8-bit missing data: clear + k codes at 9 bits + end code, rounded up to bytes.
    // 224 codes of 9 bits fill exactly 252 bytes... search for pixel counts giving 255 and 256 bytes.
    std::set<size_t> seen;
    const Bytes all = MissingSequence(300);
    for (size_t n = 200; n < 240; ++n) {
        const Bytes pixels(all.begin(), all.begin() + long(n));
        const Bytes b = EncodeFrame(0, 8, int(n), 1, false, pixels, 256);
        const auto t = test_util::TraceCodes(b.data(), b.size());
        size_t total = 0;
        for (int s : t.SubBlockSizes) total += size_t(s);
        ASSERT_EQ(b.size(), 1 + total + t.SubBlockSizes.size() + 1);
        for (int s : t.SubBlockSizes) EXPECT_GT(s, 0);
        if (total == 255) {
            EXPECT_EQ(t.SubBlockSizes, std::vector<int>{255});
        }
        if (total == 256) {
            EXPECT_EQ(t.SubBlockSizes, (std::vector<int>{255, 1}));
        }
        seen.insert(total);
        EXPECT_EQ(t.Pixels, pixels);
    }
    EXPECT_TRUE(seen.count(255));
    EXPECT_TRUE(seen.count(256));
}

TEST(GifEncoder, InterlacedTraversalOrder) {
    const std::vector<std::vector<int>> orders = {
        {0}, {0, 1}, {0, 2, 1}, {0, 2, 1, 3}, {0, 4, 2, 1, 3}, {0, 4, 2, 1, 3, 5},
        {0, 4, 2, 6, 1, 3, 5}, {0, 4, 2, 6, 1, 3, 5, 7}, {0, 8, 4, 2, 6, 1, 3, 5, 7}};
    for (int coder : {0, 1})
        for (size_t h = 1; h <= orders.size(); ++h) {
            SCOPED_TRACE(testing::Message() << "height " << h << " coder " << coder);
            const int w = 3;
            Bytes pixels;
            for (size_t r = 0; r < h; ++r)
                for (int x = 0; x < w; ++x) pixels.push_back(uint8_t(r * 3 + size_t(x)));
            const Bytes b = EncodeFrame(coder, 5, w, int(h), true, pixels, 32);
            const auto t = test_util::TraceCodes(b.data(), b.size());
            Bytes expected;
            for (int r : orders[h - 1])
                for (int x = 0; x < w; ++x) expected.push_back(uint8_t(r * 3 + x));
            EXPECT_EQ(t.Pixels, expected);
        }
}

TEST(GifEncoder, ColorNotInTableLeavesTerminatorOut) {
    for (int coder : {0, 1}) {
        SCOPED_TRACE(coder);
        Bytes pixels(600);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 3);
        pixels[599] = 16;
        platform::TMemoryStream s;
        try {
            CreateEncoder(TGIFCoder(coder))->Encode(s, 4, 600, 1, false, pixels.data(), 16);
            FAIL();
        } catch (const GIFException& e) {
            EXPECT_EQ(e.Message(), "Color not in color table");
        }
        const Bytes b = s.Bytes();
        const auto t = test_util::TraceCodes(b.data(), b.size());
        EXPECT_FALSE(t.Terminated);
        ASSERT_FALSE(t.SubBlockSizes.empty());
        size_t total = 0;
        for (int n : t.SubBlockSizes) total += size_t(n);
        EXPECT_EQ(b.size(), 1 + total + t.SubBlockSizes.size());  // closed partial block, no 0x00
        // A frame writer passes the error on after its bytes.
        TGIFImage image;
        test_util::SetColors(image.Header->ColorMap, 16);
        image.Coder = TGIFCoder(coder);
        TGIFSubImage* f = test_util::AddFrame(image, 0, 0, 600, 1);
        f->Pixels = pixels;
        EXPECT_THROW(test_util::Save(image), GIFException);
    }
}

TEST(GifEncoder, RleLimits) {
    const struct {
        int bits, grow, clear, budget;
    } cases[] = {{2, 3, 9, 4089}, {3, 7, 9, 4085}, {4, 15, 14, 4077}, {8, 255, 254, 3837}};
    for (auto c : cases) {
        TRLEEncoder p;
        platform::TMemoryStream s;
        const uint8_t pixel = 0;
        p.Encode(s, c.bits, 1, 1, false, &pixel, 1 << c.bits);
        EXPECT_EQ(p.GrowAtStartValue(), c.grow);
        EXPECT_EQ(p.ClearLimitStartValue(), c.clear);
        EXPECT_EQ(p.CodeBudgetValue(), c.budget);
    }
    EXPECT_EQ(TRLEEncoder::SquareRootFloor(0), 0);
    EXPECT_EQ(TRLEEncoder::SquareRootFloor(1), 1);
    for (int x : {2, 3, 4, 15, 16, 17, 99, 100, 4088, 1000000}) {
        const int r = TRLEEncoder::SquareRootFloor(x);
        EXPECT_LE(r * r, x);
        EXPECT_GT((r + 1) * (r + 1), x);
    }
    // A run of n after a clear costs the smallest k with k(k+1)/2 >= n codes.
    EXPECT_EQ(TRLEEncoder::RunCodeCost(1, 100), 1);
    EXPECT_EQ(TRLEEncoder::RunCodeCost(3, 100), 2);
    EXPECT_EQ(TRLEEncoder::RunCodeCost(4, 100), 3);
    EXPECT_EQ(TRLEEncoder::RunCodeCost(10, 3), 3 + 3);  // 6 per 3 codes, then 4 -> 3
}

TEST(GifEncoder, RleRunsShrinkTheData) {
    const Bytes pixels(10000, 5);
    const Bytes rle = EncodeFrame(1, 4, 100, 100, false, pixels, 16);
    const auto t = test_util::TraceCodes(rle.data(), rle.size());
    EXPECT_EQ(t.Pixels, pixels);
    EXPECT_LT(t.Codes.size(), 200u);
}

TEST(GifEncoder, HashTableProbeOrder) {
    EXPECT_EQ(THashTable::Step(0), 8008u);
    EXPECT_EQ(THashTable::Step(1), 2u);
    EXPECT_EQ(THashTable::Step(4004), 8008u);
    EXPECT_EQ(THashTable::Step(4005), 1u);
    // Further slots of a probe, reached side by side: Step applied one to four times.
    for (uint32_t h = 1; h < THashTable::Size; ++h) {
        uint32_t s = h;
        for (int k = 1; k <= 4; ++k) {
            s = THashTable::Step(s);
            ASSERT_EQ(THashTable::Steps(h, k), s) << h << " " << k;
        }
    }
    EXPECT_EQ(THashTable::Hash(0x12345), ((0x12345u >> 4) ^ 0x12345u) % 8009u);
    // The division-free form the coder uses gives the same first two slots for every key.
    int differing = 0;
    for (uint32_t prefix = 0; prefix < 4096; ++prefix)
        for (uint32_t pixel = 0; pixel < 256; ++pixel) {
            const uint32_t h = THashTable::Hash((prefix << 8) | pixel);
            uint32_t h0 = 0, h1 = 0;
            THashTable::FirstSlots(prefix, pixel, h0, h1);
            differing += h0 != h || h1 != THashTable::Step(h);
        }
    EXPECT_EQ(differing, 0);
    auto table = std::make_unique<THashTable>();
    table->Clear();
    // Keys with the same hash chain along the probe order and are all found again.
    std::vector<uint32_t> keys;
    for (uint32_t k = 0; keys.size() < 50 && k < 0xFFEFF; ++k)
        if (THashTable::Hash(k) == 17) keys.push_back(k);
    ASSERT_EQ(keys.size(), 50u);
    for (size_t i = 0; i < keys.size(); ++i) table->Insert(keys[i], int(i + 300));
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(table->Lookup(keys[i]), int(i + 300));
    EXPECT_EQ(table->Lookup(keys.back() + 1), -1);
    // Filling a whole table's worth of strings leaves every one reachable.
    table->Clear();
    for (uint32_t i = 0; i < 3837; ++i) table->Insert(i * 257 + 3, int(i));
    for (uint32_t i = 0; i < 3837; ++i) ASSERT_EQ(table->Lookup(i * 257 + 3), int(i & 0xFFF));
}

// Random indices of every depth, odd sizes, interlaced or not, both coders: giflib reads exactly the input.
class GifRoundTrip : public testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(GifRoundTrip, GiflibDecodesTheInput) {
    const auto [bits, coder, interlaced] = GetParam();
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {3, 7}, {17, 13}, {64, 1}, {1, 33}, {301, 173}};
    for (auto sz : sizes) {
        for (int pattern = 0; pattern < 2; ++pattern) {
            SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " pattern " << pattern);
            TGIFImage image;
            image.Coder = TGIFCoder(coder);
            test_util::SetColors(image.Header->ColorMap, 1 << bits);
            TGIFSubImage* f = test_util::AddFrame(image, 0, 0, sz.w, sz.h);
            f->SetInterlaced(interlaced);
            const size_t n = size_t(sz.w) * size_t(sz.h);
            Bytes pixels = test_util::RandomPixels(n, 1 << bits, unsigned(bits * 100 + sz.w));
            if (pattern == 1)  // runs of varying length
                for (size_t i = 0; i < n; ++i) pixels[i] = uint8_t((i / (1 + i % 37)) % size_t(1 << bits));
            f->Pixels = pixels;
            // A second frame with its own smaller table and an offset.
            TGIFSubImage* g = test_util::AddFrame(image, 1, 0, std::max(1, sz.w - 1), sz.h);
            test_util::SetColors(g->ColorMap, 3);
            for (auto& p : g->Pixels) p = uint8_t(&p - g->Pixels.data()) % 3;
            const Bytes b = test_util::Save(image);
            const auto d = test_util::DecodeWithGiflib(b);
            ASSERT_TRUE(d.Ok) << d.Error;
            ASSERT_EQ(d.Frames.size(), 2u);
            EXPECT_EQ(d.Frames[0].Interlaced, interlaced);
            EXPECT_EQ(d.Frames[0].Pixels, pixels);
            EXPECT_EQ(d.Frames[1].Pixels, g->Pixels);
            EXPECT_EQ(d.Frames[1].Left, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, GifRoundTrip,
                         testing::Combine(testing::Range(1, 9), testing::Values(0, 1), testing::Bool()));

TEST(GifEncoder, LongRunsThroughRleStayDecodable) {
    // Long runs of several pixels force run tables, budget limits and clears.
    for (int bits : {1, 2, 4, 8}) {
        SCOPED_TRACE(bits);
        Bytes pixels;
        std::mt19937 rng{unsigned(bits)};
        while (pixels.size() < 200000) {
            const size_t run = rng() % 3 == 0 ? rng() % 20000 : rng() % 40;
            pixels.insert(pixels.end(), run, uint8_t(rng() % (1u << bits)));
        }
        pixels.resize(200000);
        const Bytes b = EncodeFrame(1, bits, 500, 400, false, pixels, 1 << bits);
        const auto t = test_util::TraceCodes(b.data(), b.size());
        EXPECT_EQ(t.Pixels, pixels);
        EXPECT_TRUE(t.Terminated);
        const Bytes lzw = EncodeFrame(0, bits, 500, 400, false, pixels, 1 << bits);
        EXPECT_EQ(test_util::TraceCodes(lzw.data(), lzw.size()).Pixels, pixels);
    }
}

namespace {

// The LZW coder's bytes equal those of a plain model of its rules (a map for the string table,
// the same code-width timing, the clear when the next code would be 4095, sub-blocks of 255), on
// pictures that hit, miss and fill the table, plain and interlaced.
Bytes ModelLzw(int bits, int w, int h, bool interlaced, const Bytes& pixels) {
    const int m = bits <= 1 ? 2 : bits, clear = 1 << m, first = clear + 2;
    std::vector<size_t> order;
    if (!interlaced) {
        for (size_t i = 0; i < pixels.size(); ++i) order.push_back(i);
    } else {
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < h; y += step)
                for (int x = 0; x < w; ++x) order.push_back(size_t(y) * size_t(w) + size_t(x));
    }
    test_util::CodeWriter data(m);
    int size = m + 1, freeCode = first;
    bool justCleared = false;
    std::map<std::pair<int, int>, int> table;
    auto output = [&](int code) {
        data.Raw(code, size);
        const int maxCode = size == 12 ? 4096 : (1 << size) - 1;
        if (justCleared) {
            size = m + 1;
            justCleared = false;
        } else if (freeCode > maxCode) {
            ++size;
        }
    };
    auto doClear = [&] {
        justCleared = true;
        output(clear);
        table.clear();
        freeCode = first;
    };
    doClear();
    int prefix = pixels[order[0]];
    for (size_t k = 1; k < order.size(); ++k) {
        const int c = pixels[order[k]];
        const auto it = table.find({prefix, c});
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        output(prefix);
        if (freeCode >= 4095)
            doClear();
        else
            table[{prefix, c}] = freeCode++;
        prefix = c;
    }
    output(prefix);
    output(clear + 1);
    return test_util::ImageData(uint8_t(m), data.Bytes());
}

}  // namespace

TEST(GifEncoder, LzwBytesEqualThePlainModel) {
    struct Case {
        const char* name;
        int bits, w, h;
        bool interlaced;
        Bytes pixels;
    };
    const Bytes missing = MissingSequence(20000);
    const std::vector<Case> cases = {
        {"noise 8 bits, several clears", 8, 311, 157, false, test_util::RandomPixels(311 * 157, 256, 11)},
        {"noise 8 bits interlaced", 8, 97, 61, true, test_util::RandomPixels(97 * 61, 256, 12)},
        {"runs 4 bits", 4, 300, 200, false, test_util::RunsPixels()},
        {"two colours", 1, 45, 33, true, test_util::RandomPixels(45 * 33, 2, 13)},
        {"one colour", 3, 640, 480, false, Bytes(640 * 480, 5)},
        {"missing pairs", 8, int(missing.size()), 1, false, missing},
        // Grain: about every other pixel ends a string; by turns the coder switches between its
        // two loops, and the table fills and clears in both.
        {"grain", 8, 400, 300, false, test_util::GrainPixels()},
        {"flat, grain and noise by turns", 8, 400, 300, false, test_util::TurnsPixels()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeFrame(0, c.bits, c.w, c.h, c.interlaced, c.pixels, 1 << std::max(c.bits, 1)),
                  ModelLzw(c.bits, c.w, c.h, c.interlaced, c.pixels));
    }
}
