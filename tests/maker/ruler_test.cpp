// The ruler: tick layout, painting, setters and rolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maker/ruler.h"

using namespace platform;
using namespace tabulon;

namespace {

// Checks the ruler's arithmetic and pixels with small hand-computed cases. HeightRuler sets up a
// shared vertical strip, 29 pixels wide and 24 high at 25 pixels per unit, and most expected
// numbers below follow from those figures. Layout tests read Ticks(), paint tests read pixels from
// Picture(), and rolling tests feed mouse calls straight to the ruler and look at the start value
// and the recorded events. Probe counts repaint requests, so the setter tests can tell which
// changes ask for one.
class Probe : public TRuler {
public:
    int repaints = 0;

protected:
    // Counts the request and does not pass it on to the base class.
    void Invalidate() override { ++repaints; }
};

// The main window's height ruler.
void HeightRuler(TRuler& r) {
    // MajorTick keeps its default, as it plays no part in the spacing of a vertical ruler.
    r.resize(29, 24);
    r.SetOrientation(orVert);
    r.SetUnitSize(25);
    r.SetStartValue(9.0);
    r.SetMinorTick(5);
    r.SetTickAlign(taBottomRight);
}

TEST(RulerTicks, WorkedExampleOfTheHeightRuler) {
    TRuler r;
    HeightRuler(r);
    const std::vector<TRulerTick> ticks = r.Ticks();
    // Every 2.5 pixels from -25 while the position is below 23.
    ASSERT_EQ(ticks.size(), 20u);
    // The layout starts one whole unit before the start value: index 0 is value 8 at -25 and index
    // 10 is value 9 at 0. The last tick is at 22.5; the next would fall on 25, past the limit.
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_DOUBLE_EQ(ticks[i].Pos, -25 + 2.5 * double(i)) << i;
        const TTickKind kind = i % 10 == 0 ? TTickKind::Big : i % 10 == 5 ? TTickKind::Middle : TTickKind::Small;
        EXPECT_EQ(ticks[i].Kind, kind) << i;
    }
    EXPECT_EQ(ticks[0].Value, 8);
    EXPECT_EQ(ticks[10].Value, 9);
    EXPECT_DOUBLE_EQ(ticks[15].Pos, 12.5);
}

TEST(RulerTicks, StartBetweenTicks) {
    TRuler r;
    HeightRuler(r);
    r.SetStartValue(9.04);
    const std::vector<TRulerTick> ticks = r.Ticks();
    ASSERT_GE(ticks.size(), 10u);
    // 0.04 units are 1 pixel, so value 9 moves to -1 and 8 to -26. The tick for 8 is left out and
    // the list opens with 8.1 at -23.5.
    EXPECT_NEAR(ticks[0].Pos, -23.5, 1e-9);
    // Index counts from the whole unit, not from the first tick listed, so the big tick is now at
    // list position 9.
    EXPECT_EQ(ticks[0].Index, 1);
    EXPECT_EQ(ticks[9].Kind, TTickKind::Big);
    EXPECT_NEAR(ticks[9].Pos, -1, 1e-9);
    EXPECT_EQ(ticks[9].Value, 9);
}

TEST(RulerTicks, MajorTickSpacesOnlyHorizontalRulers) {
    TRuler r;  // 200 x 16, 50 pixels per unit
    r.SetMajorTick(4);
    std::vector<TRulerTick> ticks = r.Ticks();
    ASSERT_GE(ticks.size(), 3u);
    // 50 pixels divided by 4 ticks.
    EXPECT_DOUBLE_EQ(ticks[1].Pos - ticks[0].Pos, 12.5);
    r.SetOrientation(orVert);
    r.resize(16, 200);
    ticks = r.Ticks();
    ASSERT_GE(ticks.size(), 3u);
    // Still a tenth of the 50-pixel unit, although MajorTick is 4.
    EXPECT_DOUBLE_EQ(ticks[1].Pos - ticks[0].Pos, 5.0);
}

TEST(RulerTicks, NoTicksWithoutASpacing) {
    // A zero tick count or unit size gives nothing to step by (and no endless loop).
    TRuler r;
    r.SetMajorTick(0);
    EXPECT_TRUE(r.Ticks().empty());
    // Restores a usable count, so the empty results below come from the unit size alone.
    r.SetMajorTick(10);
    r.SetUnitSize(0);
    EXPECT_TRUE(r.Ticks().empty());
    r.SetUnitSize(-5);
    EXPECT_TRUE(r.Ticks().empty());
    EXPECT_NO_THROW(r.Picture());
}

// Columns [from, 28] of row y hold the tick colour, column from - 1 the strip's.
void ExpectTick(const TBitmap& b, int y, int length) {
    for (int x = 28; x > 28 - length; --x) EXPECT_EQ(b.Pixel(x, y), clBlack) << x << "," << y;
    // The pixel just past the end must be background, which makes the length exact rather than a
    // minimum.
    EXPECT_EQ(b.Pixel(28 - length, y), clYellow) << 28 - length << "," << y;
}

TEST(RulerPaint, TickLengthsOfTheHeightRuler) {
    TRuler r;
    HeightRuler(r);
    r.OnTick = [](QObject*, std::string& text, double) { text.clear(); };  // no numbers over the ticks
    const TBitmap& b = r.Picture();
    // Lengths are percentages of the 29-pixel width with the fraction dropped: 45% is 13.05, so
    // 13; 35% gives 10 and 15% gives 4.
    ExpectTick(b, 0, 13);   // the unit tick of 9
    ExpectTick(b, 12, 10);  // 12.5 rounds to 12
    ExpectTick(b, 5, 4);
    ExpectTick(b, 22, 4);
    EXPECT_EQ(b.Pixel(28, 1), clYellow);  // between ticks
}

TEST(RulerPaint, HorizontalTicksGrowFromTheBottom) {
    TRuler r;  // 200 x 16: big 7, middle 5, small 2 pixels; the value 0 prints nothing with "#.#"
    const TBitmap& b = r.Picture();
    struct Case {
        int x, length;
    };
    // Ticks are 5 pixels apart here, so x = 0 and 50 are unit ticks, 25 is the middle one and 5 a
    // small one.
    for (const Case& c : {Case{0, 7}, Case{25, 5}, Case{5, 2}, Case{50, 7}}) {
        for (int y = 15; y > 15 - c.length; --y) EXPECT_EQ(b.Pixel(c.x, y), clBlack) << c.x << "," << y;
        EXPECT_EQ(b.Pixel(c.x, 15 - c.length), clYellow) << c.x;
    }
    r.SetTickAlign(taTopLeft);
    const TBitmap& top = r.Picture();
    for (int y = 0; y < 2; ++y) EXPECT_EQ(top.Pixel(5, y), clBlack);
    EXPECT_EQ(top.Pixel(5, 2), clYellow);
}

TEST(RulerPaint, OnTickRewritesEveryNumber) {
    TRuler r;
    HeightRuler(r);
    std::vector<double> values;
    std::vector<std::string> texts;
    r.OnTick = [&](QObject* sender, std::string& text, double value) {
        EXPECT_EQ(sender, &r);
        values.push_back(value);
        texts.push_back(text);
        text = "x";
    };
    r.Picture();
    // The handler runs once for each unit tick, including value 8, whose tick lies at -25, outside
    // the strip.
    EXPECT_EQ(values, (std::vector<double>{8, 9}));
    EXPECT_EQ(texts, (std::vector<std::string>{"8", "9"}));
}

TEST(RulerPaint, CursorMarkerOnlyWhenEnabled) {
    TRuler r;
    HeightRuler(r);
    r.OnTick = [](QObject*, std::string& text, double) { text.clear(); };
    r.SetCursor(9.4);  // ignored: the cursor is off
    EXPECT_EQ(r.Cursor(), 0);
    r.SetEnableCursor(true);
    r.SetCursor(9.4);  // 10 pixels below the start
    const TBitmap& b = r.Picture();
    // From the tick base (28) to half of the big tick's end (15 / 2 = 7), end excluded.
    for (int x = 8; x <= 28; ++x) EXPECT_EQ(b.Pixel(x, 10), clBlack) << x;
    EXPECT_EQ(b.Pixel(7, 10), clYellow);
}

TEST(RulerSetters, StoredValuesAndRepaints) {
    Probe r;
    r.SetStartValue(0);  // unchanged
    EXPECT_EQ(r.repaints, 0);
    r.SetStartValue(3);
    EXPECT_EQ(r.repaints, 1);
    r.SetFormating(r.Formating());  // stored without comparing
    EXPECT_EQ(r.repaints, 2);
    r.SetTickColor(clRed);  // a plain field
    r.SetRollEnabled(true);
    EXPECT_EQ(r.repaints, 2);
    // Negative counts and precisions are stored as 0.
    r.SetMinorTick(-3);
    r.SetMajorTick(-1);
    r.SetUnitPrecision(-7);
    EXPECT_EQ(r.MinorTick(), 0);
    EXPECT_EQ(r.MajorTick(), 0);
    EXPECT_EQ(r.UnitPrecision(), 0);
    r.SetEnableRepaint(false);
    // Taken after repainting is switched off, so the calls above do not affect the comparison.
    const int before = r.repaints;
    r.SetUnitSize(20);
    r.SetCaption("mm");
    EXPECT_EQ(r.repaints, before);
    EXPECT_EQ(r.UnitSize(), 20);
    r.SetEnableCursor(true);
    r.SetCursor(r.Cursor());  // always repaints, whatever EnableRepaint says
    // The single extra repaint belongs to SetCursor; SetEnableCursor adds none while repainting is
    // off.
    EXPECT_EQ(r.repaints, before + 1);
}

TEST(RulerSetters, Defaults) {
    TRuler r;
    EXPECT_EQ(r.width(), 200);
    EXPECT_EQ(r.height(), 16);
    EXPECT_EQ(r.Color(), 65535);
    EXPECT_EQ(r.Font().Name, "Tahoma");
    EXPECT_EQ(r.Font().Height, -9);
    EXPECT_EQ(r.Formating(), "#.#");
    EXPECT_EQ(r.UnitSize(), 50.0);
    EXPECT_EQ(r.UnitPrice(), 1.0);
    EXPECT_EQ(r.MinorTick(), 5);
    EXPECT_EQ(r.MajorTick(), 10);
    EXPECT_EQ(r.TickSizeBig(), 45);
    EXPECT_EQ(r.TickSizeMiddle(), 35);
    EXPECT_EQ(r.TickSizeSmall(), 15);
    // A limit has a value and a separate flag, so the default Max of 100 comes with its flag off.
    EXPECT_FALSE(r.RollLimits().MinValid);
    EXPECT_FALSE(r.RollLimits().MaxValid);
    EXPECT_EQ(r.RollLimits().Max, 100.0);
}

// A rolling height ruler that records its events.
struct Rolling : ::testing::Test {
    TRuler r;
    std::vector<std::pair<double, int>> scrolls;
    int moves = 0, clicks = 0;
    // Runs before each test, so every one starts at 9.0 with empty records.
    void SetUp() override {
        HeightRuler(r);
        r.SetRollEnabled(true);
        // The start arrives by reference and is only recorded here; a handler that assigns to it
        // changes the result.
        r.OnScroll = [this](QObject*, double& start, int leftPos) { scrolls.emplace_back(start, leftPos); };
        r.OnMouseMove = [this](QObject*, Qt::KeyboardModifiers, int, int) { ++moves; };
        r.OnClick = [this](QObject*) { ++clicks; };
    }
};

TEST_F(Rolling, ScaleFollowsThePointer) {
    r.MouseDown(Qt::LeftButton, {}, 3, 10);
    r.MouseMove({}, 3, 15);  // 5 pixels down: 0.2 units back
    EXPECT_DOUBLE_EQ(r.StartValue(), 8.8);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_DOUBLE_EQ(scrolls[0].first, 8.8);
    // The second argument is the new start in pixels: 8.8 * 25.
    EXPECT_EQ(scrolls[0].second, 220);
    r.MouseMove({}, 20, 15);  // across the strip only: no change, still a move
    EXPECT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(moves, 2);
    r.MouseUp(Qt::LeftButton, {}, 20, 15);
    // A click is reported on release even though the pointer was dragged in between.
    EXPECT_EQ(clicks, 1);
    r.MouseMove({}, 3, 30);  // no longer dragging
    EXPECT_EQ(moves, 2);
    EXPECT_DOUBLE_EQ(r.StartValue(), 8.8);
}

TEST_F(Rolling, StopsAtTheLowerLimit) {
    r.RollLimits().MinValid = true;
    r.RollLimits().Min = 0;
    r.SetStartValue(0.4);
    r.MouseDown(Qt::LeftButton, {}, 0, 0);
    // 10 pixels are 0.4 units, which uses up the whole start value.
    r.MouseMove({}, 0, 10);  // to 0 exactly
    r.MouseMove({}, 0, 40);  // further: held at 0, no scroll
    r.MouseMove({}, 0, 90);
    EXPECT_EQ(r.StartValue(), 0);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].first, 0);
    // Moves are reported even when the limit leaves the start unchanged.
    EXPECT_EQ(moves, 3);
}

TEST_F(Rolling, FarEndNeverPassesTheUpperLimit) {
    r.RollLimits().MaxValid = true;
    r.RollLimits().Max = 10;
    r.MouseDown(Qt::RightButton, {}, 0, 50);  // any button starts a drag
    // Unlimited, the start would reach 11. The 24-pixel strip shows 0.96 units, so 9.04 puts its
    // far end exactly on 10.
    r.MouseMove({}, 0, 0);  // 2 units forward, held at 10 - 24 / 25
    EXPECT_NEAR(r.StartValue(), 9.04, 1e-12);
    ASSERT_EQ(scrolls.size(), 1u);
    // 9.04 * 25, computed from the limited start.
    EXPECT_EQ(scrolls[0].second, 226);
}

TEST_F(Rolling, OnScrollMayReplaceTheStart) {
    r.OnScroll = [this](QObject*, double& start, int) {
        scrolls.emplace_back(start, 0);
        start = 3.0;
    };
    r.MouseDown(Qt::LeftButton, {}, 0, 0);
    r.MouseMove({}, 0, 25);
    EXPECT_EQ(r.StartValue(), 3.0);
    ASSERT_EQ(scrolls.size(), 1u);
    // The handler was offered 8.0, one unit back for 25 pixels, before it put 3.0 in its place.
    EXPECT_DOUBLE_EQ(scrolls[0].first, 8.0);
}

TEST_F(Rolling, NothingWithoutRolling) {
    r.SetRollEnabled(false);
    r.MouseDown(Qt::LeftButton, {}, 0, 0);
    r.MouseMove({}, 0, 25);
    r.MouseUp(Qt::LeftButton, {}, 0, 25);
    EXPECT_EQ(r.StartValue(), 9.0);
    EXPECT_TRUE(scrolls.empty());
    // With rolling off, the move and click events are silent too, not just the scroll.
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
