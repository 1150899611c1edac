// A weekly chart as the chart screen builds it from the chart service's weekly history of
// USD/JPY bids (tests/data/history/usdjpy_bid_weeks.dat, written by make_weekly_history.py from
// the simulated broker's chart service) with the shipped technical settings
// (resources/Data/ChartTecProperty.dat): the price in the file's chart style, the moving
// averages it switches on and the volume pane, over bids that carry no volumes (every value
// 99999999). The chart is painted over its whole history, zoomed in to a few weeks, scrolled to
// either end and into the blank weeks after the newest one, with the current-price band, the
// cross's value tips, the data window and a real-time week. In the sanitizer build any undefined
// behaviour on the way (an overflow, a float converted to an int that cannot hold it) ends the
// test at once; in every build no value marker reaches a coordinate: texts stay near the
// picture and lines end at rows held within reach.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CanvasTestSupport.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "platform/core/IniFile.h"
#include "platform/ui/RecordingContext.h"

namespace {

constexpr int32_t kMissing = 99999999;
constexpr int32_t kRecord = 103;

struct WeeklyBars {
    std::vector<int32_t> date, open, high, low, close, volume;  // newest first
};

// A price field as the chart screen scales it: the pair's decimals implied, two more digits
// added; the missing value stays the missing value.
int32_t WeeklyPrice(const std::string& field) {
    const std::string digits = field.substr(0, field.find(' '));
    if (digits.empty() || digits == "99999999") {
        return kMissing;
    }
    return std::atoi(digits.c_str()) * 100;
}

WeeklyBars ReadWeeklyHistory() {
    std::ifstream in(std::string(KX_CHART_TEST_DATA) + "/history/usdjpy_bid_weeks.dat",
                     std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WeeklyBars bars;
    for (size_t at = kRecord; at + kRecord <= data.size(); at += kRecord) {  // after the marker
        const std::string record = data.substr(at, kRecord);
        const auto field = [&](int32_t index) {  // 8-byte fields after date (8) and time (6)
            return record.substr(14 + 8 * static_cast<size_t>(index - 2), 8);
        };
        bars.date.push_back(std::atoi(record.substr(0, 8).c_str()));
        bars.open.push_back(WeeklyPrice(field(2)));
        bars.high.push_back(WeeklyPrice(field(3)));
        bars.low.push_back(WeeklyPrice(field(4)));
        bars.close.push_back(WeeklyPrice(field(5)));
        bars.volume.push_back(std::atoi(field(10).c_str()));
    }
    for (auto* column :
         {&bars.date, &bars.open, &bars.high, &bars.low, &bars.close, &bars.volume}) {
        std::reverse(column->begin(), column->end());
    }
    return bars;
}

struct WeeklyChart {
    canvas_test::HeadlessCanvas canvas{{900, 600}};
    WeeklyBars bars = ReadWeeklyHistory();
    int32_t price = -1;
    int32_t volume = -1;

    // gap: the newest weeks whose prices the history leaves out (99999999).
    // extreme: every week swings between the ends of the int32 range instead.
    explicit WeeklyChart(int32_t gap = 0, bool extreme = false) {
        for (int32_t i = 0; i < gap && i < static_cast<int32_t>(bars.date.size()); ++i) {
            bars.open[i] = bars.high[i] = bars.low[i] = bars.close[i] = kMissing;
        }
        for (size_t i = 0; extreme && i < bars.date.size(); ++i) {
            const int32_t side = i % 2 == 0 ? 1 : -1;
            bars.open[i] = side * 2147483000;
            bars.close[i] = -side * 2147483000;
            bars.high[i] = 2147483600;
            bars.low[i] = -2147483600;
            bars.volume[i] = i % 3 == 0 ? kMissing : 2147483000;
        }
        const platform::IniFile tec(std::string(KX_RESOURCES_DIR) + "/Data/ChartTecProperty.dat");
        const auto n = static_cast<int32_t>(bars.date.size());
        canvas.SetRect();
        canvas.StopDraw();
        const int32_t time = canvas.AddTime(bars.date.data(), n, 3, 0, 0);
        price =
            canvas.AddData(bars.open.data(), bars.high.data(), bars.low.data(), bars.close.data(),
                           n, 0, time, 0, 100000, "", 3, 1, kMissing, 0, "", 1);
        volume = canvas.AddData(bars.volume.data(), n, 0, time, 1, 0, "", 0, 1, kMissing, 0, "", 1);
        canvas.SetDispCnt(std::min(n, 120));
        const int32_t pricePane = canvas.AddRegion(0, 1, 0);
        DALLPROP prop;
        prop.m_LineProps.m_Line[0].m_strName = "USD/JPY";
        prop.m_LineProps.m_nLineCnt = 1;
        canvas.SetCurrentValue(bars.close[0], 100000, 0, 0, 0, 0, 0, "", 3, 0, kMissing, kMissing);
        canvas.AddDrawObject(pricePane, price, tec.GetInt("JipyoMainProperty", "ChartStyle", 1), 0,
                             &prop, 0, 0, "");
        // The closes alone as a second price series on the price pane (as a series dropped
        // from another chart arrives): a price-type series of one array.
        const int32_t closes = canvas.AddData(bars.close.data(), n, 0, time, 0, 100000, "USD/JPY",
                                              3, 1, kMissing, 0, "", 1);
        canvas.AddDrawObject(pricePane, closes, 0, 0, &prop, 0, 0, "");
        // The moving averages of the price that the file switches on, in the order the chart
        // screen adds its shown list: moving averages, then volume.
        if (tec.GetInt("JipyoProperty", "Show_MOVINGAVARAGE", 0) >= 1) {
            for (int32_t line = 1; line <= 6; ++line) {
                const std::string n = std::to_string(line);
                if (tec.GetInt("MaUsed", "MaUsed" + n, 0) == 0) {
                    continue;
                }
                DJIPYOPROP record;
                record.m_nTag = 2;
                record.m_Param.m_nValue[0] = tec.GetInt("MaPeriod", "MaPeriod" + n, 5);
                record.m_LineProps.m_Line[0].m_strName = "MA" + n;
                const int32_t id = canvas.AddJipyo(2, 1, record, price, 0, 1);
                EXPECT_NE(id, -1) << "moving average " << n;
                canvas.SetDrawObjectProp(id, &record);
            }
        }
        if (tec.GetInt("JipyoProperty", "Show_GENERALVOL", 0) >= 1) {
            const int32_t volumePane = canvas.AddRegion(0, 1, 1);
            DALLPROP bars;
            bars.m_BarProp.m_strName[0] = "出来高";
            canvas.AddDrawObject(volumePane, volume, 3, 0, &bars, 0, 0, "");
        }
        canvas.StartDraw();
        canvas.CalcXScale();
        canvas.SetAutoScale();
    }

    // One paint; every coordinate drawn lies near the 900 x 600 picture.
    void PaintAndCheck(const std::string& when) {
        static const platform::ui::FixedPitchMeasurer measure(7, 12);
        platform::ui::RecordingContext window({0, 0, 900, 600}, measure);
        platform::ui::RecordingContext work({0, 0, 900, 600}, measure);
        platform::ui::RecordingContext view({0, 0, 900, 600}, measure);
        canvas.DrawCharts(window, work, nullptr, view);
        if (canvas.m_Properties.m_bMainCurPriceUse != 0) {
            canvas.DrawCurrentPricePart(window, canvas.m_crBack, 6);
        }
        constexpr int32_t kNear = 5000;
        const auto near = [](platform::ui::Point p) {
            return std::abs(p.x) < kNear && std::abs(p.y) < kNear;
        };
        for (const auto* dc : {&window, &work}) {
            for (const auto& text : dc->callsOf<platform::ui::TextOutCall>()) {
                EXPECT_TRUE(near(text.origin)) << when << ": \"" << text.text << "\" at "
                                               << text.origin.x << "," << text.origin.y;
            }
            // A line may run to a row far off the picture (a steep line through the pane is
            // drawn so), but to one held within reach, never to a wrapped one.
            const auto held = [](platform::ui::Point p) {
                return std::abs(p.x) <= (1 << 29) && std::abs(p.y) <= (1 << 29);
            };
            for (const auto& line : dc->callsOf<platform::ui::LineCall>()) {
                EXPECT_TRUE(held(line.from) && held(line.to))
                    << when << ": a line from " << line.from.x << "," << line.from.y << " to "
                    << line.to.x << "," << line.to.y;
            }
        }
        // The cross's tips and the data window across the panes.
        for (int32_t x = 20; x < 900; x += 97) {
            for (int32_t y = 10; y < 600; y += 83) {
                CCanvasBase::CrossTips tips;
                canvas.MakeCrossTips({x, y}, 1, &tips);
                canvas.DispSearachData(canvas.GetIndexFromPt({x, y}, 1), {x, y});
            }
        }
    }
};

class WeeklyHistoryTest : public ::testing::TestWithParam<int32_t> {};

// Whole weeks, and weeks whose newest 30 prices are missing: zoomed in to them, the price
// series has no value to show.
INSTANTIATE_TEST_SUITE_P(Gaps, WeeklyHistoryTest, ::testing::Values(0, 30));

TEST_P(WeeklyHistoryTest, TheShippedSettingsOverBidWeeksPaintAtEveryScrollAndZoom) {
    WeeklyChart chart(GetParam());
    ASSERT_GT(chart.bars.date.size(), 100u);
    ASSERT_EQ(chart.bars.volume.front(), kMissing);  // bids: no volumes
    ASSERT_GE(chart.canvas.GetRegionCount(), 2);
    CCanvasBase& canvas = chart.canvas;
    chart.PaintAndCheck("as built");
    const auto n = static_cast<int32_t>(chart.bars.date.size());
    for (const int32_t shown : {n + 10, n, 60, 5, 1}) {
        canvas.SetDispCnt(shown);
        canvas.CalcXScale();
        canvas.SetAutoScale();
        chart.PaintAndCheck("showing " + std::to_string(shown));
        canvas.ScrollAction(chartmsg::kThumbPosition, 0);
        chart.PaintAndCheck("showing " + std::to_string(shown) + " from the oldest");
        canvas.ScrollAction(chartmsg::kThumbPosition, static_cast<uint32_t>(n + 20));
        chart.PaintAndCheck("showing " + std::to_string(shown) + " to the newest");
    }
    // The current-price band, and a new week arriving in real time with no volume.
    canvas.SetMainCurPriceUse(1);
    canvas.SetRect();
    chart.PaintAndCheck("with the band");
    const int32_t next = chart.bars.date.front() + 7;  // a later date, as the feed sends it
    canvas.AddRealTime(next);
    canvas.SetAutoScale();
    chart.PaintAndCheck("a real-time week before its prices");
    const int32_t last = chart.bars.close[std::min<size_t>(40, chart.bars.close.size() - 1)];
    const int32_t week[4] = {last, last + 500, last - 500, last + 100};
    canvas.AddRealData(chart.price, week, 4, 0);
    const int32_t noVolume = kMissing;
    canvas.AddRealData(chart.volume, &noVolume, 1, 0);
    canvas.SetCurrentValue(week[3], 100000, 0, 1, 100, 0, 0, "", 3, 0, kMissing, kMissing);
    canvas.SetAutoScale();
    chart.PaintAndCheck("after a real-time week");
}

// Prices that swing between the ends of the int32 range, in every chart style of the price
// series, upright and upside down: rows are computed far off the pane and held there (they once
// overflowed in the line, candle, bar and volume styles and in the coordinate conversions).
TEST(WeeklyHistoryExtremeTest, PricesAtTheEndsOfInt32InEveryStyle) {
    WeeklyChart chart(0, true);
    CCanvasBase& canvas = chart.canvas;
    // An oscillator held to a fixed 0-100 scale whose values swing as far: its rows lie some
    // 10^11 px off the pane.
    canvas.StopDraw();
    const auto n = static_cast<int32_t>(chart.bars.close.size());
    const int32_t swing =
        canvas.AddData(chart.bars.close.data(), n, 0, 0, 40, 1, "RSI", 0, 1, kMissing, 0, "", 1);
    canvas.SetFixMinMax(swing, 1, 0, 100);
    const int32_t pane = canvas.AddRegion(0, 1, 1);
    DLINEPROPS lines;
    lines.m_Line[0].m_strName = "RSI";
    lines.m_BaseLine.m_nCount = 1;
    lines.m_BaseLine.m_fValue[0] = 50.0f;
    canvas.AddDrawObject(pane, swing, 0, 0, &lines, 1, 50);
    canvas.StartDraw();
    canvas.SetDispCnt(40);
    for (const int32_t reverse : {0, 1}) {
        canvas.SetReverse(reverse);
        for (const int32_t style : {0, 1, 2, 3, 4, 5, 6}) {
            canvas.SetDrawObjectChartStyle(0, 0, style);
            canvas.SetDrawObjectChartStyle(0, pane, style == 3 ? 3 : 0);
            canvas.CalcXScale();
            canvas.SetAutoScale();
            chart.PaintAndCheck("style " + std::to_string(style) + " reverse " +
                                std::to_string(reverse));
        }
    }
}

// The same prices under one indicator of every kind, each in a pane of its own in its own style:
// every statistic computed from them is drawn, scaled and listed in the data window without an
// overflow, and a real-time week at the other end follows.
TEST(WeeklyHistoryExtremeTest, EveryIndicatorOverPricesAtTheEndsOfInt32) {
    WeeklyChart chart(0, true);
    CCanvasBase& canvas = chart.canvas;
    int32_t added = 0;
    for (int32_t kind = 2; kind <= 75; ++kind) {
        DJIPYOPROP prop;
        if (kind == 13) {
            prop.m_Param.m_nValue = {20, 1, 2, 3};
        } else if (kind == 31) {
            prop.m_Param.m_nValue = {26, 9, 52, 0};
        }
        prop.m_LineProps.m_Line[0].m_strName = "K" + std::to_string(kind);
        if (canvas.AddJipyoEx(kind, 0, prop, chart.price, chart.volume, 100 + kind, 0) >= 0) {
            ++added;
        }
    }
    ASSERT_GT(added, 50);
    canvas.SetSearchData(1);
    for (const int32_t shown : {40, 5}) {
        canvas.SetDispCnt(shown);
        canvas.CalcXScale();
        canvas.SetAutoScale();
        chart.PaintAndCheck("every indicator, showing " + std::to_string(shown));
    }
    const int32_t week[4] = {-2147483600, 2147483600, -2147483600, 2147483600};
    canvas.AddRealTime(chart.bars.date.front() + 7);
    canvas.AddRealData(chart.price, week, 4, 0);
    canvas.SetAutoScale();
    chart.PaintAndCheck("every indicator, after a real-time week");
}

}  // namespace
