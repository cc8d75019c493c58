// Fuzz target for lumsift's GIF reader: load, count and select frames, draw
// the current frame stretched, check that frame bitmaps refuse changes, and
// load for a small preview, which decodes frame 0 a row at a time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "finder/gif/gif_image.h"
#include "platform/application.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    platform::Application().Initialize(*argc, *argv, true);
    // Take the Qt application down before the static objects it relies on.
    std::atexit([] { platform::Application().Finalize(); });
    // Errors of plain text drawing go to the reader's handler; dropped here.
    lumsift::SetGIFErrorHandler([](const std::exception&) {});
    // Keep runs fast: no input may make the frames take more than 4 MiB.
    lumsift::SetFrameMemoryLimit(int64_t(4) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::TBytesStream input(data, int64_t(size));
    lumsift::TGIFImage image;
    try {
        image.LoadFromStream(input);
    } catch (const std::exception&) {
        return 0;
    }
    const int frames = image.FrameCount();
    platform::TBitmap target(40, 30, platform::TPixelFormat::pf32bit);
    try {
        image.Draw(target.Canvas(), platform::Rect(0, 0, 40, 30));
    } catch (const std::exception&) {
    }
    for (int i = 0; i < frames; ++i) {
        platform::TBitmap& bitmap = image.FrameBitmap(i);
        if (bitmap.Empty()) continue;
        image.SelectFrame(i);
        try {
            // Drawing takes memory for the drawn part only, whatever the logical screen.
            image.Draw(target.Canvas(), platform::Rect(-3, 2, 17, 50));
        } catch (const platform::EOutOfResources&) {
        }
        try {
            bitmap.SetPixel(0, 0, platform::clRed);
            __builtin_trap();  // a decoded frame must refuse changes
        } catch (const std::exception&) {
        }
    }
    platform::TBytesStream again(data, int64_t(size));
    lumsift::TGIFImage preview;
    preview.SetScaleTarget(40, 30);
    try {
        preview.LoadFromStream(again);
        preview.Draw(target.Canvas(), platform::Rect(0, 0, 40, 30));
        if (preview.FrameCount() > 0) preview.FrameBitmap(0);  // now decoded whole
    } catch (const std::exception&) {
    }
    return 0;
}
