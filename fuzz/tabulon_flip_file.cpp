// Fuzz target for tabulon's flip file reader: decode the bytes, split the
// lines and apply every value, as opening a file does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "maker/flip_file.h"
#include "platform/application.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    platform::Application().Initialize(*argc, *argv, true);
    std::atexit([] { platform::Application().Finalize(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tabulon::TFlipFileValues values(tabulon::DecodeFlipText(std::vector<uint8_t>(data, data + size)));
    // A background picture names a file of the machine: leave those inputs to the other readers.
    if (!values.Value("Bitmap").empty()) return 0;
    tabulon::TFlipSettings settings;
    platform::TBitmap picture;
    try {
        tabulon::ApplyFlipValues(values, settings, picture);
    } catch (const std::exception&) {
        // Conversion errors are the reader's answer to bad values.
    }
    (void)tabulon::FlipFileText(settings);
    return 0;
}
