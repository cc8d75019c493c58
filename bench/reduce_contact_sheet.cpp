// Writes one PNG: a photograph reduced by every method (rows) and every dither kind (columns),
// each tile labelled, the original at the top left.
// Usage: bench_reduce_contact_sheet OUT.png [PHOTO] [TILE_WIDTH]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>

#include "gif/reduce/reduce.h"
#include "gif/reduce/reduction_names.h"
#include "platform/core/graphics.h"
#include "platform/gui/qt_image.h"
#include "platform/toolkit.h"

namespace {

// Height in pixels of the caption strip above each tile; place() and the sheet size both count it
// once per row.
constexpr int kLabel = 18;

platform::TBitmap ToBitmap(const QImage& image) {
    platform::TBitmap b(image.width(), image.height(), platform::TPixelFormat::pf32bit);
    FromQImage(b, image);
    return b;
}

// Sixteen hand-picked colours for the custom-palette method.
platform::HPALETTE CustomPalette() {
    return platform::CreatePalette({{0, 0, 0, 0},       {255, 255, 255, 0}, {128, 128, 128, 0}, {64, 40, 24, 0},
                                    {120, 80, 48, 0},   {190, 140, 90, 0},  {230, 200, 160, 0}, {160, 40, 30, 0},
                                    {200, 120, 40, 0},  {90, 100, 60, 0},   {40, 60, 110, 0},   {150, 170, 200, 0},
                                    {250, 230, 200, 0}, {30, 20, 16, 0},    {200, 60, 60, 0},   {96, 64, 80, 0}});
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before any font is used or text is painted.
    QGuiApplication app(argc, argv);
    platform::InstallToolkit();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [PHOTO] [TILE_WIDTH]\n", argv[0]);
        return 2;
    }
    const QString photoPath = argc > 2 ? QString(argv[2]) : QString(TEST_DATA_DIR) + "/photo/coffee.png";
    const int tileWidth = argc > 3 ? std::stoi(argv[3]) : 300;
    QImage photo(photoPath);
    if (photo.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], qPrintable(photoPath));
        return 1;
    }
    // The photo is shrunk before any reduction, so each method works at tile size and its dither
    // pattern is shown pixel for pixel. A 600 x 400 photo at the default width becomes 300 x 200.
    photo = photo.scaledToWidth(tileWidth, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const int w = photo.width(), h = photo.height();
    // Dither kinds run from 0 to 6 and methods from 1 to 9, cast straight to their enums. The
    // extra column and row hold the names and the original, so 300 x 200 tiles give a sheet of 8 *
    // 300 = 2400 by 10 * 218 = 2180 pixels.
    const int kinds = 7, methods = 9;
    QImage sheet((kinds + 1) * w, (methods + 1) * (h + kLabel), QImage::Format_RGB32);
    // A new QImage has undefined contents, and the name cells paint only text, so the background
    // must be filled first.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    painter.setFont(font);
    // Column and row count whole cells, caption included: with 300 x 200 tiles, column 1, row 2
    // starts at x = 300, y = 436. A null tile draws nothing, which leaves a cell with just its
    // caption.
    auto place = [&](int column, int row, const QImage& tile, const QString& label) {
        const int x = column * w, y = row * (h + kLabel);
        painter.setPen(Qt::black);
        painter.drawText(QRect(x + 4, y, w - 8, kLabel), Qt::AlignVCenter | Qt::AlignLeft, label);
        painter.drawImage(x, y + kLabel, tile);
    };
    place(0, 0, photo, "original");
    for (int kind = 0; kind < kinds; ++kind)
        place(kind + 1, 0, QImage(),
              QString("dither %1 %2").arg(kind).arg(tabulon::DitherKindName(tabulon::TDitherKind(kind)).c_str()));
    const platform::HPALETTE custom = CustomPalette();
    for (int method = 1; method <= methods; ++method) {
        place(0, method, QImage(),
              QString("method %1 %2")
                  .arg(method)
                  .arg(tabulon::ReductionMethodName(tabulon::TColorReduction(method)).c_str()));
        for (int kind = 0; kind < kinds; ++kind) {
            // A fresh bitmap for each combination makes every reduction start from the same
            // pixels, whatever the previous one did to its source.
            platform::TBitmap source = ToBitmap(photo);
            const auto reduced = tabulon::ReduceBitmapColors(source, tabulon::TColorReduction(method),
                                                             tabulon::TDitherKind(kind), 8, custom);
            // One empty result ends the program before the save, so a sheet with a missing tile is
            // never written.
            if (reduced->Empty()) {
                std::fprintf(stderr, "%s: method %d, dither %d gave nothing\n", argv[0], method, kind);
                return 1;
            }
            place(kind + 1, method, platform::ToQImage(*reduced),
                  QString("%1 / %2")
                      .arg(tabulon::ReductionMethodName(tabulon::TColorReduction(method)).c_str())
                      .arg(tabulon::DitherKindName(tabulon::TDitherKind(kind)).c_str()));
        }
    }
    // The painter must let go of the sheet before the image is saved.
    painter.end();
    // The format is named explicitly, so the output is PNG whatever extension the path has.
    if (!sheet.save(QString(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
