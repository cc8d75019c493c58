/*
 * Compresses a picture that a callback supplies pixel by pixel, one scanline at a time, and
 * returns the finished JPEG as a byte vector.
 */
#pragma once
// JPEG pictures made with libjpeg for tests and benches.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace test_util {

// Encodes a w x h picture with libjpeg; pixel(x, y, out) fills `components` bytes.
inline std::vector<uint8_t> EncodeJpeg(int w, int h, J_COLOR_SPACE space, int components,
                                const std::function<void(int, int, uint8_t*)>& pixel, int quality = 95) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With out null, libjpeg allocates the buffer itself and swaps it for a larger one when it
    // fills, so out and size hold the final result only after jpeg_finish_compress, and free() is
    // left to this function.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * size_t(components));
    while (c.next_scanline < c.image_height) {
        // jpeg_write_scanlines advances next_scanline, which both ends the loop and gives the
        // callback its y.
        for (int x = 0; x < w; ++x) pixel(x, int(c.next_scanline), row.data() + size_t(x) * size_t(components));
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

}  // namespace test_util
