#pragma once
// Colour lookups: a colour to the index of a palette entry.
#include <cstdint>

#include "platform/graphics.h"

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
};

// The 216-colour web palette, found by arithmetic; ignores the palette it is given.
class TNetscapeColorLookup : public TColorLookup {
public:
    explicit TNetscapeColorLookup(const platform::HPALETTE& palette = nullptr);
    uint8_t FindColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& r, uint8_t& g,
                      uint8_t& b) override;
};

}  // namespace tabulon
