/*
 * Checks the dither engines against index patterns worked out by hand, and looks at the error
 * buffers behind them. An engine finds an index through its lookup, spreads the difference between
 * wanted and found colour over pixels still to come, and moves its own column. The caller ends a
 * row with StartNextRow, which reverses the direction. Black and white give large errors to
 * follow; web colours give none.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gif/reduce/color_lookup.h"
#include "gif/reduce/dither_engines.h"
#include "gif/reduce/reduce.h"
#include "common/reduce_test_util.h"

using namespace tabulon;
using platform::RGB;
using platform::TBitmap;
using platform::TPixelFormat;
using Rows = std::vector<std::vector<int>>;

namespace {

// Runs an engine over grey rows the way the driver walks them.
Rows Dither(TDitherEngine& engine, const Rows& grey) {
    Rows out(grey.size(), std::vector<int>(grey[0].size(), -1));
    const int width = int(grey[0].size());
    for (size_t y = 0; y < grey.size(); ++y) {
        uint8_t r, g, b;
        // The engine owns the position, so x is read back after each pixel. A row ends at width
        // when going right and at -1 when going left. Results are stored by column, so expected
        // rows read left to right even where the engine walked backwards.
        for (int x = engine.CurrentColumn; x >= 0 && x < width; x = engine.CurrentColumn) {
            const uint8_t v = uint8_t(grey[y][size_t(x)]);
            out[y][size_t(x)] = engine.DitherPixel(v, v, v, r, g, b);
        }
        engine.StartNextRow();
    }
    return out;
}

struct HandCase {
    const char* name;
    TDitherKind kind;
    Rows grey;
    Rows expected;
};

// Two rows of a grey gradient against black and white. The first row carries the error to the
// right, the second row walks back from the right over the errors from above.
TEST(DitherEngines, FirstTwoRowsOfAGradientAsWorkedByHand) {
    const Rows ramp = {{100, 120, 140, 160, 180}, {110, 130, 150, 170, 90}};
    // Floyd-Steinberg, row 0: 40 turns black and passes on 7/16 of its error, 18 after rounding.
    // 90 + 18 = 108 is black too and passes on 47, which takes 250 past 255. Nothing is left for
    // 190, which turns white by itself.
    const HandCase cases[] = {
        // x2 of row 0 clamps to 255: its zero error still moves the below values along.
        {"floyd-steinberg",
         TDitherKind::FloydSteinberg,
         {{40, 90, 250, 190}, {60, 110, 160, 210}},
         {{0, 0, 1, 1}, {0, 1, 0, 1}}},
        {"stucki", TDitherKind::Stucki, ramp, {{0, 1, 1, 0, 1}, {0, 1, 0, 1, 0}}},
        {"sierra", TDitherKind::Sierra, ramp, {{0, 1, 1, 1, 1}, {0, 1, 0, 0, 0}}},
        {"jarvis", TDitherKind::Jarvis, ramp, {{0, 1, 1, 1, 1}, {1, 0, 0, 1, 0}}},
        {"stevenson-arce", TDitherKind::StevensonArce, ramp, {{0, 0, 1, 1, 1}, {0, 0, 1, 1, 0}}},
        {"burkes", TDitherKind::Burkes, ramp, {{0, 1, 0, 1, 1}, {1, 0, 1, 1, 0}}},
        {"none", TDitherKind::None, ramp, {{0, 0, 1, 1, 1}, {0, 1, 1, 1, 0}}},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMonochromeLookup lookup;
        const auto engine = MakeDitherEngine(c.kind, int(c.grey[0].size()), &lookup);
        ASSERT_TRUE(engine);
        EXPECT_EQ(Dither(*engine, c.grey), c.expected);
    }
}

TEST(DitherEngines, FloydSteinbergZeroErrorShiftsTheBelowValues) {
    TMonochromeLookup lookup;
    TFloydSteinbergDitherer engine(4, &lookup);
    uint8_t r, g, b;
    engine.DitherPixel(40, 40, 40, r, g, b);  // error 40
    for (const auto& ch : engine.Channels) {
        // The fields hold sixteenths of the error: 3 * 40 for below and behind, 5 * 40 for
        // straight below, 1 * 40 for below and ahead, and 7 * 40 for the next pixel.
        EXPECT_EQ(ch.Row[0], 120);
        EXPECT_EQ(ch.BelowBehind, 200);
        EXPECT_EQ(ch.Below, 40);
        EXPECT_EQ(ch.Running, 280);
    }
    engine.DitherPixel(255, 255, 255, r, g, b);  // 255 + 18 clamps to white: error 0
    EXPECT_EQ(engine.Cursor, 2);
    for (const auto& ch : engine.Channels) {
        // Error 0 adds nothing, yet the stored values still move on one place: 200 into the row
        // and 40 into BelowBehind. Without this step earlier errors would end up under the wrong
        // columns.
        EXPECT_EQ(ch.Row[1], 200);
        EXPECT_EQ(ch.BelowBehind, 40);
        EXPECT_EQ(ch.Below, 0);
        EXPECT_EQ(ch.Running, 0);
    }
    engine.AdvanceColumn();  // a skipped pixel moves the column only
    EXPECT_EQ(engine.CurrentColumn, 3);
    EXPECT_EQ(engine.Cursor, 2);
    engine.StartNextRow();
    // Ending the row writes the value still held in BelowBehind to the row and clears the field,
    // so that share is not lost and does not leak into the new row.
    EXPECT_EQ(engine.Channels[0].Row[2], 40);
    EXPECT_EQ(engine.Cursor, 5);
    EXPECT_EQ(engine.CurrentColumn, 3);
    EXPECT_EQ(engine.Channels[1].BelowBehind, 0);
}

// A picture made only of web colours has no error to spread: every kind gives each pixel the
// index of its own colour, 36 red + 6 green + blue levels.
TEST(DitherEngines, WebColoursGiveThePlainEnginesIndices) {
    // Level l is stored as 51 * l, and (51 * l + 3) / 51 gives l back, so wanted and found colours
    // match. At x = 4, y = 1 the levels are 5, 3 and 3, index 180 + 18 + 3 = 201.
    auto level = [](int x, int y) { return std::array<int, 3>{(x + y) % 6, (x * 5 + y) % 6, (y * 2 + x / 3) % 6}; };
    auto web = [&](int x, int y) {
        const auto l = level(x, y);
        return RGB(uint8_t(51 * l[0]), uint8_t(51 * l[1]), uint8_t(51 * l[2]));
    };
    TBitmap plainSource = test_util::MakePicture(17, 11, TPixelFormat::pf24bit, web);
    const auto plain = ReduceBitmapColors(plainSource, TColorReduction::Web216, TDitherKind::None, 8, nullptr);
    for (int k = int(TDitherKind::FloydSteinberg); k <= int(TDitherKind::Burkes); ++k) {
        const auto kind = TDitherKind(k);
        SCOPED_TRACE(k);
        TBitmap source = test_util::MakePicture(17, 11, TPixelFormat::pf24bit, web);
        const auto result = ReduceBitmapColors(source, TColorReduction::Web216, kind, 8, nullptr);
        ASSERT_EQ(result->Height(), 11);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 17; ++x) {
                const auto l = level(x, y);
                EXPECT_EQ(test_util::IndexAt(*result, x, y), l[0] * 36 + l[1] * 6 + l[2]) << x << "," << y;
            }
    }
}

// One pixel per row: every row reverses the direction and the kernels' side taps land in the
// padding, so only the taps straight below reach the next rows.
TEST(DitherEngines, OnePixelWideRowsAlternateAndStayInsideTheirRows) {
    const Rows column = {{100}, {120}, {140}, {160}, {180}, {200}, {90}};
    const struct {
        TDitherKind kind;
        std::vector<int> expected;  // -1: not checked
    } cases[] = {
        {TDitherKind::FloydSteinberg, {0, 0, 1, 1, 1, 1, 0}}, {TDitherKind::Stucki, {0, 1, 1, 0, 1, 1, 0}},
        {TDitherKind::Sierra, {0, 1, 1, 1, 1, 1, 0}},         {TDitherKind::Jarvis, {0, 1, 1, 1, 1, 1, 0}},
        {TDitherKind::StevensonArce, {0, 0, 1, 1, 1, 1, 0}},  {TDitherKind::Burkes, {0, 1, 0, 1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TMonochromeLookup lookup;
        const auto engine = MakeDitherEngine(c.kind, 1, &lookup);
        std::vector<int> got;
        for (size_t y = 0; y < column.size(); ++y) {
            EXPECT_EQ(engine->ScanDirection, y % 2 ? -1 : 1);
            // In a single column the first and last pixel are the same, so both directions start
            // at 0. After the pixel the column is 1 or -1, outside the row either way.
            EXPECT_EQ(engine->CurrentColumn, 0);
            uint8_t r, g, b;
            const uint8_t v = uint8_t(column[y][0]);
            got.push_back(engine->DitherPixel(v, v, v, r, g, b));
            EXPECT_EQ(engine->CurrentColumn, engine->ScanDirection);
            engine->StartNextRow();
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(DitherEngines, CursorsStartWherePixelZeroOrTheLastPixelUsesItsEntry) {
    TMonochromeLookup lookup;
    const int width = 6;
    TStuckiDitherer stucki(width, &lookup);
    TSteveArcheDitherer steve(width, &lookup);
    TBurkesDitherer burkes(width, &lookup);
    TFloydSteinbergDitherer floyd(width, &lookup);
    // With stucki and burkes, pixel x belongs to entry x + 2, and with steve to x + 3, so the last
    // pixel, 5, starts at 7 or 8. The floyd cursor has no such fixed offset: it starts at 0 going
    // right and at 7 going left.
    EXPECT_EQ(stucki.Cursor, 2);
    EXPECT_EQ(steve.Cursor, 3);
    EXPECT_EQ(burkes.Cursor, 2);
    EXPECT_EQ(floyd.Cursor, 0);
    for (TDitherEngine* e : std::initializer_list<TDitherEngine*>{&stucki, &steve, &burkes, &floyd}) e->StartNextRow();
    EXPECT_EQ(stucki.Cursor, width + 1);
    EXPECT_EQ(stucki.DoubleStep, -2);
    EXPECT_EQ(steve.Cursor, width + 2);
    EXPECT_EQ(steve.TripleStep, -3);
    EXPECT_EQ(burkes.Cursor, width + 1);
    EXPECT_EQ(floyd.Cursor, width + 1);
}

TEST(DitherEngines, KindsAboveSixHaveNoEngine) {
    TMonochromeLookup lookup;
    // An unknown kind gives a null engine, so a caller has to test the pointer before using it.
    EXPECT_EQ(MakeDitherEngine(TDitherKind(7), 4, &lookup), nullptr);
    EXPECT_EQ(MakeDitherEngine(TDitherKind(255), 4, &lookup), nullptr);
}

}  // namespace
