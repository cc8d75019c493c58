/*
 * Turns a picture into an 8-bit paletted one in a chain: the method picks a palette, the palette
 * gets a colour lookup, and a dither engine uses that lookup to turn 24-bit rows into index rows.
 * The driver passes the rows through one engine from the top and installs the written bits at the
 * end. A step that yields nothing usable ends the run early with the still empty bitmap, which is
 * how callers learn of failure.
 */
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
HPALETTE MethodPalette(TColorReduction method, TBitmap& source, TDIBReader& reader, int bits,
                       const HPALETTE& customPalette) {
    switch (method) {
        case TColorReduction::System20: return StockPalette();
        case TColorReduction::Halftone256: return MakeHalftonePalette();
        case TColorReduction::SystemGray4: return MakeGray4Palette();
        case TColorReduction::Monochrome: return MakeMonochromePalette();
        case TColorReduction::GrayScale: return MakeGrayPalette();
        case TColorReduction::Web216: return MakeWebPalette();
        case TColorReduction::Quantize:
            // 1 << bits is the colour count: 3 bits ask for 8 colours, 8 bits for 256, the most
            // that one-byte pixels can index.
            if (bits < 1 || bits > 8) return nullptr;
            return BuildQuantizedPalette(reader, 1 << bits, 8, false);
        case TColorReduction::QuantizeSystem: return QuantizePicture(source, 256, 8, true);
        case TColorReduction::CustomPalette:
            return customPalette ? platform::CreatePalette(customPalette->Entries) : nullptr;
        default: return nullptr;
    }
}

// The special lookups are paired with the palettes MethodPalette builds for the same methods, so
// the two switches must change together.
std::unique_ptr<TColorLookup> MethodLookup(TColorReduction method, const HPALETTE& palette) {
    switch (method) {
        case TColorReduction::Monochrome: return std::make_unique<TMonochromeLookup>(palette);
        case TColorReduction::GrayScale: return std::make_unique<TGrayScaleLookup>(palette);
        case TColorReduction::Web216: return std::make_unique<TNetscapeColorLookup>(palette);
        default: return std::make_unique<TFastColorLookup>(palette);
    }
}

}  // namespace

std::unique_ptr<TBitmap> ReduceBitmapColors(TBitmap& source, TColorReduction method, TDitherKind ditherKind,
                                            int reductionBits, const HPALETTE& customPalette) {
    auto result = std::make_unique<TBitmap>();
    // This leaves before the reader below is made, so the source keeps its own pixel format.
    if (method == TColorReduction::None) {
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
    // The engine gets a bare pointer to the lookup, which is declared earlier and therefore
    // destroyed later.
    const std::unique_ptr<TDitherEngine> engine = MakeDitherEngine(ditherKind, width, lookup.get());
    if (!engine) return result;

    TDIBWriter writer(*result, TPixelFormat::pf8bit, width, height, palette);
    // Rows go in order through the same engine because error diffusion such as Floyd-Steinberg
    // passes error down to the next row.
    for (int y = 0; y < height; ++y) engine->DitherRow(reader.RowAddress(y), writer.RowAddress(y));
    writer.Install();
    return result;
}

}  // namespace tabulon
