// Picture readers take from a file only what their decoder needs: a huge
// file that is no picture fails after a few bytes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/exceptions.h"
#include "platform/core/graphics.h"
#include "platform/core/streams.h"
#include "platform/gui/icon.h"
#include "platform/gui/jpeg_image.h"
#include "platform/gui/reader_image.h"

using namespace platform;

namespace {
// A 3 GiB stream of text (after a head, when given) that refuses to hand out more than
// `limit` bytes.
class HugeText : public TStream {
public:
    explicit HugeText(int64_t limit, std::string head = {}) : limit_(limit), head_(std::move(head)) {}
    int64_t Read(void* buffer, int64_t count) override {
        count = std::min(count, size_ - position_);
        if (position_ + count > limit_) throw std::runtime_error("read past the limit");
        static const char text[] = "This is a plain text file, not a picture at all. ";
        auto* out = static_cast<char*>(buffer);
        for (int64_t i = 0; i < count; ++i) {
            const int64_t at = position_ + i;
            out[i] = at < int64_t(head_.size()) ? head_[size_t(at)] : text[at % int64_t(sizeof text - 1)];
        }
        position_ += count;
        read_ += count;
        return count;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        position_ = origin == TSeekOrigin::soBeginning ? offset : origin == TSeekOrigin::soCurrent ? position_ + offset : size_ + offset;
        return position_;
    }
    int64_t BytesRead() const { return read_; }

private:
    int64_t size_ = int64_t(3) << 30;
    int64_t position_ = 0, read_ = 0, limit_;
    std::string head_;
};
}  // namespace

TEST(StreamedReading, AHugeNonPictureFailsAfterAFewBytes) {
    // A PNG signature and an IHDR chunk; a RIFF header whose size reaches past 3 GiB.
    const std::string pngHead("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0\x90\x91\x68\x36", 33);
    const std::string riffHead("RIFF\xf0\xff\xff\xffWEBPVP8 ", 16);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TGraphic>()> make;
        std::string head;
    } cases[] = {
        {"jpeg", [] { return std::unique_ptr<TGraphic>(new TJPEGImage()); }, ""},
        {"bmp", [] { return std::unique_ptr<TGraphic>(new TBitmap()); }, ""},
        {"ico", [] { return std::unique_ptr<TGraphic>(new TIcon()); }, ""},
        {"png", [] { return std::unique_ptr<TGraphic>(new TPNGImage()); }, ""},
        {"png after a valid head", [] { return std::unique_ptr<TGraphic>(new TPNGImage()); }, pngHead},
        {"webp", [] { return std::unique_ptr<TGraphic>(new TWebPImage()); }, ""},
        {"webp after a RIFF head", [] { return std::unique_ptr<TGraphic>(new TWebPImage()); }, riffHead},
    };
    constexpr int64_t limit = 1 << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HugeText stream(limit, c.head);
        std::unique_ptr<TGraphic> g = c.make();
        EXPECT_THROW(g->LoadFromStream(stream), EInvalidGraphic);
        EXPECT_LE(stream.BytesRead(), limit);
        EXPECT_TRUE(g->Empty());
    }
}
