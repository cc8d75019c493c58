// lumsift's GIF reader against giflib's DGifSlurp: both decode the same GIFs,
// already in memory, to palette indices. Prints our time / giflib's per file
// and overall (total time over all files).
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "finder/gif/gif_image.h"
#include "platform/application.h"
#include "platform/core/streams.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- inputs, encoded with giflib ----

int WriteToVector(GifFileType* gif, const GifByteType* data, int size) {
    // UserData is the first argument given to EGifOpen, here the output vector in Encode, so each
    // chunk giflib writes is appended there. The returned count must equal size, because giflib
    // takes any other value as a failed write.
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

// The pixels are palette indices, one byte each, in rows from top to bottom without padding.
// Interlaced frames are stored the same way, and only Encode puts their rows into file order.
struct Frame {
    int width, height;
    bool interlaced;
    std::vector<uint8_t> pixels;
};

// Encodes all frames at the top left of the screen with one shared palette. The number of colours
// must be a power of two, since GifMakeMapObject returns null for anything else; the callers use
// 256, 64 and 2.
Bytes Encode(int width, int height, int colors, const std::vector<Frame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    if (!gif) throw std::runtime_error("EGifOpen");
    std::vector<GifColorType> table(static_cast<size_t>(colors));
    // Red rises and blue falls with the index, while green steps by 97 modulo 256. With two
    // colours, entry 0 is (0, 0, 255) and entry 1 is (255, 97, 0). The max keeps the divisor above
    // zero for a palette of one colour.
    for (int i = 0; i < colors; ++i)
        table[size_t(i)] = {GifByteType(i * 255 / std::max(1, colors - 1)), GifByteType((i * 97) & 255),
                            GifByteType(255 - i * 255 / std::max(1, colors - 1))};
    ColorMapObject* map = GifMakeMapObject(colors, table.data());
    // The version has to be chosen before EGifPutScreenDesc, which writes the file header; true
    // selects GIF89a.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_OK) throw std::runtime_error("screen");
    for (const Frame& f : frames) {
        // The null colour map makes the frame use the global palette from the screen descriptor.
        if (EGifPutImageDesc(gif, 0, 0, f.width, f.height, f.interlaced, nullptr) != GIF_OK)
            throw std::runtime_error("image");
        // EGifPutLine stores rows in the order it receives them and does not interlace by itself,
        // so the four passes are laid out here. For a height of 10 the order is 0, 8, then 4, then
        // 2, 6, then 1, 3, 5, 7, 9.
        std::vector<int> order;
        if (f.interlaced) {
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        std::vector<GifPixelType> line(size_t(f.width));
        for (int y : order) {
            // EGifPutLine takes a pointer to writable pixels, so each row goes through a scratch
            // line and the caller's frame stays unchanged.
            std::memcpy(line.data(), f.pixels.data() + size_t(y) * size_t(f.width), size_t(f.width));
            if (EGifPutLine(gif, line.data(), f.width) != GIF_OK) throw std::runtime_error("line");
        }
    }
    // The screen descriptor keeps its own copy of the map, so this one must be freed here. Closing
    // the file writes the GIF trailer into out, so it has to happen before the return.
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return out;
}

// Smooth shading with noise, as a photograph reduced to 256 colours looks.
Frame Photo(int width, int height, int colors, bool interlaced, uint32_t seed) {
    // A fixed seed per frame gives the same pixels on every run of a build, so timings of separate
    // runs compare the same data.
    Frame f{width, height, interlaced, std::vector<uint8_t>(size_t(width) * size_t(height))};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The two waves add at most 0.25 each to 0.5, so v stays between 0 and 1 and spans the
            // whole palette.
            const double v = 0.5 + 0.25 * std::sin(x * 0.013 + std::cos(y * 0.007) * 3) +
                             0.25 * std::cos(y * 0.011 - x * 0.004);
            // The noise shrinks with the palette: with 256 colours it is -6 to 6, with 64 the
            // integer division leaves -1 to 1. It can push an index past either end, hence the
            // clamp.
            const int c = std::clamp(int(v * (colors - 1)) + noise(random) * colors / 256, 0, colors - 1);
            f.pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(c);
        }
    return f;
}

// Black shapes and text-like strokes on white.
Frame TwoColour(int width, int height) {
    // Every pixel starts as index 1, and the loop below paints 4000 overlapping rectangles of
    // index 0, each 2 to 41 wide and 2 to 13 high. They are clipped at the right and bottom edges,
    // and the modulo test leaves diagonal gaps that break up long runs.
    Frame f{width, height, false, std::vector<uint8_t>(size_t(width) * size_t(height), 1)};
    std::mt19937 random(7);
    for (int n = 0; n < 4000; ++n) {
        const int x0 = int(random() % unsigned(width)), y0 = int(random() % unsigned(height));
        const int w = 2 + int(random() % 40), h = 2 + int(random() % 12);
        for (int y = y0; y < std::min(height, y0 + h); ++y)
            for (int x = x0; x < std::min(width, x0 + w); ++x)
                if ((x + y) % 5 != 0) f.pixels[size_t(y) * size_t(width) + size_t(x)] = 0;
    }
    return f;
}

// The name becomes the part of the benchmark name after the slash and the reporter's key for
// pairing both decoders, so it must be unique.
struct Input {
    std::string name;
    Bytes bytes;
};

std::vector<Input> Inputs() {
    std::vector<Input> inputs;
    inputs.push_back({"photo_1200x1000_256", Encode(1200, 1000, 256, {Photo(1200, 1000, 256, false, 1)})});
    inputs.push_back({"interlaced_800x600_256", Encode(800, 600, 256, {Photo(800, 600, 256, true, 2)})});
    std::vector<Frame> frames;
    // Each frame has its own seed, so the noise changes from frame to frame while the shading
    // underneath stays the same.
    for (int i = 0; i < 120; ++i) frames.push_back(Photo(240, 180, 64, false, uint32_t(10 + i)));
    inputs.push_back({"animation_120x240x180_64", Encode(240, 180, 64, frames)});
    inputs.push_back({"two_colour_1000x1000", Encode(1000, 1000, 2, {TwoColour(1000, 1000)})});
    // A real animation of the malformed suite that both readers decode in full.
    const std::string real = std::string(TEST_DATA_DIR) + "/gif/malformed/e6aa0c45a13dd7fc94f7b5451bd89bf4.gif";
    inputs.push_back({"real_animation_518_frames", platform::ReadFileBytes(real)});
    return inputs;
}

// ---- the two decoders ----

struct Reader {
    // The bytes are borrowed and must outlive the reader. The offset at marks the next unread byte
    // and never passes the end, which keeps the subtraction in ReadFromMemory from wrapping.
    const Bytes* bytes;
    size_t at;
};

// Near the end this hands over fewer bytes than asked for, and then 0, which giflib sees as a
// short read.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int size) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(size_t(size), r->bytes->size() - r->at);
    std::memcpy(buffer, r->bytes->data() + r->at, n);
    r->at += n;
    return int(n);
}

// Opening, decoding and closing all happen inside the call, so the timing covers allocation and
// release too. DGifSlurp decodes every frame before ImageCount is read.
int DecodeGiflib(const Bytes& bytes) {
    Reader reader{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) throw std::runtime_error("giflib cannot decode the input");
    const int frames = gif->ImageCount;
    DGifCloseFile(gif, &error);
    return frames;
}

// The image is created and destroyed within the call, matching what DecodeGiflib includes in its
// time.
int DecodeOurs(const Bytes& bytes) {
    platform::TBytesStream stream(bytes.data(), int64_t(bytes.size()));
    lumsift::TGIFImage image;
    image.LoadFromStream(stream);
    return image.FrameCount();
}

// ---- reporting ----

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Only single runs are kept, not means or medians. With repetitions, each run
            // overwrites the one before, so the last one counts.
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.benchmark_name();
            // "Giflib/two_colour_1000x1000" is stored under the file "two_colour_1000x1000" and
            // the reader "Giflib".
            const size_t slash = name.find('/');
            times[name.substr(slash + 1)][name.substr(0, slash)] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double ours[2] = {}, theirs[2] = {};
        std::printf("\nTimes in ms; ratio = lumsift / giflib (real time, and CPU time).\n");
        std::printf("%-28s %9s %9s %7s %9s %9s %7s\n", "file", "real:ours", "giflib", "ratio", "cpu:ours", "giflib",
                    "ratio");
        for (const auto& [file, t] : times) {
            // A benchmark filter can leave only one decoder for a file; such a file is left out of
            // the rows and the totals.
            if (!t.count("Lumsift") || !t.count("Giflib")) continue;
            const auto [ar, ac] = t.at("Lumsift");
            const auto [br, bc] = t.at("Giflib");
            // Summing times before dividing lets slow files weigh more. Times of 10 against 20 and
            // 1 against 1 give 11 / 21 = 0.52, not the mean ratio of 0.75.
            ours[0] += ar, ours[1] += ac, theirs[0] += br, theirs[1] += bc;
            std::printf("%-28s %9.3f %9.3f %7.3f %9.3f %9.3f %7.3f\n", file.c_str(), ar, br, ar / br, ac, bc, ac / bc);
        }
        if (theirs[0] > 0 && theirs[1] > 0)
            std::printf("%-28s %9.3f %9.3f %7.3f %9.3f %9.3f %7.3f\n", "overall (total time)", ours[0], theirs[0],
                        ours[0] / theirs[0], ours[1], theirs[1], ours[1] / theirs[1]);
    }
    // File name, then reader name, to real and CPU time per iteration, in milliseconds because
    // both benchmarks are registered with that unit.
    std::map<std::string, std::map<std::string, std::pair<double, double>>> times;
};

}  // namespace

int main(int argc, char** argv) {
    // --write-sample PATH: a 3000 x 3000 photo of 256 colours, for whole-program runs.
    if (argc == 3 && std::string(argv[1]) == "--write-sample") {
        const Bytes sample = Encode(3000, 3000, 256, {Photo(3000, 3000, 256, false, 3)});
        std::FILE* out = std::fopen(argv[2], "wb");
        const bool ok = out && std::fwrite(sample.data(), 1, sample.size(), out) == sample.size();
        if (out) std::fclose(out);
        return ok ? 0 : 1;
    }
    platform::Application().Initialize(argc, argv, true);
    benchmark::Initialize(&argc, argv);
    // The registered lambdas hold references to these elements, so the vector must not change or
    // go away while benchmarks run.
    static const std::vector<Input> inputs = Inputs();
    for (const Input& in : inputs) {
        // Decoding each input once before timing makes sure that our reader does not look fast by
        // returning fewer frames than giflib.
        if (DecodeOurs(in.bytes) < DecodeGiflib(in.bytes)) throw std::runtime_error("frames missing: " + in.name);
        benchmark::RegisterBenchmark(("Lumsift/" + in.name).c_str(), [&in](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(DecodeOurs(in.bytes));
            // The throughput is counted in compressed input bytes, not in decoded pixels.
            state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.bytes.size()));
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Giflib/" + in.name).c_str(), [&in](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(DecodeGiflib(in.bytes));
            state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.bytes.size()));
        })->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    platform::Application().Finalize();
    return 0;
}
