/*
 * Gathers optimiser settings one argument at a time, then applies them to an image. Each parse
 * call adds to what earlier calls left in the switches, so they may be spread over a command line.
 * The run borrows the image's progress handler and puts the previous one back whether it ends
 * normally or throws.
 */
#include "maker/optimize_switches.h"

#include <chrono>
#include <ostream>

#include "gif/reduce/frame_optimizer.h"

namespace tabulon {

TSwitchParse ParseOptimizeSwitch(const std::vector<std::string>& args, size_t& i, TOptimizeSwitches& switches,
                                 std::string& error) {
    static const struct {
        const char* Name;
        uint8_t Option;
    } kOptions[] = {{"--merge", MergeFrames},    {"--crop", CropFrames},       {"--clean-up", CleanUpFrames},
                    {"--sort", SortColorMaps},   {"--smallest", ShrinkFrames}};
    const std::string& a = args[i];
    if (a == "--palette") {
        switches.Palette = true;
        return TSwitchParse::Taken;
    }
    for (const auto& o : kOptions) {
        if (a == o.Name) {
            // Bits are or-ed in, so switches combine and a repeated one changes nothing.
            switches.Options |= o.Option;
            return TSwitchParse::Taken;
        }
    }
    if (a != "--coder") return TSwitchParse::NotASwitch;
    if (i + 1 >= args.size()) {
        error = "--coder needs lzw or rle";
        return TSwitchParse::Error;
    }
    // Leaves i on the value: with --coder at 3, i becomes 4. The missing-value error above leaves
    // i unchanged.
    const std::string& c = args[++i];
    if (c == "lzw") {
        switches.Coder = gcLZW;
    } else if (c == "rle") {
        switches.Coder = gcRLE;
    } else {
        error = "unknown coder '" + c + "'";
        return TSwitchParse::Error;
    }
    return TSwitchParse::Taken;
}

void RunOptimizers(TGIFImage& image, const TOptimizeSwitches& switches, std::ostream& err) {
    image.Coder = switches.Coder;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int shown = -1;
    auto previous = image.OnProgress;
    image.OnProgress = [&](platform::TProgressStage stage, int percent, bool, const platform::TRect&,
                           const std::string& message) {
        if (stage != platform::TProgressStage::psRunning || Clock::now() - start < std::chrono::seconds(1)) return;
        // One line per block of ten: after 42, the values 43 to 49 stay silent.
        if (percent / 10 == shown / 10) return;
        shown = percent;
        err << "tabulon: " << message << ' ' << percent << "%\n" << std::flush;
    };
    try {
        if (switches.Palette) image.BuildGlobalColorMap();
        if (switches.Options != 0) image.OptimizeFrames(switches.Options, 0, 0, 0);
    } catch (...) {
        // The handler refers to locals of this function, so it must not outlive the call.
        image.OnProgress = previous;
        throw;
    }
    image.OnProgress = previous;
}

}  // namespace tabulon
