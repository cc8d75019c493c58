// PNG and WebP among the picture types (boxes, masks, --find, preview, full-size view), huge
// files read within bounds, JPEG photos shown upright and icons drawn at their nearest size.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/exif_jpeg.h"
#include "common/gif_bytes.h"
#include "finder/core/search_options.h"
#include "finder/image_form.h"
#include "finder/language.h"
#include "finder/main_form.h"
#include "finder_fixture.h"
#include "platform/gui/qt_image.h"

using namespace test_util;
using lumsift::TPictureType;

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A w x h picture, red on the left half and blue on the right, in the format.
std::string SavePicture(TempTree& t, const std::string& relative, const char* format, int w = 40, int h = 20) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    const std::string path = t.File(relative, 0);
    QImageWriter writer(QString::fromStdString(path), format);
    writer.setQuality(100);  // WebP: lossless
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return path;
}

bool Near(QRgb actual, QRgb expected) {
    return std::abs(qRed(actual) - qRed(expected)) <= 12 && std::abs(qGreen(actual) - qGreen(expected)) <= 12 &&
           std::abs(qBlue(actual) - qBlue(expected)) <= 12;
}

std::string Describe(QRgb c) { return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c)); }

// The pixels of `image` at the points, with the colours expected there.
struct Probe {
    int x, y;
    QRgb colour;
};
void ExpectPixels(const QImage& image, const std::vector<Probe>& probes) {
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(image.pixel(p.x, p.y), p.colour))
            << "at " << p.x << "," << p.y << ": " << Describe(image.pixel(p.x, p.y)) << " not " << Describe(p.colour);
}

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kBlack = qRgb(0, 0, 0);

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs the program with its data limited to 100 MB. The address sanitizer's shadow memory does
// not fit such a limit: there, every allocation over 100 MB is refused with a report instead.
ProgramRun WithinAHundredMegabytes(const std::vector<std::string>& args) {
    RunOptions options{{{"QT_QPA_PLATFORM", "offscreen"}}};
    if (kAddressSanitizer) {
        const char* before = std::getenv("ASAN_OPTIONS");
        options.Environment["ASAN_OPTIONS"] = std::string(before ? before : "") + (before && *before ? ":" : "") +
                                              "max_allocation_size_mb=100:allocator_may_return_null=0";
        return test_util::Run(args, options);
    }
    std::vector<std::string> limited = {"prlimit", "--data=100000000", "--"};
    limited.insert(limited.end(), args.begin(), args.end());
    return test_util::Run(limited, options);
}

}  // namespace

TEST(PictureTypes, PngAndWebpMasksFollowTheFourTypes) {
    using S = lumsift::TPictureTypeSet;
    const struct {
        S types;
        const char* mask;
    } cases[] = {
        {{true, true, true, true, true, true}, "*.gif;*.jpg;*.bmp;*.ico;*.png;*.webp"},
        {{true, true, true, true, false, false}, "*.gif;*.jpg;*.bmp;*.ico"},
        {{false, false, false, false, true, false}, "*.png"},
        {{false, false, false, false, false, true}, "*.webp"},
        {{false, false, false, false, true, true}, "*.png;*.webp"},
        {{true, false, false, false, true, false}, "*.gif;*.png"},
        {{false, false, false, true, false, true}, "*.ico;*.webp"},
    };
    for (const auto& c : cases) EXPECT_EQ(lumsift::MaskList("*", c.types), c.mask);
    EXPECT_EQ(lumsift::ParsePictureTypes("PNG, webp"), (S{false, false, false, false, true, true}));
}

TEST(PictureTypes, TheNewBoxesStartUntickedWithTheirTexts) {
    lumsift::TForm1 f;
    ASSERT_EQ(f.TypeBox(TPictureType::Png), f.CheckBox6);
    ASSERT_EQ(f.TypeBox(TPictureType::Webp), f.CheckBox7);
    EXPECT_EQ(f.CheckBox6->text(), "PNG");
    EXPECT_EQ(f.CheckBox7->text(), "WEBP");
    EXPECT_FALSE(f.CheckBox6->isChecked());
    EXPECT_FALSE(f.CheckBox7->isChecked());
    EXPECT_EQ(f.SearchOptions().Types, lumsift::TSearchOptions().Types);
    EXPECT_EQ(f.CheckBox6->toolTip(), "Search for PNGs");
    lumsift::ApplyRussianTexts(f, nullptr, nullptr);
    EXPECT_EQ(f.CheckBox6->toolTip().toStdString(), "Искать PNG");
    EXPECT_EQ(f.CheckBox7->toolTip().toStdString(), "Искать WEBP");
    // Inside the window and clear of every other control.
    for (QCheckBox* box : {f.CheckBox6, f.CheckBox7}) {
        EXPECT_TRUE(f.rect().contains(box->geometry())) << box->text().toStdString();
        for (QObject* o : f.children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w != box && !w->isHidden() && w->parentWidget() == &f) {
                EXPECT_FALSE(w->geometry().intersects(box->geometry()))
                    << box->text().toStdString() << " overlaps " << w->metaObject()->className();
            }
        }
    }
}

TEST(PictureTypes, FindListsExactlyThePngAndWebpFiles) {
    TempTree t;
    for (const char* name : {"a.gif", "b.jpg", "c.bmp", "d.ico", "e.png", "f.webp", "sub/g.PNG", "sub/h.WebP", "i.txt"})
        t.File(name);
    const ProgramRun r = Lumsift({"--find", t.Path(), "--types", "png,webp", "--sort", "name"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    const std::string dir = t.Path() + "/", sub = t.Path("sub") + "/";
    EXPECT_EQ(r.Out, "e.png\t" + dir + "\t1\nf.webp\t" + dir + "\t1\ng.PNG\t" + sub + "\t1\nh.WebP\t" + sub + "\t1\n");
    // The default types stay the four.
    const ProgramRun all = Lumsift({"--find", t.Path(), "--no-subdirs", "--sort", "name"});
    EXPECT_EQ(all.Out, "a.gif\t" + dir + "\t1\nb.jpg\t" + dir + "\t1\nc.bmp\t" + dir + "\t1\nd.ico\t" + dir + "\t1\n");

    // The window's boxes find the same; the type ordering puts PNG before WebP.
    auto f = SearchIn(t.Path());
    f->CheckBox2->setChecked(false);
    f->CheckBox6->setChecked(true);
    f->CheckBox7->setChecked(true);
    f->Button2Click();
    f->SortResults(lumsift::TSortKey::Name);
    f->SortResults(lumsift::TSortKey::Type);
    EXPECT_EQ(Rows(*f), (std::vector<std::string>{"c.bmp|" + dir + "|1", "d.ico|" + dir + "|1", "b.jpg|" + dir + "|1",
                                                  "e.png|" + dir + "|1", "g.PNG|" + sub + "|1", "f.webp|" + dir + "|1",
                                                  "h.WebP|" + sub + "|1"}));
}

// --preview, the window's preview and the full-size view draw PNG and WebP pictures.
TEST(PictureTypes, PngAndWebpAreShownEverywhere) {
    TempTree t;
    for (const char* format : {"png", "webp"}) {
        SCOPED_TRACE(format);
        const std::string path = SavePicture(t, std::string("x.") + format, format);
        const std::string out = t.Path(std::string("preview-") + format + ".png");
        const ProgramRun r = Lumsift({"--preview", path, "--output", out});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        // 40 x 20 fitted: (0, 0) to (254, 127).
        const std::vector<Probe> fitted = {{60, 60, kRed}, {190, 60, kBlue}, {100, 200, kBlack}};
        ExpectPixels(QImage(QString::fromStdString(out)), fitted);

        lumsift::TForm1 f;
        f.ShowPreview(path);
        EXPECT_EQ(f.LastPreviewError, "");
        ExpectPixels(platform::ToQImage(f.Image1->Bitmap()), fitted);

        lumsift::TImageForm view;
        view.LoadPicture(path);
        ASSERT_EQ(view.PictureSize(), QSize(40, 20));
        ExpectPixels(view.Image->Picture(), {{5, 10, kRed}, {35, 10, kBlue}});
    }
}

// A 3 GiB file named .png or .webp fails at once without taking its size in memory: the
// program runs with its data limited to 100 MB and says why the picture was refused.
TEST(PictureTypes, AHugeFileFailsWithinAHundredMegabytes) {
    TempTree t;
    const struct {
        const char* name;
        std::string head;
        const char* reason;
    } cases[] = {
        {"huge.png", "This is plain text, not a picture.", "not a PNG file"},
        {"signed.png", std::string("\x89PNG\r\n\x1a\n", 8), "Invalid PNG image"},
        {"huge.webp", "This is plain text, not a picture.", "not a WebP file"},
        {"riff.webp", std::string("RIFF\xf0\xff\xff\xffWEBPVP8 ", 16), "WebP image is too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = t.File(c.name, 0);
        std::ofstream(path, std::ios::binary) << c.head;
        std::filesystem::resize_file(path, uintmax_t(3) << 30);  // sparse: no disk space taken
        const ProgramRun r = Lumsift({"--preview", path, "--output", t.Path("out.png")});
        ASSERT_EQ(r.Status, 3) << r.Err;
        const ProgramRun limited = WithinAHundredMegabytes({LUMSIFT_BINARY, "--preview", path, "--output", t.Path("out.png")});
        EXPECT_EQ(limited.Status, 3) << limited.Err;
        EXPECT_NE(limited.Err.find(c.reason), std::string::npos) << limited.Err;
        EXPECT_EQ(limited.Err.find("alloc"), std::string::npos) << limited.Err;
        std::filesystem::remove(path);
    }
}

// A GIF whose logical screen is 65535 x 65535 and whose one frame is a single pixel is
// drawn without the screen in memory: --preview succeeds with its data limited to 100 MB
// and shows the background and, where the preview's top left pixel samples the screen,
// the frame's pixel.
TEST(PictureTypes, AHugeGifScreenWithOnePixelIsDrawnWithinAHundredMegabytes) {
    TempTree t;
    // 65535 fitted into 254 x 280 is 254 wide; target column 0 shows screen column
    // (2 * 0 + 1) * 65535 / 508 = 129.
    const struct {
        const char* name;
        int left, top;
        QRgb corner;  // the preview's top left pixel
    } cases[] = {{"pixel sampled", 129, 129, kRed}, {"pixel between samples", 130, 129, kBlue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodeWriter codes(2);
        codes.Clear().Code(0).End();
        std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 1, 0,
                                    255, 0, 0, 0, 0, 255,  // red, then blue as the background
                                    0x2C, uint8_t(c.left), uint8_t(c.left >> 8), uint8_t(c.top), uint8_t(c.top >> 8),
                                    1, 0, 1, 0, 0};
        const std::vector<uint8_t> data = ImageData(2, codes.Bytes());
        gif.insert(gif.end(), data.begin(), data.end());
        gif.push_back(0x3B);
        const std::string path = t.File("huge.gif", 0), out = t.Path("huge.png");
        WriteBytes(path, gif);
        const ProgramRun r = WithinAHundredMegabytes({LUMSIFT_BINARY, "--preview", path, "--output", out});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        const QImage shown(QString::fromStdString(out));
        ExpectPixels(shown, {{0, 0, c.corner}, {1, 1, kBlue}, {0, 1, kBlue}, {253, 253, kBlue}, {100, 270, kBlack}});
        std::filesystem::remove(out);
    }
}

// A phone photo stored sideways with EXIF orientation 6 is upright in --preview, the preview
// and the full-size view: red is the top of the picture shown.
TEST(PictureTypes, APhotoWithOrientation6IsShownUpright) {
    TempTree t;
    QImage stored(60, 30, QImage::Format_RGB32);  // shown 30 x 60
    stored.fill(Qt::blue);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) stored.setPixel(x, y, kRed);
    const std::string path = t.File("phone.jpg", 0);
    WriteBytes(path, JpegWithOrientation(stored, 6));
    // 30 x 60 fitted: (0, 0) to (140, 280).
    const std::vector<Probe> fitted = {{70, 70, kRed}, {70, 210, kBlue}, {200, 140, kBlack}};

    const ProgramRun r = Lumsift({"--preview", path, "--output", t.Path("out.png")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    ExpectPixels(QImage(QString::fromStdString(t.Path("out.png"))), fitted);

    lumsift::TForm1 f;
    f.ShowPreview(path);
    ExpectPixels(platform::ToQImage(f.Image1->Bitmap()), fitted);

    lumsift::TImageForm view;
    view.LoadPicture(path);
    ASSERT_EQ(view.PictureSize(), QSize(30, 60));
    ExpectPixels(view.Image->Picture(), {{15, 15, kRed}, {15, 45, kBlue}});
}

// An icon file with 16, 32 and 256 pixel images fills the preview from its 256 image.
TEST(PictureTypes, TheIconPreviewDrawsTheNearestImage) {
    TempTree t;
    auto png = [](int size, QRgb colour) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    const std::vector<std::pair<int, std::vector<uint8_t>>> images = {
        {16, png(16, kRed)}, {32, png(32, qRgb(0, 255, 0))}, {256, png(256, kBlue)}};
    std::vector<uint8_t> ico = {0, 0, 1, 0, uint8_t(images.size()), 0};
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const auto& [size, bytes] : images) {
        const uint32_t n = uint32_t(bytes.size());
        ico.insert(ico.end(), {uint8_t(size), uint8_t(size), 0, 0, 1, 0, 32, 0});
        for (uint32_t v : {n, offset})
            for (int i = 0; i < 4; ++i) ico.push_back(uint8_t(v >> (8 * i)));
        offset += n;
    }
    for (const auto& image : images) ico.insert(ico.end(), image.second.begin(), image.second.end());
    const std::string path = t.File("app.ico", 0);
    WriteBytes(path, ico);

    lumsift::TForm1 f;
    f.ShowPreview(path);
    EXPECT_EQ(f.LastPreviewError, "");
    // 32 x 32 as the fit counts it: (0, 0) to (254, 254), drawn from the 256 image.
    ExpectPixels(platform::ToQImage(f.Image1->Bitmap()), {{127, 127, kBlue}, {253, 253, kBlue}, {127, 260, kBlack}});
}
