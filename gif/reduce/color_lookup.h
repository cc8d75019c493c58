#pragma once
// Colour lookups: a colour to the index of a palette entry.
#include <array>
#include <cstdint>

#include "platform/core/graphics.h"

namespace tabulon {

class TColorLookup {
public:
    explicit TColorLookup(const platform::HPALETTE& /*palette*/) {}
    virtual ~TColorLookup() = default;
    TColorLookup(const TColorLookup&) = delete;
    TColorLookup& operator=(const TColorLookup&) = delete;

    // Number of colours the lookup can return; 0 means unusable.
    int ColorCount = 0;
    // The chosen palette index; r, g, b receive the chosen colour.
    virtual uint8_t FindColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                              uint8_t& b) = 0;
    // FindColor for count pixels of a row of 24-bit pixels (blue, green, red bytes), in the
    // order x, x + step, ... (step 1 or -1); the indices land in out at the same columns.
    virtual void MapRow(const uint8_t* bgr, uint8_t* out, int x, int count, int step);
};

// The 216-colour web palette, found by arithmetic; ignores the palette it is given.
class TNetscapeColorLookup : public TColorLookup {
public:
    explicit TNetscapeColorLookup(const platform::HPALETTE& palette = nullptr);
    uint8_t FindColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                      uint8_t& b) override;
    void MapRow(const uint8_t* bgr, uint8_t* out, int x, int count, int step) override;
    // count pixels of 32-bit BGRX, as MapRow maps 24-bit ones.
    static void MapRow32(const uint8_t* bgrx, uint8_t* out, int count);
    // +3, not rounding: 0..47 -> 0, 48..98 -> 1, ..., 252..255 -> 5.
    static int Level(uint8_t value) { return (value + 3) / 51; }

private:
    // Each channel's share of the index, by value.
    struct TShares {
        std::array<uint8_t, 256> Blue, Green, Red;
    };
    static const TShares& Shares();
};

// Nearest colour of any palette (sum of absolute differences, lowest index on ties), cached
// by a 15-bit key of the colour's top five bits per channel: the first colour that misses a
// key decides the answer for every later colour with that key.
class TFastColorLookup : public TColorLookup {
public:
    explicit TFastColorLookup(const platform::HPALETTE& palette);
    uint8_t FindColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                      uint8_t& b) override;

    static int Key(uint8_t red, uint8_t green, uint8_t blue) {
        return (red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10);
    }

    std::array<platform::TPaletteEntry, 256> PaletteColors{};
    std::array<int16_t, 32768> ColorCache;  // palette index or -1
};

// 256 greys, entry i = (i, i, i); ignores the palette.
class TGrayScaleLookup : public TColorLookup {
public:
    explicit TGrayScaleLookup(const platform::HPALETTE& palette = nullptr);
    uint8_t FindColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                      uint8_t& b) override;
};

// Entry 0 black, entry 1 white; ignores the palette.
class TMonochromeLookup : public TColorLookup {
public:
    explicit TMonochromeLookup(const platform::HPALETTE& palette = nullptr);
    uint8_t FindColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                      uint8_t& b) override;
};

}  // namespace tabulon
