// The volume-by-price chart: its bands over the close range, refused without a band, band labels
// with the volume unit left out, the bounded overlay list, the volume area as lines or 3D bars,
// and the data window's rows of the band under the cursor.
#include <gtest/gtest.h>

#include <array>
#include <map>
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

TEST(CMeamulTest, ABandCountFromASettingsFileIsHeldToWhatAPaneCanShow) {
    // A stored P1 may hold any int32; each band costs four slots, and 2^31 of them asked for
    // tens of gigabytes. The chart computes, draws and lists the bands it holds.
    MeamulChart c({1000, 501000, 1001000}, {10, 20, 30}, 2147483647);
    ASSERT_NE(c.chart, nullptr);
    ASSERT_EQ(c.chart->m_pDataCell->GetDataCnt(), CCalculater::kMaxPriceBands);
    EXPECT_EQ(c.chart->BandCount(), CCalculater::kMaxPriceBands);
    const auto share = c.Array(2);
    EXPECT_EQ(share.back(), 5000);  // the top close, 30 of 60
    RecordingContext dc(kPane, Measure());
    ASSERT_EQ(c.chart->DrawChart(kPane, &dc), 1);
    EXPECT_FALSE(dc.callsOf<FillRectCall>().empty());
}

TEST(CMeamulTest, BandLabelsGiveTheShareAndTheVolumeWithoutItsUnit) {
    MeamulChart c({1000, 1500, 2000, 1200, 1700}, {30, 60, 10, 0, 0}, 5);
    ASSERT_NE(c.chart, nullptr);
    EXPECT_EQ(c.chart->BandLabel(3000, 30), "30.00% (30)");
    EXPECT_EQ(c.chart->BandLabel(6000, 60), "60.00% (60)");
    EXPECT_EQ(c.chart->BandLabel(1000, 10), "10.00% (10)");
    // The shares stand on the plot's background, light on the dark canvas and dark on the
    // light one: the record's navy fourth line colour vanished on the dark canvas.
    const struct {
        COLORREF back, text;
    } themes[] = {{platform::ui::Rgb(50, 50, 50), platform::ui::Rgb(230, 230, 230)},
                  {platform::ui::Rgb(255, 255, 255), platform::ui::Rgb(40, 40, 40)}};
    for (const auto& theme : themes) {
        c.chart->m_clrPlotBack = theme.back;
        RecordingContext dc({0, 0, 700, 500}, Measure());
        ASSERT_EQ(c.chart->DrawChart({0, 0, 700, 500}, &dc), 1);
        int32_t labels = 0;
        for (const auto& text : dc.callsOf<TextCall>()) {
            if (text.text.find("% (") != std::string::npos) {
                ++labels;
                EXPECT_EQ(text.textColor, theme.text) << text.text;
            }
            EXPECT_EQ(text.text.find("株"), std::string::npos) << text.text;
        }
        EXPECT_GT(labels, 0) << dc.dump();
    }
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

namespace meamul_test {

// Candles given oldest first as {open, high, low, close} on the volume-by-price chart.
struct CandleChart : MeamulChart {
    explicit CandleChart(const std::vector<std::array<int32_t, 4>>& bars)
        : MeamulChart(Closes(bars), std::vector<int32_t>(bars.size(), 10), 5) {
        const auto n = static_cast<int32_t>(bars.size());
        for (int32_t k = 0; k < n; ++k) {
            for (int32_t a = 0; a < 4; ++a) {
                source.price.GetData()[a][n - k] = bars[static_cast<size_t>(k)][a];
            }
        }
        source.price.SetMinMax(n + 1);
        if (chart != nullptr) {
            chart->m_pDataCell->m_Param.m_nValue[1] = 1;  // candlesticks
            chart->m_AllProp.m_JapanProp.m_crUp = derived_fixture::kUp;
            chart->m_AllProp.m_JapanProp.m_crDown = derived_fixture::kDown;
        }
    }
    static std::vector<int32_t> Closes(const std::vector<std::array<int32_t, 4>>& bars) {
        std::vector<int32_t> closes;
        for (const auto& bar : bars) {
            closes.push_back(bar[3]);
        }
        return closes;
    }
};

TEST(CMeamulTest, CandleWidthSetsBodyInsetAndWickStrokes) {
    struct Case {
        int32_t width, left, right, wick;
    };
    // Up to 10 pixels one stroke (an odd width from 6 loses a pixel each side); above 10 the
    // body loses a tenth each side and the wick is 3 strokes, 5 above 30; the body is always an
    // even number of pixels wide (its right edge gives way).
    for (const Case& c : {Case{4, 0, 3, 1}, Case{7, 1, 6, 1}, Case{8, 0, 7, 1}, Case{20, 2, 17, 3},
                          Case{30, 3, 26, 3}, Case{31, 3, 28, 5}}) {
        const CMeamul::CandleShape shape = CMeamul::ShapeCandle(100, 100 + c.width);
        EXPECT_EQ(shape.left, 100 + c.left) << c.width;
        EXPECT_EQ(shape.right, 100 + c.right) << c.width;
        EXPECT_EQ(shape.wick, c.wick) << c.width;
        EXPECT_EQ(shape.x, (shape.left + shape.right) / 2) << c.width;
    }
    // Drawn: three wide candles (over 30 pixels each) draw every wick as five strokes.
    CandleChart c({{1100, 1500, 1000, 1200}, {1200, 1400, 1050, 1100}, {1100, 1300, 1080, 1250}});
    ASSERT_NE(c.chart, nullptr);
    platform::ui::RecordingContext dc({0, 0, 700, 500}, derived_fixture::Measure());
    c.chart->DrawChart({0, 0, 700, 500}, &dc);
    std::map<int32_t, int32_t> strokesAt;  // vertical strokes in candle colours by x
    for (const auto& line : dc.callsOf<LineCall>()) {
        if (line.from.x == line.to.x &&
            (line.pen.color == derived_fixture::kUp || line.pen.color == derived_fixture::kDown)) {
            ++strokesAt[line.from.x];
        }
    }
    // Each candle has two wicks (above and below its body) of five strokes each: ten strokes
    // over five adjacent columns, two per column.
    ASSERT_EQ(strokesAt.size(), 15u) << dc.dump();
    for (const auto& [x, count] : strokesAt) {
        EXPECT_EQ(count, 2) << x;
    }
}

TEST(CMeamulTest, ExtremeMarksGoToTheOldestCandleReachingThem) {
    // Bar 0 holds both the highest high and the lowest low: it gets the high mark only; bar 1
    // repeats the high (no mark); bar 2 repeats the low and gets the low mark.
    CandleChart c({{1100, 1500, 1000, 1200}, {1200, 1500, 1100, 1150}, {1150, 1300, 1000, 1250}});
    ASSERT_NE(c.chart, nullptr);
    auto marks = [&]() {
        platform::ui::RecordingContext dc({0, 0, 700, 500}, derived_fixture::Measure());
        c.chart->DrawChart({0, 0, 700, 500}, &dc);
        std::vector<platform::ui::TextOutCall> found;
        for (const auto& text : dc.callsOf<platform::ui::TextOutCall>()) {
            if (text.text.find('(') != std::string::npos) {
                found.push_back(text);
            }
        }
        return found;
    };
    const auto first = marks();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].text, "1500(23:57:59)");
    EXPECT_EQ(first[0].textColor, derived_fixture::kUp);
    EXPECT_EQ(first[1].text, "1000(23:59:59)");
    EXPECT_EQ(first[1].textColor, derived_fixture::kDown);
    EXPECT_GT(first[1].origin.x, first[0].origin.x);  // on the newest bar, right of the first
    // Over the high and under the low.
    EXPECT_LT(first[0].origin.y, c.chart->m_rcPrice.top + 10);
    EXPECT_GT(first[1].origin.y, c.chart->m_rcPrice.bottom - 20);
    // A market-close bar is named as such instead of by its time.
    c.source.axis.GetTimeData()[1] = 199900;
    const auto second = marks();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].text, "1000(MarketClose)");
}

TEST(CMeamulTest, VerticalGridFollowsTheTimeStripWhenSwitchedOn) {
    MeamulChart c({1000, 1100, 1500, 2000}, {10, 20, 30, 40}, 5);
    ASSERT_NE(c.chart, nullptr);
    const std::vector<uint32_t> gridX = {150, 250, 350};
    c.chart->SetGridX(&gridX);
    for (const int32_t on : {0, 1}) {
        c.source.options.m_nIndicatorStyle[3] = on;
        platform::ui::RecordingContext dc({0, 0, 700, 500}, derived_fixture::Measure());
        c.chart->DrawChart({0, 0, 700, 500}, &dc);
        const platform::ui::Rect price = c.chart->m_rcPrice;
        std::map<int32_t, int32_t> through;  // lines crossing the whole price area, by x
        for (const auto& line : dc.callsOf<LineCall>()) {
            if (line.from.x == line.to.x && line.from.y == price.bottom + 3 &&
                line.to.y == price.top - 20) {
                ++through[line.from.x];
            }
        }
        if (on == 0) {
            EXPECT_TRUE(through.empty()) << dc.dump();
        } else {
            // The first position is the strip's left edge and draws no line.
            EXPECT_EQ(through, (std::map<int32_t, int32_t>{{250, 1}, {350, 1}})) << dc.dump();
        }
    }
}

}  // namespace meamul_test
