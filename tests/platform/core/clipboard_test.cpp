// The clipboard gathers what is put between Open and Close into one publication, and stores
// nothing when no system clipboard is lent to it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/clipboard.h"

using namespace platform;

namespace {

// Stands in for the system clipboard. Publications are appended, never merged, so the length of
// the list tells how many arrived, while the queries answer from the newest one alone.
class RecordingStore : public TClipboardStore {
public:
    bool available = true;
    std::vector<TClipboardContent> published;

    bool Available() const override { return available; }
    void Publish(TClipboardContent content) override { published.push_back(std::move(content)); }
    bool HasData(const std::string& mime) const override {
        return !published.empty() && published.back().Data.count(mime) != 0;
    }
    bool HasPicture() const override { return !published.empty() && published.back().Picture.has_value(); }
    std::vector<uint8_t> Data(const std::string& mime) const override {
        // HasData comes first: it rules out an empty list for back() and an absent type for at(),
        // which would throw.
        return HasData(mime) ? published.back().Data.at(mime) : std::vector<uint8_t>{};
    }
    TBitmap Picture() const override { return HasPicture() ? *published.back().Picture : TBitmap(); }
    void Clear() override { published.clear(); }
};

}  // namespace

TEST(Clipboard, WithoutASystemClipboardNothingIsStored) {
    SetClipboardStore(nullptr);
    const TClipboardFormat format = RegisterClipboardFormat("Test Bytes");
    EXPECT_FALSE(Clipboard().SetAsHandle(format, {1, 2, 3}));
    EXPECT_FALSE(Clipboard().HasFormat(format));
    EXPECT_TRUE(Clipboard().GetAsHandle(format).empty());
    EXPECT_TRUE(Clipboard().GetBitmap().Empty());
}

TEST(Clipboard, OpenAndCloseGatherOnePublication) {
    RecordingStore store;
    SetClipboardStore(&store);
    const TClipboardFormat format = RegisterClipboardFormat("Test Bytes");
    EXPECT_EQ(RegisterClipboardFormat("Test Bytes"), format);
    // The type is the name in lower case with a hyphen for the space, behind a fixed prefix; "GIF
    // Image" maps to the standard image type instead.
    EXPECT_EQ(ClipboardMimeType(format), "application/x-test-bytes");
    EXPECT_EQ(ClipboardMimeType(RegisterClipboardFormat("GIF Image")), "image/gif");

    Clipboard().Open();
    EXPECT_TRUE(Clipboard().SetAsHandle(format, {1, 2, 3}));
    Clipboard().SetBitmap(TBitmap(3, 2, TPixelFormat::pf24bit));
    // Both formats are held back until Close; publishing at once would give two entries, each with
    // half the content.
    EXPECT_TRUE(store.published.empty());
    Clipboard().Close();

    ASSERT_EQ(store.published.size(), 1u);
    EXPECT_TRUE(Clipboard().HasFormat(format));
    EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
    EXPECT_EQ(Clipboard().GetAsHandle(format), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Clipboard().GetBitmap().Width(), 3);
    // The bitmap format travels as a picture, never as bytes.
    EXPECT_FALSE(Clipboard().SetAsHandle(CF_BITMAP, {1}));

    // The store still holds the publication, so a false answer shows that availability counts and
    // not just the data.
    store.available = false;
    EXPECT_FALSE(Clipboard().HasFormat(format));
    // The store is a local object, so the clipboard must let go of it before the test returns.
    SetClipboardStore(nullptr);
}
