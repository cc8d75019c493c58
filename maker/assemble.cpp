/*
 * Builds an animated GIF from a list of picture files. The arguments are read completely before
 * any file is opened; then each picture is loaded, added as a frame under the chosen reduction
 * settings and given its delay, and the finished image is optimised and saved. Bad arguments
 * answer 2 through UsageError, a failing picture or save prints the file's name and answers 1, and
 * success answers 0. A single bad picture stops the run before anything is saved.
 */
#include "maker/assemble.h"

#include <charconv>
#include <memory>
#include <ostream>

#include "gif/extensions.h"
#include "gif/gif_image.h"
#include "gif/reduce/reduce.h"
#include "gif/reduce/reduction_names.h"
#include "maker/cli/gif_commands.h"
#include "maker/cli/optimize_switches.h"
#include "platform/core/exceptions.h"
#include "platform/core/picture.h"

namespace tabulon {

namespace {

// A whole number in 0..65535, or -1.
int ParseU16(const std::string& text) {
    int value = -1;
    // Parsing into an int lets 65536 arrive intact and fail the range check instead of wrapping to
    // 0.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) return -1;
    return value;
}

}  // namespace

int Assemble(const std::vector<std::string>& args, std::ostream& err) {
    std::vector<std::string> files;
    // A loop of -1 means no looping block; 0 is a real value, so it cannot serve as the mark.
    int delay = 10, loop = -1;
    const TGIFDefaults& defaults = GIFDefaults();
    TColorReduction method = defaults.ReductionMethod;
    TDitherKind dither = defaults.DitherKind;
    int bits = defaults.ReductionBits;
    TOptimizeSwitches switches;
    // Called for arguments that are not optimiser switches. It moves i past a value it uses, and a
    // returned text ends the parsing as a usage error.
    const std::string error = ParseArguments(args, switches, [&](size_t& i) -> std::string {
        const std::string& a = args[i];
        if (a == "--reduce" || a == "--dither" || a == "--bits") {
            if (i + 1 >= args.size()) return a + " needs a value";
            const std::string& value = args[++i];
            try {
                if (a == "--reduce")
                    method = ParseReductionMethod(value);
                else if (a == "--dither")
                    dither = ParseDitherKind(value);
                else
                    bits = ParseReductionBits(value);
            } catch (const platform::EConvertError& e) {
                return e.what();
            }
        } else if (a == "--delay" || a == "--loop") {
            if (i + 1 >= args.size()) return a + " needs a number";
            const int value = ParseU16(args[++i]);
            if (value < 0) return a + " needs a whole number from 0 to 65535, not '" + args[i] + "'";
            (a == "--delay" ? delay : loop) = value;
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option '" + a + "'";
        } else {
            files.push_back(a);
        }
        return {};
    });
    if (!error.empty()) return UsageError(err, error);
    // files[0] is the output; pictures start at index 1.
    if (files.size() < 2) return UsageError(err, "--assemble needs OUT.gif and at least one picture");
    if (method == TColorReduction::CustomPalette)
        return UsageError(err, "--reduce custompalette needs a palette, which --assemble cannot take");
    RegisterGIFImage();
    TGIFImage image;
    // Set before the first Add, where pictures become frames.
    image.ReductionMethod = method;
    image.DitherKind = dither;
    image.ReductionBits = bits;
    for (size_t i = 1; i < files.size(); ++i) {
        try {
            platform::TPicture picture;
            picture.LoadFromFile(files[i]);
            if (picture.Graphic() == nullptr || picture.Graphic()->Empty())
                throw platform::EInvalidGraphic("Empty picture");
            TGIFSubImage& frame = *(*image.Frames)[image.Add(*picture.Graphic())];
            if (frame.Empty()) throw platform::EInvalidGraphic("Empty picture");
            // Only the first frame carries the looping block, and it goes in ahead of a control
            // block added below.
            if (i == 1 && loop >= 0) {
                auto block = std::make_unique<TGIFAppExtNSLoop>(&frame);
                // ParseU16 has already limited the value to 65535, so the cast loses nothing.
                block->LoopCount = static_cast<uint16_t>(loop);
                frame.Extensions.Add(std::move(block));
            }
            auto control = std::make_unique<TGIFGraphicControlExtension>(&frame);
            control->SetDelay(delay);
            // The frame points at the new block only if it had none of its own. Then the block is
            // handed over; otherwise it is dropped and the existing one takes the delay, which
            // keeps its transparency.
            if (frame.GraphicControl == control.get()) {
                frame.Extensions.Add(std::move(control));
            } else {
                frame.GraphicControl->SetDelay(delay);  // the picture's own transparency block
            }
        } catch (const std::exception& e) {
            err << "tabulon: " << files[i] << ": " << e.what() << '\n';
            return 1;
        }
    }
    try {
        // Optimising shares the try block with saving, so its failures are reported under the
        // output's name too.
        RunOptimizers(image, switches, err);
        image.SaveToFile(files[0]);
    } catch (const std::exception& e) {
        err << "tabulon: " << files[0] << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace tabulon
