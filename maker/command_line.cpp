#include "maker/command_line.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "gif/extensions.h"
#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "platform/application.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

#ifndef TABULON_VERSION
#define TABULON_VERSION "1.38"
#endif

namespace tabulon {

namespace {

const char* const kUsage =
    "Usage: tabulon [FILE.flp]\n"
    "       tabulon --info FILE.gif\n"
    "       tabulon --optimize OUT.gif IN.gif [--palette] [--merge] [--crop] [--coder lzw|rle]\n"
    "       tabulon --help | --version\n"
    "\n"
    "Without options tabulon opens its window, loading FILE.flp when given.\n"
    "  --info      print the structure of a GIF as the codec reads it\n"
    "  --optimize  read IN.gif and write it again as OUT.gif\n"
    "  --coder     compress frames with LZW (the default) or run lengths only\n";

// Printable form of an application identifier.
std::string Printable(const std::string& s) {
    std::string out = s;
    while (!out.empty() && out.back() == '\0') out.pop_back();
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return out;
}

void PrintExtension(std::ostream& out, TGIFExtension& ext) {
    if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(&ext)) {
        out << "graphic-control disposal " << gce->Disposal() << " delay " << gce->Delay() << " transparent "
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
// printing the error) when loading failed.
bool LoadGif(TGIFImage& image, const std::string& file, std::ostream& err, std::string* stoppedBy = nullptr) {
    std::unique_ptr<platform::TMemoryStream> stream;
    try {
        stream = std::make_unique<platform::TMemoryStream>(platform::ReadFileBytes(file));
    } catch (const platform::Exception& e) {
        err << "tabulon: " << e.Message() << '\n';
        return false;
    }
    image.OnGIFWarning = [&err, &stream, stoppedBy](TGIFObject*, int, const std::string& message) {
        err << "tabulon: warning: " << message << '\n';
        const bool atEnd = stream->Position() >= stream->Size();
        const bool stopped = message == gifmsg::UnknownBlockType || message == gifmsg::InvalidTrailer ||
                             (atEnd && (message == gifmsg::PrematureEnd || message == gifmsg::BitBufferUnderrun));
        if (stopped && stoppedBy != nullptr && stoppedBy->empty()) *stoppedBy = message;
    };
    try {
        image.LoadFromStream(*stream);
    } catch (const platform::Exception& e) {
        image.OnGIFWarning = nullptr;
        err << "tabulon: " << e.Message() << '\n';
        return false;
    }
    image.OnGIFWarning = nullptr;
    return true;
}

int Usage(std::ostream& err, const std::string& message) {
    err << "tabulon: " << message << " (see tabulon --help)\n";
    return 2;
}

int Info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return Usage(err, "--info needs exactly one GIF file");
    TGIFImage image;
    if (!LoadGif(image, args[1], err)) return 1;
    PrintInfo(out, image);
    return 0;
}

int Optimize(const std::vector<std::string>& args, std::ostream& err) {
    std::vector<std::string> files;
    uint8_t coder = gcLZW;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--coder") {
            if (i + 1 >= args.size()) return Usage(err, "--coder needs lzw or rle");
            const std::string& c = args[++i];
            if (c == "lzw")
                coder = gcLZW;
            else if (c == "rle")
                coder = gcRLE;
            else
                return Usage(err, "unknown coder '" + c + "'");
        } else if (a == "--palette" || a == "--merge" || a == "--crop") {
            err << "tabulon: " << a << " is not yet supported\n";
            return 2;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage(err, "unknown option '" + a + "'");
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return Usage(err, "--optimize needs OUT.gif and IN.gif");
    TGIFImage image;
    std::string stoppedBy;
    if (!LoadGif(image, files[1], err, &stoppedBy)) return 1;
    if (!stoppedBy.empty()) {
        err << "tabulon: " << files[1] << ": reading stopped before the trailer (" << stoppedBy
            << "), frames may be lost; nothing written\n";
        return 1;
    }
    bool anyFrame = false;
    for (int i = 0; i < image.Frames->Count() && !anyFrame; ++i) anyFrame = !(*image.Frames)[i]->Empty();
    if (!anyFrame) {
        err << "tabulon: " << files[1] << ": no frame left to write; nothing written\n";
        return 1;
    }
    image.Coder = coder;
    try {
        platform::TMemoryStream out;
        image.SaveToStream(out);
        platform::WriteFileAtomically(files[0], out.Memory(), out.Size());
    } catch (const platform::Exception& e) {
        err << "tabulon: " << e.Message() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

bool IsCommandLineMode(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string first = argv[1];
    return first.size() > 1 && first[0] == '-';
}

int RunCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string& mode = args.at(0);
    if (mode == "--help" || mode == "-h") {
        out << kUsage;
        return 0;
    }
    if (mode == "--version") {
        out << "tabulon " << TABULON_VERSION << '\n';
        return 0;
    }
    if (mode == "--info") return Info(args, out, err);
    if (mode == "--optimize") return Optimize(args, err);
    return Usage(err, "unknown option '" + mode + "'");
}

std::optional<int> RunCommandLine(int argc, char** argv) {
    if (!IsCommandLineMode(argc, argv)) return std::nullopt;
    platform::Application().Initialize(argc, argv, true);
    const int status = RunCommand(argc, argv, std::cout, std::cerr);
    std::cout.flush();
    platform::Application().Finalize();
    return status;
}

}  // namespace tabulon
