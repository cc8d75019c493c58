// The text picture: background, picture, text placement, hinge and accelerators.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <algorithm>
#include <climits>
#include <string>

#include "flip_probe.h"

#include "platform/gui/canvas_text.h"

using namespace platform;
using namespace tabulon;
using test_util::Probe;
using test_util::RowColour;

namespace {

// The grey is 3684408 in decimal and the ink 54741, with red in the low byte: the two numbers that
// ProgramStartSettingsFlipALine sets.
constexpr TColor kBack = RGB(56, 56, 56);
constexpr TColor kInk = RGB(213, 213, 0);

struct Ink {
    // The start values lie outside any picture, so the first ink pixel sets all four sides.
    // Without ink, left and top stay at INT_MAX, so the box has a meaning only when Any() holds.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;  // inclusive
    bool Any() const { return right >= 0; }
};

// Bounding box of the pixels that differ from the background (hinge rows skipped).
Ink InkOf(const TBitmap& b, TColor back, int skipRow0 = -1, int skipRow1 = -1) {
    Ink ink;
    for (int y = 0; y < b.Height(); ++y) {
        // The skipped range is half-open: 45, 46 leaves out row 45 alone, and the defaults -1, -1
        // leave out none.
        if (y >= skipRow0 && y < skipRow1) continue;
        for (int x = 0; x < b.Width(); ++x) {
            if (b.Pixel(x, y) == back) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// A label of w x h with the start colours of the program, no hinge, idle.
void SetUpLabel(Probe& label, int w, int h, const std::string& caption, int pixels = 32) {
    // Alignment, layout, picture and the like may be set before the call, since they are not
    // touched here and the one Update at the end renders them too. A hinge size, colour or font
    // set earlier is overwritten.
    label.SetAutoAnimate(false);
    label.SetHingeSize(0);
    label.SetColor(kBack);
    TFont f;
    f.Name = "Arial";
    f.Height = -pixels;
    f.Color = kInk;
    // Smoothed glyph edges would blend ink and background; without them the tests can compare
    // pixels with exact colours.
    f.Antialias = false;
    label.SetFont(f);
    label.SetBounds(0, 0, w, h);
    label.ResizeImages();
    label.SetCaption(caption);
    label.Update();
}

int LineHeight(const TFont& font) {
    TBitmap scratch(1, 1);
    scratch.Canvas().Font = font;
    return TextHeight(scratch.Canvas(), "Ag");
}

int TextWidth(const TFont& font, const std::string& s) {
    TBitmap scratch(1, 1);
    scratch.Canvas().Font = font;
    // The canvas argument selects the platform's function of the same name, so this does not call
    // itself.
    return TextWidth(scratch.Canvas(), s);
}

}  // namespace

TEST(FlipText, ArialResolvesToAMetricCompatibleFace) {
    TFont f;
    f.Name = "Arial";
    EXPECT_EQ(QFontInfo(ToQFont(f)).family(), QString("Liberation Sans"));
}

TEST(FlipText, HingeRowsAcrossTheFullWidth) {
    struct Case {
        int size, first, last;  // rows of the hinge, inclusive; first > last for none
    };
    // The middle row is 91 / 2 = 45. The first hinge row is 45 - size / 2, and size rows are
    // filled from there: size 2 gives 44 and 45, size 3 gives 44 to 46. Zero and negative sizes
    // draw none.
    for (const Case c : {Case{0, 1, 0}, Case{-2, 1, 0}, Case{1, 45, 45}, Case{2, 44, 45}, Case{3, 44, 46}}) {
        SCOPED_TRACE(c.size);
        Probe label;
        SetUpLabel(label, 120, 91, "");
        label.SetHingeColor(clRed);
        label.SetHingeSize(c.size);
        label.Update();
        for (int y = 0; y < 91; ++y) {
            const bool hinge = y >= c.first && y <= c.last;
            EXPECT_EQ(RowColour(label.TextImage(), y), hinge ? clRed : kBack) << y;
        }
        // An empty caption still flips: the last frame shows background and hinge.
        label.SetCurrentFrame(label.Frames());
        EXPECT_EQ(RowColour(label.FrameBuffer(), 45), c.size > 0 ? clRed : kBack);
    }
}

TEST(FlipText, HorizontalAlignment) {
    const std::string text = "Flip";
    for (TAlignment a : {taLeftJustify, taCenter, taRightJustify}) {
        SCOPED_TRACE(int(a));
        Probe label;
        label.SetAlignment(a);
        SetUpLabel(label, 300, 60, text);
        const Ink ink = InkOf(label.TextImage(), kBack);
        ASSERT_TRUE(ink.Any());
        const int tw = TextWidth(label.Font(), text);
        int x0 = 0;
        if (a == taCenter) x0 = (300 - tw) / 2;
        if (a == taRightJustify) x0 = 300 - tw;
        // Ink may stop short of the text box, as glyphs can have blank space at their sides. Less
        // than 8 pixels are allowed at either end, so the ink must nearly fill the box without
        // leaving it.
        EXPECT_GE(ink.left, x0);
        EXPECT_LE(ink.right, x0 + tw);
        EXPECT_LT(ink.left, x0 + 8);
        EXPECT_GT(ink.right, x0 + tw - 8);
    }
}

TEST(FlipText, CenterPutsTheBlockAtHalfTheSpareHeightWhateverTheAlignment) {
    for (TAlignment a : {taLeftJustify, taCenter, taRightJustify}) {
        SCOPED_TRACE(int(a));
        Probe top, centred;
        top.SetAlignment(a);
        centred.SetAlignment(a);
        centred.SetCenter(true);
        SetUpLabel(top, 400, 90, "Mid");
        SetUpLabel(centred, 400, 90, "Mid");
        const Ink a0 = InkOf(top.TextImage(), kBack), a1 = InkOf(centred.TextImage(), kBack);
        ASSERT_TRUE(a0.Any());
        // Subtracting the ink tops of two labels cancels the blank rows between the top of the
        // line and its glyphs, which leaves the shift of the block: a line of 36 rows would move
        // by 27.
        EXPECT_EQ(a1.top - a0.top, (90 - LineHeight(top.Font())) / 2);
        EXPECT_EQ(a1.left, a0.left);
    }
}

TEST(FlipText, LayoutMovesTheBlockDown) {
    struct Case {
        TTextLayout layout;
        int shift(int h, int lh) const { return layout == tlBottom ? h - lh : layout == tlCenter ? (h - lh) / 2 : 0; }
    };
    Probe top;
    SetUpLabel(top, 200, 80, "Low");
    const Ink reference = InkOf(top.TextImage(), kBack);
    const int lh = LineHeight(top.Font());
    for (const Case c : {Case{tlCenter}, Case{tlBottom}}) {
        Probe label;
        label.SetLayout(c.layout);
        label.SetAlignment(taRightJustify);
        SetUpLabel(label, 200, 80, "Low");
        const Ink ink = InkOf(label.TextImage(), kBack);
        EXPECT_EQ(ink.top - reference.top, c.shift(80, lh));
        EXPECT_GT(ink.left, 100);  // the alignment still applies
    }
}

TEST(FlipText, WordWrapBreaksLongCaptions) {
    const std::string text = "one two three four five six";
    Probe plain, wrapped;
    wrapped.SetWordWrap(true);
    SetUpLabel(plain, 150, 200, text, 20);
    SetUpLabel(wrapped, 150, 200, text, 20);
    const int lh = LineHeight(plain.Font());
    const Ink a = InkOf(plain.TextImage(), kBack), b = InkOf(wrapped.TextImage(), kBack);
    // A single line of text ends above row lh, and ink at or below that row comes from a second
    // line. So the plain label must stay above it and the wrapped one must reach it.
    EXPECT_LT(a.bottom, lh);
    EXPECT_GE(b.bottom, lh);
    EXPECT_LT(b.right, 150);
}

TEST(FlipText, TabsExpandToTabStops) {
    Probe label;
    SetUpLabel(label, 400, 40, "a\tb", 20);
    const Ink ink = InkOf(label.TextImage(), kBack);
    // "a b" is the room a tab drawn as a single space would take; the tab stop has to push the "b"
    // well beyond that.
    const int wide = TextWidth(label.Font(), "a b");
    EXPECT_GT(ink.right, wide + 20);
}

TEST(FlipText, AcceleratorsUnderlineUnlessShownLiterally) {
    Probe plain, accel, literal;
    literal.SetShowAccelChar(false);
    SetUpLabel(plain, 200, 60, "Go");
    SetUpLabel(accel, 200, 60, "&Go");
    SetUpLabel(literal, 200, 60, "&Go");
    const Ink p = InkOf(plain.TextImage(), kBack), a = InkOf(accel.TextImage(), kBack),
              l = InkOf(literal.TextImage(), kBack);
    // The underline may begin left of the glyph, and an "&" taken as a marker must add no width;
    // hence the bounds on left and right.
    EXPECT_LE(a.left, p.left);
    EXPECT_LT(a.right, p.right + 3);
    EXPECT_GT(a.bottom, p.bottom);  // the underline below "G"
    EXPECT_GT(l.right, p.right + 10);  // "&" drawn in front
}

TEST(FlipText, DisabledTextIsEmbossed) {
    Probe label;
    label.SetEnabled(false);
    SetUpLabel(label, 200, 60, "Off");
    const TBitmap& b = label.TextImage();
    const TColor light = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
    Ink lightInk, shadowInk;
    bool inkColour = false;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TColor c = b.Pixel(x, y);
            inkColour |= c == kInk;
            Ink* i = c == light ? &lightInk : c == shadow ? &shadowInk : nullptr;
            if (!i) continue;
            i->left = std::min(i->left, x);
            i->right = std::max(i->right, x);
            i->top = std::min(i->top, y);
            i->bottom = std::max(i->bottom, y);
        }
    EXPECT_FALSE(inkColour);
    ASSERT_TRUE(lightInk.Any());
    ASSERT_TRUE(shadowInk.Any());
    // The light copy lies one pixel right of and below the shadow copy. Its outermost column and
    // row are beyond the shadow's reach and stay visible whichever copy is on top, whereas pixels
    // further in could be covered.
    EXPECT_EQ(lightInk.right, shadowInk.right + 1);
    EXPECT_EQ(lightInk.bottom, shadowInk.bottom + 1);
}

TEST(FlipText, TransparentKeepsTheEarlierPicture) {
    Probe label;
    SetUpLabel(label, 60, 20, "");
    label.SetTransparent(true);
    label.SetColor(clRed);
    label.Update();
    // Transparent skips the background fill, so the red stays unseen and the grey of the earlier
    // rendering remains.
    EXPECT_EQ(RowColour(label.TextImage(), 3), kBack);
    label.SetTransparent(false);
    label.Update();
    EXPECT_EQ(RowColour(label.TextImage(), 3), clRed);
}

TEST(FlipText, UnscaledPictureCoversItsOwnAreaOnly) {
    Probe label;
    TBitmap picture(30, 10, TPixelFormat::pf24bit);
    picture.Canvas().Brush.Color = clBlue;
    picture.Canvas().FillRect(Rect(0, 0, 30, 10));
    picture.SetPixel(29, 9, clLime);
    label.SetPicture(&picture);
    SetUpLabel(label, 60, 20, "");
    const TBitmap& b = label.TextImage();
    EXPECT_EQ(b.Pixel(0, 0), clBlue);
    EXPECT_EQ(b.Pixel(29, 9), clLime);
    EXPECT_EQ(b.Pixel(30, 0), kBack);
    EXPECT_EQ(b.Pixel(0, 10), kBack);
    // Larger than the control: the top-left part, unscaled.
    TBitmap big(100, 50, TPixelFormat::pf32bit);
    // The pixels of the big picture hold their own coordinates: (56, 18) must come out as RGB(56,
    // 18, 7), and scaling or an offset would bring another pixel there.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) big.SetPixel(x, y, RGB(uint8_t(x), uint8_t(y), 7));
    label.SetPicture(&big);
    label.Update();
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 60; x += 7) EXPECT_EQ(b.Pixel(x, y), RGB(uint8_t(x), uint8_t(y), 7));
}

TEST(FlipText, ProgramStartSettingsFlipALine) {
    Probe label;
    label.SetCenter(true);
    label.SetAutoAnimate(false);
    label.SetColor(3684408);
    TFont f;
    f.Name = "Arial";
    f.Height = -64;
    f.Color = 54741;
    label.SetFont(f);
    label.SetBounds(0, 0, 757, 90);
    // No ResizeImages is needed here: the caption change itself brings the pictures to 757 x 90.
    label.SetCaption("Split flap");
    label.Update();
    label.SetCurrentFrame(10);
    label.Update();
    // The hinge row is skipped because its black differs from the background and would count as
    // ink.
    const Ink ink = InkOf(label.TextImage(), 3684408, 45, 46);
    ASSERT_TRUE(ink.Any());
    EXPECT_EQ(RowColour(label.TextImage(), 45), clBlack);
    EXPECT_GE(ink.top, (90 - LineHeight(f)) / 2);
    EXPECT_LE(ink.bottom, 89);
    int yellow = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 757; ++x) yellow += label.TextImage().Pixel(x, y) == 54741;
    EXPECT_GT(yellow, 500);
}
