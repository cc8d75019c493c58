#pragma once
// lumsift's reader on bytes built in the tests, and the indices of its frames.
#include <memory>
#include <string>
#include <vector>

#include "common/gif_bytes.h"
#include "finder/gif/gif_image.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"

namespace test_util {

// The error that parsing the bytes raises ("" for none).
inline std::string ParseError(const std::vector<uint8_t>& bytes) {
    auto* data = new lumsift::TGIFData;
    data->Stream = std::make_unique<platform::TMappedStream>(bytes);
    std::string message;
    try {
        data->EnsureParsed();
    } catch (const std::exception& e) {
        message = e.what();
    }
    data->Release();
    return message;
}

// The palette indices of an 8-bit frame bitmap, row after row.
inline std::vector<uint8_t> Indices(const platform::TBitmap& b) {
    std::vector<uint8_t> out;
    for (int y = 0; y < b.Height(); ++y) out.insert(out.end(), b.ScanLine(y), b.ScanLine(y) + b.Width());
    return out;
}

}  // namespace test_util
