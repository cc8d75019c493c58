// BMP reading of arbitrary bytes, then reading every pixel.
#include <cstddef>
#include <cstdint>

#include "platform/core/exceptions.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::TBytesStream stream(data, int64_t(size));
    platform::TBitmap bitmap;
    try {
        bitmap.LoadFromStream(stream);
    } catch (const platform::Exception&) {
        return 0;
    }
    // A header may promise a huge picture that a short file fills with black:
    // read the pixels of reasonably sized ones only.
    if (int64_t(bitmap.Width()) * bitmap.Height() > (int64_t(1) << 22)) return 0;
    volatile uint32_t sink = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) sink = sink + uint32_t(bitmap.Pixel(x, y));
    return 0;
}
