#pragma once
// Builders of GIF image data and whole GIF files for the reader's tests.
#include <cstdint>
#include <string>
#include <vector>

#include "finder/gif/gif_image.h"
#include "platform/core/streams.h"

namespace giftest {

// Packs codes least significant bit first, with the code width an encoder
// uses: m + 1 after a clear code, one more each time the next free code
// reaches 2^width, at most 12.
class CodeWriter {
public:
    explicit CodeWriter(int minCodeSize) : m_(minCodeSize), width_(minCodeSize + 1), nextFree_((1 << minCodeSize) + 2) {}
    int ClearCode() const { return 1 << m_; }
    int EndCode() const { return (1 << m_) + 1; }
    int Width() const { return width_; }
    int NextFree() const { return nextFree_; }

    // A code of an explicit width, changing no state.
    CodeWriter& Raw(int code, int width) {
        acc_ |= uint64_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            bytes_.push_back(uint8_t(acc_));
            acc_ >>= 8;
            count_ -= 8;
        }
        return *this;
    }
    CodeWriter& Clear() {
        Raw(ClearCode(), width_);
        width_ = m_ + 1;
        nextFree_ = ClearCode() + 2;
        afterClear_ = true;
        return *this;
    }
    // A literal or table code; every code but the first after a clear adds an entry.
    CodeWriter& Code(int code) {
        Raw(code, width_);
        if (!afterClear_ && nextFree_ < 4096) {
            ++nextFree_;
            if (nextFree_ == (1 << width_) && width_ < 12) ++width_;
        }
        afterClear_ = false;
        return *this;
    }
    CodeWriter& End() { return Raw(EndCode(), width_); }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out = bytes_;
        if (count_ > 0) out.push_back(uint8_t(acc_));
        return out;
    }

private:
    int m_, width_, nextFree_;
    bool afterClear_ = true;
    uint64_t acc_ = 0;
    int count_ = 0;
    std::vector<uint8_t> bytes_;
};

// Image data for the pixels: a clear code, every pixel as a literal (a clear
// again whenever the table is full), the end code.
inline std::vector<uint8_t> EncodeLiterals(int minCodeSize, const std::vector<uint8_t>& pixels) {
    CodeWriter w(minCodeSize);
    w.Clear();
    for (uint8_t p : pixels) {
        if (w.NextFree() == 4096) w.Clear();
        w.Code(p);
    }
    w.End();
    return w.Bytes();
}

struct Rgb {
    uint8_t r, g, b;
};

class GifBuilder {
public:
    GifBuilder(int width, int height, const std::vector<Rgb>& globalTable, const std::string& version = "GIF89a") {
        bytes_.assign(version.begin(), version.end());
        Word(width);
        Word(height);
        bytes_.push_back(globalTable.empty() ? 0 : uint8_t(0x80 | SizeCode(globalTable.size())));
        bytes_.push_back(0);  // background
        bytes_.push_back(0);  // aspect
        Table(globalTable);
    }
    // The logical screen's background colour index.
    GifBuilder& Background(uint8_t index) {
        bytes_[11] = index;
        return *this;
    }
    GifBuilder& Byte(uint8_t b) {
        bytes_.push_back(b);
        return *this;
    }
    GifBuilder& Word(int v) {
        bytes_.push_back(uint8_t(v));
        bytes_.push_back(uint8_t(v >> 8));
        return *this;
    }
    GifBuilder& Bytes(const std::vector<uint8_t>& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // The data as sub-blocks of at most 255 bytes and a terminator.
    GifBuilder& SubBlocks(const std::vector<uint8_t>& data) {
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t n = std::min<size_t>(255, data.size() - at);
            bytes_.push_back(uint8_t(n));
            bytes_.insert(bytes_.end(), data.begin() + long(at), data.begin() + long(at + n));
        }
        bytes_.push_back(0);
        return *this;
    }
    GifBuilder& Extension(uint8_t label, const std::vector<std::vector<uint8_t>>& blocks) {
        Byte(0x21).Byte(label);
        for (const auto& b : blocks) Byte(uint8_t(b.size())).Bytes(b);
        return Byte(0);
    }
    GifBuilder& GraphicControl(uint8_t packed, int delay, uint8_t transparent) {
        return Extension(0xF9, {{packed, uint8_t(delay), uint8_t(delay >> 8), transparent}});
    }
    GifBuilder& Image(int left, int top, int width, int height, const std::vector<Rgb>& localTable, bool interlaced,
                      int minCodeSize, const std::vector<uint8_t>& imageData) {
        Byte(0x2C).Word(left).Word(top).Word(width).Word(height);
        uint8_t packed = interlaced ? 0x40 : 0;
        if (!localTable.empty()) packed |= uint8_t(0x80 | SizeCode(localTable.size()));
        Byte(packed);
        Table(localTable);
        Byte(uint8_t(minCodeSize));
        return SubBlocks(imageData);
    }
    // An image of the given pixels, encoded as literals.
    GifBuilder& Pixels(int width, int height, const std::vector<uint8_t>& pixels, int minCodeSize = 8,
                       const std::vector<Rgb>& localTable = {}, bool interlaced = false) {
        return Image(0, 0, width, height, localTable, interlaced, minCodeSize, EncodeLiterals(minCodeSize, pixels));
    }
    GifBuilder& Trailer() { return Byte(0x3B); }
    const std::vector<uint8_t>& Data() const { return bytes_; }

private:
    static int SizeCode(size_t entries) {
        int c = 0;
        while ((size_t(2) << c) < entries) ++c;
        return c;
    }
    void Table(const std::vector<Rgb>& t) {
        if (t.empty()) return;
        const size_t n = size_t(2) << SizeCode(t.size());
        for (size_t i = 0; i < n; ++i) {
            const Rgb c = i < t.size() ? t[i] : Rgb{0, 0, 0};
            bytes_.insert(bytes_.end(), {c.r, c.g, c.b});
        }
    }
    std::vector<uint8_t> bytes_;
};

inline std::vector<Rgb> GrayTable(int n) {
    std::vector<Rgb> t;
    for (int i = 0; i < n; ++i) {
        const uint8_t v = uint8_t(i * 255 / (n > 1 ? n - 1 : 1));
        t.push_back({v, uint8_t(255 - v), uint8_t(i * 37)});
    }
    return t;
}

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

}  // namespace giftest
