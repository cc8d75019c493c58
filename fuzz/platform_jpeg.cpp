// JPEG decoding of arbitrary bytes, at full size and with a size hint.
#include <cstddef>
#include <cstdint>

#include "platform/core/exceptions.h"
#include "platform/gui/jpeg_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keep each picture well inside the fuzzer's memory limit.
    platform::TJPEGImage::SetPixelLimit(int64_t(1) << 24);
    if (size < 1) return 0;
    platform::TJPEGImage jpeg;
    if (data[0] & 1) jpeg.SetScaleTarget(254, 280);
    try {
        jpeg.LoadFromBytes(data + 1, size - 1);
    } catch (const platform::Exception&) {
    }
    return 0;
}
