// Preview decoding of a large JPEG: TJPEGImage with the preview's size hint
// (and drawn into the 254 x 280 preview) against a plain full-size libjpeg
// decode of the same bytes, the work `djpeg` does.
//
//   bench_jpeg_scaled_decode [FILE.jpg] [benchmark flags]
//   bench_jpeg_scaled_decode --write-sample OUT.jpg
//
// Without a file a 6000 x 4000 picture is made in memory (quality 90).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <jpeglib.h>
#include <map>
#include <string>
#include <vector>

#include "common/libjpeg_encode.h"
#include "platform/core/canvas.h"
#include "platform/core/streams.h"
#include "platform/gui/jpeg_image.h"

namespace {

std::vector<uint8_t> jpegBytes;

// A smooth, busy 6000 x 4000 picture: overlapping waves and a little hash noise.
std::vector<uint8_t> MakeSample(int w, int h, int quality) {
    return test_util::EncodeJpeg(w, h, JCS_RGB, 3, [](int x, int y, uint8_t* p) {
        const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 27;
        const double a = std::sin(x * 0.0021 + y * 0.0013), b = std::sin(x * 0.017 - y * 0.011);
        const double d = std::cos(std::hypot(x - 2400.0, y - 1700.0) * 0.004);
        p[0] = uint8_t(std::lround(127 + 80 * a + 30 * b) + noise);
        p[1] = uint8_t(std::lround(127 + 70 * d - 40 * b) + noise);
        p[2] = uint8_t(std::lround(127 + 60 * a * d + 50 * b) + noise);
    }, quality);
}

void BM_TJPEGImage_PreviewHint(benchmark::State& state) {
    for (auto _ : state) {
        platform::TJPEGImage jpeg;
        jpeg.SetScaleTarget(254, 280);
        jpeg.LoadFromBytes(jpegBytes.data(), jpegBytes.size());
        benchmark::DoNotOptimize(jpeg.Bitmap());
    }
}

// Decode with the hint, fit and draw into the preview as the window does.
void BM_TJPEGImage_PreviewHintAndDraw(benchmark::State& state) {
    platform::TBitmap preview(254, 280, platform::TPixelFormat::pf32bit);
    for (auto _ : state) {
        platform::TJPEGImage jpeg;
        jpeg.SetScaleTarget(254, 280);
        jpeg.LoadFromBytes(jpegBytes.data(), jpegBytes.size());
        preview.Canvas().Brush.Color = platform::clBlack;
        preview.Canvas().FillRect(platform::Rect(0, 0, 254, 280));
        const int a = int(280.0 / jpeg.Height() * jpeg.Width()), b = int(254.0 / jpeg.Width() * jpeg.Height());
        preview.Canvas().StretchDraw(a > 254 ? platform::Rect(0, 0, 254, b) : platform::Rect(0, 0, a, 280), jpeg);
        benchmark::DoNotOptimize(preview.ScanLine(0));
    }
}

void BM_TJPEGImage_FullSize(benchmark::State& state) {
    for (auto _ : state) {
        platform::TJPEGImage jpeg;
        jpeg.LoadFromBytes(jpegBytes.data(), jpegBytes.size());
        benchmark::DoNotOptimize(jpeg.Bitmap());
    }
}

// The peer: libjpeg's full-size decode, one scan line at a time.
void BM_libjpeg_FullSize(benchmark::State& state) {
    for (auto _ : state) {
        jpeg_decompress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_decompress(&c);
        jpeg_mem_src(&c, jpegBytes.data(), static_cast<unsigned long>(jpegBytes.size()));
        jpeg_read_header(&c, TRUE);
        jpeg_start_decompress(&c);
        std::vector<uint8_t> row(size_t(c.output_width) * size_t(c.output_components));
        while (c.output_scanline < c.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&c, &r, 1);
        }
        benchmark::DoNotOptimize(row.data());
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
    }
}

BENCHMARK(BM_TJPEGImage_PreviewHint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TJPEGImage_PreviewHintAndDraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TJPEGImage_FullSize)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_libjpeg_FullSize)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each benchmark's real and CPU time per iteration for the ratios, by
// function name (and aggregate: "_median").
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::pair<double, double>> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations <= 0 || r.error_occurred) continue;
            const std::string key = r.run_name.function_name + (r.aggregate_name.empty() ? "" : "_" + r.aggregate_name);
            times[key] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-sample") == 0) {
        const std::vector<uint8_t> bytes = MakeSample(6000, 4000, 90);
        platform::WriteFileAtomically(argv[2], bytes.data(), int64_t(bytes.size()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        jpegBytes = platform::ReadFileBytes(argv[1]);
    } else {
        jpegBytes = MakeSample(6000, 4000, 90);
    }
    {
        platform::TJPEGImage probe;
        probe.LoadFromBytes(jpegBytes.data(), jpegBytes.size());
        std::cout << "picture " << probe.Width() << " x " << probe.Height() << ", " << jpegBytes.size() << " bytes\n";
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // With repetitions the medians are compared, else the single runs.
    auto time = [&](const std::string& name) {
        for (const std::string& key : {name + "_median", name}) {
            const auto it = reporter.times.find(key);
            if (it != reporter.times.end()) return it->second;
        }
        return std::pair<double, double>{0, 0};
    };
    const auto peer = time("BM_libjpeg_FullSize");
    if (peer.first > 0 && peer.second > 0) {
        for (const char* name : {"BM_TJPEGImage_PreviewHint", "BM_TJPEGImage_PreviewHintAndDraw", "BM_TJPEGImage_FullSize"}) {
            const auto t = time(name);
            if (t.first > 0)
                std::printf("ratio %s / BM_libjpeg_FullSize: real %.3f, cpu %.3f\n", name, t.first / peer.first,
                            t.second / peer.second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
