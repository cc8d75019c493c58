// A GIF loaded for drawing at one size keeps its first frame only as drawn
// there: drawing it gives the pixels, messages and frame counts of a GIF
// loaded whole, at that size and (decoding it again) at any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/giflib_oracle.h"
#include "finder/gif/gif_image.h"
#include "gif_test_util.h"
#include "platform/core/canvas.h"
#include "platform/core/streams.h"

using lumsift::TGIFImage;
using platform::TBitmap;
using platform::TPixelFormat;

namespace {

std::vector<std::string> SuiteFiles() {
    std::vector<std::string> out;
    for (const char* folder : {"conformance", "malformed"})
        for (const auto& e : std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/gif/" + folder))
            if (e.path().extension() == ".gif") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// What drawing the image fitted into a W x H bitmap gives: the pixels (as a
// preview draws them on black) or the message it raises.
struct Drawing {
    std::vector<uint32_t> pixels;
    std::string error;
    bool operator==(const Drawing&) const = default;
};

Drawing Draw(TGIFImage& image, int W, int H) {
    Drawing d;
    TBitmap target(W, H, TPixelFormat::pf32bit);
    try {
        if (image.Width() <= 0 || image.Height() <= 0) throw std::runtime_error("empty");
        image.Draw(target.Canvas(), platform::FitInside(image.Width(), image.Height(), W, H));
    } catch (const std::exception& e) {
        d.error = e.what();
    }
    for (int y = 0; y < H; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(target.ScanLine(y));
        d.pixels.insert(d.pixels.end(), row, row + W);
    }
    return d;
}

void Load(TGIFImage& image, const std::string& path, const std::vector<uint8_t>* bytes) {
    if (bytes) {
        platform::TBytesStream stream(bytes->data(), int64_t(bytes->size()));
        image.LoadFromStream(stream);
    } else {
        image.LoadFromFile(path);
    }
}

void ExpectDrawnAsWhole(const std::string& path, const std::vector<uint8_t>* bytes) {
    const struct {
        int w, h;
    } boxes[] = {{254, 280}, {7, 5}, {640, 120}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(std::to_string(box.w) + "x" + std::to_string(box.h));
        TGIFImage whole, drawn;
        drawn.SetScaleTarget(box.w, box.h);
        Load(whole, path, bytes);
        Load(drawn, path, bytes);
        EXPECT_EQ(drawn.FrameCount(), whole.FrameCount());
        EXPECT_EQ(drawn.ParseErrorText(), whole.ParseErrorText());
        EXPECT_EQ(Draw(drawn, box.w, box.h), Draw(whole, box.w, box.h));
        // Another size, then the frame itself, decode it in full.
        EXPECT_EQ(Draw(drawn, box.w + 3, box.h * 2), Draw(whole, box.w + 3, box.h * 2));
        if (whole.FrameCount() > 0) {
            EXPECT_EQ(test_util::Indices(drawn.FrameBitmap(0)), test_util::Indices(whole.FrameBitmap(0)));
        }
    }
}

TEST(GifDrawn, SuiteFilesDrawAsLoadedWhole) {
    for (const std::string& path : SuiteFiles()) {
        SCOPED_TRACE(path);
        ExpectDrawnAsWhole(path, nullptr);
    }
}

// Cut inside the image data: rows the data does not reach, and the row it
// ends in, are drawn as in a frame loaded whole.
TEST(GifDrawn, FilesCutShortDrawAsLoadedWhole) {
    for (const std::string& path : SuiteFiles()) {
        const std::vector<uint8_t> bytes = platform::ReadFileBytes(path);
        for (size_t k = 1; k <= 4; ++k) {
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() * k / 5));
            SCOPED_TRACE(path + " cut to " + std::to_string(cut.size()));
            ExpectDrawnAsWhole(path, &cut);
        }
    }
}

// The frame's bitmap asked for after drawing is the whole frame, and drawing
// again gives the same pixels.
TEST(GifDrawn, FrameAskedForAfterDrawingIsWhole) {
    const std::vector<uint8_t> file = test_util::EncodeWithGiflib(300, 200, 4, std::vector<uint8_t>(300 * 200, 2), false);
    TGIFImage image;
    image.SetScaleTarget(30, 30);
    platform::TBytesStream stream(file.data(), int64_t(file.size()));
    image.LoadFromStream(stream);
    ASSERT_EQ(image.FrameCount(), 1);
    const Drawing first = Draw(image, 30, 30);
    EXPECT_TRUE(first.error.empty());
    EXPECT_EQ(image.FrameBitmap(0).Height(), 200);
    EXPECT_EQ(test_util::Indices(image.FrameBitmap(0)), std::vector<uint8_t>(300 * 200, 2));
    EXPECT_EQ(Draw(image, 30, 30), first);
}

}  // namespace
