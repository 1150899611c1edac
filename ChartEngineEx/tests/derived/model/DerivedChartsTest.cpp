// The Kagi and swing, zigzag, point-and-figure and three-line-break charts, recorded: frame,
// strokes by colour, boxes, lines, titles, time labels and the data window's rows, and the
// holder that makes, dispatches and frees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/derived/DerivedWalks.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/DerivedPages.h"
#include "derived/model/DerivedChartFixture.h"
#include "platform/ui/RecordingContext.h"

namespace derived_charts_test {

using derived_fixture::kDown;
using derived_fixture::kPane;
using derived_fixture::kUp;
using derived_fixture::Measure;
using derived_fixture::SourceChart;
using platform::ui::EllipseCall;
using platform::ui::FillRectCall;
using platform::ui::FrameRectCall;
using platform::ui::LineCall;
using platform::ui::RecordingContext;
using platform::ui::TextCall;
using platform::ui::TextOutCall;

bool HasText(const RecordingContext& dc, const std::string& text) {
    for (const auto& call : dc.callsOf<TextOutCall>()) {
        if (call.text == text) {
            return true;
        }
    }
    for (const auto& call : dc.callsOf<TextCall>()) {
        if (call.text == text) {
            return true;
        }
    }
    return false;
}

std::vector<LineCall> LinesIn(const RecordingContext& dc, COLORREF colour) {
    std::vector<LineCall> lines;
    for (const auto& line : dc.callsOf<LineCall>()) {
        if (line.pen.color == colour) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(CKakiSwingTest, KagiChangesColourWhereTheMovePassesTheExtremeTwoPointsBack) {
    // Reversal 100: turns at 1200, 1090 and 1300, the newest close 1050 the end point. The rise
    // to 1300 passes 1200 (the line stays in the up colour it started in); the fall to 1050
    // passes the low 1090 two points back, so the down colour starts exactly at 1090's level.
    SourceChart c({1000, 1200, 1090, 1300, 1050});
    CDerivedChart* chart = c.Make(1010, 100);
    ASSERT_NE(chart, nullptr);
    RecordingContext dc(kPane, Measure());
    ASSERT_EQ(chart->DrawChart(kPane, &dc), 1) << dc.dump();
    EXPECT_TRUE(HasText(dc, "KAKIチャート ( 値幅: 100 )")) << dc.dump();
    // Month/day and time under the steps where there is room (23:56:59 is the second bar).
    EXPECT_TRUE(HasText(dc, "12/31 23:56:59")) << dc.dump();
    const auto up = LinesIn(dc, kUp);
    const auto down = LinesIn(dc, kDown);
    ASSERT_EQ(down.size(), 1u) << dc.dump();
    EXPECT_EQ(down[0].from.x, down[0].to.x) << "a vertical stroke";
    EXPECT_LT(down[0].from.y, down[0].to.y) << "downwards";
    const bool fromTheLow = std::any_of(up.begin(), up.end(), [&](const LineCall& line) {
        return line.from.y == down[0].from.y && line.to.y == down[0].from.y &&
               line.from.x < line.to.x && line.to.x < down[0].from.x;
    });
    EXPECT_TRUE(fromTheLow) << "the step at 1090 is drawn at the crossing level\n" << dc.dump();

    // The swing form draws every stroke in the up colour and no middle marks.
    SourceChart s({1000, 1200, 1090, 1300, 1050});
    CDerivedChart* swing = s.Make(1011, 100);
    ASSERT_NE(swing, nullptr);
    RecordingContext sdc(kPane, Measure());
    ASSERT_EQ(swing->DrawChart(kPane, &sdc), 1);
    EXPECT_TRUE(LinesIn(sdc, kDown).empty()) << sdc.dump();
    EXPECT_TRUE(HasText(sdc, "SWINGチャート ( 値幅: 100 )")) << sdc.dump();
    EXPECT_LT(LinesIn(sdc, kUp).size(), up.size() + down.size());
}

TEST(CKakiSwingTest, DataWindowGivesTheTurningPointAtOrRightOfTheCursor) {
    SourceChart c({1000, 1200, 1090, 1300});
    CDerivedChart* chart = c.Make(1010, 100);
    ASSERT_NE(chart, nullptr);
    CSearchDataList rows;
    chart->GetSearchInfo(&rows, {80 + 1, 100}, kPane);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->label, "日付(時間)");
    EXPECT_EQ(rows[0]->value, 1231 * 1000000 + c.times[3]);  // the bar of 1200
    EXPECT_EQ(rows[1]->label, "終値");
    EXPECT_EQ(rows[1]->value, 1200);
    rows.clear();
    chart->GetSearchInfo(&rows, {kPane.right, 100}, kPane);  // right of the last point
    EXPECT_TRUE(rows.empty());
}

TEST(CZigZagTest, LegsAreAsWideAsTheirPriceChange) {
    // At 5 %: 1060 is confirmed; the legs are 1000 -> 1060 (60) and 1060 -> 1010 (50)... the
    // newest end point. A leg of twice the price change is twice as wide.
    SourceChart c({1000, 1030, 1060, 1000, 1010});
    CDerivedChart* chart = c.Make(1009, 500);
    ASSERT_NE(chart, nullptr);
    RecordingContext dc(kPane, Measure());
    ASSERT_EQ(chart->DrawChart(kPane, &dc), 1) << dc.dump();
    EXPECT_TRUE(HasText(dc, "ジグザグ ( 転換率 : 5.00% )")) << dc.dump();
    // Points: 1000 (oldest), 1060, 1010 (newest); the first leg takes its width undrawn, the
    // second is drawn falling.
    const auto down = LinesIn(dc, kDown);
    ASSERT_EQ(down.size(), 1u) << dc.dump();
    const int32_t secondWidth = down[0].to.x - down[0].from.x;
    const int32_t firstWidth = down[0].from.x - (80 - 6);
    EXPECT_NEAR(firstWidth * 50, secondWidth * 60, 60) << dc.dump();
    EXPECT_EQ(down[0].to.x, 600 - 60 - 6) << "the path fills the plot";

    SourceChart d({1000, 1200, 1000, 1100});  // legs of 200, 200, 100 at 5 %
    CDerivedChart* two = d.Make(1009, 500);
    ASSERT_NE(two, nullptr);
    RecordingContext ddc(kPane, Measure());
    ASSERT_EQ(two->DrawChart(kPane, &ddc), 1);
    std::vector<LineCall> legs = ddc.callsOf<LineCall>();
    std::vector<LineCall> drawn;
    for (const auto& line : legs) {
        if (line.pen.color == kUp || line.pen.color == kDown) {
            drawn.push_back(line);
        }
    }
    ASSERT_EQ(drawn.size(), 2u) << ddc.dump();
    const int32_t w200 = drawn[0].to.x - drawn[0].from.x;
    const int32_t w100 = drawn[1].to.x - drawn[1].from.x;
    EXPECT_NEAR(w200, 2 * w100, 2) << ddc.dump();
}

TEST(CZigZagTest, DataWindowTakesTheNearerTurningPoint) {
    SourceChart c({1000, 1030, 1060, 1000, 1010});
    CDerivedChart* chart = c.Make(1009, 500);
    ASSERT_NE(chart, nullptr);
    CSearchDataList rows;
    chart->GetSearchInfo(&rows, {80 + 2, 100}, kPane);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->label, "終値");
    EXPECT_EQ(rows[1]->value, 1000);
    rows.clear();
    chart->GetSearchInfo(&rows, {600 - 60, 100}, kPane);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->value, 1010);
}

TEST(CPfTest, DrawsTheColumnsOfTheWalkAndTheInformationBlock) {
    // Box 100 for the range 5400 (5400 * 10 / 540): a rising column from 1000 to 6400, a fall of
    // three boxes and more to 5000 starts an O column.
    SourceChart c({1000, 1000, 3000, 6400, 5000, 5200});
    CDerivedChart* chart = c.Make(1007, 3, 0);
    ASSERT_NE(chart, nullptr);
    auto* pf = static_cast<CPf*>(chart);
    // The information block stands on the right scale's background and reads in the scales'
    // label colour the theme sets (it was written in a grid colour, dark grey on the dark
    // canvas).
    // The date of the first mark stands on the plot: light on the dark canvas.
    c.options.m_crIndex = 0x00282828;
    pf->m_clrIndicator2 = 0x00404040;
    pf->m_clrPlotBack = platform::ui::Rgb(50, 50, 50);
    RecordingContext dc(kPane, Measure());
    ASSERT_EQ(pf->DrawChart(kPane, &dc), 1) << dc.dump();
    for (const auto& text : dc.callsOf<TextCall>()) {
        EXPECT_EQ(text.textColor, 0x00282828u) << text.text;
    }
    int32_t dates = 0;
    for (const auto& text : dc.callsOf<TextOutCall>()) {
        if (text.text.find('/') != std::string::npos) {
            ++dates;
            EXPECT_EQ(text.textColor, platform::ui::Rgb(230, 230, 230)) << text.text;
        }
    }
    EXPECT_EQ(dates, 1) << dc.dump();
    EXPECT_EQ(pf->m_nBox, 100);
    EXPECT_EQ(pf->m_nColumnCnt, 50);
    const auto columns =
        derived::PointFigureColumns(c.price.GetCloseData(), c.price.m_nDataCnt, 1, 100, 3);
    int32_t xs = 0;
    int32_t os = 0;
    for (const auto& column : columns) {
        const int32_t boxes = column.low > column.high ? 0 : (column.high - column.low) / 100 + 1;
        (column.rising ? xs : os) += boxes;
    }
    EXPECT_GT(xs, 0);
    EXPECT_GT(os, 0);
    EXPECT_EQ(static_cast<int32_t>(LinesIn(dc, kUp).size()), 2 * xs) << dc.dump();
    EXPECT_EQ(static_cast<int32_t>(dc.callsOf<EllipseCall>().size()), os) << dc.dump();
    EXPECT_TRUE(HasText(dc, "轉換間数")) << dc.dump();
    EXPECT_TRUE(HasText(dc, " 3")) << dc.dump();
    EXPECT_TRUE(HasText(dc, "枠値")) << dc.dump();

    // The data window answers from the same walk: the second column is the falling one.
    CSearchDataList rows;
    const int32_t cw = (600 - 60 - 6 - (80 - 6)) / 50;
    const int32_t slot = pf->GetSearchInfo(&rows, {80 - 6 + cw + cw / 2, 100}, kPane);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->label, "PF日付");
    EXPECT_EQ(rows[1]->label, "下落点");
    EXPECT_EQ(slot, columns[1].lastSlot);
    EXPECT_EQ(rows[1]->value, c.price.GetCloseData()[slot]);
    // GetAllPropNParam hands back the reversal and an automatic box.
    const DALLPROPNPARAM saved = pf->GetAllPropNParam();
    EXPECT_EQ(saved.m_Param.m_nValue[0], 3);
    EXPECT_EQ(saved.m_Param.m_nValue[1], 0);
}

TEST(CSamsunTest, RisingLinesFramedFallingLinesFilledOnePerSlot) {
    SourceChart c({1000, 1100, 1200, 1300, 1000, 1400});
    CDerivedChart* chart = c.Make(1008, 0);
    ASSERT_NE(chart, nullptr);
    RecordingContext dc(kPane, Measure());
    chart->DrawChart(kPane, &dc);
    const auto lines = derived::ThreeLineBreak(c.price.GetCloseData(), c.price.m_nDataCnt, 1, 120);
    int32_t rising = 0;
    for (const auto& line : lines) {
        rising += line.rising ? 1 : 0;
    }
    int32_t framed = 0;
    for (const auto& frame : dc.callsOf<FrameRectCall>()) {
        framed += frame.color == kUp ? 1 : 0;
    }
    int32_t filled = 0;
    for (const auto& fill : dc.callsOf<FillRectCall>()) {
        filled += fill.color == kDown ? 1 : 0;
    }
    EXPECT_EQ(framed, rising) << dc.dump();
    EXPECT_EQ(filled, static_cast<int32_t>(lines.size()) - rising) << dc.dump();
    EXPECT_EQ(static_cast<CSamsun*>(chart)->m_nLineSlots, 120);

    // The line under the cursor, from the same walk, gives "日付" and "価格".
    CSearchDataList rows;
    const int32_t slot = chart->GetSearchInfo(&rows, {80 - 6 + 1, 100}, kPane);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(slot, lines[0].slot);
    EXPECT_EQ(rows[0]->label, "日付");
    EXPECT_EQ(rows[1]->label, "価格");
    EXPECT_EQ(rows[1]->value, 1100);
}

TEST(CExcluDrawObjTest, HoldsOneChartAndDispatchesByStyle) {
    SourceChart c({1000, 1200, 1090, 1300});
    ASSERT_NE(c.Make(1010, 100), nullptr);
    EXPECT_TRUE(c.holder.Exists(1010));
    EXPECT_TRUE(c.holder.Exists(1011)) << "Kagi and swing share a slot";
    EXPECT_FALSE(c.holder.Exists(1012));
    EXPECT_FALSE(c.holder.Exists(1004));
    EXPECT_EQ(c.holder.DoDlgProp(1004), 0);
    ASSERT_NE(c.Make(1012, 100), nullptr);
    EXPECT_FALSE(c.holder.Exists(1010)) << "making a chart frees the previous one";
    c.holder.SetKey(8, 2, 3, 77);
    EXPECT_EQ(c.holder.Chart(1012)->m_nScaleOpt, (std::array<int32_t, 5>{8, 2, 3, 0, 77}));
    c.holder.Clear();
    EXPECT_FALSE(c.holder.Exists(1012));
    EXPECT_EQ(c.holder.GetAllPropNParam(1012).m_Param.m_nValue[0],
              DALLPROPNPARAM{}.m_Param.m_nValue[0]);
}

TEST(CExcluDrawObjTest, RealDataRebuildsTheWalksButNotPointAndFigure) {
    for (const int32_t style : {1009, 1010, 1012}) {
        SourceChart c({1000, 1200, 1090, 1300});
        CDerivedChart* chart = c.Make(style, style == 1009 ? 500 : 100);
        ASSERT_NE(chart, nullptr) << style;
        // A real-time bar far above every close, then the holder's follow-up.
        c.price.SetRealData(1, c.price.m_nDataCnt);
        const int32_t values[4] = {2000, 2000, 2000, 2000};
        ASSERT_EQ(c.price.AddGeneralRealData(values, 4, 1), 1) << style;
        c.holder.RealData(style);
        const int32_t newest = c.price.GetFeedBlankCnt();
        ASSERT_EQ(chart->m_pDataCell->GetDataCnt(), c.price.m_nDataCnt) << style;
        const int32_t value = chart->m_pDataCell->GetData()[0][newest];
        if (style == 1012) {
            EXPECT_GE(value, 7) << "at least 1300 -> 2000 in bricks of 100";
        } else {
            EXPECT_EQ(value, 2000) << style;
        }
    }
    SourceChart p({1000, 1000, 3000, 6400, 5000, 5200});
    auto* pf = static_cast<CPf*>(p.Make(1007, 3, 0));
    ASSERT_NE(pf, nullptr);
    RecordingContext dc(kPane, Measure());
    pf->DrawChart(kPane, &dc);
    const int32_t columns = pf->m_nColumnCnt;
    pf->m_nColumnCnt = 77;  // a tick must not redraw or recount
    p.holder.RealData(1007);
    EXPECT_EQ(pf->m_nColumnCnt, 77);
    EXPECT_EQ(columns, 50);
}

TEST(CExcluDrawObjTest, SettingsDialogsChangeTheChartOnlyAfterOk) {
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scoped(dialogs);
    SourceChart c({1000, 1150, 1260, 1090, 1000});
    CDerivedChart* renko = c.Make(1012, 100);
    ASSERT_NE(renko, nullptr);
    dialogs.Queue<DRenkoSet>(chartdialogs::kRenkoSet, chartdialogs::kIdCancel,
                             [](DRenkoSet& m) { m.m_Param.m_nValue[0] = 50; });
    EXPECT_EQ(c.holder.DoDlgProp(1012), 0);
    EXPECT_EQ(renko->m_pDataCell->m_Param.m_nValue[0], 100);
    dialogs.Queue<DRenkoSet>(chartdialogs::kRenkoSet, chartdialogs::kIdOk,
                             [](DRenkoSet& m) { m.m_Param.m_nValue[0] = 50; });
    EXPECT_EQ(c.holder.DoDlgProp(1012), 1);
    EXPECT_EQ(renko->m_pDataCell->m_Param.m_nValue[0], 50);
    // The bricks were rebuilt with the new size: 1000 -> 1150 is three bricks of 50.
    EXPECT_EQ(renko->m_pDataCell->GetData()[0][4], 3);

    CDerivedChart* swing = c.Make(1011, 100);
    ASSERT_NE(swing, nullptr);
    int32_t swingFlag = -1;
    dialogs.Queue<DKakiSwingSet>(chartdialogs::kKakiSwingSet, chartdialogs::kIdOk,
                                 [&swingFlag](DKakiSwingSet& m) {
                                     swingFlag = m.m_bSwing;
                                     m.m_AllProp.m_JapanProp.m_crUp = 0x00FF00;
                                 });
    EXPECT_EQ(c.holder.DoDlgProp(1011), 1);
    EXPECT_EQ(swingFlag, 1);
    EXPECT_EQ(swing->m_AllProp.m_JapanProp.m_crUp, 0x00FF00u);

    auto* pf = static_cast<CPf*>(c.Make(1007, 3, 0));
    dialogs.Queue<DPFSet>(chartdialogs::kPfSet, chartdialogs::kIdOk, [](DPFSet& m) {
        m.m_nChangeCnt = 2;
        m.m_nUnit = 25;
    });
    EXPECT_EQ(c.holder.DoDlgProp(1007), 1);
    EXPECT_EQ(pf->m_nReversal, 2);
    EXPECT_EQ(pf->m_nBoxSize, 25);
    EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace derived_charts_test
