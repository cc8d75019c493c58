// Fuzz target: GIF data pasted from the clipboard (stream load, frame bitmaps and masks), and
// SVG pictures imported into frames. The first byte picks the path.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gif/gif_image.h"
#include "platform/core/exceptions.h"
#include "platform/gui/svg_image.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    tabulon::TGIFSubImage::MaxLoadPixels = int64_t(1) << 22;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    try {
        if (data[0] & 1) {
            platform::TSvgImage picture;
            picture.LoadFromBytes(bytes.data(), bytes.size());
            if (int64_t(picture.Width()) * picture.Height() > 512 * 512) return 0;
            tabulon::TGIFImage image;
            image.Add(picture);
        } else {
            tabulon::TGIFImage image;
            image.LoadFromClipboardFormat(tabulon::CF_GIF(), &bytes, nullptr);
            for (int i = 0; i < image.Frames->Count(); ++i) (*image.Frames)[i]->BuildBitmap();
            if (int64_t(image.Width()) * image.Height() <= int64_t(1) << 22) image.Bitmap();
        }
    } catch (const platform::Exception&) {
    }
    return 0;
}
