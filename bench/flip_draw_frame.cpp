// Frames per second of the flip label's frame composition (full mode) on a
// 757 x 90 label, against the same frame composed with Qt's scaled image
// drawing (QPainter::drawImage, smooth scaling off) on the same pictures.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <map>
#include <string>

#include "flip/flip_frame.h"
#include "flip/flip_label.h"
#include "maker/flip_file.h"
#include "platform/application.h"
#include "platform/gui/qt_image.h"

using namespace platform;
using namespace tabulon;

namespace {

constexpr int kW = 757, kH = 90, kFrames = 14;

class BenchLabel : public TFlipLabel {
public:
    using TCustomFlipLabel::DrawFrame;
    using TCustomFlipLabel::PreviousImage;
    using TCustomFlipLabel::TextImage;
};

// The program's start settings, flipping from one line to another.
void Prepare(BenchLabel& label) {
    label.SetAutoAnimate(false);
    label.SetCenter(true);
    ApplyToLabel(TFlipSettings{}, label);
    label.SetFrames(kFrames);
    label.SetHingeSize(2);
    label.SetBounds(0, 0, kW, kH);
    label.SetCaption("Split-flap signs");
    label.Update();
    label.SetCurrentFrame(kFrames);
    label.Update();
    label.SetCurrentFrame(0);
    label.SetCaption("fold line by line");
    label.Update();
}

void BM_DrawFrameFull(benchmark::State& state) {
    BenchLabel label;
    Prepare(label);
    // Frames 1 .. F - 1: frame F would make the new picture the previous one.
    int k = 1;
    for (auto _ : state) {
        label.DrawFrame(k, true);
        benchmark::DoNotOptimize(label.FrameBuffer().ScanLine(0));
        if (++k == kFrames) k = 1;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawFrameFull);

// The peer: the same regions drawn with QPainter into a QImage, then copied
// once to a second image standing for the screen.
void BM_QtComposeFrame(benchmark::State& state) {
    BenchLabel label;
    Prepare(label);
    const QImage previous = ToQImage(label.PreviousImage()), text = ToQImage(label.TextImage());
    QImage buffer(kW, kH, QImage::Format_RGB32), screen(kW, kH, QImage::Format_RGB32);
    int k = 1;
    for (auto _ : state) {
        const TFrameLayout l = FrameLayout(k, kFrames, kH, true);
        {
            QPainter p(&buffer);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (int i = 0; i < l.Count; ++i) {
                const TFrameBand& b = l.Bands[size_t(i)];
                if (b.Rows > 0 && b.SourceRows > 0)
                    p.drawImage(QRect(0, b.Top, kW, b.Rows), b.Source == TFrameSource::Text ? text : previous,
                                QRect(0, b.SourceTop, kW, b.SourceRows));
            }
        }
        {
            QPainter p(&screen);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, buffer);
        }
        benchmark::DoNotOptimize(screen.constBits());
        if (++k == kFrames) k = 1;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QtComposeFrame);

// Prints the usual table, then ours against the peer.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) perFrame_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ours = perFrame_.find("BM_DrawFrameFull"), peer = perFrame_.find("BM_QtComposeFrame");
        if (ours == perFrame_.end() || peer == perFrame_.end() || ours->second <= 0) return;
        std::printf("DrawFrame (full) on %d x %d: %.0f frames/s; Qt peer: %.0f frames/s; ratio ours/peer: %.2fx\n",
                    kW, kH, 1e9 / ours->second, 1e9 / peer->second, peer->second / ours->second);
    }

private:
    std::map<std::string, double> perFrame_;
};

}  // namespace

int main(int argc, char** argv) {
    Application().Initialize(argc, argv, true);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Application().Finalize();
    return 0;
}
