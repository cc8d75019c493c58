#pragma once
// GIF streams byte by byte for the readers' tests: LZW codes packed as an encoder packs them,
// sub-blocks, and a builder of whole files or of pieces of one.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace test_util {

// The data in sub-blocks of at most blockSize bytes, then the terminator.
inline std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& data, size_t blockSize = 255) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < data.size(); at += blockSize) {
        const size_t n = std::min(blockSize, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
    return out;
}

// Image data as it follows a descriptor: the minimum code size, then the coded bytes in sub-blocks.
inline std::vector<uint8_t> ImageData(uint8_t minCodeSize, const std::vector<uint8_t>& coded, size_t blockSize = 255) {
    std::vector<uint8_t> out = {minCodeSize};
    const std::vector<uint8_t> blocks = SubBlocks(coded, blockSize);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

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

// Coded bytes for the pixels: a clear code, every pixel as a literal (a clear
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

// A GIF file, or with the default constructor a piece of one, appended to block by block.
class GifBuilder {
public:
    GifBuilder() = default;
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
    GifBuilder& SubBlocks(const std::vector<uint8_t>& data, size_t blockSize = 255) {
        return Bytes(test_util::SubBlocks(data, blockSize));
    }
    GifBuilder& Extension(uint8_t label, const std::vector<std::vector<uint8_t>>& blocks) {
        Byte(0x21).Byte(label);
        for (const auto& b : blocks) Byte(uint8_t(b.size())).Bytes(b);
        return Byte(0);
    }
    GifBuilder& GraphicControl(uint8_t packed, int delay, uint8_t transparent) {
        return Extension(0xF9, {{packed, uint8_t(delay), uint8_t(delay >> 8), transparent}});
    }
    // An image descriptor with the packed byte as given.
    GifBuilder& Descriptor(int left, int top, int width, int height, uint8_t packed = 0) {
        return Byte(0x2C).Word(left).Word(top).Word(width).Word(height).Byte(packed);
    }
    GifBuilder& Image(int left, int top, int width, int height, const std::vector<Rgb>& localTable, bool interlaced,
                      int minCodeSize, const std::vector<uint8_t>& coded) {
        uint8_t packed = interlaced ? 0x40 : 0;
        if (!localTable.empty()) packed |= uint8_t(0x80 | SizeCode(localTable.size()));
        Descriptor(left, top, width, height, packed);
        Table(localTable);
        return Bytes(ImageData(uint8_t(minCodeSize), coded));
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

// n colours from black to white in red, the other way in green, steps of 37 in blue.
inline std::vector<Rgb> GrayTable(int n) {
    std::vector<Rgb> t;
    for (int i = 0; i < n; ++i) {
        const uint8_t v = uint8_t(i * 255 / (n > 1 ? n - 1 : 1));
        t.push_back({v, uint8_t(255 - v), uint8_t(i * 37)});
    }
    return t;
}

}  // namespace test_util
