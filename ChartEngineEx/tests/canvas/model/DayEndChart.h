#pragma once
// A five-minute chart in bar-end mode (each bar carries its end time; realMode 0: its start)
// over the evening of 2026-12-17, fed tick by tick as the chart screen feeds it: the tick's date
// to the main time axis, then its time, then its prices to the last bar. Across midnight the
// day's last bar carries 240000 and the next day's first bar 000500 (bar starts: 235500, then
// 000000).

#include <cstdint>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/CanvasTestSupport.h"

namespace canvas_test {

struct DayTick {
    int32_t date;
    int32_t time;
};

class DayEndChart {
public:
    static constexpr int32_t kDay = 20261217;
    static constexpr int32_t kNextDay = 20261218;
    static constexpr int32_t kTerm = 300;
    static constexpr int32_t kMissing = 99999999;

    // The history's bar times, newest first, all on kDay, and the empty bars kept after them.
    explicit DayEndChart(const std::vector<int32_t>& history, platform::ui::Size size = {800, 600},
                         int32_t blanks = 20, int32_t realMode = 1)
        : canvas(size) {
        const auto n = static_cast<int32_t>(history.size());
        const std::vector<int32_t> dates(history.size(), kDay);
        std::vector<int32_t> open;
        std::vector<int32_t> high;
        std::vector<int32_t> low;
        std::vector<int32_t> close;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t price = 15000000 + 1000 * (i % 7);
            open.push_back(price);
            high.push_back(price + 3000);
            low.push_back(price - 3000);
            close.push_back(price + 1000);
        }
        canvas.SetRect();
        canvas.SetRealMode(realMode);
        canvas.StopDraw();
        timeId = canvas.AddTimeEx(history.data(), dates.data(), n, 1, 1, kTerm, n + blanks);
        price = canvas.AddData(open.data(), high.data(), low.data(), close.data(), n, 0, timeId, 0,
                               100000, "", 3, 1, kMissing, 0, "", 1);
        const int32_t pane = canvas.AddRegion(0, 1, 0);
        DALLPROP prop;
        prop.m_LineProps.m_Line[0].m_strName = "USD/JPY";
        prop.m_LineProps.m_nLineCnt = 1;
        canvas.SetCurrentValue(close[0], 100000, 0, 0, 0, 0, 0, "", 3, 0, kMissing, kMissing);
        canvas.AddDrawObject(pane, price, 1, 0, &prop, 0, 0, "");
        canvas.StartDraw();
        canvas.CalcXScale();
        canvas.SetAutoScale();
    }

    void Feed(const DayTick& tick) {
        ++fed;
        const int32_t p = 15005000 + 700 * (fed % 11);
        const int32_t prices[4] = {p, p, p, p};
        canvas.MainTimeDataCell().SetMinTodayBase(tick.date);
        canvas.AddRealTime(tick.time);
        canvas.AddRealData(price, prices, 4, 0, 1);
    }

    const CTimeDataCell& Axis() { return canvas.MainTimeDataCell(); }
    // Array position (newest first) of the newest bar, and of the bar `back` bars before it.
    int32_t Newest(int32_t back = 0) { return Axis().GetFeedBlankCnt() + back; }
    int32_t TimeAt(int32_t position) { return Axis().GetTimeData()[position]; }
    int32_t DateAt(int32_t position) { return Axis().GetDateData()[position]; }
    // The bar index (0 for the oldest bar) of an array position.
    int32_t IndexOf(int32_t position) { return Axis().GetDataCnt() - 1 - position; }
    int32_t Bars() { return Axis().GetDataCnt() - Axis().GetFeedBlankCnt(); }

    HeadlessCanvas canvas;
    int32_t timeId = -1;
    int32_t price = -1;
    int32_t fed = 0;
};

}  // namespace canvas_test
