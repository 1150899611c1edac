// Averaged candles: the stored averages (rounded to the shown price), the drawn geometry from
// the bar before, and bars without a price that never become averages.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/styles/CJapan.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FixedPitchMeasurer;
using platform::ui::FrameRectCall;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;

namespace {

struct AvgChart {
    CProperties options;
    std::unique_ptr<PaneTestSeries> series;
    CDrawObject object;
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{-50, -50, 400, 500}, measurer};
    Rect plot{0, 0, 100, 400};

    // Bars (open, high, low, close) oldest first, prices with two extra digits; one pixel
    // per 10 units from 9000.
    explicit AvgChart(const std::vector<std::array<int32_t, 4>>& bars) {
        std::vector<std::vector<int32_t>> arrays(4);
        for (const auto& bar : bars) {
            for (size_t a = 0; a < 4; ++a) {
                arrays[a].push_back(bar[a]);
            }
        }
        series = std::make_unique<PaneTestSeries>(&options, 0, arrays);
        options.m_pMainTimeData = &series->axis;
        object = series->Template(8, 0);
        object.SetChartInit();
        const auto n = static_cast<int32_t>(bars.size());
        object.SetTimeDataCnt(n);
        object.SetDrawStartP(0);
        object.SetDispCnt(n);
        object.SetXScale(10.0f);
        object.SetYScale(0.1f);
        object.SetMin(9000);
        object.SetMinMaxMask(1);
    }
    void Draw() {
        dc.clear();
        object.DrawChart(plot, &dc, 1, 0, 0, 0);
    }
};

TEST(AvgCandleStyleTest, StoredAveragesAndTheDrawnCandle) {
    AvgChart chart({{10000, 11000, 9000, 10400}, {10400, 12000, 10000, 11600}});
    const int32_t* avgOpen = chart.series->cell.GetAvgOpen();
    const int32_t* avgClose = chart.series->cell.GetAvgClose();
    ASSERT_NE(avgOpen, nullptr);
    EXPECT_EQ(avgOpen[0], 10100);  // the oldest bar's mean price
    EXPECT_EQ(avgClose[0], 11000);
    chart.Draw();
    const auto frames = chart.dc.callsOf<FrameRectCall>();
    ASSERT_EQ(frames.size(), 1u) << chart.dc.dump();  // the oldest bar has no place
    EXPECT_EQ(frames[0].color, 0x0000FFu);            // rising by the stored averages
    // Drawn from 10050 ((10100 + 10000) / 2) to 11000: y 295 and 200.
    EXPECT_EQ(frames[0].rect, (Rect{10, 200, 19, 295}));
}

TEST(AvgCandleStyleTest, AveragesRoundToTheShownPrice) {
    struct Case {
        double value;
        int32_t stored;
    };
    for (const Case& c : {Case{10178.0, 10200}, Case{10149.0, 10100}, Case{10150.0, 10200},
                          Case{10149.6, 10200}, Case{10049.4, 10000},
                          // as the series rounds its real-time averages: halves away from zero
                          Case{-12350.0, -12400}, Case{-12349.5, -12400}, Case{-12328.0, -12300}}) {
        EXPECT_EQ(CAvgCandle::RoundToDisplayUnit(c.value), c.stored) << c.value;
    }
}

TEST(AvgCandleStyleTest, BarsWithoutAPriceNeverBecomeAverages) {
    AvgChart chart({{10000, 11000, 9000, 10400},
                    {10400, 12000, 10000, 11600},
                    {99999999, 99999999, 99999999, 99999999}});
    const int32_t* avgOpen = chart.series->cell.GetAvgOpen();
    const int32_t* avgClose = chart.series->cell.GetAvgClose();
    EXPECT_EQ(avgOpen[0], 99999999);
    EXPECT_EQ(avgClose[0], 99999999);
    EXPECT_EQ(avgOpen[1], 10100);
    chart.Draw();
    EXPECT_EQ(chart.dc.callsOf<FrameRectCall>().size(), 1u) << chart.dc.dump();
}

}  // namespace
