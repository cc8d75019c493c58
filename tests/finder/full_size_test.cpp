// The full-size view: pictures that cannot be drawn, pictures larger than the
// screen, fitting and 100 %, and animated GIFs played against giflib's frames.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/gif_bytes.h"
#include "common/giflib_oracle.h"
#include "finder/image_form.h"
#include "finder/main_form.h"
#include "finder/picture/picture_formats.h"
#include "finder_fixture.h"
#include "platform/application.h"
#include "platform/core/canvas.h"

using namespace test_util;
using lumsift::TForm1;
using lumsift::TImageForm;

namespace {

// The main window with its picture window.
struct Viewer {
    TForm1 form;
    TImageForm window{&form};
    Viewer() {
        lumsift::RegisterPictureFormats();
        form.ImageForm = &window;
        form.show();
        QApplication::processEvents();
    }
    // Double-clicks the preview of the file; runs `inside` while the picture window is
    // open, then closes it. Returns whether it opened.
    bool Open(const std::string& file, const std::function<void()>& inside = {}) {
        form.ShowPreview(file);
        bool opened = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!window.isVisible()) return;
            watch.stop();
            opened = true;
            QApplication::processEvents();
            if (inside) inside();
            window.reject();
        });
        watch.start(0);
        form.Image1->OnDblClick();
        return opened;
    }
};

std::string Save(TempTree& t, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = t.File(name, 0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::string SaveImage(TempTree& t, const std::string& name, const QImage& image) {
    const std::string path = t.File(name, 0);
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
}

// A picture whose left half is red and right half blue.
QImage Halves(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

}  // namespace

// A picture that cannot be drawn reports once and opens nothing; the next picture opens
// normally (an empty GIF used to leave an invisible 0 x 0 window whose modal loop never ended).
TEST(FullSize, APictureThatCannotBeDrawnOpensNothingAndTheNextOneOpens) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty.gif", "", "Invalid image."},
        {"cut.gif", std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00,", 14), "Stream read error."},
        {"empty.bmp", "", nullptr},
        {"text.jpg", "only text", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxes messages;
        TempTree t;
        Viewer v;
        const std::string bad = Save(t, c.name, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        const std::string good = SaveImage(t, "next.bmp", Halves(40, 30));
        EXPECT_FALSE(v.Open(bad));
        ASSERT_EQ(messages.shown.size(), 1u);
        if (c.message) {
            EXPECT_EQ(messages.shown[0], c.message);
        }
        QSize size;
        EXPECT_TRUE(v.Open(good, [&] { size = v.window.Image->size(); }));
        EXPECT_EQ(size, QSize(40, 30));
        EXPECT_EQ(messages.shown.size(), 1u) << messages.shown.back();
    }
}

// A picture larger than the screen opens fitted into a window within the screen's free
// area, keeping its proportions; Space, Z or a click switches to 100 % with scroll bars and back.
TEST(FullSize, ALargePictureOpensFittedOnTheScreenAndSwitchesTo100Percent) {
    MessageBoxes messages;
    TempTree t;
    Viewer v;
    const std::string photo = SaveImage(t, "photo.jpg", Halves(4000, 3000));
    const bool opened = v.Open(photo, [&] {
        TImageForm& w = v.window;
        const QRect free = w.screen()->availableGeometry();
        EXPECT_TRUE(free.contains(w.frameGeometry())) << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        ASSERT_TRUE(w.Fitted());
        const QSize shown = w.Image->size();
        // As large as the free area allows in one direction, the window's frame included.
        const QRect outer = w.frameGeometry();
        EXPECT_TRUE(outer.width() == free.width() || outer.height() == free.height())
            << outer.width() << "x" << outer.height() << " in " << free.width() << "x" << free.height();
        EXPECT_EQ(shown, w.ScrollBox->viewport()->size());
        EXPECT_NEAR(double(shown.width()) / shown.height(), 4.0 / 3.0, 0.01);
        // Reduced, not cut: red left, blue right (the JPEG's colours within a few steps).
        const QImage drawn = w.Image->grab().toImage();
        const QRgb left = drawn.pixel(shown.width() / 4, shown.height() / 2);
        const QRgb right = drawn.pixel(shown.width() * 3 / 4, shown.height() / 2);
        EXPECT_TRUE(qRed(left) > 240 && qBlue(left) < 16) << std::hex << left;
        EXPECT_TRUE(qBlue(right) > 240 && qRed(right) < 16) << std::hex << right;

        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Z}) {
            QTest::keyClick(&w, key);
            EXPECT_FALSE(w.Fitted());
            EXPECT_EQ(w.Image->size(), QSize(4000, 3000));
            EXPECT_GT(w.ScrollBox->horizontalScrollBar()->maximum(), 0);
            EXPECT_GT(w.ScrollBox->verticalScrollBar()->maximum(), 0);
            EXPECT_TRUE(free.contains(w.frameGeometry()));
            QTest::keyClick(&w, key);
            EXPECT_TRUE(w.Fitted());
            EXPECT_EQ(w.Image->size(), shown);
        }
        // A click at the right quarter shows that part at 100 %.
        QTest::mouseClick(w.Image, Qt::LeftButton, {}, QPoint(shown.width() * 3 / 4, shown.height() / 2));
        EXPECT_FALSE(w.Fitted());
        EXPECT_GT(w.ScrollBox->horizontalScrollBar()->value(), 2000);
        QTest::mouseClick(w.Image, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(w.Fitted());
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(messages.shown.empty());
    // The picture goes with the window.
    EXPECT_FALSE(v.window.HasPicture());
    EXPECT_TRUE(v.window.Image->Picture().isNull());
}

// A JPEG named .gif is not read as a GIF (whose screen size its JFIF bytes would give as
// 17994 x 17993): its signature is refused and nothing opens.
TEST(FullSize, AFileThatIsNoGifIsNotReadAsOne) {
    MessageBoxes messages;
    TempTree t;
    Viewer v;
    const std::string jpeg = SaveImage(t, "photo.jpg", Halves(64, 48));
    const std::string renamed = t.Path("photo.gif");
    std::filesystem::rename(jpeg, renamed);
    EXPECT_FALSE(v.Open(renamed));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Invalid GIF signature."});
    EXPECT_EQ(v.form.LastPreviewError, "Invalid GIF signature");
}

// ---- animated GIFs ----

namespace {

// The window's animation timer, driven by hand: each Start is recorded and its call kept.
struct HandTimer : lumsift::TFrameTimer {
    std::vector<int> waits;
    std::function<void()> pending;
    void Start(int ms, std::function<void()> tick) override {
        waits.push_back(ms);
        pending = std::move(tick);
    }
    void Stop() override { pending = nullptr; }
    void Fire() {
        auto tick = std::move(pending);
        pending = nullptr;
        tick();
    }
};

// The shown picture's pixels as giflib's oracle holds colours (0x00BBGGRR).
std::vector<uint32_t> Pixels(const QImage& image) {
    std::vector<uint32_t> out;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            out.push_back(uint32_t(qRed(p)) | uint32_t(qGreen(p)) << 8 | uint32_t(qBlue(p)) << 16);
        }
    return out;
}

// The first pixel where two pictures of width w differ, as "x,y".
std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return std::to_string(int(i) % w) + "," + std::to_string(int(i) / w);
    return "";
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Five frames over a 6 x 5 screen: a whole first frame, a transparent sprite, one restored to
// the background, one restored to what lay beneath (with a table of its own), a last pixel;
// delays 0, 1, 7, 25 and 3 hundredths; a looping block when `loop` is not negative.
std::vector<uint8_t> SpriteAnimation(int loop) {
    const std::vector<Rgb> colors = {{10, 20, 30}, {200, 0, 0}, {0, 160, 0}, {0, 0, 250}};
    GifBuilder b(6, 5, colors);
    b.Background(2);
    if (loop >= 0) {
        const std::string id = "NETSCAPE2.0";
        b.Extension(0xFF, {std::vector<uint8_t>(id.begin(), id.end()), {1, uint8_t(loop), uint8_t(loop >> 8)}});
    }
    auto image = [&](int left, int top, int w, int h, std::vector<uint8_t> pixels, std::vector<Rgb> local = {}) {
        b.Image(left, top, w, h, local, false, 2, EncodeLiterals(2, pixels));
    };
    b.GraphicControl(1 << 2, 0, 0);
    image(0, 0, 6, 5, {0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 3, 3});
    b.GraphicControl(1 << 2 | 1, 1, 3);
    image(1, 1, 3, 2, {3, 2, 3, 2, 3, 2});
    b.GraphicControl(2 << 2, 7, 0);
    image(4, 3, 2, 2, {3, 3, 1, 1});
    b.GraphicControl(3 << 2, 25, 0);
    image(0, 2, 2, 3, {0, 1, 2, 3, 0, 1}, {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {90, 90, 90}});
    b.GraphicControl(0, 3, 0);
    image(5, 0, 1, 1, {2});
    return b.Trailer().Data();
}

struct PlayCase {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<PlayCase> PlayCases() {
    std::vector<PlayCase> cases = {{"sprites, no looping block", SpriteAnimation(-1)},
                                   {"sprites, looping block 0", SpriteAnimation(0)},
                                   {"sprites, looping block 2", SpriteAnimation(2)}};
    const std::string suite = std::string(TEST_DATA_DIR) + "/gif/conformance";
    for (const auto& e : std::filesystem::directory_iterator(suite))
        if (e.path().extension() == ".gif") cases.push_back({e.path().filename().string(), ReadBytes(e.path().string())});
    return cases;
}

}  // namespace

// The full-size view plays a GIF as giflib composes it: every frame at its place over those
// before it, transparent pixels leaving what lies beneath, disposal to the background or to
// what lay beneath; each frame waits its delay (0 and 1 hundredths as 10); the whole plays once
// without a looping block, count + 1 times with one, endlessly with 0. A still GIF shows
// frame 0 and waits for nothing. Closing the window stops the playback.
TEST(FullSize, PlaysAnimatedGifsAsGiflibComposesThem) {
    for (const PlayCase& c : PlayCases()) {
        SCOPED_TRACE(c.name);
        const Decoded oracle = DecodeWithGiflib(c.bytes);
        ASSERT_TRUE(oracle.Ok);
        const auto frames = oracle.Coalesced(oracle.Background);
        const int n = int(frames.size());
        const int loop = oracle.Frames.front().Loop;
        const int plays = loop < 0 ? 1 : loop == 0 ? 0 : loop + 1;
        auto wait = [&](int i) { return (oracle.Frames[size_t(i)].Delay <= 1 ? 10 : oracle.Frames[size_t(i)].Delay) * 10; };

        MessageBoxes messages;
        TempTree t;
        Viewer v;
        auto* timer = new HandTimer;
        v.window.SetFrameTimer(std::unique_ptr<lumsift::TFrameTimer>(timer));
        const std::string file = Save(t, "animation.gif", c.bytes);
        const bool opened = v.Open(file, [&] {
            TImageForm& w = v.window;
            ASSERT_EQ(w.Image->Picture().size(), QSize(oracle.Width, oracle.Height));
            if (n == 1) {
                EXPECT_EQ(w.ShownFrame(), -1);
                EXPECT_EQ(FirstDifference(Pixels(w.Image->Picture()), frames[0], oracle.Width), "");
                EXPECT_TRUE(timer->waits.empty());
                return;
            }
            size_t waits = 0;
            for (int play = 0; play < (plays == 0 ? 3 : plays); ++play)
                for (int i = 0; i < n; ++i) {
                    SCOPED_TRACE("play " + std::to_string(play) + ", frame " + std::to_string(i));
                    ASSERT_EQ(w.ShownFrame(), i);
                    ASSERT_EQ(FirstDifference(Pixels(w.Image->Picture()), frames[size_t(i)], oracle.Width), "");
                    const bool last = i == n - 1 && play == plays - 1;
                    if (last) {
                        EXPECT_FALSE(timer->pending) << "the last play ends on its last frame";
                        break;
                    }
                    ASSERT_TRUE(timer->pending);
                    ASSERT_EQ(timer->waits.size(), ++waits);
                    EXPECT_EQ(timer->waits.back(), wait(i));
                    timer->Fire();
                }
            // What is painted is the frame on show.
            const QImage painted = w.Image->grab().toImage();
            ASSERT_EQ(painted.size(), QSize(oracle.Width, oracle.Height));
            EXPECT_EQ(FirstDifference(Pixels(painted), Pixels(w.Image->Picture()), oracle.Width), "");
        });
        EXPECT_TRUE(opened);
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        // Closed: nothing more is waited for, and the picture is gone.
        EXPECT_FALSE(timer->pending);
        EXPECT_FALSE(v.window.HasPicture());
        // The preview stays frame 0 throughout (the screen's pixels at the preview's scale).
        const platform::TRect fit = lumsift::FitRect(oracle.Width, oracle.Height, 254, 280);
        for (int y = 0; y < oracle.Height; y += 7)
            for (int x = 0; x < oracle.Width; x += 7) {
                const int px = (2 * x + 1) * (fit.Right - fit.Left) / (2 * oracle.Width);
                const int py = (2 * y + 1) * (fit.Bottom - fit.Top) / (2 * oracle.Height);
                ASSERT_EQ(platform::ColorToRGB(v.form.Image1->Bitmap().Pixel(px, py)),
                          frames[0][size_t(y) * size_t(oracle.Width) + size_t(x)])
                    << x << "," << y;
            }
    }
}

// The timer of a window closed in the middle of an animation is stopped, and a new picture
// starts from its first frame.
TEST(FullSize, ClosingStopsThePlaybackAndTheNextOpeningStartsAgain) {
    MessageBoxes messages;
    TempTree t;
    Viewer v;
    auto* timer = new HandTimer;
    v.window.SetFrameTimer(std::unique_ptr<lumsift::TFrameTimer>(timer));
    const std::string file = Save(t, "a.gif", SpriteAnimation(0));
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(v.Open(file, [&] {
            EXPECT_EQ(v.window.ShownFrame(), 0);
            timer->Fire();
            timer->Fire();
            EXPECT_EQ(v.window.ShownFrame(), 2);
            EXPECT_TRUE(timer->pending);
        }));
        EXPECT_FALSE(timer->pending);
    }
    EXPECT_TRUE(messages.shown.empty());
}
