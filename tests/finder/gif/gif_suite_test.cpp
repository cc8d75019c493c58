// The public GIF suites: every conformance file decodes to the same frame
// pixels and colour tables as giflib (a test-only oracle); every malformed
// file loads, or ends its parse with one of the reader's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/giflib_oracle.h"
#include "finder/gif/gif_image.h"
#include "gif_test_util.h"
#include "platform/core/canvas.h"
#include "platform/core/streams.h"

using lumsift::TGIFData;
using lumsift::TGIFImage;
using platform::TBitmap;
using test_util::Indices;

namespace {

// Runs two parameterised test groups over folders of .gif files, one test per file. The
// conformance cases come straight from the folder listing, while the malformed ones come from an
// included table that the last test compares with its folder. Both groups parse the raw bytes once
// for the error message, then load the same file into a TGIFImage and draw it on a 32-bit bitmap.
const std::string kSuites = std::string(TEST_DATA_DIR) + "/gif";

// Sorted because directory iteration has no defined order, and the comparison with the sorted
// table names at the end relies on it. Subfolders are not searched, and a missing folder throws.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(kSuites + "/" + folder))
        if (e.path().extension() == ".gif") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Turns a file name into a test name: the last four characters go, and whatever gtest forbids in a
// name becomes an underscore, so "a-b.gif" gives "a_b". Names that differ only in punctuation
// would collide, and gtest refuses duplicates.
std::string Name(const std::string& file) {
    std::string n = file.substr(0, file.size() - 4);
    std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return n;
}

// giflib's decoding of the file.
test_util::Decoded Oracle(const std::string& path) { return test_util::DecodeWithGiflib(platform::ReadFileBytes(path)); }

std::vector<uint32_t> Colors(const TBitmap& b) {
    std::vector<uint32_t> out;
    for (const platform::TPaletteEntry& e : b.ColorTable()) out.push_back(uint32_t(platform::PaletteEntryColor(e)));
    return out;
}

std::unique_ptr<TGIFImage> LoadFile(const std::string& path) {
    auto image = std::make_unique<TGIFImage>();
    image->LoadFromFile(path);
    return image;
}

// ---- conformance ----

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, FramesEqualGiflibsDecoding) {
    const std::string path = kSuites + "/conformance/" + GetParam();
    const test_util::Decoded oracle = Oracle(path);
    ASSERT_TRUE(oracle.Ok);
    const std::vector<test_util::DecodedFrame>& expected = oracle.Frames;
    ASSERT_FALSE(expected.empty());
    // Parsed separately because loading does not throw on a parse error, as the malformed cases
    // show.
    EXPECT_EQ(test_util::ParseError(platform::ReadFileBytes(path)), "");
    auto image = LoadFile(path);
    EXPECT_EQ(image->CurrentFrame(), 0);
    // Frames without an image (extensions before the trailer) have empty bitmaps.
    std::vector<TBitmap*> frames;
    for (int i = 0; i < image->FrameCount(); ++i)
        if (!image->FrameBitmap(i).Empty()) frames.push_back(&image->FrameBitmap(i));
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(frames[i]->Width(), expected[i].Width);
        EXPECT_EQ(frames[i]->Height(), expected[i].Height);
        EXPECT_EQ(Indices(*frames[i]), expected[i].Pixels);
        EXPECT_EQ(Colors(*frames[i]), expected[i].Colors);
    }
    // The first frame is what is drawn, at its place on the logical screen's background.
    const std::vector<uint32_t> screen = oracle.Coalesced(oracle.Background).at(0);
    TBitmap target(image->Width(), image->Height(), platform::TPixelFormat::pf32bit);
    image->Draw(target.Canvas(), platform::Rect(0, 0, image->Width(), image->Height()));
    // The expected screen is stored row after row: at width 10, pixel (3, 2) is element 23.
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x)
            ASSERT_EQ(uint32_t(target.Pixel(x, y)), screen[size_t(y) * size_t(image->Width()) + size_t(x)])
                << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Gif, Conformance, ::testing::ValuesIn(Files("conformance")),
                         [](const auto& info) { return Name(info.param); });

// ---- malformed ----

struct MalformedCase {
    std::string file;
    std::string error;  // the parse's message, "" for none
    // Compared with FrameCount(), so frames with an empty bitmap count too.
    int frames;         // frames completed
};

// gtest prints this for the parameter of a failing test.
std::ostream& operator<<(std::ostream& os, const MalformedCase& c) { return os << c.file; }

const MalformedCase kMalformed[] = {
#include "malformed_expectations.inc"
};

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, LoadsOrFailsWithAKnownMessage) {
    const MalformedCase& c = GetParam();
    const std::string path = kSuites + "/malformed/" + c.file;
    const std::string error = test_util::ParseError(platform::ReadFileBytes(path));
    EXPECT_EQ(error, c.error);
    // The empty first alternative admits a parse without error. The whole message has to match, so
    // a new reader message fails here even if the table lists it.
    static const std::regex known(
        "|Invalid GIF signature|Stream read error|Invalid GIF format seperator: \\$[0-9A-F]+|Invalid LZW Code Size: \\d+|"
        "Invalid stream format|Code size overflow|Out of system resources");
    EXPECT_TRUE(std::regex_match(error, known)) << error;

    std::unique_ptr<TGIFImage> image;
    // Fatal on failure, because image would still be null in the lines below.
    ASSERT_NO_THROW(image = LoadFile(path));
    EXPECT_EQ(image->FrameCount(), c.frames);
    TBitmap target(30, 30, platform::TPixelFormat::pf32bit);
    std::string drawError;
    // The exception is kept rather than passed on, since whether drawing may fail depends on the
    // parse error.
    try {
        image->Draw(target.Canvas(), platform::Rect(0, 0, 30, 30));
    } catch (const std::exception& e) {
        drawError = e.what();
    }
    if (error.empty()) {
        EXPECT_EQ(drawError, "");
        EXPECT_EQ(image->CurrentFrame(), 0);
    } else {
        EXPECT_EQ(image->CurrentFrame(), -1);
        // With two completed frames the first message ends in "(0..1)", with none in "(0..-1)".
        EXPECT_TRUE(drawError == "Invalid frame number -1 (0.." + std::to_string(c.frames - 1) + ")" ||
                    drawError == "Stream read error" || drawError == "Invalid GIF signature")
            << drawError;
    }

    // Where giflib decodes the file too, the completed frames agree with it.
    const test_util::Decoded oracle = Oracle(path);
    if (!oracle.Ok) return;
    // k counts giflib's frames and i the reader's, which include empty ones. If frame 1 is empty,
    // frame 2 is compared with giflib's frame 1.
    size_t k = 0;
    for (int i = 0; i < c.frames && k < oracle.Frames.size(); ++i) {
        const TBitmap& b = image->FrameBitmap(i);
        if (b.Empty()) continue;
        EXPECT_EQ(Indices(b), oracle.Frames[k].Pixels) << "frame " << i;
        ++k;
    }
}

INSTANTIATE_TEST_SUITE_P(Gif, Malformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return Name(info.param.file); });

// Fails for a file without a row, a row without a file and a row listed twice, so adding a file
// means adding its row.
TEST(MalformedSuite, EveryFileHasAnExpectation) {
    std::vector<std::string> listed;
    for (const auto& c : kMalformed) listed.push_back(c.file);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, Files("malformed"));
}

}  // namespace
