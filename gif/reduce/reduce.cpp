#include "gif/reduce/reduce.h"

#include "gif/gif_exception.h"
#include "gif/reduce/color_lookup.h"
#include "gif/reduce/dib.h"
#include "gif/reduce/dither_engine.h"
#include "gif/reduce/palettes.h"

namespace tabulon {

using platform::HPALETTE;
using platform::TBitmap;
using platform::TPixelFormat;

namespace {

// The palette of a method; none for a method above 9 or a missing custom palette.
HPALETTE MethodPalette(uint8_t method, TDIBReader& /*reader*/, int /*bits*/, const HPALETTE& customPalette) {
    switch (method) {
        case ReduceSystem20: return StockPalette();
        case ReduceHalftone256: return MakeHalftonePalette();
        case ReduceSystemGray4: return MakeGray4Palette();
        case ReduceMonochrome: return MakeMonochromePalette();
        case ReduceGrayScale: return MakeGrayPalette();
        case ReduceWeb216: return MakeWebPalette();
        case ReduceQuantize:
        case ReduceQuantizeSystem: throw GIFException("Reduction method not available yet");
        case ReduceCustomPalette:
            return customPalette ? platform::CreatePalette(customPalette->Entries) : nullptr;
        default: return nullptr;
    }
}

std::unique_ptr<TColorLookup> MethodLookup(uint8_t method, const HPALETTE& palette) {
    switch (method) {
        case ReduceMonochrome: return std::make_unique<TMonochromeLookup>(palette);
        case ReduceGrayScale: return std::make_unique<TGrayScaleLookup>(palette);
        case ReduceWeb216: return std::make_unique<TNetscapeColorLookup>(palette);
        default: return std::make_unique<TFastColorLookup>(palette);
    }
}

std::unique_ptr<TDitherEngine> DitherEngine(uint8_t kind, int width, TColorLookup* lookup) {
    switch (kind) {
        case DitherNone: return std::make_unique<TDitherEngine>(width, lookup);
        case DitherFloydSteinberg:
        case DitherStucki:
        case DitherSierra:
        case DitherJarvis:
        case DitherStevensonArce:
        case DitherBurkes: throw GIFException("Dither kind not available yet");
        default: return nullptr;
    }
}

}  // namespace

std::unique_ptr<TBitmap> ReduceBitmapColors(TBitmap& source, uint8_t method, uint8_t ditherKind, int reductionBits,
                                            const HPALETTE& customPalette) {
    auto result = std::make_unique<TBitmap>();
    if (method == ReduceNone) {
        result->Assign(source);
        result->SetPixelFormat(TPixelFormat::pf24bit);
        return result;
    }

    TDIBReader reader(source, TPixelFormat::pf24bit);
    const HPALETTE palette = MethodPalette(method, reader, reductionBits, customPalette);
    if (!palette) return result;
    const std::unique_ptr<TColorLookup> lookup = MethodLookup(method, palette);
    if (lookup->ColorCount == 0) return result;
    const int width = source.Width(), height = source.Height();
    const std::unique_ptr<TDitherEngine> engine = DitherEngine(ditherKind, width, lookup.get());
    if (!engine) return result;

    TDIBWriter writer(*result, TPixelFormat::pf8bit, width, height, palette);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = reader.RowAddress(y);
        uint8_t* out = writer.RowAddress(y);
        uint8_t r, g, b;
        for (int x = engine->CurrentColumn; x >= 0 && x < width; x = engine->CurrentColumn) {
            const uint8_t* p = in + 3 * x;
            out[x] = engine->DitherPixel(p[2], p[1], p[0], r, g, b);
        }
        engine->StartNextRow();
    }
    writer.Install();
    return result;
}

}  // namespace tabulon
