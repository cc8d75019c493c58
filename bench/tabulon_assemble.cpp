// Frames per second of reduce + import (TGIFImage::Add of a 757 x 90 true-colour picture under
// the unit defaults, on the heap tabulon's command-line modes prepare), and the frame maker of bench/assemble_imagemagick.sh:
//   bench_tabulon_assemble --write-frames DIR [COUNT]   writes COUNT (60) PNG frames
#include <benchmark/benchmark.h>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <string>

#include "gif/gif_image.h"
#include "platform/core/graphics.h"
#include "platform/core/heap.h"
#include "platform/gui/qt_image.h"
#include "platform/toolkit.h"

namespace {

constexpr int kWidth = 757, kHeight = 90;

// A split-flap-like frame: a gradient, a line of text folding over a hinge.
QImage Frame(int index, int count) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, kWidth, kHeight);
    g.setColorAt(0, QColor::fromHsv((index * 6) % 360, 160, 230));
    g.setColorAt(1, QColor::fromHsv((index * 6 + 120) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    QFont font("DejaVu Sans", 40, QFont::Bold);
    p.setFont(font);
    p.setPen(QColor(250, 250, 240));
    const double fold = double(index % 12) / 11.0;
    p.save();
    p.translate(0, kHeight / 2);
    p.scale(1.0, 1.0 - fold);
    p.drawText(QRect(0, -kHeight / 2, kWidth, kHeight), Qt::AlignCenter,
               QString("Frame %1 of %2").arg(index + 1).arg(count));
    p.restore();
    p.fillRect(QRect(0, kHeight / 2 - 1, kWidth, 2), QColor(20, 20, 20));
    return image;
}

void BM_ReduceAndImport(benchmark::State& state) {
    platform::TBitmap source;
    FromQImage(source, Frame(3, 60));
    tabulon::TGIFImage image;
    platform::TBitmap work;
    for (auto _ : state) {
        state.PauseTiming();
        work.Assign(source);
        if (image.Frames->Count() >= 60) image.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(image.Add(work));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReduceAndImport)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The heap as tabulon's command-line modes set it up.
    platform::ReserveHeap(size_t(256) << 20);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::InstallToolkit();
    if (argc >= 3 && std::strcmp(argv[1], "--write-frames") == 0) {
        const int count = argc >= 4 ? std::atoi(argv[3]) : 60;
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/frame%03d.png", i);
            if (!Frame(i, count).save(QString::fromStdString(argv[2] + std::string(name)), "PNG")) return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
