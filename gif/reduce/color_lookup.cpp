/*
 * Turns colours into palette indices, by arithmetic for the web, grey and two-colour palettes and
 * by a cached nearest search for others. Rows go through MapRow, which asks FindColor pixel by
 * pixel unless a lookup overrides it. The web lookup does so with tables of channel shares. The
 * cached search carries state from pixel to pixel, so its answers can depend on the order in which
 * colours arrive.
 */
#include "gif/reduce/color_lookup.h"

#include <array>
#include <cstdlib>

namespace tabulon {

void TColorLookup::MapRow(const uint8_t* bgr, uint8_t* out, int x, int count, int step) {
    uint8_t r, g, b;
    // The walk follows step, because a caching FindColor lets the first colour of a key decide for
    // later ones: another direction could give other indices.
    for (; count > 0; --count, x += step) {
        const uint8_t* p = bgr + 3 * x;
        out[x] = FindColor(p[2], p[1], p[0], r, g, b);
    }
}

TNetscapeColorLookup::TNetscapeColorLookup(const platform::HPALETTE& palette) : TColorLookup(palette) {
    ColorCount = 216;
}

uint8_t TNetscapeColorLookup::FindColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                                        uint8_t& b) {
    const int ri = Level(red), gi = Level(green), bi = Level(blue);
    r = uint8_t(ri * 51);
    g = uint8_t(gi * 51);
    b = uint8_t(bi * 51);
    // Red 255, green 128, blue 0 have levels 5, 2 and 0: index 0 + 12 + 180 = 192, colour (255,
    // 102, 0).
    return uint8_t(bi + 6 * gi + 36 * ri);
}

const TNetscapeColorLookup::TShares& TNetscapeColorLookup::Shares() {
    // Built once, on the first call. The largest shares, 5 + 30 + 180, add up to 215, so a sum
    // fits a byte.
    static const TShares shares = [] {
        TShares s{};
        for (int v = 0; v < 256; ++v) {
            s.Blue[size_t(v)] = uint8_t(Level(uint8_t(v)));
            s.Green[size_t(v)] = uint8_t(6 * Level(uint8_t(v)));
            s.Red[size_t(v)] = uint8_t(36 * Level(uint8_t(v)));
        }
        return s;
    }();
    return shares;
}

void TNetscapeColorLookup::MapRow(const uint8_t* bgr, uint8_t* out, int x, int count, int step) {
    // With step -1, x = 9 and count = 10 cover columns 9 down to 0, so first is 0.
    const TShares& shares = Shares();
    // Each pixel stands alone: the row is mapped left to right whatever the walk.
    const int first = step > 0 ? x : x - count + 1;
    const uint8_t* p = bgr + 3 * first;
    uint8_t* o = out + first;
    for (int i = 0; i < count; ++i, p += 3) o[i] = uint8_t(shares.Blue[p[0]] + shares.Green[p[1]] + shares.Red[p[2]]);
}

void TNetscapeColorLookup::MapRow32(const uint8_t* bgrx, uint8_t* out, int count) {
    // Level by 16-bit arithmetic, which compilers turn into vector code: (v + 3) * 1286 >> 16 is
    // (v + 3) / 51 for every byte value.
    auto level = [](uint8_t v) { return uint16_t(uint32_t(uint16_t(v + 3)) * 1286u >> 16); };
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = bgrx + 4 * size_t(i);
        out[i] = uint8_t(level(p[0]) + 6 * level(p[1]) + 36 * level(p[2]));
    }
}

TFastColorLookup::TFastColorLookup(const platform::HPALETTE& palette) : TColorLookup(palette) {
    ColorCount = platform::GetPaletteEntries(palette, 0, 256, PaletteColors.data());
    ColorCache.fill(-1);
    for (int i = ColorCount - 1; i >= 0; --i) {
        const platform::TPaletteEntry& e = PaletteColors[size_t(i)];
        ColorCache[size_t(Key(e.peRed, e.peGreen, e.peBlue))] = int16_t(i);  // lowest index written last
    }
}

uint8_t TFastColorLookup::FindColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                                    uint8_t& b) {
    int16_t& slot = ColorCache[size_t(Key(red, green, blue))];
    if (slot < 0) {
        // The start value exceeds the largest possible distance, 3 * 255 = 765, so the first entry
        // always replaces it; the strict comparison below then keeps the lowest index on ties.
        int best = 0, bestDistance = 196608;
        for (int i = 0; i < ColorCount; ++i) {
            const platform::TPaletteEntry& e = PaletteColors[size_t(i)];
            const int d = std::abs(red - e.peRed) + std::abs(green - e.peGreen) + std::abs(blue - e.peBlue);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        slot = int16_t(best);
    }
    const platform::TPaletteEntry& e = PaletteColors[size_t(slot)];
    r = e.peRed;
    g = e.peGreen;
    b = e.peBlue;
    return uint8_t(slot);
}

TGrayScaleLookup::TGrayScaleLookup(const platform::HPALETTE& palette) : TColorLookup(palette) { ColorCount = 256; }

uint8_t TGrayScaleLookup::FindColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                                    uint8_t& b) {
    // The weights add up to 256, so a grey input keeps its value: 255 gives 255 and the result
    // never overflows a byte.
    const uint8_t y = uint8_t((77 * red + 150 * green + 29 * blue) / 256);
    r = g = b = y;
    return y;
}

TMonochromeLookup::TMonochromeLookup(const platform::HPALETTE& palette) : TColorLookup(palette) { ColorCount = 2; }

uint8_t TMonochromeLookup::FindColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                                     uint8_t& b) {
    // 32512 is 127 * 256: grey 127 is still black, grey 128 is white.
    const bool white = 77 * red + 150 * green + 29 * blue > 32512;
    r = g = b = white ? 255 : 0;
    return white ? 1 : 0;
}

}  // namespace tabulon
