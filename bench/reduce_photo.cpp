// Reducing a 1920 x 1080 photograph to 256 quantized colours with Floyd-Steinberg dithering:
// our driver (method 7, 8 bits, dither kind 1) in process against ImageMagick's
// `convert IN -colors 256 -dither FloydSteinberg OUT` on the same picture, each run timed.
// ImageMagick's time includes its start-up and reading and writing an uncompressed PPM; its
// start-up alone (`convert IN OUT`) is timed too. Prints min/median of each, the ratio of the
// medians, and the mean per-channel colour error of both results against the source.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gif/reduce/reduce.h"
#include "platform/core/graphics.h"
#include "platform/toolkit.h"

// POSIX leaves it to the program to declare environ. It stays outside the unnamed namespace so
// that it refers to the C library's variable, which Run passes on to child processes.
extern char** environ;

namespace {

// The process ID keeps simultaneous runs out of each other's files. The paths below are built from
// kDir, so it must be defined first.
const std::string kDir = "/tmp/bench_reduce_photo_" + std::to_string(getpid());
const std::string kIn = kDir + "/photo.ppm";
const std::string kOut = kDir + "/reduced.ppm";
const std::string kCopy = kDir + "/copy.ppm";

// Both sides scale by 3.2, so ignoring the aspect ratio distorts nothing, and the crop drops 100
// rows at the top and 100 at the bottom. The result is RGB888, three bytes per pixel in the order
// red, green, blue, which ToBitmap and MeanError rely on.
QImage Photo() {
    const QImage original(QString(TEST_DATA_DIR) + "/photo/coffee.png");
    if (original.isNull()) {
        std::fprintf(stderr, "bench_reduce_photo: cannot read %s/photo/coffee.png\n", TEST_DATA_DIR);
        std::exit(1);
    }
    // 600 x 400 to 1920 x 1280, the middle 1080 rows.
    return original.scaled(1920, 1280, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .copy(0, 100, 1920, 1080)
        .convertToFormat(QImage::Format_RGB888);
}

// Expects an RGB888 image and swaps red and blue, as the 24-bit bitmap stores blue first: the
// bytes 10, 20, 30 become 30, 20, 10. Going through ScanLine for each row keeps any row padding on
// either side out of the way.
platform::TBitmap ToBitmap(const QImage& rgb) {
    platform::TBitmap b(rgb.width(), rgb.height(), platform::TPixelFormat::pf24bit);
    for (int y = 0; y < rgb.height(); ++y) {
        const uint8_t* in = rgb.constScanLine(y);
        uint8_t* out = b.ScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return b;
}

// Mean of |result - source| over every pixel and channel.
double MeanError(const QImage& source, const std::function<void(int, int, uint8_t*)>& resultAt) {
    // The source must be RGB888, and resultAt fills in red, green, blue for the same position. A
    // pixel that is off by 3, 0 and 6 contributes 9, or 3 per channel after the division below.
    double sum = 0;
    for (int y = 0; y < source.height(); ++y) {
        const uint8_t* s = source.constScanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            uint8_t rgb[3];
            resultAt(x, y, rgb);
            for (int c = 0; c < 3; ++c) sum += std::abs(int(rgb[c]) - int(s[3 * x + c]));
        }
    }
    return sum / (3.0 * source.width() * source.height());
}

// Starts a program found through PATH, waits for it and returns its exit code, or -1 if it could
// not start or was ended by a signal. The arguments are taken by value because argv needs writable
// strings that live until the call is over.
int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The argument array must end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// main fills both pictures before the benchmarks run, and the benchmarks only read them.
QImage gPhoto;
platform::TBitmap gSource;
// A negative value means not measured yet; a real error is never below zero, so each benchmark
// computes it just once.
double gOursError = -1, gPeerError = -1;
// One entry in milliseconds per timed run, from which main prints the minimum and median.
std::vector<double> gOurs, gPeer, gPeerStart;

// This is wall time, so for ImageMagick it includes the child process that Run waits for.
void Record(std::vector<double>& into, std::chrono::steady_clock::time_point start) {
    into.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

void BM_Ours_Quantize8_FloydSteinberg(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is made while the framework's clock is paused and before our own start is
        // taken, so neither counts it. Each run thus gets an unreduced source.
        platform::TBitmap source(gSource);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const auto result = tabulon::ReduceBitmapColors(source, tabulon::TColorReduction::Quantize,
                                                        tabulon::TDitherKind::FloydSteinberg, 8, nullptr);
        Record(gOurs, start);
        if (result->Empty()) state.SkipWithError("empty result");
        // Measured after Record, so this pass over two million pixels stays out of gOurs. The
        // result holds one palette index per pixel, which is looked up in its colour table.
        if (gOursError < 0) {
            const auto& table = result->ColorTable();
            gOursError = MeanError(gPhoto, [&](int x, int y, uint8_t* rgb) {
                const platform::TPaletteEntry& e = table[result->ScanLine(y)[x]];
                rgb[0] = e.peRed, rgb[1] = e.peGreen, rgb[2] = e.peBlue;
            });
        }
    }
}

void BM_ImageMagick_Colors256_FloydSteinberg(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (Run({"convert", kIn, "-colors", "256", "-dither", "FloydSteinberg", kOut}) != 0)
            state.SkipWithError("convert failed");
        Record(gPeer, start);
    }
    // The output file still holds the last run's result here. Qt may load it in another pixel
    // format, so it is converted to RGB888 before its bytes are compared.
    if (gPeerError < 0) {
        const QImage reduced = QImage(QString::fromStdString(kOut)).convertToFormat(QImage::Format_RGB888);
        gPeerError = MeanError(gPhoto, [&](int x, int y, uint8_t* rgb) {
            const uint8_t* p = reduced.constScanLine(y) + 3 * x;
            rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
        });
    }
}

// The same picture is read and written without any reduction, which shows how much of the
// ImageMagick time is not spent on colours.
void BM_ImageMagick_StartAndCopyOnly(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (Run({"convert", kIn, kCopy}) != 0) state.SkipWithError("convert failed");
        Record(gPeerStart, start);
    }
}

// One fixed iteration in seven repetitions gives exactly seven recorded times per benchmark, with
// no trial runs to find an iteration count.
BENCHMARK(BM_Ours_Quantize8_FloydSteinberg)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_ImageMagick_Colors256_FloydSteinberg)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_ImageMagick_StartAndCopyOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

// Takes a copy because it sorts. Seven values give index 3, the fourth smallest; an even count
// gives the upper of the middle two, and an empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    platform::InstallToolkit();
    gPhoto = Photo();
    gSource = ToBitmap(gPhoto);
    // The directory and the input picture must exist before the benchmarks start, since convert
    // reads its input from there.
    Run({"mkdir", "-p", kDir});
    if (!gPhoto.save(QString::fromStdString(kIn), "PPM")) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("1920x1080 photo, 256 colours, Floyd-Steinberg (ms, min / median of %zu):\n", gOurs.size());
    std::printf("  ours (method 7, 8 bits, kind 1): %8.1f / %8.1f   mean colour error %.2f per channel\n", Min(gOurs),
                Median(gOurs), gOursError);
    std::printf("  ImageMagick convert:             %8.1f / %8.1f   mean colour error %.2f per channel\n", Min(gPeer),
                Median(gPeer), gPeerError);
    std::printf("  ImageMagick start-up and copy:   %8.1f / %8.1f\n", Min(gPeerStart), Median(gPeerStart));
    // With the ImageMagick benchmark filtered out its list is empty and its median 0, so the ratio
    // is skipped.
    if (!gPeer.empty()) std::printf("  ratio ours / ImageMagick (medians): %.3f\n", Median(gOurs) / Median(gPeer));
    // The files can go now, as the error of the ImageMagick result was already worked out inside
    // its benchmark.
    Run({"rm", "-rf", kDir});
    return 0;
}
