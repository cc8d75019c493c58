// Icon reading of arbitrary bytes, then drawing the entry stretched.
#include <cstddef>
#include <cstdint>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/gui/icon.h"

// Only a platform exception counts as an orderly rejection; anything else thrown escapes and ends
// the fuzz run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::TIcon icon;
    try {
        icon.LoadFromBytes(data, size);
    } catch (const platform::Exception&) {
        return 0;
    }
    platform::TBitmap canvas(40, 30, platform::TPixelFormat::pf32bit);
    // The rectangle starts 3 pixels left of the canvas and ends below its 30 rows, so clipping is
    // exercised too.
    canvas.Canvas().StretchDraw(platform::Rect(-3, 2, 37, 33), icon);
    return 0;
}
