// The series object (CDrawObject) and its base lines and shaded zones (CBaseLine).

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/SeriesPages.h"
#include "PaneTestSeries.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FixedPitchMeasurer;
using platform::ui::LineCall;
using platform::ui::RecordingContext;
using platform::ui::Rect;
using platform::ui::RegionCall;
using platform::ui::TextCall;

namespace {

// A series placed in a 100 x 100 pane over the range 0..100: a value v sits at row 100 - v,
// and display column j at x = 10 j.
struct PlacedSeries {
    // Members are built in declaration order, so the options exist before the series that takes
    // their address, and the measurer before the context that is given it.
    CProperties options;
    PaneTestSeries series;
    CDrawObject object;
    Rect pane{0, 0, 100, 100};
    FixedPitchMeasurer measurer{6, 10};
    // Reaches 20 pixels or more past the pane on each side, because a base line is drawn from x =
    // -10 to 110, outside the pane's 0..100.
    RecordingContext dc{Rect{-20, -20, 140, 140}, measurer};

    // The default style 9 maps to Style::None, so DrawChart leaves the series itself out and a
    // test sees the base lines alone. The first value lands in the leftmost column.
    PlacedSeries(int32_t kind, std::vector<int32_t> values, int32_t chartStyle = 9)
        : series(&options, kind, {std::move(values)}) {
        // Assignment leaves the target's display count, start position and time count as they were
        // (see AssignmentCopiesOnlyTheTemplateFields), so the view has to be set on the object
        // itself, after this line.
        object = series.Template(chartStyle, 0);
        object.SetChartInit();
        object.SetMax(100);
        object.SetMin(0);
        object.SetYScale(1.0f);
        object.SetXScale(10.0f);
        // The time count and the display count both equal the number of values and the start is 0,
        // so the whole series is in view with no blank columns.
        object.SetTimeDataCnt(series.Count());
        object.SetDrawStartP(0);
        object.SetDispCnt(series.Count());
    }
    // A reference into the object's own properties: what a test writes here is what the next draw
    // or hit test reads.
    DBASELINE& Lines() { return object.GetAllProp()->m_LineProps.m_BaseLine; }
};

TEST(CDrawObjectTest, StyleDispatchTable) {
    using S = CDrawObject::Style;
    // Ids 1, 5 and 6 share the candle style, and ids outside 0..8, such as 9 and -1, give None.
    // The second argument of StyleOf is the log flag: it turns id 0 into LineLog and leaves id 1
    // alone.
    const std::pair<int32_t, S> plain[] = {
        {0, S::Line},  {1, S::Japan}, {2, S::America},   {3, S::Bar},  {4, S::Log},  {5, S::Japan},
        {6, S::Japan}, {7, S::HBar},  {8, S::AvgCandle}, {9, S::None}, {-1, S::None}};
    for (const auto& [id, style] : plain) {
        EXPECT_EQ(CDrawObject::StyleOf(id, 0), style) << id;
    }
    EXPECT_EQ(CDrawObject::StyleOf(0, 1), S::LineLog);
    EXPECT_EQ(CDrawObject::StyleOf(1, 1), S::Japan);

    // The same choice made through DrawChart: id 0 with the object's log flag set must end up as
    // LineLog.
    PlacedSeries log(2, {10, 20, 30}, 0);
    log.object.SetLogFlag(1);
    log.object.DrawChart(log.pane, &log.dc, 0, 0, 0, 0);
    EXPECT_EQ(log.object.GetLastDrawnStyle(), S::LineLog);
}

TEST(CDrawObjectTest, UnknownStyleDrawsAndIsHitOnlyOnItsBaseLines) {
    PlacedSeries s(2, {10, 20, 30});
    s.Lines().m_nCount = 1;
    // 40 sits at row 100 - 40 = 60, the row expected of the one recorded line.
    s.Lines().m_fValue[0] = 40.0f;
    s.object.m_bActive = 1;
    s.object.DrawChart(s.pane, &s.dc, 0, 0, 0, 0);
    EXPECT_EQ(s.object.GetLastDrawnStyle(), CDrawObject::Style::None);
    const auto lines = s.dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from.y, 60);
    // Active but no base line selected: no selection marks.
    EXPECT_TRUE(s.dc.callsOf<platform::ui::RectangleCall>().empty());
    EXPECT_EQ(s.object.IsSeletedDrawObject(s.pane, {50, 80}), 0);  // on the series' own values
    // Row 63 is three rows off the line at 60 and still counts as a hit. The selected part of a
    // base line is 1000 plus its slot, so slot 0 gives 1000.
    EXPECT_EQ(s.object.IsSeletedDrawObject(s.pane, {50, 63}), 1);
    EXPECT_EQ(s.object.GetSelectedPart(), 1000);
}

TEST(CDrawObjectTest, AssignmentCopiesOnlyTheTemplateFields) {
    PlacedSeries source(2, {1, 2});
    source.object.SetChartStyle(3);
    source.object.SetYScale(2.5f);
    source.object.SetMinMaxMask(100);
    // The three arguments are the base value, its use flag and its draw option. The first two
    // travel with the assignment; the option 2 does not, and the target still reports 1 below.
    source.object.SetBaseValueProperty(77, 1, 2);
    source.object.GetAllProp()->m_LineProps.m_Line[0].m_strName = "Vol";
    source.object.m_bShow = 0;

    CDrawObject target;
    // The target gets state of its own before the assignment, with values that differ from the
    // source's, so a field copied by mistake would show up in the checks.
    target.RegisterBuy(10);
    target.m_nSelectedPart = 1002;
    target.m_bActive = 1;
    target.SetDispCnt(40);
    target.SetDrawStartP(7);
    target.SetTimeDataCnt(90);
    target = source.object;
    // The data cell is shared, not duplicated: the copy points at the cell inside the source's
    // series, which must therefore outlive it.
    EXPECT_EQ(target.GetDataCell(), &source.series.cell);
    EXPECT_EQ(target.GetChartStyle(), 3);
    EXPECT_EQ(target.GetYScale(), 2.5f);
    EXPECT_EQ(target.GetMinMaxMask(), 100);
    EXPECT_EQ(target.GetBaseValue(), 77);
    EXPECT_EQ(target.GetBaseUseFlag(), 1);
    EXPECT_EQ(target.GetBaseDrawOpt(), 1);  // not a template field
    EXPECT_EQ(target.GetAllProp()->m_LineProps.m_Line[0].m_strName, "Vol");
    EXPECT_EQ(target.m_bShow, 0);
    EXPECT_EQ(target.m_bBuyCond, 1);
    EXPECT_EQ(target.m_lBuyCond, 10);
    EXPECT_EQ(target.GetSelectedPart(), 1002);
    EXPECT_EQ(target.m_bActive, 1);
    EXPECT_EQ(target.GetDispCnt(), 40);
    EXPECT_EQ(target.GetDrawStartP(), 7);
    EXPECT_EQ(target.GetTimeDataCnt(), 90);
    // The copy's base lines belong to the copy.
    EXPECT_EQ(target.GetDrawObject(), &target);
}

TEST(CDrawObjectTest, ConditionsSelectionAndNames) {
    CDrawObject object;
    // One buy and one sell condition can be held at a time. A second registration returns 0 and
    // keeps the first number, so 10 survives the attempt with 20; unregistering returns 1 once,
    // then 0.
    EXPECT_EQ(object.RegisterBuy(10), 1);
    EXPECT_EQ(object.RegisterBuy(20), 0);
    EXPECT_EQ(object.m_lBuyCond, 10);
    EXPECT_EQ(object.UnRegisterBuy(), 1);
    EXPECT_EQ(object.UnRegisterBuy(), 0);
    EXPECT_EQ(object.RegisterSell(5), 1);
    EXPECT_EQ(object.RegisterSell(6), 0);
    EXPECT_EQ(object.UnRegisterSell(), 1);

    // The flag is compared with its starting value because SetActiveFlag toggles: one call changes
    // it and a second brings it back.
    const int32_t first = object.m_bActive;
    object.SetActiveFlag();
    EXPECT_NE(object.m_bActive, first);
    object.SetActiveFlag();
    EXPECT_EQ(object.m_bActive, first);

    PlacedSeries ma(2, {1, 2});
    // ChangeMaName is given the old period and takes the new one from the data cell. With 25 in
    // the cell, the 5 in "MA 5" becomes 25, while a name without the old number stays as it is.
    ma.series.cell.m_Param.m_nValue[0] = 25;
    std::string& name = ma.object.GetAllProp()->m_LineProps.m_Line[0].m_strName;
    name = "MA 5";
    ma.object.ChangeMaName(5);
    EXPECT_EQ(name, "MA 25");
    name = "MA";
    ma.object.ChangeMaName(5);
    EXPECT_EQ(name, "MA");
}

TEST(CDrawObjectTest, RemoveBaseLineShiftsTheRestDown) {
    CDrawObject object;
    DBASELINE& lines = object.GetAllProp()->m_LineProps.m_BaseLine;
    lines.m_nCount = 2;
    lines.m_fValue = {30.0f, 70.0f, 0.0f, 0.0f};
    lines.m_crLine = {1, 2, 3, 4};
    lines.m_strName = {"a", "b", "", ""};
    lines.m_nWidth = {1, 3, 1, 1};
    // Set so that the 0 checked at the end is the work of RemoveBaseLine, which clears both the
    // active flag and the selection once a line is gone.
    object.m_bActive = 1;
    object.RemoveBaseLine();  // nothing selected: nothing removed
    EXPECT_EQ(lines.m_nCount, 2);
    // Selects slot 0. Slot 1 then moves down with its value, colour, name and width together, and
    // the count drops from 2 to 1.
    object.SetSelectedPart(1000);
    object.RemoveBaseLine();
    EXPECT_EQ(lines.m_nCount, 1);
    EXPECT_EQ(lines.m_fValue[0], 70.0f);
    EXPECT_EQ(lines.m_crLine[0], 2u);
    EXPECT_EQ(lines.m_strName[0], "b");
    EXPECT_EQ(lines.m_nWidth[0], 3);
    // The last used slot keeps its old contents.
    EXPECT_EQ(lines.m_fValue[1], 70.0f);
    EXPECT_EQ(lines.m_strName[1], "b");
    EXPECT_EQ(object.GetSelectedPart(), -1);
    EXPECT_EQ(object.m_bActive, 0);
}

TEST(CDrawObjectTest, VisibleCountAndIndex) {
    PlacedSeries s(2, std::vector<int32_t>(100, 5));
    s.series.cell.SetFrontBackIndex(2, 5);
    s.object.SetTimeDataCnt(100);
    s.object.SetDrawStartP(10);
    s.object.SetDispCnt(50);
    int32_t count = 0;
    int32_t index = 0;
    s.object.GetRealCntNIndex(&count, &index);
    // 100 bars less the start position 10, the 50 shown and the back index 5 leave 35. The count
    // of 65 is the 100 values less that index.
    EXPECT_EQ(index, 35);
    EXPECT_EQ(count, 65);
    s.series.cell.SetFrontBackIndex(95, 5);  // front at or past t - 1
    s.object.GetRealCntNIndex(&count, &index);
    // With the front index at 95 the difference is 90 - 1 - 35 - 95 = -41; adding the 100 values
    // brings the count to 59 instead of a negative number.
    EXPECT_EQ(count, (90 - 1 - 35 - 95) + 100);

    // The buffer has room for four values, but this series has one value array, so one is written
    // and n reports 1.
    int32_t last[4] = {};
    int32_t n = 0;
    s.object.GetLastDataCell(last, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(last[0], 5);
}

// The settings pages go through the dialogs' door; the style page's new style is reported to
// the window given with WM_USER+83.
TEST(CDrawObjectTest, SettingsPagesThroughTheScriptedDialogs) {
    ScriptedChartDialogs scripted;
    ScopedChartDialogs scope(scripted);
    auto& queue = platform::MessageQueue::ui();
    std::vector<std::pair<uint32_t, platform::WParam>> received;
    // The handler keeps references to this test's locals, so the window is destroyed at the end of
    // the test, while they are still alive.
    const platform::WindowHandle window = queue.createWindow([&](platform::Message& m) {
        received.emplace_back(m.message, m.wParam);
        return platform::MessageResult{0};
    });

    PlacedSeries price(0, {1, 2}, 1);
    // The page opens with the object's present style 1. Values changed in the page reach the
    // object when the dialog ends with OK.
    scripted.Queue<DDrawObjectProp>(chartdialogs::kDrawObjectProp, chartdialogs::kIdOk,
                                    [](DDrawObjectProp& page) {
                                        EXPECT_EQ(page.m_nChartStyle, 1);
                                        page.m_nChartStyle = 0;
                                        page.m_AllProp.m_JapanProp.m_crUp = 0x123;
                                    });
    EXPECT_EQ(price.object.DoDlgProp(window), 1);
    EXPECT_EQ(price.object.GetChartStyle(), 0);
    EXPECT_EQ(price.object.GetAllProp()->m_JapanProp.m_crUp, 0x123u);
    // The message has arrived by the time DoDlgProp returns, with no pumping of the queue in
    // between; its wParam is the new style, 0.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, platform::kUserMessage + 83);
    EXPECT_EQ(received[0].second, 0u);
    EXPECT_EQ(price.object.DoDlgProp(window), 0);  // nothing queued: cancelled

    PlacedSeries osc(0, {1, 2}, 0);
    // The oscillator flag of the data cell, not the chart style, leads to this page: the price
    // series above has the same kind 0 and got the general one.
    osc.series.cell.m_bOscFlag = 1;
    scripted.Queue<DOscLineDlg>(chartdialogs::kOscLineDlg, chartdialogs::kIdOk,
                                [](DOscLineDlg& page) {
                                    page.m_crLine[2] = 0x456;
                                    page.m_nThickness = 3;
                                });
    EXPECT_EQ(osc.object.DoDlgProp(0), 1);
    EXPECT_EQ(osc.object.GetLineProps()->m_Line[2].m_crLine, 0x456u);
    EXPECT_EQ(osc.object.GetLineProps()->m_Line[0].m_nThickness, 3);

    PlacedSeries volume(1, {1, 2}, 3);
    scripted.Queue<DVolumeColorSet>(chartdialogs::kVolumeColorSet, chartdialogs::kIdOk,
                                    [](DVolumeColorSet& d) { d.m_AllProp.m_BarProp.m_n3D = 1; });
    // The volume colours answer 2, where the price and oscillator pages answer 1.
    EXPECT_EQ(volume.object.DoDlgProp(0), 2);
    EXPECT_EQ(volume.object.GetAllProp()->m_BarProp.m_n3D, 1);

    PlacedSeries rsi(30, {1, 2}, 0);
    scripted.Queue<DJipyoSheet>(
        chartdialogs::kJipyoGeneral, chartdialogs::kIdOk, [](DJipyoSheet& sheet) {
            EXPECT_EQ(sheet.m_General.m_nDataKind, 30);
            sheet.m_Attribute.m_JipyoProp.m_LineProps.m_Line[1].m_crLine = 0x789;
        });
    // The sheet's result tells the caller what changed: 1 when just the attributes differ, 2 when
    // the data cell took new parameters.
    EXPECT_EQ(rsi.object.DoDlgProp(0), 1);  // same parameters
    EXPECT_EQ(rsi.object.GetLineProps()->m_Line[1].m_crLine, 0x789u);
    scripted.Queue<DJipyoSheet>(
        chartdialogs::kJipyoGeneral, chartdialogs::kIdOk,
        [](DJipyoSheet& sheet) { sheet.m_General.m_JipyoProp.m_Param.m_nValue[0] = 21; });
    EXPECT_EQ(rsi.object.DoDlgProp(0), 2);  // new parameters taken by the data cell
    EXPECT_EQ(rsi.series.cell.m_Param.m_nValue[0], 21);

    // The weave's selected line went away with a count of 0: 1000 is added.
    PlacedSeries weave(37, {1, 2}, 0);
    weave.object.SetSelectedPart(3);
    scripted.Queue<DJipyoSheet>(
        chartdialogs::kJipyoGeneral, chartdialogs::kIdOk,
        [](DJipyoSheet& sheet) { sheet.m_General.m_JipyoProp.m_Param.m_nValue[2] = 0; });
    // 2 for the changed parameters plus 1000 for the lost selection.
    EXPECT_EQ(weave.object.DoDlgProp(0), 1002);

    // An indicator without value arrays opens nothing.
    PlacedSeries empty(30, {1, 2}, 0);
    empty.series.cell.m_nDataArrayCnt = 0;
    EXPECT_EQ(empty.object.DoDlgProp(0), 0);
    // The calls above used up the queued pages, one for each OK.
    EXPECT_EQ(scripted.pending(), 0u);
    queue.destroyWindow(window);
}

TEST(CBaseLineTest, FourLabelledLines) {
    PlacedSeries s(2, {1, 2});
    s.Lines().m_nCount = 4;
    s.Lines().m_fValue = {20.0f, 40.0f, 60.0f, 98.0f};
    s.Lines().m_strName = {"20", "40", "60", "98"};
    s.object.DrawBaseLine(s.pane, &s.dc, 0);
    EXPECT_TRUE(s.dc.callsOf<TextCall>().empty());  // the names come after the series
    s.object.DrawBaseLineLabels(s.pane, &s.dc, 0x00102030);
    const auto lines = s.dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 4u);
    // 20 sits at row 80, and the line runs 10 pixels past the pane on both sides.
    EXPECT_EQ(lines[0].from, (platform::ui::Point{-10, 80}));
    EXPECT_EQ(lines[0].to, (platform::ui::Point{110, 80}));
    EXPECT_EQ(lines[0].pen.color, DBASELINE::kDefaultColors[0]);
    const auto texts = s.dc.callsOf<TextCall>();
    ASSERT_EQ(texts.size(), 4u);
    // Two characters of 6 pixels make the label 12 wide, ending at x = 108. It starts one row
    // under the line at 80 and is 10 high, hence 81 to 91.
    EXPECT_EQ(texts[0].rect, (Rect{108 - 12, 81, 108, 91}));  // under its line
    EXPECT_EQ(texts[0].textColor, DBASELINE::kDefaultColors[0]);
    // On a box of the chart's ground: no line of the series drawn before crosses it.
    EXPECT_EQ(texts[0].backgroundMode, platform::ui::BackgroundMode::Opaque);
    EXPECT_EQ(texts[0].backgroundColor, 0x00102030u);
    EXPECT_EQ(texts[3].rect.bottom, 2 + 10 + 1);  // 98 is near the top: still under it
    EXPECT_EQ(s.dc.textColor(), 0u);              // restored
}

TEST(CBaseLineTest, LabelNearTheBottomGoesAboveItsLine) {
    PlacedSeries s(2, {1, 2});
    s.Lines().m_nCount = 1;
    s.Lines().m_fValue[0] = 5.0f;
    s.Lines().m_strName[0] = "5";
    s.object.DrawBaseLine(s.pane, &s.dc, 0);
    s.object.DrawBaseLineLabels(s.pane, &s.dc, 0);
    const auto texts = s.dc.callsOf<TextCall>();
    ASSERT_EQ(texts.size(), 1u);
    // 5 sits at row 95. A label under it would span rows 96 to 106 and leave the 100-pixel pane,
    // so it goes above: its bottom is one row over the line at 94, its top at 84.
    EXPECT_EQ(texts[0].rect, (Rect{108 - 6, 95 - 1 - 10, 108, 94}));
}

TEST(CBaseLineTest, FirstOfTwoCloseLinesIsSelected) {
    PlacedSeries s(2, {1, 2});
    s.Lines().m_nCount = 2;
    s.Lines().m_fValue = {50.0f, 47.0f, 0.0f, 0.0f};
    // The lines are at rows 50 and 53. Row 52 is nearer the second, but both are within reach and
    // the lower slot wins. Row 57 is 7 rows from the first and 4 from the second, so just the
    // second is hit; row 40 is 10 or more from both.
    EXPECT_EQ(s.object.IsSelectedBaseLine(s.pane, {30, 52}, 0), 1);
    EXPECT_EQ(s.object.GetSelectedPart(), 1000);
    EXPECT_EQ(s.object.IsSelectedBaseLine(s.pane, {30, 57}, 0), 1);
    EXPECT_EQ(s.object.GetSelectedPart(), 1001);
    EXPECT_EQ(s.object.IsSelectedBaseLine(s.pane, {30, 40}, 0), 0);
}

TEST(CBaseLineTest, UnsetRangeDrawsAndHitsNothing) {
    PlacedSeries s(2, {50, 90, 50});
    s.Lines().m_nCount = 1;
    s.Lines().m_fValue[0] = 50.0f;
    s.Lines().m_nZoneFill = 1;
    // The largest int32_t as minimum stands for a range not yet set. A base line and the zone fill
    // are switched on so that there would be something to draw, and the click at row 50 would be
    // right on the line in the normal range.
    s.object.SetMin(2147483647);
    s.object.DrawBaseLine(s.pane, &s.dc, 0);
    s.object.DrawBullBear(s.pane, &s.dc);
    EXPECT_TRUE(s.dc.calls().empty());
    EXPECT_EQ(s.object.IsSelectedBaseLine(s.pane, {30, 50}, 0), 0);
}

TEST(CBaseLineTest, SelectionMarksAreExclusiveOr) {
    PlacedSeries s(2, std::vector<int32_t>(10, 5));
    s.Lines().m_nCount = 1;
    s.Lines().m_fValue[0] = 50.0f;
    s.object.SetSelectedPart(1000);
    s.object.SetXScale(10.0f);  // a mark every 1 + 30 / 10 = 4 positions
    s.object.ActivateBaseLine(&s.dc, s.pane, 0);
    // The raster operation is kept on the recorded call, outside the rectangle it wraps, so the
    // loop walks calls() and picks out the rectangles itself.
    const auto& calls = s.dc.calls();
    std::vector<Rect> marks;
    for (const auto& call : calls) {
        if (const auto* r = std::get_if<platform::ui::RectangleCall>(&call.call)) {
            EXPECT_EQ(call.rasterOp, platform::ui::RasterOp::XorPen);
            EXPECT_EQ(r->pen.color, 0x00C8C8C8u);
            marks.push_back(r->rect);
        }
    }
    // Ten values with a step of 4 mark positions 0, 4 and 8. Their centres are at x = 5, 45 and
    // 85, row 50, and a mark reaches 3 pixels each way: 2..8, 42..48 and 82..88.
    EXPECT_EQ(marks, (std::vector<Rect>{{2, 47, 8, 53}, {42, 47, 48, 53}, {82, 47, 88, 53}}));
    EXPECT_EQ(s.dc.rasterOp(), platform::ui::RasterOp::CopyPen);
}

// The x span of a filled region.
std::pair<int32_t, int32_t> SpanOf(const RegionCall& region) {
    // The limits start crossed over so that the first span replaces both; a region without spans
    // comes back with left greater than right.
    int32_t left = 1 << 30;
    int32_t right = -(1 << 30);
    for (const auto& span : region.spans) {
        left = std::min(left, span.left);
        right = std::max(right, span.right);
    }
    return {left, right};
}

TEST(CBaseLineTest, ZoneBetweenTwoCrossings) {
    // Columns at x = 5, 15, 25, 35, 45; 80 is crossed a third of the way from 70 to 90 on the
    // way up (x 18) and back (x 31).
    PlacedSeries s(2, {50, 70, 90, 70, 50});
    s.Lines().m_nZoneFill = 1;
    EXPECT_EQ(s.object.DrawBullBear(s.pane, &s.dc), 1);
    const auto fills = s.dc.callsOf<RegionCall>();
    // The values pass 80 and come back but stay above 20, so one fill in the upper colour is
    // expected and none in the lower.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].brush.color, s.Lines().m_crUpperZone);
    const auto [left, right] = SpanOf(fills[0]);
    EXPECT_GE(left, 18);
    EXPECT_LE(right, 32);
}

TEST(CBaseLineTest, JumpAcrossBothLevels) {
    // A single segment leaves the upper zone and enters the lower one with no value in between, so
    // both fills rest on interpolated crossings, the upper one recorded first.
    PlacedSeries s(2, {90, 10});
    s.Lines().m_nZoneFill = 1;
    s.object.DrawBullBear(s.pane, &s.dc);
    const auto fills = s.dc.callsOf<RegionCall>();
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].brush.color, s.Lines().m_crUpperZone);
    EXPECT_EQ(fills[1].brush.color, s.Lines().m_crLowerZone);
    // The line from (5, 10) to (15, 90) crosses 80 (row 20) at x 6 and 20 (row 80) at x 13.
    EXPECT_LE(SpanOf(fills[0]).second, 7);
    EXPECT_GE(SpanOf(fills[1]).first, 13);
}

// Guards the crossing of two points at one height: there is no single crossing, and the first
// point's x stands for it instead of a division by zero.
TEST(CBaseLineTest, CrossPointOfLevelPoints) {
    EXPECT_EQ(CBaseLine::GetCrossPoint({10, 40}, {20, 40}, 30), (platform::ui::Point{10, 30}));
    // Row 50 is halfway between rows 0 and 100, so x is halfway between 0 and 10. The last
    // argument is the row wanted, and it comes back as the y of the result in both cases.
    EXPECT_EQ(CBaseLine::GetCrossPoint({0, 0}, {10, 100}, 50), (platform::ui::Point{5, 50}));
}

}  // namespace
