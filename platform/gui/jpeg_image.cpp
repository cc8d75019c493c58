/*
 * Decodes JPEG data with libjpeg into a 32-bit bitmap, from memory or straight from a stream, at
 * full or reduced size. Decode runs two phases on one Decoder: ReadHeader sets the source,
 * orientation and scale; once the pixel limit is checked and the bitmap made, ReadPixels fills its
 * rows. Each phase has its own setjmp and returns false on a libjpeg error, which Decode turns
 * into an exception. Oriented then turns the picture if needed. The pixel limit is one value
 * shared by the whole program.
 */
#include "platform/gui/jpeg_image.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/picture.h"
#include "platform/core/streams.h"

namespace platform {

// A source that reads the stream as the decoder asks for bytes.
struct TJpegStreamSource {
    // Must stay the first member: libjpeg hands back a pointer to it, which the callbacks cast to
    // the whole structure.
    jpeg_source_mgr pub;
    TStream* stream;
    JOCTET buffer[64 * 1024];
};

namespace {

// 2^28 pixels, as in a picture of 16384 x 16384. Atomic because it can be set while another thread
// decodes.
std::atomic<int64_t> pixelLimit{int64_t(1) << 28};

// libjpeg reports errors through error_exit, which must not return: it jumps
// back to the setjmp of the decode phase that is running. The phases below
// keep no C++ object with a destructor alive across a libjpeg call.
struct ErrorManager {
    // First for the same reason as in the stream source: JpegErrorExit casts cinfo->err to the
    // whole structure.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // The text is formatted before the jump, because Fail reads it from the Decoder afterwards.
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data, a premature end) are not printed; decoding goes on.
extern "C" void JpegOutputMessage(j_common_ptr) {}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    // Stays false until libjpeg has set up cinfo, so that the destructor does not destroy an
    // object never made. The destructor also covers the exceptions that Decode throws between the
    // phases.
    bool created = false;

    Decoder() {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&err, 0, sizeof err);
    }
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

extern "C" void SourceInit(j_decompress_ptr) {}
extern "C" void SourceTerm(j_decompress_ptr) {}

extern "C" boolean SourceFill(j_decompress_ptr c) {
    auto* s = reinterpret_cast<TJpegStreamSource*>(c->src);
    int64_t n = 0;
    // No exception may pass through libjpeg's C frames, so it is caught here.
    try {
        n = s->stream->Read(s->buffer, int64_t(sizeof s->buffer));
    } catch (...) {
        n = 0;  // a read error ends the data like the file's end
    }
    if (n <= 0) {
        // A cut file: an end marker, as libjpeg's own sources do.
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        n = 2;
        // Reported at level -1, a warning, so the rows decoded so far survive and decoding goes
        // on.
        c->err->msg_code = JWRN_JPEG_EOF;
        (*c->err->emit_message)(reinterpret_cast<j_common_ptr>(c), -1);
    }
    s->pub.next_input_byte = s->buffer;
    s->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}

extern "C" void SourceSkip(j_decompress_ptr c, long count) {
    auto* s = reinterpret_cast<TJpegStreamSource*>(c->src);
    if (count <= 0) return;
    // With 30000 bytes buffered, a skip of 100000 leaves 70000, then 4464 after a full buffer of
    // 65536. At the stream's end SourceFill still supplies two bytes a time, so the loop ends.
    while (size_t(count) > s->pub.bytes_in_buffer) {
        count -= long(s->pub.bytes_in_buffer);
        SourceFill(c);
    }
    s->pub.next_input_byte += count;
    s->pub.bytes_in_buffer -= size_t(count);
}

void UseStream(jpeg_decompress_struct& c, TJpegStreamSource& s, TStream& stream) {
    s.stream = &stream;
    s.pub.init_source = SourceInit;
    s.pub.fill_input_buffer = SourceFill;
    s.pub.skip_input_data = SourceSkip;
    s.pub.resync_to_restart = jpeg_resync_to_restart;
    s.pub.term_source = SourceTerm;
    // An empty buffer makes the first read call SourceFill.
    s.pub.bytes_in_buffer = 0;
    s.pub.next_input_byte = nullptr;
    c.src = &s.pub;
}

// Phase 1: header and output parameters, from memory or (when source is set)
// from a stream. False on a libjpeg error.
bool ReadHeader(Decoder* d, const uint8_t* data, size_t size, TJpegStreamSource* source, int targetW, int targetH,
                int* scale, int* orientation) {
    // The error manager has to be in place before the decoder is created, since creating it can
    // already report an error.
    d->cinfo.err = jpeg_std_error(&d->err.pub);
    d->err.pub.error_exit = JpegErrorExit;
    d->err.pub.output_message = JpegOutputMessage;
    if (setjmp(d->err.jump)) return false;
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    if (source)
        UseStream(d->cinfo, *source, *source->stream);
    else
        jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
    // Must come before jpeg_read_header, which otherwise drops the APP1 markers that carry EXIF
    // data.
    jpeg_save_markers(&d->cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d->cinfo, TRUE);
    jpeg_decompress_struct& c = d->cinfo;
    *orientation = 1;
    // Several APP1 markers may occur, XMP among them; those without a usable orientation give 1
    // and the search goes on.
    for (jpeg_saved_marker_ptr m = c.marker_list; m && *orientation == 1; m = m->next)
        if (m->marker == JPEG_APP0 + 1) *orientation = TJPEGImage::ExifOrientation(m->data, m->data_length);
    // The target is of the picture as shown; orientations 5 to 8 swap its sides.
    const bool turned = *orientation >= 5;
    *scale = TJPEGImage::ChooseScale(int(c.image_width), int(c.image_height), turned ? targetH : targetW,
                                     turned ? targetW : targetH);
    c.scale_num = unsigned(*scale);
    c.scale_denom = 8;
    // libjpeg turns YCCK into CMYK but not into RGB, so ReadPixels does the last step for both.
    if (c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK)
        c.out_color_space = JCS_CMYK;
    else
        c.out_color_space = JCS_EXT_BGRX;  // also for grayscale
    c.dct_method = JDCT_ISLOW;
    if (*scale < 8) {
        // A reduced picture is only looked at small: favour speed.
        c.dct_method = JDCT_IFAST;
        c.do_fancy_upsampling = FALSE;
    }
    // Fills output_width and output_height now, as Decode needs them to size the bitmap before
    // decompression starts.
    jpeg_calc_output_dimensions(&c);
    return true;
}

// Phase 2: the scan lines, straight into rows (4 bytes a pixel, B G R 0).
// CMYK lines go through cmyk (4 * output_width bytes) and are converted.
bool ReadPixels(Decoder* d, uint8_t** rows, uint8_t* cmyk) {
    // A new jump target is needed, because the one set in ReadHeader died when that function
    // returned.
    if (setjmp(d->err.jump)) return false;
    jpeg_decompress_struct& c = d->cinfo;
    jpeg_start_decompress(&c);
    const unsigned w = c.output_width;
    // Adobe writes CMYK inverted (0 = full ink).
    const bool inverted = c.saw_Adobe_marker;
    while (c.output_scanline < c.output_height) {
        uint8_t* row = rows[c.output_scanline];
        if (cmyk) {
            JSAMPROW line = cmyk;
            if (jpeg_read_scanlines(&c, &line, 1) != 1) break;
            for (unsigned x = 0; x < w; ++x) {
                unsigned cc = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
                if (!inverted) cc = 255 - cc, m = 255 - m, y = 255 - y, k = 255 - k;
                // From here 255 means no ink, so a channel is its value times k: y = 128 and k =
                // 200 give (25600 + 127) / 255 = 100 for blue.
                row[4 * x] = uint8_t((y * k + 127) / 255);
                row[4 * x + 1] = uint8_t((m * k + 127) / 255);
                row[4 * x + 2] = uint8_t((cc * k + 127) / 255);
                row[4 * x + 3] = 0;
            }
        } else {
            const unsigned first = c.output_scanline;
            // May deliver fewer lines than asked for, so the outer loop continues from
            // output_scanline.
            const unsigned n = jpeg_read_scanlines(&c, reinterpret_cast<JSAMPARRAY>(rows + first), c.output_height - first);
            if (n == 0) break;
            // libjpeg leaves the fourth byte of BGRX undefined; it is cleared to keep the B G R 0
            // layout.
            for (unsigned r = first; r < first + n; ++r)
                for (unsigned x = 0; x < w; ++x) rows[r][4 * x + 3] = 0;
        }
    }
    jpeg_finish_decompress(&c);
    return true;
}

// The stored pixels turned as an EXIF orientation says (2 to 8), into a new bitmap.
TBitmap Oriented(const TBitmap& in, int orientation) {
    const int w = in.Width(), h = in.Height();
    const bool swap = orientation >= 5;
    TBitmap out(swap ? h : w, swap ? w : h, TPixelFormat::pf32bit);
    // For the pixel (x, y) shown: the stored column and row, each counted from one end.
    const bool mirrorU = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    const bool mirrorV = orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
    for (int y = 0; y < out.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out.ScanLine(y));
        for (int x = 0; x < out.Width(); ++x) {
            // Orientation 6 on a stored 4 x 2 picture shows 2 x 4: the pixel (0, 0) takes u = 0
            // and v = 0, mirrored to v = 1, the bottom left one stored.
            int u = swap ? y : x, v = swap ? x : y;
            if (mirrorU) u = w - 1 - u;
            if (mirrorV) v = h - 1 - v;
            row[x] = reinterpret_cast<const uint32_t*>(in.ScanLine(v))[u];
        }
    }
    return out;
}

[[noreturn]] void Fail(const Decoder& d) { throw EInvalidGraphic(d.err.message[0] ? d.err.message : texts::InvalidGraphic); }

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::SetPixelLimit(int64_t pixels) { pixelLimit = pixels; }
int64_t TJPEGImage::PixelLimit() { return pixelLimit; }

int TJPEGImage::ExifOrientation(const uint8_t* data, size_t size) {
    static const uint8_t exif[6] = {'E', 'x', 'i', 'f', 0, 0};
    // Six bytes of identifier and eight of TIFF header are the least that can be read. Anything
    // missing or malformed from here on gives 1, the picture as stored.
    if (size < 6 + 8 || !std::equal(exif, exif + 6, data)) return 1;
    const uint8_t* tiff = data + 6;
    const size_t n = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    auto u16 = [&](size_t at) { return little ? unsigned(tiff[at] | (tiff[at + 1] << 8)) : unsigned((tiff[at] << 8) | tiff[at + 1]); };
    auto u32 = [&](size_t at) {
        return little ? uint32_t(u16(at)) | (uint32_t(u16(at + 2)) << 16) : (uint32_t(u16(at)) << 16) | uint32_t(u16(at + 2));
    };
    if (u16(2) != 42) return 1;
    const uint64_t ifd = u32(4);
    // Offsets count from the TIFF header, not from data, and are added in 64 bits so that a huge
    // one cannot wrap.
    if (ifd + 2 > n) return 1;
    const unsigned count = u16(size_t(ifd));
    for (unsigned i = 0; i < count; ++i) {
        const uint64_t entry = ifd + 2 + 12 * uint64_t(i);
        if (entry + 12 > n) return 1;
        constexpr unsigned kOrientation = 0x0112, kShort = 3;
        if (u16(size_t(entry)) != kOrientation) continue;
        // A single SHORT fits in the entry itself, so the value is at offset 8 and no further
        // offset has to be followed.
        if (u16(size_t(entry) + 2) != kShort || u32(size_t(entry) + 4) != 1) return 1;
        const unsigned value = u16(size_t(entry) + 8);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

int TJPEGImage::ChooseScale(int width, int height, int targetWidth, int targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0) return 8;
    // Looks for the fewest eighths that still cover the target on both sides. A 4000 x 3000
    // picture for 900 x 600 takes 2: one eighth gives 500 x 375, two give 1000 x 750. When nothing
    // smaller covers it, full size is used and never an enlargement.
    for (int m = 1; m < 8; ++m)
        if (ScaledSize(width, m) >= targetWidth && ScaledSize(height, m) >= targetHeight) return m;
    return 8;
}

void TJPEGImage::SetScaleTarget(int w, int h) {
    // Negative sides become 0, which ChooseScale takes as no target. The next load uses the
    // values; a picture already decoded stays as it is.
    targetWidth_ = std::max(w, 0);
    targetHeight_ = std::max(h, 0);
}

void TJPEGImage::LoadFromStream(TStream& stream) {
    // Left empty for a streamed picture, which is how SaveToStream knows that there are no bytes
    // to write.
    data_.clear();
    auto source = std::make_unique<TJpegStreamSource>();
    source->stream = &stream;
    Decode(source.get());
}

void TJPEGImage::LoadFromBytes(const uint8_t* data, size_t size) {
    data_.assign(data, data + size);
    Decode(nullptr);
}

void TJPEGImage::Decode(TJpegStreamSource* source) {
    width_ = height_ = 0;
    scale_ = 8;
    orientation_ = 1;
    bitmap_.reset();
    Decoder d;
    int scale = 8, orientation = 1;
    if (!ReadHeader(&d, data_.data(), data_.size(), source, targetWidth_, targetHeight_, &scale, &orientation)) Fail(d);
    const jpeg_decompress_struct& c = d.cinfo;
    const int64_t fullW = c.image_width, fullH = c.image_height;
    if (fullW <= 0 || fullH <= 0) throw EInvalidGraphic(texts::InvalidImage);
    // Tested on the full size even for a reduced decode, and before the bitmap is allocated.
    if (fullW * fullH > PixelLimit())
        throw EInvalidGraphic("JPEG image is too large (" + std::to_string(fullW) + " x " + std::to_string(fullH) + ")");

    auto pixels = std::make_unique<TBitmap>(int(c.output_width), int(c.output_height), TPixelFormat::pf32bit);
    std::vector<uint8_t*> rows(c.output_height);
    // libjpeg writes through these pointers, so pixels must not be replaced before ReadPixels
    // returns.
    for (unsigned y = 0; y < c.output_height; ++y) rows[y] = pixels->ScanLine(int(y));
    // Stays empty unless the output is CMYK; the null pointer then passed tells ReadPixels to
    // write the rows directly.
    std::vector<uint8_t> cmyk(c.out_color_space == JCS_CMYK ? size_t(c.output_width) * 4 : 0);
    if (!ReadPixels(&d, rows.data(), cmyk.empty() ? nullptr : cmyk.data())) Fail(d);
    if (orientation != 1) pixels = std::make_unique<TBitmap>(Oriented(*pixels, orientation));

    bitmap_ = std::move(pixels);
    // The size reported is the full one as shown, not the bitmap's: 4000 x 3000 at scale 2 with
    // orientation 6 reports 3000 x 4000 over a bitmap of 750 x 1000.
    width_ = int(orientation >= 5 ? fullH : fullW);
    height_ = int(orientation >= 5 ? fullW : fullH);
    scale_ = scale;
    orientation_ = orientation;
    Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) {
    if (data_.empty() && !Empty())
        throw EInvalidGraphicOperation("JPEG image read from a stream keeps no file data to save");
    if (!data_.empty()) stream.WriteBuffer(data_.data(), int64_t(data_.size()));
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) {
    if (!bitmap_ || bitmap_->Empty()) return;
    bitmap_->Draw(canvas, rect);  // colour pictures shrink by dropping lines
}

void RegisterJpegFormat() {
    auto create = [] { return std::unique_ptr<TGraphic>(new TJPEGImage()); };
    RegisterFileFormat("jpg", "JPEG Image File", create);
    RegisterFileFormat("jpeg", "JPEG Image File", create);
}

}  // namespace platform
