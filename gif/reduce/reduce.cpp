#include "gif/reduce/reduce.h"

#include "gif/reduce/color_lookup.h"
#include "gif/reduce/dib.h"
#include "gif/reduce/dither_engines.h"
#include "gif/reduce/palettes.h"
#include "gif/reduce/quantizer.h"

namespace tabulon {

using platform::HPALETTE;
using platform::TBitmap;
using platform::TPixelFormat;

namespace {

// The palette of a method; none for a method above 9, bits outside 1..8 for a quantized
// palette, or a missing custom palette.
HPALETTE MethodPalette(uint8_t method, TBitmap& source, TDIBReader& reader, int bits, const HPALETTE& customPalette) {
    switch (method) {
        case ReduceSystem20: return StockPalette();
        case ReduceHalftone256: return MakeHalftonePalette();
        case ReduceSystemGray4: return MakeGray4Palette();
        case ReduceMonochrome: return MakeMonochromePalette();
        case ReduceGrayScale: return MakeGrayPalette();
        case ReduceWeb216: return MakeWebPalette();
        case ReduceQuantize:
            if (bits < 1 || bits > 8) return nullptr;
            return BuildQuantizedPalette(reader, 1 << bits, 8, false);
        case ReduceQuantizeSystem: return QuantizePicture(source, 256, 8, true);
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
    const HPALETTE palette = MethodPalette(method, source, reader, reductionBits, customPalette);
    if (!palette) return result;
    const std::unique_ptr<TColorLookup> lookup = MethodLookup(method, palette);
    if (lookup->ColorCount == 0) return result;
    const int width = source.Width(), height = source.Height();
    const std::unique_ptr<TDitherEngine> engine = MakeDitherEngine(ditherKind, width, lookup.get());
    if (!engine) return result;

    TDIBWriter writer(*result, TPixelFormat::pf8bit, width, height, palette);
    for (int y = 0; y < height; ++y) engine->DitherRow(reader.RowAddress(y), writer.RowAddress(y));
    writer.Install();
    return result;
}

}  // namespace tabulon
