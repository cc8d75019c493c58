// The optimisers on flip-label renders and a sliding text, in process: read, optimise, write.
// With --write-inputs DIR the program writes the unoptimised GIFs that gif_optimize.sh
// measures against gifsicle -O3 and exits. With --same-display A.gif B.gif it says whether
// both show the same pictures for the same times, as giflib decodes them (exit status 0 when
// they do, 1 when they differ, 2 when giflib cannot read A).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "gif/optimize/frame_optimizer.h"
#include "maker/cli/optimize_switches.h"
#include "platform/application.h"
#include "platform/core/streams.h"
#include "tests/common/gif_display.h"
#include "tests/common/sample_animations.h"

using namespace tabulon;

namespace {

struct Input {
    const char* File;
    void (*Make)(TGIFImage&);
};

const Input kInputs[] = {
    {"flip60.gif", [](TGIFImage& i) { test_util::MakeFlipAnimation(i, 757, 90, 4, 14, 0); }},
    {"flip420.gif", [](TGIFImage& i) { test_util::MakeFlipAnimation(i, 757, 90, 20, 20, 1); }},
    {"slide100.gif", [](TGIFImage& i) { test_util::MakeSlidingText(i, 320, 240, 100, 7); }},
};

std::vector<uint8_t> Save(TGIFImage& image) {
    platform::TMemoryStream s;
    image.SaveToStream(s);
    return s.TakeBytes();
}

const std::vector<uint8_t>& Unoptimized(int which) {
    static std::map<int, std::vector<uint8_t>> cache;
    auto& bytes = cache[which];
    if (bytes.empty()) {
        TGIFImage image;
        kInputs[which].Make(image);
        bytes = Save(image);
    }
    return bytes;
}

void BM_Optimize(benchmark::State& state) {
    const std::vector<uint8_t>& input = Unoptimized(int(state.range(0)));
    const bool smallest = state.range(1) != 0;
    size_t size = 0;
    for (auto _ : state) {
        TGIFImage image;
        platform::TMemoryStream in(input);
        image.LoadFromStream(in);
        TGIFOptimizeOptions options = TGIFOptimizeOption::MergeFrames | TGIFOptimizeOption::CropFrames;
        if (smallest) options |= TGIFOptimizeOption::ShrinkFrames;
        RunOptimizers(image, TOptimizeSwitches{true, options, TGIFCoder::LZW}, std::cerr);
        size = Save(image).size();
    }
    state.SetLabel(std::string(kInputs[state.range(0)].File) + (smallest ? " --smallest" : ""));
    state.counters["bytes"] = double(size);
    state.counters["input_bytes"] = double(input.size());
}
BENCHMARK(BM_Optimize)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--same-display") == 0) {
        const test_util::Display a = test_util::Show(platform::ReadFileBytes(argv[2]));
        const test_util::Display b = test_util::Show(platform::ReadFileBytes(argv[3]));
        if (!a.Ok) return 2;
        const std::string difference = test_util::DisplayDifference(a, b);
        if (!difference.empty()) std::cout << difference << '\n';
        return difference.empty() ? 0 : 1;
    }
    platform::Application().Initialize(argc, argv, true);
    if (argc == 3 && std::strcmp(argv[1], "--write-inputs") == 0) {
        for (int i = 0; i < int(std::size(kInputs)); ++i) {
            const auto& bytes = Unoptimized(i);
            platform::WriteFileAtomically(std::string(argv[2]) + "/" + kInputs[i].File, bytes.data(), int64_t(bytes.size()));
        }
        platform::Application().Finalize();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::Application().Finalize();
    return 0;
}
