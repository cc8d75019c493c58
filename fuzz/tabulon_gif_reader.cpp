// Fuzz target: tabulon's GIF reader, then writing what was read and reading it back.
#include <cstddef>
#include <cstdint>

#include "gif/gif_exception.h"
#include "gif/gif_image.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keep a single input well inside the fuzzer's memory limit.
    tabulon::TGIFSubImage::MaxLoadPixels = int64_t(1) << 20;
    tabulon::TGIFImage image;
    int warnings = 0;
    image.OnGIFWarning = [&](tabulon::TGIFObject*, int, const std::string&) { ++warnings; };
    platform::TBytesStream in(data, static_cast<int64_t>(size));
    try {
        image.LoadFromStream(in);
    } catch (const tabulon::GIFException&) {
    }
    for (tabulon::TGIFCoder coder : {tabulon::TGIFCoder::LZW, tabulon::TGIFCoder::RLE}) {
        image.Coder = coder;
        platform::TMemoryStream out;
        try {
            image.SaveToStream(out);
        } catch (const tabulon::GIFException&) {
            continue;
        }
        tabulon::TGIFImage copy;
        out.SetPosition(0);
        copy.LoadFromStream(out);  // our own output must read back
    }
    return 0;
}
