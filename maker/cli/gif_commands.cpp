/*
 * Carries out the command-line modes that only read or rewrite a GIF, and answers their exit
 * statuses. RunGIFCommand picks the mode; Info and Optimize both load through LoadGif, which turns
 * reading problems into printed warnings or a failure. Info then prints the structure, while
 * Optimize refuses input that was cut short or has no frames, runs the optimisers and writes the
 * result from memory. Status 2 stands for wrong usage, 1 for a failed run and 0 for success.
 */
#include "maker/cli/gif_commands.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "maker/cli/optimize_switches.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "project_version.h"

namespace tabulon {

namespace {

// The defaults and names quoted here are plain text, so they must be changed together with the
// code that sets them. The delay of 10, for instance, is set in Assemble, and the size promise of
// --smallest is kept by Optimize.
const char* const kUsage =
    "Usage: tabulon [FILE.flp]\n"
    "       tabulon --info FILE.gif\n"
    "       tabulon --optimize OUT.gif IN.gif [--palette] [--merge] [--crop] [--clean-up] [--sort]\n"
    "               [--smallest] [--coder lzw|rle]\n"
    "       tabulon --assemble OUT.gif PICTURE... [--delay CS] [--loop N]\n"
    "                [--reduce METHOD] [--dither KIND] [--bits N] [optimiser switches]\n"
    "       tabulon --render OUT.gif [FILE.flp]\n"
    "       tabulon --help | --version\n"
    "\n"
    "Without options tabulon opens its window, loading FILE.flp when given.\n"
    "  --info      print the structure of a GIF as the codec reads it\n"
    "  --optimize  read IN.gif, optimise it and write it as OUT.gif\n"
    "  --palette   one global colour table holding the colours in use, most used first\n"
    "  --merge     pixels unchanged from the frame beneath become transparent\n"
    "  --crop      transparent borders are cut off; frames left empty are dropped\n"
    "  --clean-up  needless transparency, disposal, extensions and frames are dropped\n"
    "  --sort      colour tables are sorted by use\n"
    "  --smallest  colour tables cut to the colours shown, transparent pixels wherever they\n"
    "              encode smaller, no interlacing, LZW with lookahead and early clears where\n"
    "              shorter; the file written is never larger than IN.gif\n"
    "  --coder     compress frames with LZW (the default) or run lengths only\n"
    "  --assemble  build an animated GIF from pictures (PNG, BMP, JPEG, ICO, SVG, GIF's first\n"
    "              frame), by default on the 216-colour web palette; --delay in hundredths\n"
    "              of a second (default 10), --loop adds the looping block (0 repeats\n"
    "              endlessly)\n"
    "  --reduce    colour reduction of true-colour pictures: none, system20, halftone256,\n"
    "              systemgray4, monochrome, grayscale, web216 (the default), quantize,\n"
    "              quantizesystem, custompalette, or 0 to 9\n"
    "  --dither    none (the default), floyd-steinberg, stucki, sierra, jarvis,\n"
    "              stevenson-arce, burkes, or 0 to 6\n"
    "  --bits      colours of --reduce quantize as a power of two, 1 to 8 (default 8)\n"
    "  --render    render the animation of FILE.flp (or of the start settings) to OUT.gif\n";

// Printable form of an application identifier.
std::string Printable(const std::string& s) {
    // Padding zeros at the end are removed first; a zero inside the text stays and becomes '?'
    // like other unprintable bytes.
    std::string out = s;
    while (!out.empty() && out.back() == '\0') out.pop_back();
    // Without the cast a byte above 127 could be negative.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return out;
}

// Writes one line per extension and nothing for a kind not tested here. The loop test comes before
// the general application test, so that a block passing both prints its count rather than its
// identifier.
void PrintExtension(std::ostream& out, TGIFExtension& ext) {
    if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(&ext)) {
        out << "graphic-control disposal " << int(gce->Disposal()) << " delay " << gce->Delay() << " transparent "
            << (gce->Transparent() ? 1 : 0) << " index " << gce->TransparentColorIndex() << '\n';
    } else if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(&ext)) {
        out << "loop count " << loop->LoopCount << '\n';
    } else if (auto* app = dynamic_cast<TGIFApplicationExtension*>(&ext)) {
        out << "application " << Printable(app->IdentifierText()) << '\n';
    } else if (dynamic_cast<TGIFCommentExtension*>(&ext) != nullptr) {
        out << "comment\n";
    } else if (dynamic_cast<TGIFTextExtension*>(&ext) != nullptr) {
        out << "text\n";
    }
}

void PrintInfo(std::ostream& out, TGIFImage& image) {
    const int version = image.RequiredVersion();
    out << "version " << (version == gv89a ? "89a" : version == gv87a ? "87a" : "none") << '\n';
    out << "screen " << image.Width() << ' ' << image.Height() << '\n';
    out << "global-colors " << image.Header->ColorMap.Count() << '\n';
    // i counts groups without a picture as well, so the printed frame numbers can have gaps.
    // Extensions come out ahead of the frame they belong to.
    for (int i = 0; i < image.Frames->Count(); ++i) {
        TGIFSubImage& f = *(*image.Frames)[i];
        for (int e = 0; e < f.Extensions.Count(); ++e) PrintExtension(out, *f.Extensions[e]);
        if (f.Empty()) continue;  // a trailing group of extensions
        out << "frame " << i << " left " << f.Left() << " top " << f.Top() << " width " << f.Width() << " height "
            << f.Height() << " local-colors " << f.ColorMap.Count() << " interlaced " << (f.Interlaced() ? 1 : 0)
            << '\n';
    }
}

// Loads a GIF file, printing each warning as it comes. The first warning that means reading
// stopped before the trailer, so that later frames may be lost, is kept in stoppedBy: a block
// where none may start, a bad trailer, or data that ran out at the end of the file. False (after
// printing the error) when loading failed. bytes, when given, receives the file's bytes.
bool LoadGif(TGIFImage& image, const std::string& file, std::ostream& err, std::string* stoppedBy = nullptr,
             std::vector<uint8_t>* bytes = nullptr) {
    // Declared outside the try block because the warning handler below refers to it during
    // loading.
    std::unique_ptr<platform::TMemoryStream> stream;
    try {
        stream = std::make_unique<platform::TMemoryStream>(platform::ReadFileBytes(file));
    } catch (const platform::Exception& e) {
        err << "tabulon: " << e.Message() << '\n';
        return false;
    }
    image.OnGIFWarning = [&err, &stream, stoppedBy](TGIFObject*, int, const std::string& message) {
        err << "tabulon: warning: " << message << '\n';
        // Data that runs out inside one frame, with more of the file still to come, does not mean
        // later frames are lost. The two underrun messages therefore count only when the stream
        // has been used up; the other two count anywhere.
        const bool atEnd = stream->Position() >= stream->Size();
        const bool stopped = message == gifmsg::UnknownBlockType || message == gifmsg::InvalidTrailer ||
                             (atEnd && (message == gifmsg::PrematureEnd || message == gifmsg::BitBufferUnderrun));
        // Later warnings leave the first reason in place. Info passes no stoppedBy, so there
        // warnings are just printed.
        if (stopped && stoppedBy != nullptr && stoppedBy->empty()) *stoppedBy = message;
    };
    try {
        image.LoadFromStream(*stream);
    } catch (const platform::Exception& e) {
        // The handler refers to the local stream, which is gone once this function returns, while
        // the image lives on in the caller. It is removed on success as well.
        image.OnGIFWarning = nullptr;
        err << "tabulon: " << e.Message() << '\n';
        return false;
    }
    image.OnGIFWarning = nullptr;
    // Taken last, since loading needs the stream's bytes and the caller gets them only after
    // success.
    if (bytes != nullptr) *bytes = stream->TakeBytes();
    return true;
}

}  // namespace

int UsageError(std::ostream& err, const std::string& message) {
    err << "tabulon: " << message << " (see tabulon --help)\n";
    return 2;
}

int Info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // args[0] is the mode itself, so two entries mean one file.
    if (args.size() != 2) return UsageError(err, "--info needs exactly one GIF file");
    TGIFImage image;
    if (!LoadGif(image, args[1], err)) return 1;
    PrintInfo(out, image);
    return 0;
}

// Rewrites IN.gif as OUT.gif. The input's bytes are kept beside the decoded image so that they can
// be written back if the result turns out larger.
int Optimize(const std::vector<std::string>& args, std::ostream& err) {
    std::vector<std::string> files;
    TOptimizeSwitches switches;
    std::vector<uint8_t> input;
    const std::string error = ParseArguments(args, switches, [&](size_t& i) -> std::string {
        const std::string& a = args[i];
        // Optimiser switches were taken before this is called, so anything else with a dash is
        // unknown; a lone "-" passes as a file name.
        if (a.size() > 1 && a[0] == '-') return "unknown option '" + a + "'";
        files.push_back(a);
        return {};
    });
    if (!error.empty()) return UsageError(err, error);
    if (files.size() != 2) return UsageError(err, "--optimize needs OUT.gif and IN.gif");
    TGIFImage image;
    std::string stoppedBy;
    // The output is named first, so the file to read is files[1].
    if (!LoadGif(image, files[1], err, &stoppedBy, &input)) return 1;
    // Loading can succeed with only part of the frames, and writing those would quietly drop the
    // rest. Such input ends here, before the output is touched.
    if (!stoppedBy.empty()) {
        err << "tabulon: " << files[1] << ": reading stopped before the trailer (" << stoppedBy
            << "), frames may be lost; nothing written\n";
        return 1;
    }
    // Frames may hold only extensions, so their count alone does not show that there is a picture;
    // one that is not empty is enough.
    bool anyFrame = false;
    for (int i = 0; i < image.Frames->Count() && !anyFrame; ++i) anyFrame = !(*image.Frames)[i]->Empty();
    if (!anyFrame) {
        err << "tabulon: " << files[1] << ": no frame left to write; nothing written\n";
        return 1;
    }
    try {
        RunOptimizers(image, switches, err);
        // Saving goes to memory first, so the size is known before a file is written and an error
        // while encoding leaves OUT.gif as it was.
        platform::TMemoryStream out;
        image.SaveToStream(out);
        // With --smallest a file never grows: the input is written unchanged instead.
        const bool keepInput = switches.Options.Has(TGIFOptimizeOption::ShrinkFrames) && out.Size() > int64_t(input.size());
        // With 1000 bytes of input, a result of 1000 is written but one of 1001 gives way to the
        // input. Without --smallest the result is written whatever its size.
        const std::vector<uint8_t>& bytes = keepInput ? input : out.Bytes();
        // The input was read whole at the start, so both names may mean the same file.
        platform::WriteFileAtomically(files[0], bytes.data(), int64_t(bytes.size()));
    } catch (const platform::Exception& e) {
        err << "tabulon: " << e.Message() << '\n';
        return 1;
    }
    return 0;
}

// RunGIFCommand sends any mode accepted here that it does not test itself to Optimize, so a new
// mode needs a branch there too.
bool IsGIFCommand(const std::string& mode) {
    return mode == "--help" || mode == "-h" || mode == "--version" || mode == "--info" || mode == "--optimize";
}

std::optional<int> RunGIFCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // at() throws std::out_of_range for an empty list, so callers must pass at least the mode.
    const std::string& mode = args.at(0);
    // No value tells the caller to handle the mode itself, as with --assemble and --render, which
    // is different from a status of 0.
    if (!IsGIFCommand(mode)) return std::nullopt;
    if (mode == "--help" || mode == "-h") {
        out << kUsage;
        return 0;
    }
    if (mode == "--version") {
        out << "tabulon " << PROJECT_VERSION_TEXT << '\n';
        return 0;
    }
    if (mode == "--info") return Info(args, out, err);
    return Optimize(args, err);
}

}  // namespace tabulon
