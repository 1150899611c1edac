// The volume-by-price chart: its bands over the close range, refused without a band, band labels
// with the volume unit left out, the bounded overlay list, the volume area as lines or 3D bars,
// and the data window's rows of the band under the cursor.
#include <gtest/gtest.h>

#include <vector>

#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "derived/model/DerivedChartFixture.h"
#include "platform/ui/RecordingContext.h"

namespace meamul_test {

using derived_fixture::kPane;
using derived_fixture::Measure;
using derived_fixture::SourceChart;
using platform::ui::FillRectCall;
using platform::ui::LineCall;
using platform::ui::PolygonCall;
using platform::ui::RecordingContext;
using platform::ui::TextCall;

constexpr int32_t kNone = 2147483647;

struct MeamulChart {
    SourceChart source;
    CDataCell volume;
    CMeamul* chart = nullptr;
    int32_t made = 0;

    MeamulChart(const std::vector<int32_t>& closes, const std::vector<int32_t>& volumes,
                int32_t bands)
        : source(closes) {
        const auto n = static_cast<int32_t>(volumes.size());
        const std::vector<int32_t> newestFirst(volumes.rbegin(), volumes.rend());
        volume.SetTimeDataCell(&source.axis);
        volume.SetPropSavePlace(&source.options);
        volume.AddData(newestFirst.data(), n, 0, 0, 1, n + 1);
        volume.m_nDataArrayCnt = 1;
        volume.m_nDataCnt = n + 1;
        volume.SetDataKind(1);
        volume.m_strUnit = "株";
        volume.SetMinMax(n + 1);
        auto cell = std::make_unique<CDataCell>();
        cell->SetPropSavePlace(&source.options);
        cell->m_Param.m_nValue[0] = bands;
        cell->m_Param.m_nValue[1] = 0;
        cell->m_Param.m_nValue[2] = 0;
        made = cell->MakeMaemul(&source.price, &volume);
        if (made == 0) {
            return;
        }
        source.holder.Create(1005);
        source.holder.SetSource(1005, &volume);
        source.holder.BindSeries(1005, std::move(cell));
        source.holder.SetProperties(1005, DALLPROP{});
        chart = static_cast<CMeamul*>(source.holder.Chart(1005));
    }
    std::vector<int32_t> Array(int32_t a) const {
        const int32_t* values = chart->m_pDataCell->GetData()[a];
        return {values, values + chart->m_pDataCell->GetDataCnt()};
    }
};

TEST(CMeamulTest, BandsCutTheCloseRangeAndShareTheVolume) {
    // Closes 1000..2000: ten bands of 100; 2000 falls in the top band, 1100 in the second.
    MeamulChart c({1000, 1100, 1500, 2000}, {10, 20, 30, 40}, 10);
    ASSERT_NE(c.chart, nullptr);
    const auto upper = c.Array(0);
    const auto lower = c.Array(1);
    const auto share = c.Array(2);
    ASSERT_EQ(upper.size(), 10u);
    for (int32_t b = 0; b < 10; ++b) {
        EXPECT_EQ(lower[b], 1000 + 100 * b) << b;
        EXPECT_EQ(upper[b], 1100 + 100 * b) << b;
    }
    EXPECT_EQ(share[9], 4000);  // 2000 with 40 of 100
    EXPECT_EQ(share[1], 2000);  // 1100 with 20
    EXPECT_EQ(share[0], 1000);
    EXPECT_EQ(share[5], 3000);

    // A range narrower than the band count computes no band.
    MeamulChart narrow({1000, 1002, 1004}, {10, 20, 30}, 5);
    ASSERT_NE(narrow.chart, nullptr);
    for (const int32_t v : narrow.Array(0)) {
        EXPECT_EQ(v, kNone);
    }
    RecordingContext dc(kPane, Measure());
    EXPECT_EQ(narrow.chart->DrawChart(kPane, &dc), 1);
    // Fewer than one band is refused.
    MeamulChart none({1000, 2000}, {10, 20}, 0);
    EXPECT_EQ(none.made, 0);
    EXPECT_EQ(none.chart, nullptr);
}

TEST(CMeamulTest, BandLabelsGiveTheShareAndTheVolumeWithoutItsUnit) {
    MeamulChart c({1000, 1500, 2000, 1200, 1700}, {30, 60, 10, 0, 0}, 5);
    ASSERT_NE(c.chart, nullptr);
    EXPECT_EQ(c.chart->BandLabel(3000, 30), "30.00% (30)");
    EXPECT_EQ(c.chart->BandLabel(6000, 60), "60.00% (60)");
    EXPECT_EQ(c.chart->BandLabel(1000, 10), "10.00% (10)");
    RecordingContext dc({0, 0, 700, 500}, Measure());
    ASSERT_EQ(c.chart->DrawChart({0, 0, 700, 500}, &dc), 1);
    int32_t labels = 0;
    for (const auto& text : dc.callsOf<TextCall>()) {
        labels += text.text.find("% (") != std::string::npos ? 1 : 0;
        EXPECT_EQ(text.text.find("株"), std::string::npos) << text.text;
    }
    EXPECT_GT(labels, 0) << dc.dump();
}

TEST(CMeamulTest, OverlayListIsBoundedAndRemovesOnlyWhatItHolds) {
    MeamulChart c({1000, 2000}, {10, 20}, 5);
    ASSERT_NE(c.chart, nullptr);
    std::vector<CDrawObject> objects(12);
    for (auto& object : objects) {
        c.source.holder.AddDrawObject(&object);
    }
    EXPECT_EQ(c.chart->PriceObjectCount(), CMeamul::kMaxPriceObj);
    c.source.holder.RemoveDrawObject(&objects[11]);  // never added
    EXPECT_EQ(c.chart->PriceObjectCount(), CMeamul::kMaxPriceObj);
    c.source.holder.RemoveDrawObject(&objects[3]);
    EXPECT_EQ(c.chart->PriceObjectCount(), CMeamul::kMaxPriceObj - 1);
    EXPECT_EQ(c.chart->m_arPriceObj[3], &objects[4]);
}

TEST(CMeamulTest, VolumeBarsAreLinesWhenNarrowAnd3DSidesHalveTheColour) {
    EXPECT_EQ(CMeamul::SideColour(0), 0x7F7F7Fu);
    EXPECT_EQ(CMeamul::SideColour(platform::ui::Rgb(200, 100, 50)), platform::ui::Rgb(100, 50, 25));
    std::vector<int32_t> closes;
    std::vector<int32_t> volumes;
    for (int32_t i = 0; i < 99; ++i) {
        closes.push_back(1000 + (i * 37) % 500);
        volumes.push_back(10 + i);
    }
    MeamulChart c(closes, volumes, 5);
    ASSERT_NE(c.chart, nullptr);
    const int32_t n = c.volume.m_nDataCnt;  // 100 slots with the feed blank
    const COLORREF colour = c.chart->m_AllProp.m_BarProp.m_crBar;
    // The lower area is the pane less both scales, less one pixel: 4 * n wide draws lines,
    // one pixel more draws bars.
    for (const int32_t extra : {0, 1}) {
        const platform::ui::Rect rc{0, 0, 80 + 60 + 1 + 4 * n + extra, 600};
        RecordingContext dc(rc, Measure());
        c.chart->DrawChart(rc, &dc);
        int32_t lines = 0;
        for (const auto& line : dc.callsOf<LineCall>()) {
            lines += line.pen.color == colour && line.from.x == line.to.x ? 1 : 0;
        }
        int32_t bars = 0;
        for (const auto& fill : dc.callsOf<FillRectCall>()) {
            bars += fill.color == colour ? 1 : 0;
        }
        EXPECT_EQ(lines, extra == 0 ? 99 : 0) << extra;
        EXPECT_EQ(bars, extra == 0 ? 0 : 99) << extra;
    }
    c.chart->m_AllProp.m_BarProp.m_n3D = 1;
    RecordingContext dc({0, 0, 900, 600}, Measure());
    c.chart->DrawChart({0, 0, 900, 600}, &dc);
    const auto sides = dc.callsOf<PolygonCall>();
    ASSERT_FALSE(sides.empty());
    EXPECT_EQ(sides[0].brush.color, CMeamul::SideColour(colour));
}

TEST(CMeamulTest, DataWindowGivesTheBandUnderTheCursor) {
    MeamulChart c({1000, 1100, 1500, 2000}, {10, 20, 30, 40}, 10);
    ASSERT_NE(c.chart, nullptr);
    RecordingContext dc(kPane, Measure());
    c.chart->DrawChart(kPane, &dc);
    const platform::ui::Rect price = c.chart->m_rcPrice;
    CSearchDataList rows;
    c.chart->GetSearchInfo(&rows, {price.left + 5, price.top + 1}, kPane);  // the top band
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->value, 1900);
    EXPECT_EQ(rows[1]->value, 2000);
    EXPECT_EQ(rows[2]->value, 4000);
    EXPECT_EQ(rows[2]->decimals, 2);
    rows.clear();
    c.chart->GetSearchInfo(&rows, {price.left + 5, price.bottom + 40}, kPane);
    EXPECT_TRUE(rows.empty());
}

}  // namespace meamul_test

namespace meamul_test {

TEST(CMeamulTest, OverlaidMovingAveragesDrawTheirLineAndLegendWhenAsked) {
    MeamulChart c({1000, 1500, 2000, 1200, 1700}, {30, 60, 10, 20, 40}, 5);
    ASSERT_NE(c.chart, nullptr);
    CDrawObject average;
    average.m_pDataCell = &c.source.price;  // drawn as a line over the price area
    average.GetAllProp()->m_LineProps.m_Line[0].m_strName = "MA 25";
    average.GetAllProp()->m_LineProps.m_Line[0].m_crLine = 0x00AA00;
    c.source.holder.AddDrawObject(&average);
    for (const int32_t overlay : {0, 1}) {
        c.chart->m_pDataCell->m_Param.m_nValue[2] = overlay;
        RecordingContext dc({0, 0, 700, 500}, Measure());
        c.chart->DrawChart({0, 0, 700, 500}, &dc);
        bool legend = false;
        for (const auto& text : dc.callsOf<platform::ui::TextOutCall>()) {
            legend |= text.text == "MA 25" && text.textColor == 0x00AA00;
        }
        int32_t strokes = 0;
        for (const auto& line : dc.callsOf<LineCall>()) {
            strokes += line.pen.color == 0x00AA00 ? 1 : 0;
        }
        EXPECT_EQ(legend, overlay == 1) << dc.dump();
        EXPECT_EQ(strokes > 0, overlay == 1) << dc.dump();
    }
}

}  // namespace meamul_test
