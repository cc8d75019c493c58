// Both readers and the writer over a corpus made in the run: GIFs from other encoders (gifsicle's
// lossy, unoptimised, resized and -O3 output, ImageMagick's) and odd legal streams from a small
// LZW coder of the test (deferred clear codes, tiny sub-blocks, frames beyond the screen). For
// every file giflib decodes: tabulon reads every frame and pixel as giflib does, `tabulon
// --optimize` keeps every frame and pixel (coalesced) with both coders and writes what giflib
// decodes, and `lumsift --preview` draws frame 0. With GIF_CORPUS_DIR set, the files stay there.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <map>

#include "gif/extensions.h"
#include "gif/gif_image.h"
#include "common/gif_test_util.h"
#include "common/run_program.h"

using namespace tabulon;
using test_util::Bytes;

namespace {

// A plain LZW coder: the codes and their widths follow the decoder's table, as in any decoder;
// when the table is full it clears, or (deferClear) goes on with 12-bit codes and no new entries.
struct OddLzw {
    int MinCodeSize = 8;
    size_t SubBlock = 255;
    bool DeferClear = false;

    Bytes Encode(const Bytes& pixels) const {
        test_util::CodeWriter w(MinCodeSize);
        std::map<std::pair<int, int>, int> table;
        const int first = w.ClearCode() + 2;
        int next = first;  // the coder's next entry, one ahead of the decoder's
        w.Clear();
        int prefix = pixels.at(0);
        for (size_t i = 1; i < pixels.size(); ++i) {
            const auto it = table.find({prefix, pixels[i]});
            if (it != table.end()) {
                prefix = it->second;
                continue;
            }
            w.Code(prefix);
            if (next < 4096) {
                table[{prefix, pixels[i]}] = next++;
            } else if (!DeferClear) {
                w.Clear();
                table.clear();
                next = first;
            }
            prefix = pixels[i];
        }
        w.Code(prefix).End();
        return test_util::ImageData(uint8_t(MinCodeSize), w.Bytes(), SubBlock);
    }
};

struct Frame {
    int Left, Top, Width, Height;
    Bytes Pixels;
};

Bytes Pattern(int w, int h, int colors, int seed) {
    Bytes p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = (x * (3 + seed) + y * y / (2 + seed) + (x * y) % (5 + seed)) % colors;
            p[size_t(y) * size_t(w) + size_t(x)] = uint8_t(v);
        }
    return p;
}

// A GIF89a file with a global table of 2^bits grey-ish colours and the frames, each with a
// graphic control (delay 5, disposal none).
Bytes OddFile(int w, int h, int bits, const std::vector<Frame>& frames, const OddLzw& lzw) {
    std::vector<test_util::Rgb> table;
    for (int i = 0; i < (1 << bits); ++i) table.push_back({uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)});
    test_util::GifBuilder b(w, h, table);
    for (const Frame& f : frames)
        b.GraphicControl(4, 5, 0).Descriptor(f.Left, f.Top, f.Width, f.Height).Bytes(lzw.Encode(f.Pixels));
    return b.Trailer().Data();
}

// The animation the other encoders start from, written by our writer.
Bytes BaseAnimation() {
    TGIFImage image;
    test_util::SetColors(image.Header->ColorMap, 200);
    const int sizes[3][4] = {{0, 0, 96, 72}, {10, 8, 50, 40}, {30, 20, 66, 52}};
    for (int i = 0; i < 3; ++i) {
        TGIFSubImage* f = test_util::AddFrame(image, sizes[i][0], sizes[i][1], sizes[i][2], sizes[i][3]);
        f->Pixels = Pattern(sizes[i][2], sizes[i][3], 200, i);
        auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
        gce->SetDelay(10);
        f->Extensions.Add(std::move(gce));
    }
    return test_util::Save(image);
}

test_util::ProgramRun RunProgram(const QString& program, const QStringList& args) {
    std::vector<std::string> argv = {program.toStdString()};
    for (const QString& a : args) argv.push_back(a.toStdString());
    return test_util::Run(argv);
}

class GifCorpus : public testing::Test {
protected:
    void SetUp() override {
        const QByteArray keep = qgetenv("GIF_CORPUS_DIR");
        dir_ = keep.isEmpty() ? tmp_.path() : QString::fromLocal8Bit(keep);
        QDir().mkpath(dir_);
    }
    QString Path(const QString& name) const { return dir_ + "/" + name; }
    void Write(const QString& name, const Bytes& b) {
        platform::WriteFileAtomically(Path(name).toStdString(), b.data(), int64_t(b.size()));
    }
    // Runs a peer encoder on base.gif; scripts/setup.sh installs gifsicle and ImageMagick.
    void Peer(const QString& program, const QStringList& args, const QString& name) {
        const test_util::ProgramRun r = RunProgram(program, args);
        if (r.Status == 0 && QFile::exists(Path(name))) made_.push_back(name);
        else ADD_FAILURE() << program.toStdString() << " made no " << name.toStdString() << ": " << r.Err;
    }

    QTemporaryDir tmp_;
    QString dir_;
    std::vector<QString> made_;
};

TEST_F(GifCorpus, ReadersAndWriterAgreeWithGiflib) {
    ASSERT_TRUE(tmp_.isValid());
    Write("base.gif", BaseAnimation());
    made_.push_back("base.gif");
    const QString base = Path("base.gif");
    Peer("gifsicle", {"--lossy=80", base, "-o", Path("gifsicle_lossy.gif")}, "gifsicle_lossy.gif");
    Peer("gifsicle", {"--lossy=200", "--resize", "173x131", base, "-o", Path("gifsicle_lossy_resized.gif")},
         "gifsicle_lossy_resized.gif");
    Peer("gifsicle", {"--unoptimize", base, "-o", Path("gifsicle_unoptimized.gif")}, "gifsicle_unoptimized.gif");
    Peer("gifsicle", {"--resize", "61x45", base, "-o", Path("gifsicle_resized.gif")}, "gifsicle_resized.gif");
    Peer("gifsicle", {"-O3", "--colors", "64", base, "-o", Path("gifsicle_o3.gif")}, "gifsicle_o3.gif");
    Peer("convert", {base, "-coalesce", Path("im_coalesced.gif")}, "im_coalesced.gif");
    Peer("convert", {base, "-interlace", "GIF", "-resize", "150%", Path("im_interlaced_resized.gif")},
         "im_interlaced_resized.gif");
    Peer("convert", {"-size", "80x60", "gradient:red-blue", "-colors", "7", Path("im_gradient7.gif")},
         "im_gradient7.gif");

    // Odd legal streams.
    const Bytes noise = test_util::RandomPixels(120 * 90, 256, 5);
    OddLzw deferred;
    deferred.DeferClear = true;
    Write("odd_deferred_clear.gif", OddFile(120, 90, 8, {{0, 0, 120, 90, noise}}, deferred));
    OddLzw tiny;
    tiny.SubBlock = 1;
    tiny.MinCodeSize = 3;
    Write("odd_one_byte_blocks.gif", OddFile(40, 30, 3, {{0, 0, 40, 30, Pattern(40, 30, 8, 1)}}, tiny));
    OddLzw odd;
    odd.SubBlock = 7;
    odd.MinCodeSize = 5;  // wider than the 4-bit table needs
    Write("odd_beyond_screen.gif",
          OddFile(30, 20, 4, {{0, 0, 30, 20, Pattern(30, 20, 16, 2)}, {20, 15, 25, 12, Pattern(25, 12, 16, 3)}}, odd));
    for (const char* n : {"odd_deferred_clear.gif", "odd_one_byte_blocks.gif", "odd_beyond_screen.gif"})
        made_.push_back(n);

    int checked = 0;
    for (const QString& name : made_) {
        SCOPED_TRACE(name.toStdString());
        const Bytes bytes = platform::ReadFileBytes(Path(name).toStdString());
        const auto oracle = test_util::DecodeWithGiflib(bytes);
        if (!oracle.Ok) continue;
        ++checked;
        // tabulon's reader: every frame and pixel.
        TGIFImage image;
        std::vector<std::string> warnings;
        image.OnGIFWarning = [&](TGIFObject*, int, const std::string& m) { warnings.push_back(m); };
        platform::TMemoryStream s(bytes);
        ASSERT_NO_THROW(image.LoadFromStream(s));
        image.OnGIFWarning = nullptr;
        EXPECT_EQ(warnings, std::vector<std::string>{});
        std::vector<const TGIFSubImage*> frames;
        for (int i = 0; i < image.Frames->Count(); ++i)
            if (!(*image.Frames)[i]->Empty()) frames.push_back((*image.Frames)[i]);
        ASSERT_EQ(frames.size(), oracle.Frames.size());
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i]->Pixels, oracle.Frames[i].Pixels) << i;
        // tabulon --optimize with both coders.
        for (const char* coder : {"lzw", "rle"}) {
            SCOPED_TRACE(coder);
            const QString out = Path(name + "." + coder + ".out.gif");
            const test_util::ProgramRun r = RunProgram(TABULON_BINARY, {"--optimize", out, Path(name), "--coder", coder});
            ASSERT_EQ(r.Status, 0) << r.Err;
            const auto written = test_util::DecodeWithGiflib(platform::ReadFileBytes(out.toStdString()));
            ASSERT_TRUE(written.Ok) << "giflib error " << written.Error;
            ASSERT_EQ(written.Frames.size(), oracle.Frames.size());
            EXPECT_TRUE(written.Coalesced() == oracle.Coalesced());
            QFile::remove(out);
        }
        // lumsift's preview of frame 0.
        const test_util::ProgramRun preview =
            RunProgram(LUMSIFT_BINARY, {"--preview", Path(name), "--output", Path("preview.png")});
        EXPECT_EQ(preview.Status, 0) << preview.Err;
    }
    QFile::remove(Path("preview.png"));
    // giflib may refuse an odd stream; the peers' files it reads.
    EXPECT_GE(checked, int(made_.size()) - 1);
}

}  // namespace
