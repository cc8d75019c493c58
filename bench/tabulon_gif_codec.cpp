// tabulon's GIF codec against giflib on the same pictures: LZW encoding (EGifPutLine) and
// reading (DGifSlurp). Prints throughput ratios and output sizes after the runs.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gif/gif_image.h"
#include "platform/core/streams.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Every picture is 1024 x 768, that is 786432 pixels of one byte, so the bytes processed in the
// encoding runs are also the pixels encoded.
constexpr int kW = 1024, kH = 768;

struct Picture {
    // Name is also part of the keys in g_sizes, which main looks up again from its own list of
    // names.
    const char* Name;
    int Colors;
    // Palette indices, row by row without padding, kW * kH of them. Each must be below Colors,
    // because the palettes are built from that count.
    Bytes Pixels;
};

// Smooth gradients with a little grain over 256 colours, like a reduced photo.
Bytes PhotoLike() {
    Bytes p(size_t(kW) * kH);
    // The fixed seed gives the same grain in every run, so output sizes can be compared between
    // runs.
    std::mt19937 rng(1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The waves keep v within 18 to 238 and the grain adds -2 to 2, so indices stay within
            // 16 to 240 and the clamp has nothing to cut unless the amplitudes are raised.
            const double v = 128 + 60 * std::sin(x / 90.0) * std::cos(y / 70.0) + 50 * std::sin((x + y) / 250.0);
            p[size_t(y) * kW + size_t(x)] = uint8_t(std::clamp(int(v) + int(rng() % 5) - 2, 0, 255));
        }
    return p;
}

// Large flat areas in 16 colours, like rendered text and shapes.
Bytes Flat16() {
    Bytes p(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Blocks of 64 x 48 take colours 0 to 3, and some 8 x 12 cells are then overdrawn with
            // 8 to 15. At x = 64, y = 0 the colour is 1; at x = 184, y = 0 the cell sum is 23, so
            // it becomes 8 + 23 % 8 = 15.
            int c = ((x / 64) + (y / 48)) % 4;
            if ((x / 8 + y / 12) % 23 == 0) c = 8 + (x / 8) % 8;
            p[size_t(y) * kW + size_t(x)] = uint8_t(c);
        }
    return p;
}

// The low byte of each random draw becomes an index, which leaves LZW next to no repeated strings
// to find.
Bytes Noise() {
    Bytes p(size_t(kW) * kH);
    std::mt19937 rng(3);
    for (auto& v : p) v = uint8_t(rng());
    return p;
}

std::vector<Picture>& Pictures() {
    // Built on the first call and kept unchanged, so the references the benchmarks take stay
    // valid.
    static std::vector<Picture> pics = {{"photo256", 256, PhotoLike()}, {"flat16", 16, Flat16()}, {"noise256", 256, Noise()}};
    return pics;
}

// The smallest width, at least 1, whose range covers the colours: 16 gives 4, 17 would give 5 and
// 256 gives 8.
int BitsFor(int colors) {
    int b = 1;
    while ((1 << b) < colors) ++b;
    return b;
}

// ---- ours ----

std::unique_ptr<tabulon::TGIFImage> MakeImage(const Picture& pic) {
    auto image = std::make_unique<tabulon::TGIFImage>();
    std::vector<uint8_t> rgb(size_t(pic.Colors) * 3);
    // A grey ramp where index i is the colour (i, i, i), the same entries EncodeGiflib puts in its
    // map.
    for (int i = 0; i < pic.Colors; ++i) rgb[size_t(i) * 3] = rgb[size_t(i) * 3 + 1] = rgb[size_t(i) * 3 + 2] = uint8_t(i);
    image->Header->ColorMap.LoadFromRGBTriples(rgb.data(), pic.Colors);
    auto* frame = new tabulon::TGIFSubImage(image.get());
    image->Frames->Add(frame);
    frame->SetFrameRect(0, 0, kW, kH);
    // The pixel count has to match the rectangle set just above.
    frame->Pixels = pic.Pixels;
    return image;
}

Bytes EncodeOurs(tabulon::TGIFImage& image, platform::TMemoryStream& s) {
    // The stream is reused between passes, so each save starts over the previous file. The length
    // comes from the position after saving, which leaves out bytes an earlier, longer file may
    // have left behind.
    s.SetPosition(0);
    image.SaveToStream(s);
    return Bytes(s.Memory(), s.Memory() + s.Position());
}

// ---- giflib ----

int WriteToVector(GifFileType* gif, const GifByteType* data, int n) {
    // UserData is the first argument given to EGifOpen. Returning n tells giflib that everything
    // was written; a smaller number would count as a write error.
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

Bytes EncodeGiflib(const Picture& pic, Bytes& out) {
    // Clearing keeps the capacity, so after the first pass the vector need not grow again for the
    // same picture.
    out.clear();
    int err = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &err);
    const int bits = BitsFor(pic.Colors);
    // giflib accepts only powers of two as the map size, hence the rounding through BitsFor.
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    for (int i = 0; i < map->ColorCount; ++i) map->Colors[i] = GifColorType{uint8_t(i), uint8_t(i), uint8_t(i)};
    EGifPutScreenDesc(gif, kW, kH, bits, 0, map);
    // No interlacing and no local map, so the picture uses the screen's map. The screen
    // descriptor, image descriptor and lines must come in this order.
    EGifPutImageDesc(gif, 0, 0, kW, kH, false, nullptr);
    // EGifPutLine takes a non-const line because it masks the indices to the palette's bits in
    // place. As all indices fit, the shared picture keeps its values.
    for (int y = 0; y < kH; ++y)
        EGifPutLine(gif, const_cast<GifPixelType*>(pic.Pixels.data() + size_t(y) * kW), kW);
    EGifCloseFile(gif, &err);
    // The screen descriptor holds its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    return out;
}

struct MemSrc {
    // Borrowed: the bytes must outlive the GifFileType that reads through this.
    const Bytes* Data;
    size_t Pos;
};

int ReadFromVector(GifFileType* gif, GifByteType* buf, int n) {
    auto* s = static_cast<MemSrc*>(gif->UserData);
    // The last read may be short: with 10 bytes, Pos 8 and n 4 it copies 2. From then on it
    // returns 0, which giflib takes as the end of the data.
    const size_t k = std::min(size_t(n), s->Data->size() - s->Pos);
    std::memcpy(buf, s->Data->data() + s->Pos, k);
    s->Pos += k;
    return int(k);
}

// ---- benchmarks ----

std::map<std::string, size_t> g_sizes;

void BM_EncodeOurs(benchmark::State& state, int index) {
    const Picture& pic = Pictures()[size_t(index)];
    // Built before the loop, so only saving and copying out the file are timed.
    auto image = MakeImage(pic);
    platform::TMemoryStream s;
    Bytes out;
    for (auto _ : state) {
        out = EncodeOurs(*image, s);
        benchmark::DoNotOptimize(out.data());
    }
    // The library may call this function several times while it settles on an iteration count;
    // each call just stores the size again.
    g_sizes[std::string("ours ") + pic.Name] = out.size();
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}

// The run-length coder on the same pictures (sizes only; giflib has no such coder).
void BM_EncodeOursRle(benchmark::State& state, int index) {
    const Picture& pic = Pictures()[size_t(index)];
    auto image = MakeImage(pic);
    // Must be set before the first save; the rest runs as in BM_EncodeOurs.
    image->Coder = tabulon::TGIFCoder::RLE;
    platform::TMemoryStream s;
    Bytes out;
    for (auto _ : state) {
        out = EncodeOurs(*image, s);
        benchmark::DoNotOptimize(out.data());
    }
    g_sizes[std::string("rle ") + pic.Name] = out.size();
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}

void BM_EncodeGiflib(benchmark::State& state, int index) {
    const Picture& pic = Pictures()[size_t(index)];
    Bytes out;
    for (auto _ : state) {
        // Opening the file and building the colour map are part of each timed pass here.
        EncodeGiflib(pic, out);
        benchmark::DoNotOptimize(out.data());
    }
    g_sizes[std::string("giflib ") + pic.Name] = out.size();
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}

// Files read by both readers: the three pictures as giflib writes them, and a real animation.
struct ReadInput {
    std::string Name;
    Bytes Data;
    // Pixels over all frames, the base of the throughput for both readers, so the file's
    // compressed size doesn't affect the rate.
    int64_t Pixels;
};

std::vector<ReadInput>& ReadInputs() {
    static std::vector<ReadInput> inputs = [] {
        std::vector<ReadInput> v;
        for (const Picture& pic : Pictures()) {
            Bytes b;
            EncodeGiflib(pic, b);
            v.push_back({pic.Name, b, int64_t(kW) * kH});
        }
        const Bytes real = platform::ReadFileBytes(std::string(TEST_DATA_DIR) + "/gif/conformance/animated_loop_interlaced.gif");
        // The animation is decoded once up front just to count its pixels.
        tabulon::TGIFImage probe;
        platform::TBytesStream s(real.data(), int64_t(real.size()));
        probe.LoadFromStream(s);
        int64_t px = 0;
        for (int i = 0; i < probe.Frames->Count(); ++i) px += int64_t((*probe.Frames)[i]->Pixels.size());
        v.push_back({"animated_loop_interlaced", real, px});
        return v;
    }();
    return inputs;
}

void BM_ReadOurs(benchmark::State& state, int index) {
    const ReadInput& in = ReadInputs()[size_t(index)];
    tabulon::TGIFImage image;
    for (auto _ : state) {
        // A new stream for each pass starts reading at the first byte again.
        platform::TBytesStream s(in.Data.data(), int64_t(in.Data.size()));
        image.LoadFromStream(s);
        benchmark::DoNotOptimize(image.Frames->Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * in.Pixels);
}

void BM_ReadGiflib(benchmark::State& state, int index) {
    const ReadInput& in = ReadInputs()[size_t(index)];
    for (auto _ : state) {
        MemSrc src{&in.Data, 0};
        int err = 0;
        GifFileType* gif = DGifOpen(&src, ReadFromVector, &err);
        // Slurp decodes all frames into memory. On failure the run is marked as an error, and the
        // file is still closed below.
        if (DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(gif->ImageCount);
        DGifCloseFile(gif, &err);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * in.Pixels);
}

// Records each benchmark's CPU time per iteration, the median when repeated, so the ratios can
// be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Without repetitions the plain run's time stays. With them, a later plain run
            // overwrites an earlier one until the median arrives; medians_ then keeps plain runs
            // from replacing it.
            if (r.iterations > 0 && r.run_type == Run::RT_Iteration && medians_.count(r.run_name.str()) == 0)
                Times[r.run_name.str()] = r.GetAdjustedCPUTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                Times[r.run_name.str()] = r.GetAdjustedCPUTime();
                medians_.insert(r.run_name.str());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    const char* encodeNames[] = {"photo256", "flat16", "noise256"};
    for (int i = 0; i < 3; ++i) {
        // The index selects from Pictures(), so encodeNames must keep the same order as that list.
        benchmark::RegisterBenchmark((std::string("encode/ours/") + encodeNames[i]).c_str(), BM_EncodeOurs, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("encode/giflib/") + encodeNames[i]).c_str(), BM_EncodeGiflib, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("encode/ours-rle/") + encodeNames[i]).c_str(), BM_EncodeOursRle, i)
            ->Unit(benchmark::kMillisecond);
    }
    // This first call prepares all the inputs before any benchmark runs, which keeps that work out
    // of the timings.
    for (size_t i = 0; i < ReadInputs().size(); ++i) {
        const std::string name = ReadInputs()[i].Name;
        benchmark::RegisterBenchmark(("read/ours/" + name).c_str(), BM_ReadOurs, int(i))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("read/giflib/" + name).c_str(), BM_ReadGiflib, int(i))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nspeed ratio (giflib CPU time / our CPU time, medians when repeated; above 1 means we are faster):\n");
    for (const auto& [name, t] : reporter.Times) {
        // The run-length results are named "/ours-rle/" and so don't match; they have no giflib
        // peer.
        if (name.find("/ours/") == std::string::npos) continue;
        std::string peer = name;
        // 6 is the length of "/ours/": "encode/ours/flat16" becomes "encode/giflib/flat16".
        peer.replace(peer.find("/ours/"), 6, "/giflib/");
        const auto it = reporter.Times.find(peer);
        // A peer is absent when a filter left it out. With giflib at 12 ms and ours at 8 ms this
        // prints 1.50.
        if (it != reporter.Times.end()) std::printf("  %-40s %.2f\n", name.c_str(), it->second / t);
    }
    std::printf("\noutput sizes in bytes:\n");
    for (const char* n : encodeNames) {
        // Sizes exist only for benchmarks that ran. A line needs both LZW sizes, while a missing
        // run-length size prints as 0.
        const auto a = g_sizes.find(std::string("ours ") + n), b = g_sizes.find(std::string("giflib ") + n);
        const auto r = g_sizes.find(std::string("rle ") + n);
        if (a != g_sizes.end() && b != g_sizes.end())
            std::printf("  %-10s ours LZW %zu  giflib %zu  ours RLE %zu\n", n, a->second, b->second,
                        r != g_sizes.end() ? r->second : size_t(0));
    }
    benchmark::Shutdown();
    return 0;
}
