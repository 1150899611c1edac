// Live bars with the history growing, as the chart screen sets the chart (the data-reserve
// option): a new bar that finds no feed blank left grows every series' arrays and the time axis,
// and a grown array may move. What shows them (the data list, the data window, every derived
// chart) reads them where they are now. In the sanitizer build a read of a moved array ends the
// test; in every build the texts shown are those of the bars held now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CanvasTestSupport.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "platform/ui/RecordingContext.h"

namespace live_bar_views_test {

using canvas_test::HeadlessCanvas;

constexpr int32_t kHistory = 40;
// Enough live bars to grow the history past three times its first size.
constexpr int32_t kLiveBars = 130;

int32_t NextDay(int32_t date) {
    static constexpr int32_t kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int32_t y = date / 10000;
    int32_t m = date / 100 % 100;
    int32_t d = date % 100 + 1;
    if (d > kDays[m] + (m == 2 && y % 4 == 0 ? 1 : 0)) {
        d = 1;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return y * 10000 + m * 100 + d;
}

// yy/mm/dd, as the data list and the derived charts label a day.
std::string DayText(int32_t date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", date / 10000 % 100, date / 100 % 100,
                  date % 100);
    return text;
}

// Whether a yy/mm/dd text names a day between two dates (yyyymmdd).
bool DayBetween(const std::string& text, int32_t first, int32_t last) {
    int32_t y = 0, m = 0, d = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%2d/%2d/%2d%c", &y, &m, &d, &rest) != 3) {
        return false;
    }
    const int32_t date = 20000000 + y * 10000 + m * 100 + d;
    return m >= 1 && m <= 12 && d >= 1 && d <= 31 && date >= first && date <= last;
}

// The last 40 days of 2026 on a daily chart (price and volume panes), then a live bar a day.
struct LiveChart {
    LiveChart() {
        canvas_test::CanvasLoadDaily(canvas, kHistory, price, volume);
        canvas.SetDataReservedOpt(1);
    }
    // One live bar as the chart screen feeds it: its date, then a price and a volume.
    void Bar(int32_t i) {
        date = NextDay(date);
        ASSERT_EQ(canvas.AddRealTime(date), 1) << date;
        close += ((i * 37) % 21 - 10) * 100;
        const int32_t ohlc[4] = {close, close + 500, close - 500, close};
        ASSERT_EQ(canvas.AddRealData(price, ohlc, 4, 0), 1);
        const int32_t lots = 100 + i;
        ASSERT_EQ(canvas.AddRealData(volume, &lots, 1, 0), 1);
    }
    // The pointer across the plot, right to left (ending over the oldest bar shown).
    void Sweep() {
        const CRegionCanvas* pane = canvas.GetRegion(0);
        ASSERT_NE(pane, nullptr);
        const platform::ui::Rect r = pane->m_rcRegion;
        for (int32_t x = r.right - 1; x > r.left; x -= (r.right - r.left) / 9) {
            canvas.OnMouseMove({x, (r.top + r.bottom) / 2}, 0);
        }
    }

    HeadlessCanvas canvas{{800, 600}};
    int32_t price = -1;
    int32_t volume = -1;
    int32_t first = canvas_test::CanvasDays(kHistory).back();
    int32_t date = 20261231;
    int32_t close = 15000000;
};

// Every row of the data list shows the date and the close its position holds now; the rows
// checked are counted.
void ExpectListShowsHeldBars(LiveChart& chart, const std::string& when, int32_t& checked) {
    CCanvasBase& canvas = chart.canvas;
    const auto& columns = canvas.m_SearchWndList.Columns();
    int32_t closeColumn = -1;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].title == "終値") {
            closeColumn = static_cast<int32_t>(c);
        }
    }
    ASSERT_GT(closeColumn, 0) << when;
    const CTimeDataCell& axis = canvas.MainTimeDataCell();
    const int32_t* closes = canvas.GetDataCell(chart.price)->GetData()[3];
    const auto& table = canvas.m_SearchWndList.Table();
    const auto& positions = canvas.m_SearchWndList.TablePositions();
    for (size_t r = 0; r < table.size(); ++r) {
        const int32_t p = positions[r];
        ++checked;
        ASSERT_LT(p, axis.GetDataCnt()) << when;
        EXPECT_EQ(table[r][0], DayText(axis.GetTimeData()[p])) << when << ", position " << p;
        CSearchData shown;
        shown.value = closes[p];
        shown.unit = 100000;
        shown.decimals = 3;
        EXPECT_EQ(table[r][static_cast<size_t>(closeColumn)],
                  CSearchWndModel::SeriesValueText(shown))
            << when << ", position " << p;
    }
}

TEST(LiveBarViewsTest, TheDataListShowsTheBarsHeldNow) {
    LiveChart chart;
    CCanvasBase& canvas = chart.canvas;
    canvas.SetSearchData(1);
    canvas.SetSearchDataList(1);
    canvas.DispSearachDataList();  // as the window shown fills it
    const CTimeDataCell& axis = canvas.MainTimeDataCell();
    int32_t grown = 0;
    int32_t checked = 0;
    for (int32_t i = 0; i < kLiveBars; ++i) {
        const int32_t slots = axis.GetDataCnt();
        const int32_t before = chart.date;
        chart.Bar(i);
        const std::string when = "after the live bar of " + std::to_string(chart.date);
        if (axis.GetDataCnt() != slots) {
            // The history grew: the list shows the newest bar the feed finished (the new bar
            // gets its values after its time), as it does when it opens.
            ++grown;
            const auto& positions = canvas.m_SearchWndList.TablePositions();
            EXPECT_FALSE(positions.empty()) << when;
            if (!positions.empty()) {
                EXPECT_EQ(positions.front(), axis.GetFeedBlankCnt() + 1) << when;
                EXPECT_EQ(canvas.m_SearchWndList.Table().front()[0], DayText(before)) << when;
                ExpectListShowsHeldBars(chart, when, checked);
            }
        }
        chart.Sweep();
        ExpectListShowsHeldBars(chart, when + ", the pointer swept", checked);
    }
    EXPECT_GE(grown, 10);
    EXPECT_GT(checked, kLiveBars * 5);
}

// One indicator of every kind in panes of their own, the data list and the data window open:
// the panes paint, the data list lists and the data window answers across the live bars (the
// indicators' own arrays, the MA weave's averages and the Ichimoku's leading spans among them).
TEST(LiveBarViewsTest, EveryIndicatorPaintsAndListsTheBarsHeldNow) {
    static const platform::ui::FixedPitchMeasurer measure(7, 12);
    LiveChart chart;
    HeadlessCanvas& canvas = chart.canvas;
    int32_t added = 0;
    for (int32_t kind = 2; kind <= 75; ++kind) {
        DJIPYOPROP prop;
        prop.m_Param.m_nValue = {5, 10, 15, 20};
        if (kind == 13) {
            prop.m_Param.m_nValue = {20, 1, 2, 3};
        } else if (kind == 31) {
            prop.m_Param.m_nValue = {26, 9, 52, 0};
        } else if (kind == 37) {
            prop.m_Param.m_nValue = {5, 3, 4, 0};
        }
        prop.m_LineProps.m_Line[0].m_strName = "K" + std::to_string(kind);
        if (canvas.AddJipyoEx(kind, 0, prop, chart.price, chart.volume, 100 + kind, 0) >= 0) {
            ++added;
        }
    }
    ASSERT_GT(added, 50);
    canvas.Resize({900, 4000});  // room for every pane
    canvas.SetSearchData(1);
    canvas.SetSearchDataList(1);
    canvas.DispSearachDataList();
    for (int32_t i = 0; i < kLiveBars; ++i) {
        chart.Bar(i);
        if (i % 2 == 1) {
            chart.Sweep();
        }
        if (i % 32 == 31) {
            platform::ui::RecordingContext window({0, 0, 900, 4000}, measure);
            platform::ui::RecordingContext work({0, 0, 900, 4000}, measure);
            platform::ui::RecordingContext view({0, 0, 900, 4000}, measure);
            canvas.DrawCharts(window, work, nullptr, view);
        }
    }
    int32_t checked = 0;
    ExpectListShowsHeldBars(chart, "after the live bars", checked);
    EXPECT_GT(checked, 0);
}

// Every derived chart, open while the live bars come: its time strip and its data-window rows
// name days of the chart.
TEST(LiveBarViewsTest, EveryDerivedChartLabelsTheBarsHeldNow) {
    static const platform::ui::FixedPitchMeasurer measure(7, 12);
    for (int32_t style = 1005; style <= 1012; ++style) {
        SCOPED_TRACE(style);
        LiveChart chart;
        CCanvasBase& canvas = chart.canvas;
        canvas.SetSearchData(1);
        canvas.SetSearchDataList(1);
        DALLPROPNPARAM prop;
        ASSERT_EQ(canvas.ChangeExChart(style, &prop, -1, -1), 1);
        int32_t labels = 0;
        for (int32_t i = 0; i < kLiveBars; ++i) {
            chart.Bar(i);
            if (i % 8 != 7) {
                continue;
            }
            const std::string when = "after the live bar of " + std::to_string(chart.date);
            platform::ui::RecordingContext window({0, 0, 800, 600}, measure);
            platform::ui::RecordingContext work({0, 0, 800, 600}, measure);
            platform::ui::RecordingContext view({0, 0, 800, 600}, measure);
            canvas.DrawCharts(window, work, nullptr, view);
            for (const auto& text : window.callsOf<platform::ui::TextOutCall>()) {
                if (text.text.size() == 8 && text.text[2] == '/' && text.text[5] == '/') {
                    ++labels;
                    EXPECT_TRUE(DayBetween(text.text, chart.first, chart.date))
                        << when << ": \"" << text.text << "\"";
                }
            }
            for (int32_t x = 60; x < 760; x += 70) {
                canvas.OnMouseMove({x, 250}, 0);
                for (const auto& item : canvas.m_SearchWnd.Items()) {
                    if (item.label == "日付" && !item.value.empty()) {
                        EXPECT_TRUE(DayBetween(item.value, chart.first, chart.date))
                            << when << ": \"" << item.value << "\"";
                    }
                }
            }
        }
        if (style >= 1009) {
            EXPECT_GT(labels, 0);  // the charts with a time strip drew day labels
        }
    }
}

// A month axis as the chart screen feeds it (each month's bar dated YYYYMMDD): the derived
// charts with a time strip label the months the chart holds.
TEST(LiveBarViewsTest, AMonthlyDerivedChartNamesTheMonthsHeld) {
    static const platform::ui::FixedPitchMeasurer measure(7, 12);
    constexpr int32_t kMonths = 80;
    std::vector<int32_t> dates;
    std::vector<std::string> months;
    for (int32_t i = 0; i < kMonths; ++i) {
        const int32_t y = 2026 - i / 12;
        const int32_t m = 12 - i % 12;
        dates.push_back(y * 10000 + m * 100 + 1);
        char text[16];
        std::snprintf(text, sizeof text, "%02d/%02d月", y % 100, m);
        months.emplace_back(text);
    }
    const canvas_test::CanvasOhlc p = canvas_test::CanvasPrices(kMonths);
    for (const int32_t style : {1009, 1010, 1012}) {
        SCOPED_TRACE(style);
        HeadlessCanvas canvas({800, 600});
        canvas.StopDraw();
        const int32_t time = canvas.AddTime(dates.data(), kMonths, 4, 0, 0);
        const int32_t price =
            canvas.AddData(p.open.data(), p.high.data(), p.low.data(), p.close.data(), kMonths, 0,
                           time, 0, 100000, "USD/JPY", 3, 0, 0, 0, "USDJPY", 0);
        DALLPROP bars;
        canvas.AddDrawObject(canvas.AddRegion(0, 1, 0), price, 1, 0, &bars, 0, 0, "USDJPY");
        canvas.StartDraw();
        DALLPROPNPARAM prop;
        ASSERT_EQ(canvas.ChangeExChart(style, &prop, -1, -1), 1);
        platform::ui::RecordingContext window({0, 0, 800, 600}, measure);
        platform::ui::RecordingContext work({0, 0, 800, 600}, measure);
        platform::ui::RecordingContext view({0, 0, 800, 600}, measure);
        canvas.DrawCharts(window, work, nullptr, view);
        int32_t labels = 0;
        for (const auto& text : window.callsOf<platform::ui::TextOutCall>()) {
            if (text.text.find("月") != std::string::npos) {
                ++labels;
                EXPECT_NE(std::find(months.begin(), months.end(), text.text), months.end())
                    << "\"" << text.text << "\"";
            }
        }
        EXPECT_GT(labels, 0);
    }
}

}  // namespace live_bar_views_test
