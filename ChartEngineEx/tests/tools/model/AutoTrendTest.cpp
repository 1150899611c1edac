// The automatic trend lines: markers, resistance and support lines with their switches, break
// arrows, the price arrays of three- and four-array series, the hit distances, and the step of
// the Fibonacci indicator's selection marks.
#include <gtest/gtest.h>

#include <vector>

#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/tools/AutoTrend.h"
#include "platform/ui/RecordingContext.h"

namespace auto_trend_test {

using platform::ui::EllipseCall;
using platform::ui::LineCall;
using platform::ui::PolygonCall;
using platform::ui::RecordingContext;
using platform::ui::Rect;

constexpr int32_t N = autotrend::kNoTurn;

const platform::ui::FixedPitchMeasurer& Measure() {
    static const platform::ui::FixedPitchMeasurer measurer(7, 14);
    return measurer;
}

// Twelve bars, newest first, no blanks, 20 pixels each on a 240 x 200 plot; values 0 to 200.
struct Trend {
    std::vector<int32_t> peaks = std::vector<int32_t>(12, N);
    std::vector<int32_t> troughs = std::vector<int32_t>(12, N);
    std::vector<int32_t> open = std::vector<int32_t>(12, 50);
    std::vector<int32_t> high = std::vector<int32_t>(12, 60);
    std::vector<int32_t> low = std::vector<int32_t>(12, 40);
    std::vector<int32_t> close = std::vector<int32_t>(12, 50);
    autotrend::Input Input() {
        autotrend::Input in;
        in.peaks = peaks.data();
        in.troughs = troughs.data();
        in.dataCount = 12;
        in.dispCount = 12;
        in.xScale = 20.0f;
        in.yScale = 1.0f;
        return in;
    }
    const Rect plot{0, 0, 240, 200};
};

TEST(AutoTrendTest, FallingPeaksGiveResistanceLinesAndTheNewestOnlySwitchKeepsOne) {
    Trend t;
    // Three peaks falling in height from left (older, higher index) to right.
    t.peaks[9] = 150;
    t.peaks[6] = 120;
    t.peaks[3] = 90;
    const int32_t* arrays[4] = {t.open.data(), t.high.data(), t.low.data(), t.close.data()};
    const autotrend::Prices prices = autotrend::PricesOf(arrays, 4);
    for (const int32_t newestOnly : {0, 1}) {
        SCOPED_TRACE(newestOnly);
        autotrend::Input in = t.Input();
        in.newestOnly = newestOnly;
        RecordingContext dc({0, 0, 300, 300}, Measure());
        std::array<int32_t, 4> lines{};
        ASSERT_EQ(autotrend::DrawAutoTrend(dc, t.plot, in, prices, &lines), 1);
        EXPECT_EQ(dc.callsOf<EllipseCall>().size(), 3u);  // one marker per peak
        // The resistance line found last joins the two oldest peaks, unless only the newest
        // peak searches.
        EXPECT_EQ(lines[2], newestOnly != 0 ? 6 : 9);
        EXPECT_EQ(lines[3], newestOnly != 0 ? 3 : 6);
        EXPECT_EQ(lines[0], -1);
        const size_t expected = newestOnly != 0 ? 2u : 4u;  // each line and its continuation
        EXPECT_EQ(dc.callsOf<LineCall>().size(), expected) << dc.dump();
    }
}

TEST(AutoTrendTest, ABreakGetsAnArrowUnlessSwitchedOff) {
    for (const int32_t noArrows : {0, 1}) {
        Trend t;
        t.peaks[8] = 150;
        t.peaks[5] = 120;
        t.close[2] = 190;  // far above the line: a break
        const int32_t* arrays[4] = {t.open.data(), t.high.data(), t.low.data(), t.close.data()};
        autotrend::Input in = t.Input();
        in.noArrows = noArrows;
        RecordingContext dc({0, 0, 300, 300}, Measure());
        autotrend::DrawAutoTrend(dc, t.plot, in, autotrend::PricesOf(arrays, 4), nullptr);
        EXPECT_EQ(dc.callsOf<PolygonCall>().size(), noArrows != 0 ? 0u : 1u) << noArrows;
    }
}

// A series of high, low and close reads its close from its last array, so it draws exactly as
// the same series with an open array does (it used to read past the close).
TEST(AutoTrendTest, AThreeArraySeriesDrawsAsAFourArrayOne) {
    Trend t;
    t.peaks[8] = 150;
    t.peaks[5] = 120;
    t.troughs[7] = 20;
    t.troughs[4] = 30;
    t.close[2] = 190;
    t.close[1] = 5;
    const int32_t* four[4] = {t.open.data(), t.high.data(), t.low.data(), t.close.data()};
    const int32_t* three[3] = {t.high.data(), t.low.data(), t.close.data()};
    RecordingContext a({0, 0, 300, 300}, Measure());
    RecordingContext b({0, 0, 300, 300}, Measure());
    autotrend::DrawAutoTrend(a, t.plot, t.Input(), autotrend::PricesOf(four, 4), nullptr);
    autotrend::DrawAutoTrend(b, t.plot, t.Input(), autotrend::PricesOf(three, 3), nullptr);
    EXPECT_EQ(a.dump(), b.dump());
    EXPECT_EQ(b.callsOf<PolygonCall>().size(), 2u) << b.dump();
    EXPECT_EQ(autotrend::PricesOf(three, 2).close, nullptr);
}

TEST(AutoTrendTest, ArrowTipFollowsTheFirstDecimalAndMarkersStayWithinSixteen) {
    const Rect plot{0, 0, 400, 400};
    auto tip = [&](double size) {
        RecordingContext dc({0, 0, 400, 400}, Measure());
        autotrend::DrawArrow(dc, plot, 100.0, 100.0, size, 1);
        const auto polygons = dc.callsOf<PolygonCall>();
        EXPECT_EQ(polygons.size(), 1u);
        return polygons.empty() ? 0 : polygons[0].points[3].y;
    };
    EXPECT_EQ(tip(12.3), 104);  // one pixel higher
    EXPECT_EQ(tip(12.7), 105);
    RecordingContext dc({0, 0, 400, 400}, Measure());
    autotrend::DrawFillEllipse(dc, 100.0, 100.0, 40.0f, 0x00FF0000);
    const auto markers = dc.callsOf<EllipseCall>();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].rect.width(), 16);
    EXPECT_EQ(markers[0].rect.height(), 16);
}

TEST(AutoTrendTest, FourPixelsFromASegmentSelectItFiveDoNot) {
    // A segment from (0, 0) to (100, 100): (53, 47) lies 4.2 pixels off it, (54, 46) 5.7.
    EXPECT_LT(CTrend::GetTrendDistance(53, 47, 0, 0, 100, 100, 1), 5);
    EXPECT_GE(CTrend::GetTrendDistance(54, 46, 0, 0, 100, 100, 1), 5);
}

TEST(AutoTrendTest, FibonacciMarksEveryTenFiveOrFourBars) {
    EXPECT_EQ(autotrend::FibonacciMarkStep(0.0f), 10);
    EXPECT_EQ(autotrend::FibonacciMarkStep(7.0f), 5);
    EXPECT_EQ(autotrend::FibonacciMarkStep(10.0f), 4);
}

}  // namespace auto_trend_test
