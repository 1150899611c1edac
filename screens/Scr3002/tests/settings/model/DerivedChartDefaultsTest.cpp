// Every derived chart the style list offers, made with the chart screen's own default records
// on the USD/JPY histories the simulated broker serves (daily: 2,400 days; 1-minute: four pages
// of 480 bars; ChartEngineEx/tests/data/make_usdjpy_history.py), as the screen builds the chart
// (prices with two more digits than the pair's three decimals) and drawn once: each shows
// readable columns. Faults this guards: the point-and-figure box 71 (0.00071 yen) drew a solid
// block, Kagi and swing stacked 739 turning points on one vertical line, the zigzag turned at
// 0.01 %, Renko laid 1,431 bricks into 800 pixels and the three-line break drew 558 lines a
// pixel wide.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/derived/CDerivedChart.h"
#include "Scr3002/settings/ChartSettings.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr int32_t kMissing = 99999999;

// A chart window without a screen; the derived chart is drawn as the window paints it.
class HeadlessChart : public CCanvasBase {
public:
    HeadlessChart() {
        parent_ = platform::MessageQueue::ui().createWindow([](platform::Message&) { return 0; });
    }
    ~HeadlessChart() override { platform::MessageQueue::ui().destroyWindow(parent_); }
    using CCanvasBase::DrawExclusive;

protected:
    platform::WindowHandle ParentHandle() const override { return parent_; }
    platform::ui::Size ClientSize() const override { return {900, 560}; }

private:
    platform::WindowHandle parent_ = 0;
};

struct History {
    std::vector<int32_t> date, time, open, high, low, close, volume;  // newest first
};

// The bar fixture's CSV (oldest row first) turned round, newest first as the chart holds it.
History ReadHistory(const std::string& name) {
    History h;
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/../../ChartEngineEx/tests/data/bars/" + name);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string f;
        std::vector<int32_t> row;
        while (std::getline(fields, f, ','))
            row.push_back(std::stoi(f));
        if (row.size() != 7)
            continue;
        for (auto [column, value] : {std::pair{&h.date, 0},
                                     {&h.time, 1},
                                     {&h.open, 2},
                                     {&h.high, 3},
                                     {&h.low, 4},
                                     {&h.close, 5},
                                     {&h.volume, 6}})
            column->insert(column->begin(), row[static_cast<size_t>(value)]);
    }
    return h;
}

struct Columns {
    int32_t distinct = 0;  // x positions at which the chart's marks start
    int32_t empty = 0;     // strokes of no length (a step of no height)
};

Columns CountColumns(const platform::ui::RecordingContext& dc, const std::set<COLORREF>& colours) {
    std::set<int32_t> xs;
    Columns c;
    // Frames and grid lines are drawn in other colours.
    for (const auto& line : dc.callsOf<platform::ui::LineCall>()) {
        if (colours.count(line.pen.color) == 0)
            continue;
        xs.insert(line.from.x);
        c.empty += line.from == line.to ? 1 : 0;
    }
    for (const auto& e : dc.callsOf<platform::ui::EllipseCall>())
        if (colours.count(e.brush.color) != 0 || colours.count(e.pen.color) != 0)
            xs.insert(e.rect.left);
    for (const auto& r : dc.callsOf<platform::ui::RectangleCall>())
        if (colours.count(r.brush.color) != 0 || colours.count(r.pen.color) != 0)
            xs.insert(r.rect.left);
    for (const auto& r : dc.callsOf<platform::ui::FillRectCall>())
        if (colours.count(r.color) != 0)
            xs.insert(r.rect.left);
    for (const auto& r : dc.callsOf<platform::ui::FrameRectCall>())
        if (colours.count(r.color) != 0)
            xs.insert(r.rect.left);
    c.distinct = static_cast<int32_t>(xs.size());
    return c;
}

TEST(DerivedChartDefaultsTest, EveryColumnChartReadsOnDailyAndMinuteHistory) {
    scr3002::ChartSettings settings;
    scr3002::InitChartTecProp(settings);
    const scr3002::CurrentChartSettings current = scr3002::CurrentOf(settings);
    const struct {
        const char* file;
        int32_t timeKind;  // the screen's axis kinds: 2 daily; minutes carry their dates
    } histories[] = {{"usdjpy_days.csv", 2}, {"usdjpy_minutes.csv", 1}};
    for (const auto& history : histories) {
        History h = ReadHistory(history.file);
        const auto n = static_cast<int32_t>(h.close.size());
        ASSERT_GT(n, 1000) << history.file;
        HeadlessChart chart;
        chart.SetRect();
        chart.StopDraw();
        const int32_t time = history.timeKind == 2
                                 ? chart.AddTime(h.date.data(), n, 2, 0, 0)
                                 : chart.AddTimeEx(h.time.data(), h.date.data(), n, 1, 1, 60, 0);
        const int32_t price =
            chart.AddData(h.open.data(), h.high.data(), h.low.data(), h.close.data(), n, 0, time, 0,
                          100000, "", 3, 1, kMissing, 0, "", 1);
        const int32_t pane = chart.AddRegion(0, 1, 0);
        DALLPROP prop = current.data.m_PriceProp;
        chart.SetCurrentValue(h.close[0], 100000, 0, 0, 0, 0, 0, "", 3, 0, kMissing, kMissing);
        chart.AddDrawObject(pane, price, 1, 0, &prop, 0, 0, "");
        chart.StartDraw();
        chart.CalcXScale();
        chart.SetAutoScale();
        // The settings' records belong to 1007 and 1008; the others start from the screen's
        // own record for them.
        for (const int32_t style : {1007, 1008, 1009, 1010, 1011, 1012}) {
            SCOPED_TRACE(std::string(history.file) + " style " + std::to_string(style));
            DALLPROPNPARAM record = style == 1007   ? current.derived[1]
                                    : style == 1008 ? current.derived[2]
                                                    : scr3002::OtherDerivedRecord(style, current);
            ASSERT_EQ(1, chart.ChangeExChart(style, &record, -1, -1));
            static const platform::ui::FixedPitchMeasurer measure(7, 12);
            platform::ui::RecordingContext window({0, 0, 900, 560}, measure);
            platform::ui::RecordingContext view({0, 0, 900, 560}, measure);
            chart.DrawExclusive(window, view);
            const DJAPANPROP& candle = record.m_AllProp.m_JapanProp;
            const Columns columns = CountColumns(
                window,
                {candle.m_crUp, candle.m_crDown, record.m_AllProp.m_LineProps.m_Line[0].m_crLine});
            const int32_t plot = chart.m_rcExclu.right - chart.m_rcExclu.left;
            // A handful of columns at the least, none thinner than 4 pixels on average, and
            // far fewer than one per bar.
            EXPECT_GE(columns.distinct, 8);
            EXPECT_LE(columns.distinct, plot / 4);
            EXPECT_EQ(0, columns.empty);
        }
        chart.ChangeExChart(-1, nullptr, -1, -1);
    }
}

}  // namespace
