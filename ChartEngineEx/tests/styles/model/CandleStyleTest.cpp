// The candlestick style: candle geometry and colours on recorded calls, the highest and lowest
// labels, the selection squares, the hit test and the magnet.

#include <gtest/gtest.h>

#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/styles/CJapan.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FillRectCall;
using platform::ui::FixedPitchMeasurer;
using platform::ui::FrameRectCall;
using platform::ui::LineCall;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;

namespace {

constexpr uint32_t kUp = 0x0000FF;
constexpr uint32_t kDown = 0xFFFF00;

struct Bar {
    int32_t open, high, low, close;
};

// Candles in a 100-pixel-high plot from x 0 where a price v lands on y 100 - v (one pixel per
// unit, lowest drawn value 0), the bars given oldest first.
struct CandleChart {
    CProperties options;
    std::unique_ptr<PaneTestSeries> series;
    CDrawObject object;
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{-50, -50, 400, 200}, measurer};
    Rect plot{0, 0, 100, 100};

    CandleChart(const std::vector<Bar>& bars, float xs, float ys = 1.0f, int32_t slots = 0) {
        std::vector<int32_t> o, h, l, c;
        for (const Bar& b : bars) {
            o.push_back(b.open);
            h.push_back(b.high);
            l.push_back(b.low);
            c.push_back(b.close);
        }
        series = std::make_unique<PaneTestSeries>(&options, 0,
                                                  std::vector<std::vector<int32_t>>{o, h, l, c});
        object = series->Template(1, 0);
        const int32_t n = static_cast<int32_t>(bars.size());
        object.SetTimeDataCnt(slots > 0 ? slots : n);
        object.SetDrawStartP(slots > 0 ? slots - n : 0);
        object.SetDispCnt(n);
        object.SetXScale(xs);
        object.SetYScale(ys);
        object.SetMin(0);
        object.SetMinMaxMask(1);
    }
    void Draw() {
        dc.clear();
        object.DrawChart(plot, &dc, 1, 0, 0, 0);
    }
};

TEST(CandleStyleTest, NewsMarksStandInTheStripUnderTheBottomMargin) {
    // Two news kinds on the only bar: their 4-pixel marks stack up from 15 pixels under the
    // plot's bottom less the bottom margin, a quarter of the bar in from its left.
    for (const int32_t margin : {3, 8}) {
        CandleChart chart({{60, 70, 30, 40}}, 20.0f);
        chart.options.m_nBottomMargin = margin;
        std::vector<int32_t> marked(static_cast<size_t>(chart.series->cell.GetDataCnt()), 1);
        chart.series->cell.GetNewsData()[0] = marked.data();
        chart.series->cell.GetNewsData()[2] = marked.data();
        chart.dc.clear();
        chart.object.DrawChart(chart.plot, &chart.dc, 1, 0, 0, 1);
        std::vector<FillRectCall> marks;
        for (const FillRectCall& fill : chart.dc.callsOf<FillRectCall>()) {
            if (fill.color == 0x0000FF || fill.color == 0xFF0000) {
                marks.push_back(fill);
            }
        }
        ASSERT_EQ(marks.size(), 2u) << chart.dc.dump();
        const int32_t ym = 100 - margin + 15;
        EXPECT_EQ(marks[0].rect, (Rect{5, ym, 15, ym + 4})) << margin;
        EXPECT_EQ(marks[1].rect, (Rect{5, ym - 8, 15, ym - 4})) << margin;
        EXPECT_EQ(marks[1].color, 0xFF0000u);
    }
}

TEST(CandleStyleTest, BodiesKeepTheFirstWidthAndAnOddColumnCount) {
    // 7.5 pixels a slot: the first candle is 7 wide and so is every later one, though the second
    // slot rounds to 8 columns; 8 pixels a slot still give a 7-column body.
    for (float xs : {7.5f, 8.0f}) {
        CandleChart chart({{60, 70, 30, 40}, {60, 70, 30, 40}}, xs);
        chart.object.SetDownFillFlag(1);
        chart.Draw();
        const auto fills = chart.dc.callsOf<FillRectCall>();
        ASSERT_EQ(fills.size(), 2u) << chart.dc.dump();
        EXPECT_EQ(fills[0].rect, (Rect{0, 40, 7, 61})) << xs;  // rows yOpen..yClose
        EXPECT_EQ(fills[0].color, kDown);
        const int32_t x0 = static_cast<int32_t>(xs);
        EXPECT_EQ(fills[1].rect, (Rect{x0, 40, x0 + 7, 61})) << xs;
        const auto lines = chart.dc.callsOf<LineCall>();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0].from, (Point{3, 40}));  // the wick in the body's fourth column
        EXPECT_EQ(lines[0].to, (Point{3, 30}));
        EXPECT_EQ(lines[1].from, (Point{3, 70}));
        EXPECT_EQ(lines[1].to, (Point{3, 60}));
    }
}

TEST(CandleStyleTest, RisingFlatAndUnchangedCandles) {
    struct Case {
        const char* name;
        std::vector<Bar> bars;
        float ys;
        Rect body;  // of the newest candle; empty for a flat line
        uint32_t colour;
    };
    const std::vector<Case> cases = {
        {"rising: rows yClose to yOpen - 1", {{40, 70, 30, 60}}, 1.0f, {0, 40, 7, 60}, kUp},
        {"height 0 drawn 1 pixel high", {{500, 520, 480, 510}}, 0.1f, {0, 49, 7, 50}, kUp},
        {"unchanged after a rise stays up",
         {{40, 70, 30, 60}, {60, 70, 30, 60}, {60, 70, 30, 60}},
         1.0f,
         {},
         kUp},
        {"unchanged at the oldest bar is down", {{50, 70, 30, 50}}, 1.0f, {}, kDown},
    };
    for (const Case& c : cases) {
        CandleChart chart(c.bars, 7.0f, c.ys);
        chart.Draw();
        const auto frames = chart.dc.callsOf<FrameRectCall>();
        const auto lines = chart.dc.callsOf<LineCall>();
        if (c.body.width() > 0) {
            ASSERT_FALSE(frames.empty()) << c.name;
            EXPECT_EQ(frames.back().rect, c.body) << c.name;
            EXPECT_EQ(frames.back().color, c.colour) << c.name;
        } else {
            ASSERT_GE(lines.size(), 2u) << c.name;
            const LineCall& flat = lines[lines.size() - 2];
            EXPECT_EQ(flat.from.y, flat.to.y) << c.name;
            EXPECT_EQ(flat.to.x - flat.from.x, 7) << c.name;
            EXPECT_EQ(flat.pen.color, c.colour) << c.name;
        }
    }
}

TEST(CandleStyleTest, ReversedWithSwapTakesTheOtherColours) {
    CandleChart chart({{40, 70, 30, 60}}, 7.0f);
    chart.object.SetReverseUse(1);
    chart.Draw();
    auto frames = chart.dc.callsOf<FrameRectCall>();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].color, kDown);
    // Top origin and negated scale: 40 on y 40, 60 on y 60; rising reversed body to yClose + 1.
    EXPECT_EQ(frames[0].rect, (Rect{0, 40, 7, 61}));

    chart.object.GetLineProps()->m_nColorSwap = 0;
    chart.Draw();
    frames = chart.dc.callsOf<FrameRectCall>();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].color, kUp);
}

TEST(CandleStyleTest, HighestLabelFlipsAtTheRightEdge) {
    // The newest candle holds the high near the right edge: its label turns round.
    CandleChart chart({{40, 50, 30, 45}, {40, 50, 35, 45}, {40, 80, 35, 45}}, 30.0f);
    chart.object.m_nDispMinMaxOpt = 1;
    chart.Draw();
    const auto texts = chart.dc.callsOf<platform::ui::TextOutCall>();
    ASSERT_EQ(texts.size(), 2u) << chart.dc.dump();
    // The lowest (30) is first met on the oldest bar, left side: "←" and 5 pixels right.
    const std::string arrowLeft = "←";
    const std::string arrowRight = "→";
    const auto& high = texts[0].text.find("80") != std::string::npos ? texts[0] : texts[1];
    const auto& low = &high == &texts[0] ? texts[1] : texts[0];
    EXPECT_EQ(low.text.rfind(arrowLeft, 0), 0u) << low.text;
    EXPECT_EQ(low.origin.x, 15 + 5);
    EXPECT_EQ(low.textColor, kDown);
    EXPECT_EQ(low.origin.y, 100 - 30);  // below the low
    ASSERT_GE(high.text.size(), arrowRight.size());
    EXPECT_EQ(high.text.substr(high.text.size() - arrowRight.size()), arrowRight) << high.text;
    EXPECT_EQ(high.text.find(arrowLeft), std::string::npos);
    const int32_t xc = (60 + 90) / 2;
    const int32_t cx =
        chart.dc.textExtent(arrowLeft + high.text.substr(0, high.text.size() - 3)).cx;
    EXPECT_EQ(high.origin.x, xc - cx - 5);
    EXPECT_EQ(high.origin.y, 100 - 80 - 12);  // above the high
    EXPECT_EQ(high.textColor, kUp);
}

TEST(CandleStyleTest, SelectionSquaresDrawnTwiceCancel) {
    CandleChart chart({{40, 70, 30, 60}, {60, 70, 30, 40}}, 40.0f);
    chart.object.SetActiveFlag();
    chart.Draw();
    const auto first = chart.dc.callsOf<platform::ui::RectangleCall>();
    ASSERT_EQ(first.size(), 2u) << chart.dc.dump();
    EXPECT_EQ(first[0].rect, (Rect{17, 47, 23, 53}));
    for (const auto& recorded : chart.dc.calls()) {
        if (std::holds_alternative<platform::ui::RectangleCall>(recorded.call)) {
            EXPECT_EQ(recorded.rasterOp, platform::ui::RasterOp::XorPen);
        }
    }
    EXPECT_EQ(chart.dc.rasterOp(), platform::ui::RasterOp::CopyPen);
}

TEST(CandleStyleTest, ClickHitsWithinThreePixels) {
    // A candle x 10..20, body rows 40..60, wick column 15 from 20 to 80.
    struct Case {
        Point pt;
        int32_t hit;
    };
    for (const Case& c : std::vector<Case>{{{7, 50}, 1},
                                           {{6, 50}, 0},
                                           {{22, 50}, 1},
                                           {{23, 50}, 0},
                                           {{15, 25}, 1},
                                           {{12, 22}, 1},
                                           {{11, 22}, 0},
                                           {{15, 21}, 0},
                                           {{15, 80}, 0}}) {
        EXPECT_EQ(CJapan::BeInJapanCell(c.pt, 10, 20, 40, 20, 80, 60), c.hit)
            << c.pt.x << "," << c.pt.y;
    }
    // Through the series: the second slot's candle, and a point above the range of both.
    CandleChart chart({{40, 70, 30, 60}, {60, 80, 20, 40}}, 10.0f);
    EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, {15, 25}), 1);
    EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, {15, 5}), 0);
    chart.object.SetXScale(0.0f);
    EXPECT_EQ(chart.object.IsSeletedDrawObject(chart.plot, {15, 25}), 0);
}

TEST(CandleStyleTest, MagnetSnapsWithinTwentyPixels) {
    CandleChart chart({{40, 70, 30, 60}}, 10.0f);
    // Centre column 5, high on y 30.
    EXPECT_EQ(chart.object.m_Japan.TransJapanPoint(chart.plot, {5, 10}), (Point{5, 30}));
    EXPECT_EQ(chart.object.m_Japan.TransJapanPoint(chart.plot, {5, 9}), (Point{5, 9}));
}

TEST(CandleStyleTest, MagnetFindsCandlesRightOfAnEmptyLeadIn) {
    // Twenty slots with data only in the newest ten: the slots, not the display offsets, are
    // what lies inside the data.
    CandleChart chart(std::vector<Bar>(10, {40, 70, 30, 60}), 10.0f, 1.0f, 20);
    chart.object.SetDrawStartP(10);
    EXPECT_EQ(chart.object.m_Japan.TransJapanPoint(chart.plot, {34, 12}), (Point{35, 30}));
}

}  // namespace
