// The drawing tools in a pane: the kind table, creation from screen points, conversions and
// rescaling, upkeep when bars leave, hit tests and their distances, selection handles and the
// drawing of the kinds as calls on a recording context.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartEngineEx/tools/CTrendInfo.h"
#include "platform/ui/RecordingContext.h"

namespace trend_tools_test {

using platform::ui::LineCall;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;

// One measurer serves the whole run. It is built on the first call and lives until the program
// ends, so a context may go on using the reference for as long as a test lasts.
const platform::ui::FixedPitchMeasurer& Measure() {
    static const platform::ui::FixedPitchMeasurer measurer(7, 14);
    return measurer;
}

// Twenty daily bars, 2024-01-01 (bar 0) to 2024-01-20 (bar 19), in a pane whose plot is
// (80, 20)-(680, 300) in client coordinates: 30 pixels per bar, values 100.00 to 200.00 stored
// at multiplier 100 over 280 rows.
struct ToolPane {
    // The pane holds raw pointers to options and axis. Members are destroyed in reverse order, so
    // declaring pane last makes it go first, while both still exist. A copy of a ToolPane would
    // keep pointing into the original, so each test builds its own.
    CProperties options;
    CTimeDataCell axis;
    CRegionCanvas pane;
    static constexpr int32_t kStart = 0;
    static constexpr int32_t kEnd = 19;
    static constexpr float kXScale = 30.0f;

    ToolPane() {
        std::vector<int32_t> dates;
        // Dates go in newest first, from 20240120 down to 20240101, yet bar 0 is the oldest day. A
        // tool placed on bar 3 therefore reads 2024-01-04.
        for (int32_t day = 20; day >= 1; --day)
            dates.push_back(20240100 + day);
        axis.AddData(dates.data(), 20, 1, 20);
        axis.SetTimeKind(2);
        options.m_pMainTimeData = &axis;
        pane.m_pProperties = &options;
        pane.m_pMainTimeData = &axis;
        pane.SetRegionRect({80, 0, 680, 303});
        // The maximum, minimum and scale must be changed together. A stored value v lands on row
        // 20 + (20000 - v) * 0.028, so 150.00, stored as 15000, gives 20 + 140 = 160, the row most
        // tests use.
        pane.m_lMaxR = 20000;
        pane.m_lMinR = 10000;
        pane.m_fYScaleR = 280.0f / 10000.0f;
        pane.m_nMaskR = 100;
        pane.m_nValidPointR = 2;
        pane.m_bScaleSetR = 1;
        // This must equal the scale handed to AddTrendInfo and HitTestTrend, or a tool would be
        // drawn at a different x from the one where it is placed and hit.
        pane.m_fDrawXScale = kXScale;
    }
    // The client x of a bar's centre.
    static int32_t X(int32_t bar) { return 80 + static_cast<int32_t>((bar + 0.5f) * kXScale); }
    // Places a tool as a mouse would, from client points, with all twenty bars visible. The result
    // is nullptr when the points are refused. Two-point kinds leave c at its default. Bar centres
    // come from X: bar 2 is at 80 + 75 = 155 and bar 8 at 80 + 255 = 335.
    CTrend::TrendPos Add(int32_t kind, Point a, Point b, Point c = {0, 0}) {
        return pane.AddTrendInfo(a.x, a.y, b.x, b.y, c.x, c.y, kind, kStart, kEnd, kXScale, 0, 0,
                                 nullptr, -1);
    }
};

TEST(TrendRecordsTest, ANeverPlacedRecordHasNoKindAndNoPoints) {
    // A default-built record must be recognisable as empty by its sentinels, because IsPlacedTrend
    // and the loops over tools rely on them.
    const CTrendInfo info;
    EXPECT_EQ(info.kind, -1);
    EXPECT_FALSE(IsPlacedTrend(info));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info.barIndex[i], -99999999);
        EXPECT_EQ(info.price[i], -1);
        EXPECT_TRUE(info.dateTime[i].empty());
    }
    EXPECT_EQ(info.attribute.colour, 0x000000FFu);
    EXPECT_EQ(info.gannLineMask, -1);
    CTrendInfo copy = info;
    // Copying a record onto itself must return the same object and leave its contents whole, which
    // the comparison with the untouched original confirms.
    EXPECT_EQ(&copy.CopyTrendInfo(copy), &copy);
    EXPECT_EQ(copy, info);
}

TEST(TrendRecordsTest, CommandsSelectTheirKinds) {
    struct Case {
        int32_t command;
        int32_t kind;
    };
    // The last two rows are command numbers just outside the table, 32785 below and 32813 above.
    // They must give -1 and not a neighbouring kind.
    const Case cases[] = {{32786, 1},  {32790, 5},  {32798, 15}, {32799, 23},
                          {32802, 26}, {32808, 22}, {32809, 7},  {32810, 6},
                          {32811, 16}, {32812, 27}, {32785, -1}, {32813, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(trendkind::KindFromCommand(c.command), c.kind) << c.command;
        // Rows with kind -1 are left out of the reverse lookup, since there is no kind to turn
        // back into a command.
        if (c.kind > 0) {
            EXPECT_EQ(trendkind::CommandFromKind(c.kind), c.command);
        }
    }
    // Kinds 28 and 29 have no command of their own. The reverse lookup says so with 0, whereas the
    // forward lookup reports a failure with -1.
    EXPECT_EQ(trendkind::CommandFromKind(28), 0);
    EXPECT_EQ(trendkind::CommandFromKind(29), 0);
}

TEST(TrendRecordsTest, AnUnplacedRecordIsSkippedByHitTestAndDrawing) {
    ToolPane t;
    auto info = std::make_unique<CTrendInfo>();
    // The points are valid and the mouse below sits right on the first one: bar 2, value 15000,
    // row 160. So the missing kind is the one reason for the tool to be passed over.
    info->barIndex = {2, 5, 0};
    info->price = {15000, 15000, 0};
    t.pane.AppendTrend(std::move(info));
    // Starting from 7 proves that the hit test writes the part even when it finds nothing, so
    // callers need not reset it.
    int32_t part = 7;
    EXPECT_EQ(t.pane.HitTestTrend(ToolPane::X(2), 160, 0, 19, 30.0f, &part, 0), nullptr);
    EXPECT_EQ(part, -1);
    RecordingContext dc({0, 0, 800, 400}, Measure());
    t.pane.DrawTrend(dc, 0, 19, 30.0f, 0, nullptr);
    EXPECT_TRUE(dc.calls().empty()) << dc.dump();
}

TEST(TrendCreationTest, PointsMustLieOnBars) {
    ToolPane t;
    const int32_t y = 160;
    // A release right of the newest bar creates nothing.
    EXPECT_EQ(t.Add(2, {ToolPane::X(3), y}, {ToolPane::X(19) + 40, y}), nullptr);
    EXPECT_EQ(t.pane.GetTrendCount(), 0);
    // A pitchfork's third point may lie left of the oldest bar, not right of the newest.
    CTrend::TrendPos fork =
        t.Add(15, {ToolPane::X(3), y}, {ToolPane::X(6), y - 40}, {ToolPane::X(0) - 60, y + 20});
    // The third point is at x 95 - 60 = 35, which is 45 pixels or one and a half bars left of the
    // plot. Its index therefore comes out negative instead of being clamped to bar 0.
    ASSERT_NE(fork, nullptr);
    EXPECT_LT(fork->barIndex[2], 0);
    EXPECT_EQ(fork->dateTime[0], "20240104000000");
    EXPECT_EQ(t.Add(15, {ToolPane::X(3), y}, {ToolPane::X(6), y}, {ToolPane::X(19) + 60, y}),
              nullptr);
    // A placed line takes the pane's multiplier and format and the canvas-wide style.
    COLORREF colour = 0x00123456;
    int32_t width = 3;
    int32_t style = 2;
    // The pane takes the addresses of these variables, not their values, so they must stay alive
    // while tools are being added.
    t.pane.m_pCurTrendColor = &colour;
    t.pane.m_pCurTrendWidth = &width;
    t.pane.m_pCurTrendStyle = &style;
    CTrend::TrendPos line = t.Add(1, {ToolPane::X(2), 160}, {ToolPane::X(8), 60});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->barIndex[0], 2);
    EXPECT_EQ(line->barIndex[1], 8);
    EXPECT_EQ(line->valueMultiplier, 100);
    EXPECT_EQ(line->valueFormat, 2);
    EXPECT_EQ(line->attribute.colour, colour);
    EXPECT_EQ(line->attribute.width, 3);
    EXPECT_EQ(line->attribute.penStyle, 2);
    // A line uses two points, so the third date stays empty.
    EXPECT_TRUE(line->dateTime[2].empty());
    // The fork and the line are counted. The two refused placements must not have left half-built
    // records in the list.
    EXPECT_EQ(t.pane.GetTrendCount(), 2);
}

TEST(TrendConvertTest, APriceStoredAtOneMultiplierIsRescaledToThePanes) {
    ToolPane t;
    const Rect rect = t.pane.GetRealRegionRect();
    // Stored at multiplier 100 (150.00 as 15000), drawn where the pane counts in 1000ths.
    t.pane.m_nMaskR = 1000;
    t.pane.m_lMaxR = 200000;
    t.pane.m_lMinR = 100000;
    // The scale shrinks with the multiplier: 280 rows over 100000 units is 0.0028. The stored
    // 15000 becomes 15000 * 1000 / 100 = 150000, and (200000 - 150000) * 0.0028 = 140 rows below
    // 20 gives row 160 again.
    t.pane.m_fYScaleR = 280.0f / 100000.0f;
    const Point scaled = t.pane.GetPointFromIndex(4, 15000, 100, rect, 0, 19, 30.0f);
    const Point direct = t.pane.GetPointFromIndex(4, 150000, 1000, rect, 0, 19, 30.0f);
    EXPECT_EQ(scaled, direct);
    EXPECT_EQ(scaled.y, 160);
    // x left or right of the pane clamps to the visible range only without a layout; with the
    // uniform layout it keeps counting bars.
    EXPECT_EQ(t.pane.GetIndexFromX(80 + 30 * 5 + 2, 0, 19, 30.0f, 0), 5);
    // (700 - 80) / 30 lies in bar 20, one past the newest bar 19, so there is no date to return
    // and the text is empty.
    EXPECT_TRUE(t.pane.GetDateTimeFromX(700, 0, 19, 30.0f, 0).empty());
    EXPECT_EQ(t.pane.GetDateTimeFromX(81, 0, 19, 30.0f, 0), "20240101000000");
}

TEST(TrendConvertTest, DroppedBarsShiftToolsAndRemoveThoseThatLeft) {
    ToolPane t;
    // Appends a record directly, without the checks made for mouse points, so that bar indices can
    // be chosen freely.
    auto tool = [&](int32_t kind, int32_t a, int32_t b) {
        auto info = std::make_unique<CTrendInfo>();
        info->kind = kind;
        info->barIndex = {a, b, kNoBarIndex};
        return t.pane.AppendTrend(std::move(info));
    };
    tool(2, 3, 4);
    // This position is used again after an earlier tool has been removed, so removing one entry
    // must leave positions of the others valid.
    CTrend::TrendPos stays = tool(2, 3, 7);
    CTrend::TrendPos flat = tool(3, 1, 1);
    // Five bars leave on the left, so indices drop by 5. The first tool goes from 3 and 4 to -2
    // and -1, wholly before bar 0, and is removed. The second goes from 3 and 7 to -2 and 2 and
    // stays, because one end is still on a bar.
    t.pane.ShiftTrendIndex(5);
    ASSERT_EQ(t.pane.GetTrendCount(), 2);
    EXPECT_EQ(stays->barIndex[0], -2);
    EXPECT_EQ(stays->barIndex[1], 2);
    EXPECT_EQ(flat->barIndex[0], 1);  // horizontal lines keep their bars
}

TEST(TrendConvertTest, RemovingAPaneRemovesEveryToolBoundToIt) {
    CTrend holder;
    CRegionCanvas gone;
    CRegionCanvas kept;
    // The pane to remove comes before and after the kept one, so the removal has to continue past
    // a tool that does not match. Panes are told apart by address.
    for (CRegionCanvas* pane : {&gone, &kept, &gone}) {
        auto info = std::make_unique<CTrendInfo>();
        info->kind = trendkind::kCrossMarker;
        info->otherPane = pane;
        holder.AppendTrend(std::move(info));
    }
    EXPECT_EQ(holder.RemoveTrendOfRegion(&gone), 2);
    // This must stop the test on a wrong count, since front() on an empty list is undefined.
    ASSERT_EQ(holder.GetTrendCount(), 1);
    EXPECT_EQ(holder.GetTrendList().front()->otherPane, &kept);
}

TEST(TrendConvertTest, ANullPositionChangesNothing) {
    ToolPane t;
    ASSERT_NE(t.Add(1, {ToolPane::X(2), 160}, {ToolPane::X(8), 60}), nullptr);
    // A copy by value, so the comparison at the end would show any field that a call with a null
    // position had altered.
    const CTrendInfo before = *t.pane.GetTrendList().front();
    RecordingContext dc({0, 0, 800, 400}, Measure());
    EXPECT_EQ(t.pane.ToggleTrendSelect(dc, nullptr, 0, 19, 30.0f), nullptr);
    EXPECT_EQ(t.pane.ModifyTrendInfo(nullptr, {1, 1}, {2, 2}, {3, 3}, 1, 0, 19, 30.0f, 0), 0);
    EXPECT_EQ(t.pane.RemoveTrend(nullptr), 0);
    Point p1, p2, p3;
    int32_t kind = 0;
    EXPECT_EQ(t.pane.GetTrendPoints(nullptr, 0, 19, 30.0f, p1, p2, p3, kind), nullptr);
    EXPECT_TRUE(dc.calls().empty());
    EXPECT_EQ(t.pane.GetTrendCount(), 1);
    EXPECT_EQ(*t.pane.GetTrendList().front(), before);
}

// Distances are computed from plain pixel coordinates by a static function, so no pane is needed.
// In these rows 100 is the answer for a mouse out of the figure's reach, and smaller numbers count
// as closer.
TEST(TrendHitTest, DistancesByKind) {
    struct Case {
        int32_t kind;
        Point mouse;
        Point a, b;
        int32_t distance;
    };
    // The straight segment's box is widened by 2 pixels: x 98 is inside and 97 is not, row 152 is
    // inside and 153 is not. For kind 2, a mouse 50 pixels above the diagonal is 50 / 1.414 = 35.4
    // away, cut to 35. Kinds 4 and 3 measure to point 2: |96 - 100| and |104 - 100| both give 4,
    // while point 1 at 0 would be far off.
    const Case cases[] = {
        // A vertical straight segment answers the smallest int in its widened box, far outside.
        {1, {101, 150}, {100, 100}, {100, 200}, -2147483647 - 1},
        {1, {98, 199}, {100, 100}, {100, 200}, -2147483647 - 1},
        {1, {97, 150}, {100, 100}, {100, 200}, 100},
        {1, {150, 152}, {100, 150}, {200, 150}, 2},
        {1, {150, 153}, {100, 150}, {200, 150}, 100},
        {2, {150, 100}, {100, 100}, {200, 200}, 35},
        {23, {150, 150}, {100, 100}, {200, 200}, 0},
        {5, {90, 150}, {100, 100}, {200, 200}, 100},
        {22, {150, 126}, {100, 100}, {200, 200}, 4},  // the first quarter line at 125
        {22, {150, 138}, {100, 100}, {200, 200}, 100},
        {22, {203, 150}, {100, 100}, {200, 200}, 100},
        {21, {150, 134}, {100, 100}, {200, 200}, 4},  // top + 33
        {21, {150, 150}, {100, 100}, {200, 200}, 4},  // the middle line
        {7, {150, 101}, {100, 100}, {200, 100}, 4},
        {7, {150, 102}, {100, 100}, {200, 100}, 100},
        {10, {0, 160}, {100, 100}, {200, 200}, 10},
        {12, {100, 100}, {100, 100}, {200, 200}, 100},
        {4, {96, 0}, {0, 0}, {100, 100}, 4},
        {3, {0, 104}, {0, 0}, {100, 100}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            CTrend::GetTrendDistance(c.mouse.x, c.mouse.y, c.a.x, c.a.y, c.b.x, c.b.y, c.kind),
            c.distance)
            << "kind " << c.kind << " at " << c.mouse.x << "," << c.mouse.y;
    }
}

TEST(TrendHitTest, OldestToolWinsExceptAPitchforkHitByATine) {
    ToolPane t;
    const Point a{ToolPane::X(2), 160};
    const Point b{ToolPane::X(8), 160};
    CTrend::TrendPos first = t.Add(1, a, b);
    // A second line on exactly the same points, so that age alone can decide which of the two is
    // found.
    t.Add(1, a, b);
    // The part is 0 for the body of a tool, 1 to 3 for one of its points and -1 for a miss.
    int32_t part = -5;
    const Point middle{ToolPane::X(5), 161};
    EXPECT_EQ(t.pane.HitTestTrend(middle.x, middle.y, 0, 19, 30.0f, &part, 0), first);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(t.pane.HitTestTrend(a.x + 1, a.y, 0, 19, 30.0f, &part, 0), first);
    EXPECT_EQ(part, 1);

    // The fork's points 2 and 3 are at rows 100 and 220 on the same bar. Their middle is row 160,
    // level with point 1, which is why the middle tine is flat and a later line can lie on it.
    ToolPane u;
    CTrend::TrendPos fork =
        u.Add(15, {ToolPane::X(2), 160}, {ToolPane::X(6), 100}, {ToolPane::X(6), 220});
    ASSERT_NE(fork, nullptr);
    // The pivot's tine runs flat from point 1: a tool created later on it wins.
    CTrend::TrendPos later = u.Add(1, {ToolPane::X(10), 160}, {ToolPane::X(14), 160});
    EXPECT_EQ(u.pane.HitTestTrend(ToolPane::X(12), 161, 0, 19, 30.0f, &part, 0), later);
    // Alone on the tine, the pitchfork is the answer.
    EXPECT_EQ(u.pane.HitTestTrend(ToolPane::X(8), 161, 0, 19, 30.0f, &part, 0), fork);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(u.pane.HitTestTrend(ToolPane::X(6), 220, 0, 19, 30.0f, &part, 0), fork);
    // Hitting a point itself reports its number, here 3, unlike the tine, which reports the body.
    EXPECT_EQ(part, 3);
}

TEST(TrendHitTest, AHorizontalLineIsHitWithinFourPixelsAnywhereInThePane) {
    ToolPane t;
    CTrend::TrendPos line = t.Add(3, {ToolPane::X(4), 160}, {ToolPane::X(5), 160});
    ASSERT_NE(line, nullptr);
    int32_t part = -1;
    // X(18) is 635, far right of both placing points at 215 and 245, so the row alone decides.
    // Rows 156 to 164 are within 4 of 160, and 165 is just outside.
    EXPECT_EQ(t.pane.HitTestTrend(ToolPane::X(18), 164, 0, 19, 30.0f, &part, 0), line);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(t.pane.HitTestTrend(ToolPane::X(0), 156, 0, 19, 30.0f, &part, 0), line);
    EXPECT_EQ(t.pane.HitTestTrend(ToolPane::X(18), 165, 0, 19, 30.0f, &part, 0), nullptr);
    EXPECT_EQ(part, -1);
    // Its point 2 moves the whole line.
    EXPECT_EQ(t.pane.HitTestTrend(ToolPane::X(5), 160, 0, 19, 30.0f, &part, 0), line);
    EXPECT_EQ(part, 0);
}

TEST(TrendHitTest, SelectingTwiceDrawsTheSameXorHandlesAndRestoresTheFlag) {
    ToolPane t;
    CTrend::TrendPos line = t.Add(1, {ToolPane::X(2), 160}, {ToolPane::X(8), 60});
    RecordingContext first({0, 0, 800, 400}, Measure());
    // The first context records one toggle and the second records the next two, so the flag runs
    // from -1 to 0, then 1, then 0.
    RecordingContext second({0, 0, 800, 400}, Measure());
    t.pane.ToggleTrendSelect(first, line, 0, 19, 30.0f);
    EXPECT_EQ(line->selected, 0);  // from the construction value -1
    t.pane.ToggleTrendSelect(second, line, 0, 19, 30.0f);
    EXPECT_EQ(line->selected, 1);
    t.pane.ToggleTrendSelect(second, line, 0, 19, 30.0f);
    EXPECT_EQ(line->selected, 0);
    const std::vector<LineCall> once = first.callsOf<LineCall>();
    const std::vector<LineCall> twice = second.callsOf<LineCall>();
    // Two points with four runs each make 8 lines. Both sizes have to hold before the second list
    // is split at its eighth entry below.
    ASSERT_EQ(once.size(), 8u) << first.dump();
    ASSERT_EQ(twice.size(), 16u);
    // The second toggle draws exactly what the first did, so XOR removes it again.
    EXPECT_EQ(once, std::vector<LineCall>(twice.begin(), twice.begin() + 8));
    EXPECT_EQ(once, std::vector<LineCall>(twice.begin() + 8, twice.end()));
    // Drawing the same pixels again erases them only in XOR mode, so a single call in another mode
    // would leave a mark behind.
    for (const platform::ui::RecordedCall& call : first.calls()) {
        EXPECT_EQ(call.rasterOp, platform::ui::RasterOp::XorPen);
    }
}

TEST(TrendDrawTest, RubberBandsAreOneXorPassInTheirColour) {
    ToolPane t;
    // The ground takes part in the pen colour. Red 0x000000FF mixed evenly with white is
    // 0x007F7FFF, and its complement is 0x00808000.
    t.pane.m_crTrendBack = 0x00FFFFFF;
    RecordingContext dc({0, 0, 800, 400}, Measure());
    t.pane.DrawTrendByKind(dc, {20, 50}, {200, 150}, {0, 0}, 1, 2, 0, nullptr, nullptr, nullptr);
    std::vector<LineCall> lines = dc.callsOf<LineCall>();
    // Guards the access to lines[0] below, which would be undefined if nothing had been drawn.
    ASSERT_GE(lines.size(), 1u);
    // The figure once, then the handles of its two points (four runs each).
    EXPECT_EQ(lines.size(), 9u) << dc.dump();
    EXPECT_EQ(lines[0].pen.style, platform::ui::PenStyle::Dot);
    EXPECT_EQ(lines[0].pen.width, 1);
    // The complement of the even mix of red and white.
    EXPECT_EQ(lines[0].pen.color & 0x00FFFFFFu, 0x00808000u);
}

TEST(TrendDrawTest, FlatTrendLineAboveTheBandAndGannFanWithoutUnit) {
    ToolPane t;
    RecordingContext dc({0, 0, 800, 400}, Measure());
    CTrendInfo info;
    info.kind = 2;
    // Pane bitmap: the band's top T is 20 - 20 = 0; a flat line at -30 is above it.
    t.pane.DrawTrendByKind(dc, {50, -30}, {120, -30}, {0, 0}, 2, 0, 0, &info, nullptr, nullptr);
    const std::vector<LineCall> lines = dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 1u) << dc.dump();
    EXPECT_EQ(lines[0].from, (Point{50, -30}));
    EXPECT_EQ(lines[0].to.y, -30);
    // Point 2 gives just the direction: the line runs on past x 120 to the drawing limit.
    EXPECT_EQ(lines[0].to.x, t.pane.TrendDrawLimit());

    RecordingContext fan({0, 0, 800, 400}, Measure());
    CTrendInfo gann;
    gann.kind = 12;
    // A price per bar of 0 gives the fan no slope to work with, so it draws nothing.
    gann.gannPricePerBar = 0;
    t.pane.DrawTrendByKind(fan, {0, 0}, {100, 200}, {0, 0}, 12, 0, 0, &gann, nullptr, nullptr);
    EXPECT_TRUE(fan.callsOf<LineCall>().empty()) << fan.dump();
    gann.gannPricePerBar = 1000;
    // The mask picks the fan's lines bit by bit. 0x10 has one bit set, hence one line, whereas the
    // construction value -1 has them all set.
    gann.gannLineMask = 0x10;
    // The same context is reused. The count of 1 below holds because the first call added no lines
    // to it.
    t.pane.DrawTrendByKind(fan, {0, 0}, {100, 200}, {0, 0}, 12, 0, 0, &gann, nullptr, nullptr);
    EXPECT_EQ(fan.callsOf<LineCall>().size(), 1u) << fan.dump();
}

TEST(TrendDrawTest, FibonacciRetracementLevelsAreMeasuredFromTheRightPoint) {
    ToolPane t;
    RecordingContext dc({0, 0, 800, 400}, Measure());
    CTrendInfo info;
    info.kind = 10;
    // Point 1 (left) low at 200, point 2 (right) high at 100: the height is 100.
    t.pane.DrawTrendByKind(dc, {100, 200}, {300, 100}, {0, 0}, 10, 0, 0, &info, nullptr, nullptr);
    std::vector<int32_t> rows;
    for (const LineCall& line : dc.callsOf<LineCall>()) {
        // Keeps level lines and leaves out any slanting one, such as a line joining the two
        // points. The rows stay in drawing order, which the comparison also checks.
        if (line.from.y == line.to.y)
            rows.push_back(line.from.y);
    }
    // The two end lines, then 23.6 % from point 2 toward point 1 ... 423.6 % beyond point 1.
    const std::vector<int32_t> expected = {100, 200, 123, 138, 150, 161, 261, 361, 523};
    // Level rows are cut, not rounded: 61.8 % gives 100 + 61.8 = 161.8 and so 161, and 423.6 %
    // gives 523.6 and so 523.
    EXPECT_EQ(rows, expected) << dc.dump();
}

TEST(TrendDrawTest, TimeZonesAtScaleZeroStopAfterTwoThousandLines) {
    ToolPane t;
    t.pane.m_rcTrendStored = {86, 6, 686, 400};
    // At scale 0 the bars have no width, so zone lines never advance toward the right edge.
    // Reaching that edge cannot end the loop, and the cap on the number of lines has to.
    t.pane.m_fTrendStoredXScale = 0.0f;
    RecordingContext dc({0, 0, 800, 400}, Measure());
    CTrendInfo info;
    info.kind = 11;
    t.pane.DrawTrendByKind(dc, {0, 0}, {300, 100}, {0, 0}, 11, 0, 0, &info, nullptr, nullptr);
    EXPECT_EQ(dc.callsOf<LineCall>().size(), 2000u);
}

TEST(TrendDrawTest, EmptyTextGetsATenByTenBoxAndSymbolsAreCutAtTheLimit) {
    ToolPane t;
    RecordingContext dc({0, 0, 800, 400}, Measure());
    CTrendInfo text;
    text.kind = 5;
    t.pane.DrawTrendByKind(dc, {0, 0}, {100, 100}, {0, 0}, 5, 0, 0, &text, nullptr, nullptr);
    // Drawing writes the measured box back into the record, which is why the record passed in is
    // not const. An empty text would otherwise leave a box with no area to click on.
    EXPECT_EQ(text.textWidth, 10);
    EXPECT_EQ(text.textHeight, 10);

    CTrendInfo symbol;
    symbol.kind = 27;
    symbol.symbolId = 3;
    // Taken from the pane, so that point 2 stays 4 pixels inside the limit whatever the pane's
    // width is.
    const int32_t limit = t.pane.TrendDrawLimit();
    RecordingContext cut({0, 0, 800, 400}, Measure());
    t.pane.DrawTrendByKind(cut, {0, 0}, {limit - 4, 100}, {0, 0}, 27, 0, 0, &symbol, nullptr,
                           nullptr);
    const auto boxes = cut.callsOf<platform::ui::RectangleCall>();
    ASSERT_EQ(boxes.size(), 1u) << cut.dump();
    EXPECT_EQ(boxes[0].rect.width(), 12);
}

TEST(TrendDrawTest, FourDivisionWithExtensionFourSpansTheWidth) {
    ToolPane t;
    RecordingContext dc({0, 0, 800, 400}, Measure());
    CTrendInfo info;
    info.kind = 22;
    // For this kind the field holds the extension choice, not a price per bar as it does for the
    // fan. Code that changes it must look at the kind first.
    info.gannPricePerBar = 4;
    t.pane.DrawTrendByKind(dc, {300, 100}, {350, 200}, {0, 0}, 22, 0, 0, &info, nullptr, nullptr);
    const Rect rect = t.pane.TrendDrawRect();
    for (const LineCall& line : dc.callsOf<LineCall>()) {
        EXPECT_EQ(line.from.x, rect.left);
        EXPECT_EQ(line.to.x, t.pane.TrendDrawLimit() - 1);
    }
    // The loop above would also pass with no lines at all, so the count is needed. The five lines
    // are the top, the three quarters and the bottom.
    EXPECT_EQ(dc.callsOf<LineCall>().size(), 5u);
}

TEST(TrendDrawTest, AVerticalTrendLineIsARay) {
    ToolPane t;
    RecordingContext dc({0, 0, 800, 400}, Measure());
    CTrendInfo info;
    info.kind = 2;
    // Both points share x 200, so a slope would mean dividing by zero. The ray starts at point 1,
    // passes point 2 at row 100 and ends at row 0, so the order of the points sets its direction.
    t.pane.DrawTrendByKind(dc, {200, 200}, {200, 100}, {0, 0}, 2, 0, 0, &info, nullptr, nullptr);
    const std::vector<LineCall> lines = dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, (Point{200, 200}));
    EXPECT_EQ(lines[0].to, (Point{200, 0}));  // up to the band's top
}

}  // namespace trend_tools_test

namespace trend_tools_test {

// Value labels are copies combined with the chart by XOR: inverted text that the XOR turns
// into a colour readable on the ground, never an opaque box; a line's second label goes when its
// point lies in the first.
TEST(TrendDrawTest, ValueLabelsAreInvertedTextAndALineDropsALabelInsideTheFirst) {
    struct Case {
        int32_t kind;
        Point p1, p2;
        size_t labels;
    };
    // The first two rows differ just in where point 2 lies. The third repeats the close points
    // with another kind, which keeps both labels, so the dropping belongs to the line kind alone.
    const std::vector<Case> cases = {
        {trendkind::kLine, {100, 200}, {400, 100}, 2},
        {trendkind::kLine, {100, 200}, {110, 210}, 1},  // point 2 inside the first label
        {trendkind::kTrendLine, {100, 200}, {110, 210}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " to " << c.p2.x);
        ToolPane t;
        RecordingContext dc({0, 0, 800, 400}, Measure());
        CTrendInfo info;
        info.kind = c.kind;
        info.showInfo = 1;
        info.valueMultiplier = 100;
        info.valueFormat = 2;
        info.price = {15000, 12000, 0};
        info.dateTime = {"20240105000000", "20240110000000", ""};
        info.timeKind = 2;
        info.attribute.colour = 0x000000FF;
        // A black ground makes the expected ink easy to follow: XOR with 0 changes nothing, so the
        // ink must equal the tool's own colour.
        t.pane.m_crTrendBack = 0x00000000;
        t.pane.DrawTrendByKind(dc, c.p1, c.p2, {0, 0}, c.kind, 0, 0, &info, nullptr, nullptr);
        const auto texts = dc.callsOf<platform::ui::TextCall>();
        // The number of texts must be right before texts[0] is read.
        ASSERT_EQ(texts.size(), c.labels) << dc.dump();
        for (const auto& text : texts) {
            EXPECT_TRUE(text.inverted);
            // XORed onto the black ground the ink gives the tool's red, which reads on black.
            EXPECT_EQ(text.textColor, 0x000000FFu);
        }
        // rfind with start 0 can match at the very beginning only, so this tests a prefix. The
        // value 15000 at multiplier 100 with format 2 reads 150.00, and what follows the bracket
        // is left open.
        EXPECT_EQ(texts[0].text.rfind("150.00(", 0), 0u) << texts[0].text;
        EXPECT_TRUE(dc.callsOf<platform::ui::FillRectCall>().empty());
    }
}

}  // namespace trend_tools_test
