/*
 * Decodes and encodes pictures through Qt's image reader and writer, keeping just a bitmap between
 * calls. A load reads up to 16 bytes so that the format's check can refuse foreign data and set
 * how many bytes may be taken, then goes back and gives the reader a device that acts as a window
 * on the stream. A size the reader reports is held against a shared pixel limit before decoding.
 * Saving encodes the bitmap anew, so the loaded file's bytes are not reproduced.
 */
#include "platform/gui/reader_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "platform/gui/qt_image.h"

namespace platform {

namespace {

// Shared by the classes built on TReaderImage; atomic, so one thread may set it while another
// loads.
std::atomic<int64_t> pixelLimit{int64_t(1) << 28};

// The next size bytes of a stream as a random-access device; the stream is read only as far
// as the reader asks.
class TStreamDevice : public QIODevice {
public:
    // The window starts where the stream stands now, so a picture may sit in the middle of a
    // larger stream. Unbuffered keeps QIODevice from reading ahead on its own.
    TStreamDevice(TStream& stream, int64_t size) : stream_(stream), start_(stream.Position()), size_(size) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    bool seek(qint64 pos) override {
        if (pos < 0 || pos > size_) return false;
        // The base class tracks a position of its own. at_ and the stream have to move with it, or
        // readData would deliver bytes from the wrong place.
        QIODevice::seek(pos);
        at_ = pos;
        stream_.SetPosition(start_ + pos);
        return true;
    }
    // The read error that ended the data, if any.
    const std::string& Error() const { return error_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Cuts a request at the window's end: with size_ 100 and at_ 90, asking for 16 bytes gives
        // at most 10.
        const qint64 count = std::min<qint64>(maxSize, size_ - at_);
        if (count <= 0) return 0;
        int64_t n = 0;
        try {
            n = stream_.Read(data, count);
        } catch (const std::exception& e) {
            // QIODevice reports failure by return value, so the exception ends here.
            // LoadFromStream prefers this text to the reader's own message.
            error_ = e.what();
            return -1;
        }
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    TStream& stream_;
    int64_t start_;
    int64_t size_;
    int64_t at_ = 0;
    std::string error_;
};

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

void TReaderImage::SetPixelLimit(int64_t pixels) { pixelLimit = pixels; }
int64_t TReaderImage::PixelLimit() { return pixelLimit; }

int64_t TReaderImage::ReadableBytes(const uint8_t* head, int64_t headSize, int64_t size) const {
    const bool png = std::strcmp(format_, "png") == 0;
    // The length is tested first, so that a short head is not compared beyond the bytes really
    // read.
    if (png && (headSize < 8 || !std::equal(kPngSignature, kPngSignature + 8, head))) return 0;
    return size;
}

int64_t TWebPImage::ReadableBytes(const uint8_t* head, int64_t headSize, int64_t size) const {
    if (headSize < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WEBP", 4) != 0) return 0;
    // The RIFF length does not count the first 8 bytes: a field of 100 means a 108-byte file, and
    // anything after it stays out of the window. A shorter stream limits the count instead.
    const int64_t bytes = std::min<int64_t>(size, int64_t(U32(head + 4)) + 8);
    // The toolkit's WebP reader takes the whole file into memory: no more than it would
    // allocate for a picture.
    const int64_t cap = int64_t(QImageReader::allocationLimit()) << 20;
    // An allocation limit of 0 means none, so the test is skipped then.
    if (cap > 0 && bytes > cap) throw EInvalidGraphic("WebP image is too large (" + std::to_string(bytes) + " bytes)");
    return bytes;
}

void TReaderImage::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    const int64_t size = std::max<int64_t>(stream.Size() - start, 0);
    uint8_t head[16] = {};
    const int64_t headSize = stream.Read(head, std::min<int64_t>(size, int64_t(sizeof head)));
    const int64_t readable = ReadableBytes(head, headSize, size);
    const std::string invalid = std::string("Invalid ") + title_ + " image";
    if (readable <= 0) throw EInvalidGraphic(invalid + " (not a " + title_ + " file)");
    stream.SetPosition(start);

    TStreamDevice device(stream, readable);
    QImageReader reader(&device, format_);
    reader.setAutoTransform(true);
    const QSize s = reader.size();
    // Widened before multiplying, since 65536 x 65536 overflows int. At the default limit 16384 x
    // 16384 still passes.
    if (s.isValid() && int64_t(s.width()) * s.height() > PixelLimit())
        throw EInvalidGraphic(std::string(title_) + " image is too large (" + std::to_string(s.width()) + " x " +
                              std::to_string(s.height()) + ")");
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        const std::string why = !device.Error().empty() ? device.Error() : reader.errorString().toStdString();
        throw EInvalidGraphic(invalid + (why.empty() ? "" : " (" + why + ")"));
    }
    // Filled separately and moved in last, so an exception before that keeps the old picture.
    TBitmap bitmap;
    FromQImage(bitmap, image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image);
    bitmap_ = std::move(bitmap);
    Changed();
}

void TReaderImage::SaveToStream(TStream& stream) {
    if (Empty()) return;
    // Encoded in memory first, so a failed encoding puts nothing into the stream.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format_);
    if (!writer.write(ToQImage(bitmap_)))
        throw EInvalidGraphicOperation(std::string("Cannot write the ") + title_ + " image (" +
                                       writer.errorString().toStdString() + ")");
    stream.WriteBuffer(bytes.constData(), int64_t(bytes.size()));
}

void TReaderImage::Draw(TCanvas& canvas, const TRect& rect) {
    StretchBlt(canvas.Bitmap(), rect, bitmap_, Rect(0, 0, Width(), Height()), canvas.CopyMode, false);
}

}  // namespace platform
