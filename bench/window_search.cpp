// The main window's search against the same search run as `lumsift --find`
// runs it (the window not shown), on one generated tree of about 10 000
// folders. Run under a display (xvfb-run -a) to count the window's repaints;
// without one the offscreen platform is used.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "finder/main_form.h"
#include "platform/application.h"

namespace {

namespace fs = std::filesystem;

// 100 folders of 100 subfolders, each with a GIF, a JPG and a text file.
const std::string& Tree() {
    static const std::string root = [] {
        const fs::path r = fs::temp_directory_path() / "lumsift-window-tree";
        if (!fs::exists(r / ".complete")) {
            fs::remove_all(r);
            for (int a = 0; a < 100; ++a)
                for (int b = 0; b < 100; ++b) {
                    const fs::path d = r / ("top" + std::to_string(a)) / ("Sub" + std::to_string(b));
                    fs::create_directories(d);
                    for (const char* name : {"photo.gif", "Picture.JPG", "notes.txt"}) std::ofstream(d / name) << "x";
                }
            std::ofstream(r / ".complete");
        }
        return r.generic_string();
    }();
    return root;
}

void Search(benchmark::State& state, bool shown) {
    lumsift::TForm1 form;
    lumsift::TSearchOptions options;
    options.Directory = Tree();
    form.SetSearchOptions(options);
    if (shown) {
        form.show();
        QApplication::processEvents();
    }
    for (auto _ : state) {
        form.Button2Click();
        if (form.ListBox1.Count() != 20000) state.SkipWithError("wrong result count");
    }
    state.counters["folders"] = 10101;
}

void BM_WindowSearch(benchmark::State& state) { Search(state, true); }
void BM_FindSearch(benchmark::State& state) { Search(state, false); }

BENCHMARK(BM_WindowSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_FindSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

// Prints as usual and keeps each benchmark's fastest and median times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") median[name] = r.GetAdjustedRealTime();
            } else if (!min.count(name) || r.GetAdjustedRealTime() < min[name]) {
                min[name] = r.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> min, median;
};

}  // namespace

int main(int argc, char** argv) {
    platform::Application().Initialize(argc, argv, true);
    benchmark::Initialize(&argc, argv);
    Tree();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* w = "BM_WindowSearch";
    const char* f = "BM_FindSearch";
    if (reporter.median.count(w) && reporter.median.count(f))
        std::printf("window / --find: %.2f (median %.0f ms / %.0f ms), %.2f (min %.0f ms / %.0f ms)\n",
                    reporter.median[w] / reporter.median[f], reporter.median[w], reporter.median[f],
                    reporter.min[w] / reporter.min[f], reporter.min[w], reporter.min[f]);
    benchmark::Shutdown();
    platform::Application().Finalize();
    return 0;
}
