// The current-price line the price pane draws at its scale's tag: its switch and colour are the
// ones the chart screen sets on the chart window (SetCurPriceLineColor).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CanvasTestSupport.h"
#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "platform/ui/RecordingContext.h"

namespace {

const platform::ui::FixedPitchMeasurer& CurLineMeasure() {
    static const platform::ui::FixedPitchMeasurer measure(6, 12);
    return measure;
}

const platform::ui::FixedPitchMeasurer& Pitch7() {
    static const platform::ui::FixedPitchMeasurer pitch(7, 12);
    return pitch;
}

// What one paint of the pane draws in its right scale strip, measured in the 7-pixel pitch: the
// label texts there, each checked to end inside the strip, and the number of red current-price
// tags (price state 1), each checked likewise.
struct ScaleStrip {
    std::vector<std::string> labels;
    int32_t tags = 0;
};
ScaleStrip DrawnScaleStrip(CRegionCanvas& pane, COLORREF back, int32_t bars) {
    platform::ui::RecordingContext dc({0, 0, 800, 600}, Pitch7());
    std::vector<uint32_t> grid;
    regiondraw::DrawCharts(pane, &dc, &dc, nullptr, back, grid, nullptr, bars);
    const platform::ui::Rect strip = pane.GetDrawRIndexRect();
    ScaleStrip drawn;
    for (const auto& text : dc.callsOf<platform::ui::TextOutCall>()) {
        if (text.origin.x < strip.left)
            continue;  // the pane's title
        drawn.labels.push_back(text.text);
        EXPECT_LE(text.origin.x + 7 * static_cast<int32_t>(text.text.size()), strip.right)
            << text.text;
    }
    for (const auto& fill : dc.callsOf<platform::ui::FillRectCall>()) {
        if (fill.color == platform::ui::Rgb(255, 0, 0)) {
            ++drawn.tags;
            EXPECT_LE(fill.rect.right, strip.right);
        }
    }
    return drawn;
}

// The horizontal lines across the price pane at the tag's row, as one paint of the pane draws
// them.
std::vector<platform::ui::LineCall> LinesAcrossThePricePane(bool show, COLORREF colour) {
    canvas_test::HeadlessCanvas canvas({800, 600});
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 60, price, volume);
    canvas.SetCurrentValue(15000000, 100000, 0, 0, 0, 0, 0, "", 3, 0, 0, 99999999);
    canvas.SetCurPriceLineColor(show, colour);
    canvas.SetAutoScale();
    CRegionCanvas& pane = *canvas.GetRegion(0);
    platform::ui::RecordingContext dc({0, 0, 800, 600}, CurLineMeasure());
    std::vector<uint32_t> grid;
    regiondraw::DrawCharts(pane, &dc, &dc, nullptr, canvas.m_crBack, grid, nullptr, 60);
    const int32_t width = pane.m_rcRegion.width();
    std::vector<platform::ui::LineCall> across;
    for (const auto& line : dc.callsOf<platform::ui::LineCall>()) {
        if (line.from.y == line.to.y && line.to.x - line.from.x >= width)
            across.push_back(line);
    }
    return across;
}

// Regression: the pane's scale drawer kept its own black colour and always drew the line, so
// the line was black on the dark chart whatever the settings said.
TEST(CurPriceLineTest, TheLineTakesTheChartWindowsSwitchAndColour) {
    const COLORREF green = platform::ui::Rgb(0, 200, 0);
    const std::vector<platform::ui::LineCall> shown = LinesAcrossThePricePane(true, green);
    int32_t greenLines = 0;
    for (const auto& line : shown)
        greenLines += line.pen.color == green ? 1 : 0;
    EXPECT_EQ(1, greenLines);
    for (const auto& line : LinesAcrossThePricePane(false, green))
        EXPECT_NE(green, line.pen.color) << "the switched-off line at y " << line.from.y;
}

// The price scale sized for the pair's labels (FitIndexWidthsOn, as the chart screen asks for
// it): every label and the current-price tag lie whole inside the right strip, and no label
// shows twice. In the fixed 60-px strip "150.000" lost its last decimal, so neighbouring labels
// read alike.
TEST(CurPriceLineTest, FittedScaleShowsEveryLabelAndTheTagWhole) {
    canvas_test::HeadlessCanvas canvas({800, 600});
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 60, price, volume);
    canvas.SetCurrentValue(15000000, 100000, 0, 1, 0, 0, 0, "", 3, 0, 0, 99999999);
    platform::ui::RecordingContext measuring({0, 0, 10, 10}, Pitch7());
    canvas.FitIndexWidthsOn(measuring, 15200000, 100000, 3);
    EXPECT_EQ(canvas.m_Properties.m_nRightIndexWidth, 10 + 8 + 7 * 7 + 2);
    EXPECT_EQ(canvas.m_Properties.m_nLeftIndexWidth, 80);  // the default is wide enough
    canvas.SetAutoScale();
    const ScaleStrip drawn = DrawnScaleStrip(*canvas.GetRegion(0), canvas.m_crBack, 60);
    std::set<std::string> labels;
    for (const std::string& text : drawn.labels) {
        EXPECT_EQ(text.size(), 7u) << text;  // "150.000": three decimals
        EXPECT_TRUE(labels.insert(text).second || text == "150.000") << text;
    }
    EXPECT_GE(drawn.labels.size(), 4u);
    EXPECT_EQ(drawn.tags, 1);
}

}  // namespace

namespace {

// A chart window whose labels are measured in a 7-pixel fixed pitch, as its front image would
// measure them.
class MeasuredCanvas : public canvas_test::HeadlessCanvas {
public:
    using HeadlessCanvas::HeadlessCanvas;

protected:
    platform::ui::DrawingContext* MeasureContext() override { return &measuring_; }

private:
    platform::ui::RecordingContext measuring_{{0, 0, 10, 10}, Pitch7()};
};

// Regression: the scales were fitted once, when the chart was built, so a price that gained a
// digit (99.600 to 100.000 on a live bar) cut the labels and the tag ("100.01") until the chart
// was loaded again. Each live price refits them when the widest label changes, and a price that
// loses the digit again narrows them back.
TEST(CurPriceLineTest, TheScalesRefitWhenAPriceGainsOrLosesADigit) {
    MeasuredCanvas canvas({800, 600});
    constexpr int32_t kBars = 40;
    std::vector<int32_t> dates(kBars);
    std::vector<int32_t> closes(kBars);
    for (int32_t i = 0; i < kBars; ++i) {  // newest first: 99.600 down to 99.405
        dates[static_cast<size_t>(i)] = 20261130 - i;
        closes[static_cast<size_t>(i)] = 9960000 - i * 500;
    }
    canvas.SetRect();
    canvas.StopDraw();
    const int32_t time = canvas.AddTime(dates.data(), kBars, 2, 0, 0);
    const int32_t price =
        canvas.AddData(closes.data(), closes.data(), closes.data(), closes.data(), kBars, 0, time,
                       0, 100000, "USD/JPY", 3, 0, 0, 0, "USDJPY", 0);
    const int32_t pane = canvas.AddRegion(0, 1, 0);
    DALLPROP prop;
    canvas.AddDrawObject(pane, price, 1, 0, &prop, 0, 0, "USDJPY");
    canvas.SetCurrentValue(closes[0], 100000, 0, 1, 0, 0, 0, "", 3, 0, 0, 99999999);
    canvas.StartDraw();
    canvas.CalcXScale();
    canvas.SetAutoScale();
    const int32_t fiveDigits = 10 + 8 + 7 * 6 + 2;  // "00.000" and the tag's margins
    EXPECT_EQ(canvas.m_Properties.m_nRightIndexWidth, fiveDigits);
    const int32_t narrowPane = canvas.GetRegion(0)->m_rcRegion.right;

    // A live bar at 100.000, as the chart screen feeds one: the time, the bar, the price.
    ASSERT_EQ(canvas.AddRealTime(20261201), 1);
    const int32_t up[4] = {10000000, 10000000, 10000000, 10000000};
    ASSERT_EQ(canvas.AddRealData(price, up, 4, 0), 1);
    canvas.SetCurrentValue(up[3], 100000, 0, 1, 0, 0, 0, "", 3, 0, 0, 99999999);
    canvas.FollowRealData();
    EXPECT_EQ(canvas.m_Properties.m_nRightIndexWidth, fiveDigits + 7);
    EXPECT_EQ(canvas.GetRegion(0)->m_rcRegion.right, narrowPane - 7);  // laid out again
    // Every label and the tag lie whole inside the right strip.
    EXPECT_GE(DrawnScaleStrip(*canvas.GetRegion(0), canvas.m_crBack, kBars + 1).labels.size(), 3u);

    // The live bar is corrected below 100 (the feed replaces it): the scales narrow again.
    const int32_t down[4] = {9959000, 9959000, 9959000, 9959000};
    ASSERT_EQ(canvas.AddRealData(price, down, 4, 1), 1);
    canvas.SetCurrentValue(down[3], 100000, 0, 1, 0, 0, 0, "", 3, 0, 0, 99999999);
    canvas.SetAutoScale();
    EXPECT_EQ(canvas.m_Properties.m_nRightIndexWidth, fiveDigits);
}

}  // namespace

namespace {

// Regression: side by side, the frame strip between the columns lay over the last 7 pixels of
// the left column's right scale, so its labels and current-price tag lost their last digit,
// fitted or not. The strip takes one pixel of the scale at most, as the outer frame does.
TEST(CurPriceLineTest, SideBySideTheLeftColumnsScaleStaysClearOfTheFrame) {
    canvas_test::HeadlessCanvas canvas({800, 600});
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 60, price, volume);
    canvas.SetCurrentValue(15000000, 100000, 0, 1, 0, 0, 0, "", 3, 0, 0, 99999999);
    constexpr COLORREF kFrame = 0x00123456;
    canvas.SetIndexBackColor(kFrame);
    canvas.SetDisplayStyle(1);
    canvas.SetAutoScale();
    const CRegionCanvas& left = *canvas.GetRegion(0);
    ASSERT_LT(left.m_rcRegion.right, canvas.GetRegion(1)->m_rcRegion.left);  // two columns
    const int32_t scaleLeft = left.m_rcRegion.right;
    const int32_t scaleRight = scaleLeft + canvas.m_Properties.m_nRightIndexWidth;
    platform::ui::RecordingContext window({0, 0, 800, 600}, Pitch7());
    platform::ui::RecordingContext work({0, 0, 800, 600}, Pitch7());
    platform::ui::RecordingContext view({0, 0, 800, 600}, Pitch7());
    canvas.DrawCharts(window, work, nullptr, view);
    int32_t strips = 0;
    for (const auto& fill : window.callsOf<platform::ui::FillRectCall>()) {
        if (fill.color != kFrame || fill.rect.right <= scaleLeft || fill.rect.left >= scaleRight ||
            fill.rect.bottom <= left.m_rcRegion.top || fill.rect.top >= left.m_rcRegion.bottom)
            continue;
        ++strips;
        EXPECT_GE(fill.rect.left, scaleRight - 1) << fill.rect.left << " " << fill.rect.right;
    }
    EXPECT_GE(strips, 1);
}

}  // namespace
