// The reverse clock, recorded: averages over the period, the curve from the oldest bar with a
// pen per month (here per minute, the intraday bars' middle part) in a cycle of six, START and
// END, the data window's bar under the cursor with the price average shown as a price, and the
// XOR marker that a second request erases before drawing again.
#include <gtest/gtest.h>

#include <vector>

#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/DerivedPages.h"
#include "derived/model/DerivedChartFixture.h"
#include "platform/ui/RecordingContext.h"

namespace rev_clock_test {

using derived_fixture::kPane;
using derived_fixture::Measure;
using derived_fixture::SourceChart;
using platform::ui::EllipseCall;
using platform::ui::LineCall;
using platform::ui::PolygonCall;
using platform::ui::RecordingContext;
using platform::ui::TextCall;

// Price closes and volumes oldest first; the volume series shares the price's axis.
struct ClockChart {
    SourceChart source;
    CDataCell volume;
    CRevClock* chart = nullptr;

    ClockChart(const std::vector<int32_t>& closes, const std::vector<int32_t>& volumes,
               int32_t period)
        : source(closes) {
        const auto n = static_cast<int32_t>(volumes.size());
        const std::vector<int32_t> newestFirst(volumes.rbegin(), volumes.rend());
        volume.SetTimeDataCell(&source.axis);
        volume.SetPropSavePlace(&source.options);
        volume.AddData(newestFirst.data(), n, 0, 0, 1, n + 1);
        volume.m_nDataArrayCnt = 1;
        volume.m_nDataCnt = n + 1;
        volume.SetDataKind(1);
        volume.SetMinMax(n + 1);
        auto cell = std::make_unique<CDataCell>();
        cell->SetPropSavePlace(&source.options);
        cell->m_Param.m_nValue[0] = period;
        if (cell->MakeRevclock(&source.price, &volume) == 0) {
            return;
        }
        source.holder.Create(1006);
        source.holder.SetSource(1006, &volume);
        source.holder.BindSeries(1006, std::move(cell));
        source.holder.SetProperties(1006, DALLPROP{});
        source.holder.SetDrawInfo(1006, source.times.data(), 1, nullptr, 0);
        source.holder.m_rcExclu = kPane;
        chart = static_cast<CRevClock*>(source.holder.Chart(1006));
    }
};

TEST(CRevClockTest, PeriodLongerThanTheDataDrawsNoCurve) {
    ClockChart c({1000, 1010, 1020, 1030}, {10, 20, 30, 40}, 5);
    ASSERT_NE(c.chart, nullptr);
    const int32_t* price = c.chart->m_pDataCell->GetData()[0];
    const int32_t* volume = c.chart->m_pDataCell->GetData()[1];
    for (int32_t i = 0; i < c.chart->m_pDataCell->GetDataCnt(); ++i) {
        EXPECT_EQ(price[i], 2147483647) << i;
        EXPECT_EQ(volume[i], 2147483647) << i;
    }
    RecordingContext dc(kPane, Measure());
    EXPECT_EQ(c.chart->DrawChart(kPane, &dc), 0);
    EXPECT_TRUE(dc.calls().empty()) << dc.dump();
}

TEST(CRevClockTest, PenChangesWithTheMonthInACycleOfSix) {
    // Period 1: the averages are the values. Every bar is a minute later than the one before,
    // so each of the eight bars after the first changes the pen.
    ClockChart c({1000, 1010, 1030, 1020, 1050, 1040, 1060, 1080, 1070},
                 {10, 30, 20, 50, 40, 60, 80, 70, 90}, 1);
    ASSERT_NE(c.chart, nullptr);
    RecordingContext dc(kPane, Measure());
    ASSERT_EQ(c.chart->DrawChart(kPane, &dc), 1) << dc.dump();
    const auto circles = dc.callsOf<EllipseCall>();
    ASSERT_EQ(circles.size(), 8u) << dc.dump();
    for (size_t k = 0; k < circles.size(); ++k) {
        EXPECT_EQ(circles[k].pen.color, CRevClock::kMonthPens[(k + 1) % 6]) << k;
        EXPECT_EQ(circles[k].pen.width, 2) << k;
        EXPECT_EQ(circles[k].rect.right - circles[k].rect.left, 6);
    }
    bool start = false;
    bool end = false;
    for (const auto& text : dc.callsOf<TextCall>()) {
        start |= text.text == "START";
        end |= text.text == "END";
    }
    EXPECT_TRUE(start && end) << dc.dump();
    // The oldest point lies at the volume scale's low end (the left of the plot) and the lowest
    // price (the bottom); the newest at the right and near the top.
    const auto marks = dc.callsOf<PolygonCall>();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].points[0].x, 80 - 6);
    EXPECT_EQ(marks[1].points[0].x, 600 - 60 - 6);
}

TEST(CRevClockTest, DataWindowMapsTheCursorToABarAndTogglesItsMarker) {
    ClockChart c({1000, 1010, 1030, 1020, 1050}, {10, 30, 20, 50, 40}, 1);
    ASSERT_NE(c.chart, nullptr);
    c.source.price.SetScale(100, 2);
    const int32_t n = c.chart->m_pDataCell->GetDataCnt();
    const struct {
        int32_t x;
        int32_t slot;
    } cases[] = {{80 - 6, n - 1}, {-50, n - 1}, {600 - 60 - 6 - 1, 0}, {900, 0}};
    for (const auto& k : cases) {
        CSearchDataList rows;
        EXPECT_EQ(c.chart->GetSearchInfo(&rows, {k.x, 50}, kPane), k.slot) << k.x;
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0]->label, "日付");
        EXPECT_EQ(rows[1]->label, "株価移動平均");
        EXPECT_EQ(rows[2]->label, "出来高移動平均");
        // The price average is shown with the price's multiplier and decimals.
        EXPECT_EQ(rows[1]->unit, 100);
        EXPECT_EQ(rows[1]->decimals, 2);
    }
    // A second request into a list that has rows adds no date row.
    CSearchDataList rows;
    rows.push_back(std::make_unique<CSearchData>());
    c.chart->GetSearchInfo(&rows, {100, 50}, kPane);
    EXPECT_EQ(rows.size(), 3u);

    // Through the holder: the first request draws one marker at the newest bar (slot 1; the
    // plot's right edge is the empty feed-blank slot); the same request again erases it and
    // draws it again, all with XOR.
    RecordingContext dc(kPane, Measure());
    CSearchDataList a;
    c.source.holder.GetSearchInfo(1006, &a, {390, 50}, &dc);
    EXPECT_EQ(c.chart->m_nSelIndex, 1);
    CSearchDataList b;
    c.source.holder.GetSearchInfo(1006, &b, {390, 50}, &dc);
    std::vector<platform::ui::RecordedCall> polygons;
    for (const auto& call : dc.calls()) {
        if (std::holds_alternative<PolygonCall>(call.call)) {
            polygons.push_back(call);
            EXPECT_EQ(call.rasterOp, platform::ui::RasterOp::XorPen);
        }
    }
    ASSERT_EQ(polygons.size(), 3u) << dc.dump();
    EXPECT_EQ(std::get<PolygonCall>(polygons[0].call), std::get<PolygonCall>(polygons[1].call));
    EXPECT_EQ(std::get<PolygonCall>(polygons[1].call), std::get<PolygonCall>(polygons[2].call));
}

TEST(CRevClockTest, RealDataMovesTheEndAndTheDialogSetsThePeriod) {
    ClockChart c({1000, 1010, 1030, 1020, 1050}, {10, 30, 20, 50, 40}, 1);
    ASSERT_NE(c.chart, nullptr);
    const int32_t newest = c.source.price.GetFeedBlankCnt();
    const int32_t before = c.chart->m_pDataCell->GetData()[0][newest];
    c.source.price.SetRealData(1, c.source.price.m_nDataCnt);
    const int32_t tick[4] = {990, 990, 990, 990};
    ASSERT_EQ(c.source.price.AddGeneralRealData(tick, 4, 1), 1);
    c.source.holder.RealData(1006);
    EXPECT_NE(c.chart->m_pDataCell->GetData()[0][c.source.price.GetFeedBlankCnt()], before);

    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scoped(dialogs);
    dialogs.Queue<DRevclkSet>(chartdialogs::kRevclkSet, chartdialogs::kIdOk,
                              [](DRevclkSet& m) { m.m_nMaCnt = 2; });
    EXPECT_EQ(c.source.holder.DoDlgProp(1006), 1);
    EXPECT_EQ(c.chart->m_pDataCell->m_Param.m_nValue[0], 2);
    // The oldest slot has no two-bar average any more.
    EXPECT_EQ(c.chart->m_pDataCell->GetData()[0][c.chart->m_pDataCell->GetDataCnt() - 1],
              2147483647);
}

}  // namespace rev_clock_test
