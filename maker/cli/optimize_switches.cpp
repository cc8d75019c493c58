/*
 * Reads the optimiser switches that several commands share and applies them to an image.
 * ParseArguments walks the arguments, takes the switches it knows and hands the rest to the
 * command's own callback, stopping at the first error. RunOptimizers then sets the coder, builds
 * the global palette if asked and runs the frame options, printing progress for slow images.
 */
#include "maker/cli/optimize_switches.h"

#include <chrono>
#include <ostream>

#include "gif/optimize/frame_optimizer.h"

namespace tabulon {

namespace {

enum class TSwitchParse { NotASwitch, Taken, Error };

// Takes args[i] (and the value after --coder, advancing i) when it is an optimiser switch.
TSwitchParse ParseOptimizeSwitch(const std::vector<std::string>& args, size_t& i, TOptimizeSwitches& switches,
                                 std::string& error) {
    static const struct {
        const char* Name;
        TGIFOptimizeOption Option;
    } kOptions[] = {{"--merge", TGIFOptimizeOption::MergeFrames},
                    {"--crop", TGIFOptimizeOption::CropFrames},
                    {"--clean-up", TGIFOptimizeOption::CleanUpFrames},
                    {"--sort", TGIFOptimizeOption::SortColorMaps},
                    {"--smallest", TGIFOptimizeOption::ShrinkFrames}};
    const std::string& a = args[i];
    // The palette is a flag of its own because RunOptimizers builds it in a separate step before
    // the frame options.
    if (a == "--palette") {
        switches.Palette = true;
        return TSwitchParse::Taken;
    }
    for (const auto& o : kOptions) {
        if (a == o.Name) {
            // Options add up, so the order of these switches does not matter and repeating one
            // changes nothing.
            switches.Options |= o.Option;
            return TSwitchParse::Taken;
        }
    }
    if (a != "--coder") return TSwitchParse::NotASwitch;
    if (i + 1 >= args.size()) {
        error = "--coder needs lzw or rle";
        return TSwitchParse::Error;
    }
    // The next argument is taken whatever it looks like: "--coder --crop" complains about a coder
    // named '--crop'. Of several --coder switches the last one counts.
    const std::string& c = args[++i];
    if (c == "lzw") {
        switches.Coder = TGIFCoder::LZW;
    } else if (c == "rle") {
        switches.Coder = TGIFCoder::RLE;
    } else {
        error = "unknown coder '" + c + "'";
        return TSwitchParse::Error;
    }
    return TSwitchParse::Taken;
}

}  // namespace

std::string ParseArguments(const std::vector<std::string>& args, TOptimizeSwitches& switches,
                           const std::function<std::string(size_t& i)>& other) {
    // Starts at 1 because args[0] is the mode. Both parsers may advance i past a value, so the
    // loop steps on from the last argument used.
    for (size_t i = 1; i < args.size(); ++i) {
        std::string error;
        const TSwitchParse parsed = ParseOptimizeSwitch(args, i, switches, error);
        if (parsed == TSwitchParse::NotASwitch) error = other(i);
        if (!error.empty()) return error;
    }
    return {};
}

void RunOptimizers(TGIFImage& image, const TOptimizeSwitches& switches, std::ostream& err) {
    image.Coder = switches.Coder;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int shown = -1;
    // Kept so that the caller's handler can be put back; it is not called while the optimisers
    // run.
    auto previous = image.OnProgress;
    image.OnProgress = [&](platform::TProgressStage stage, int percent, bool, const platform::TRect&,
                           const std::string& message) {
        // Runs shorter than a second print no progress.
        if (stage != platform::TProgressStage::psRunning || Clock::now() - start < std::chrono::seconds(1)) return;
        // One line per ten percent: after 31, 34 is skipped and 40 printed. The starting -1
        // divides to 0, so values below 10 are skipped at first.
        if (percent / 10 == shown / 10) return;
        shown = percent;
        err << "tabulon: " << message << ' ' << percent << "%\n" << std::flush;
    };
    try {
        if (switches.Palette) {
            if (const int own = image.BuildGlobalColorMap(); own > 0)
                err << "tabulon: " << own
                    << (own == 1 ? " frame keeps a colour table of its own" : " frames keep colour tables of their own")
                    << ": the colours do not fit one table\n";
        }
        if (!switches.Options.Empty()) image.OptimizeFrames(switches.Options);
    } catch (...) {
        // The handler refers to local variables, so it must not stay in the image when an
        // exception leaves this function.
        image.OnProgress = previous;
        throw;
    }
    image.OnProgress = previous;
}

}  // namespace tabulon
