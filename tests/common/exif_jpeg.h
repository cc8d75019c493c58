#pragma once
// JPEG bytes from the toolkit's writer, with an EXIF orientation tag put in after the start
// marker.
#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <vector>

namespace test_util {

// The data of an APP1 segment: "Exif\0\0", a TIFF header in either byte order and one IFD
// whose only entry is the orientation (type SHORT, one value).
inline std::vector<uint8_t> ExifOrientationData(int orientation, bool bigEndian = false) {
    std::vector<uint8_t> v = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](unsigned x) {
        if (bigEndian) v.insert(v.end(), {uint8_t(x >> 8), uint8_t(x)});
        else v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8)});
    };
    auto u32 = [&](uint32_t x) {
        if (bigEndian) {
            u16(x >> 16);
            u16(x & 0xFFFF);
        } else {
            u16(x & 0xFFFF);
            u16(x >> 16);
        }
    };
    v.push_back(bigEndian ? 'M' : 'I');
    v.push_back(bigEndian ? 'M' : 'I');
    u16(42);
    u32(8);  // IFD0 right after the header
    u16(1);  // one entry
    u16(0x0112);
    u16(3);
    u32(1);
    u16(unsigned(orientation));
    u16(0);
    u32(0);  // no next IFD
    return v;
}

inline std::vector<uint8_t> JpegBytes(const QImage& image, int quality = 100) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The JPEG with an APP1 segment holding `app1` right after its start marker.
inline std::vector<uint8_t> WithApp1(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& app1) {
    const size_t length = app1.size() + 2;
    std::vector<uint8_t> segment = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    segment.insert(segment.end(), app1.begin(), app1.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

inline std::vector<uint8_t> JpegWithOrientation(const QImage& stored, int orientation, bool bigEndian = false) {
    return WithApp1(JpegBytes(stored), ExifOrientationData(orientation, bigEndian));
}

}  // namespace test_util
