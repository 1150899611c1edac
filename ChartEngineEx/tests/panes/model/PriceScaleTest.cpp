// Coordinate conversion (CLocationUtil, GetWinVersion) and the price scale drawer (CIndex).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ChartEngineEx/panes/CIndex.h"
#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/text/ChartTexts.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FillRectCall;
using platform::ui::FixedPitchMeasurer;
using platform::ui::LineCall;
using platform::ui::RecordingContext;
using platform::ui::Rect;
using platform::ui::TextOutCall;

namespace {

// Bars of individual widths, newest first: bar 0 [0, 10), bar 1 [10, 30), bar 2 [30, 35),
// bar 3 [35, 50); array position 0 is a blank.
struct EquiBars {
    int32_t right[5] = {0, 50, 35, 30, 10};
    int32_t left[5] = {0, 35, 30, 10, 0};
};

TEST(CLocationUtilTest, BarsOfIndividualWidths) {
    EquiBars bars;
    CLocationUtil util(Rect{100, 0, 400, 200});
    util.SetEquiVolInfo(5, 1, 1, bars.right, bars.left);
    struct Case {
        int32_t x;
        int32_t bar;
    };
    const Case cases[] = {
        {100 + 10, 0},                                 // on bar 0's right edge
        {100 + 30, 1},                                 // on bar 1's right edge
        {100 + 31, 2},  {100 + 50, 3}, {100 - 3, -1},  // left of the rectangle: first - 1
        {100 - 12, -3},                                // two more spacings to the left
        {100 + 60, 6},  // two spacings beyond the last bar's right edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util.XToIndex(c.x, 0, 10, 5.0f), c.bar) << "x " << c.x;
    }
    EXPECT_EQ(util.IndexToX(1, 0, 10, 5.0f), 100 + 10 + 10);
    EXPECT_EQ(util.IndexToX(5, 0, 10, 5.0f), 100 + 50 + 7);  // one bar beyond, spacing 5
    EXPECT_EQ(util.OffsetToX(3, 0, 10, 5.0f), 100 + 35 + 7);
}

TEST(CLocationUtilTest, EqualWidthsAndMissingLayout) {
    CLocationUtil util(Rect{100, 0, 400, 200});
    EXPECT_EQ(util.XToIndex(125, 5, 40, 10.0f), 7);
    EXPECT_EQ(util.XToIndex(95, 5, 40, 10.0f), 5);  // less than a spacing left: still first
    EXPECT_EQ(util.IndexToX(7, 5, 40, 10.0f), 125);
    EXPECT_EQ(util.OffsetToX(2, 5, 40, 0.0f), 0);

    CLocationUtil missing(Rect{100, 0, 400, 200});
    missing.SetEquiVolInfo(5, 1, 1, nullptr, nullptr);
    EXPECT_EQ(missing.XToIndex(150, 0, 4, 5.0f), CLocationUtil::kNoLayout);
    EXPECT_EQ(missing.IndexToX(2, 0, 4, 5.0f), CLocationUtil::kNoLayout);
    EXPECT_EQ(missing.XToIndex(150, 0, 4, 0.0f), 0);
    EXPECT_EQ(missing.IndexToX(2, 0, 4, 0.0f), 0);
}

TEST(CLocationUtilTest, ValueRowsRoundTrip) {
    const Rect rect{0, 20, 100, 220};
    const CLocationUtil util(rect);
    const float s = 200.0f / 1000.0f;
    EXPECT_EQ(util.ValueToY(1000, 2000, 1000, s, 0, 0), rect.bottom);
    EXPECT_EQ(util.ValueToY(2000, 2000, 1000, s, 0, 0), rect.top);
    EXPECT_EQ(util.YToValue(rect.bottom, 2000, 1000, s, 0, 0), 1000);
    EXPECT_EQ(util.YToValue(rect.bottom, 2000, 1000, 0.0f, 0, 0), 0);
    for (int32_t log = 0; log <= 1; ++log) {
        for (int32_t reverse = 0; reverse <= 1; ++reverse) {
            for (int32_t y = rect.top + 5; y < rect.bottom - 5; y += 7) {
                const int32_t v = util.YToValue(y, 2000, 1000, s, log, reverse);
                EXPECT_NEAR(util.ValueToY(v, 2000, 1000, s, log, reverse), y, 1)
                    << "log " << log << " reverse " << reverse << " y " << y << " v " << v;
            }
        }
    }
    // Upside down the minimum is at the top.
    EXPECT_EQ(util.ValueToY(1000, 2000, 1000, s, 0, 1), rect.top);
    EXPECT_NEAR(util.ValueToY(1000, 2000, 1000, s, 1, 0), rect.bottom, 1);
    EXPECT_NEAR(util.ValueToY(2000, 2000, 1000, s, 1, 0), rect.top, 1);
}

TEST(CLocationUtilTest, WinVersionIsAlwaysFive) {
    EXPECT_EQ(GetWinVersion(), 5);
    EXPECT_EQ(GetWinVersion(), 5);
}

TEST(CIndexTest, RoundStepTable) {
    struct Case {
        int32_t raw;
        int32_t step;
        int32_t exponent;
    };
    const Case cases[] = {{0, 0, 0},     {1, 1, 0},     {3, 5, 0},      {7, 10, 1},
                          {12, 10, 1},   {15, 20, 1},   {37, 50, 1},    {95, 100, 2},
                          {150, 200, 2}, {260, 500, 2}, {640, 1000, 3}, {715, 1000, 3},
                          {43, 50, 1}};
    for (const Case& c : cases) {
        int32_t exponent = -1;
        EXPECT_EQ(CIndex::GetRoundStep(c.raw, &exponent), c.step) << c.raw;
        EXPECT_EQ(exponent, c.exponent) << c.raw;
    }
    EXPECT_EQ(CIndex::GetRoundStep(37, nullptr), 50);
}

TEST(CIndexTest, IndexRoundUnitTable) {
    const std::pair<int32_t, int32_t> cases[] = {
        {10001, 1000}, {10000, 100}, {1001, 100}, {1000, 10}, {51, 10}, {50, 5}, {0, 5}, {-3, 5}};
    for (const auto& [range, unit] : cases) {
        EXPECT_EQ(CRegionCanvas::GetIndexRoundUnit(range), unit) << range;
    }
}

// A right-hand scale 300 pixels high drawn with 12-pixel labels (6 pixels a character).
struct ScaleRun {
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{0, 0, 400, 400}, measurer};
    CProperties options;
    CIndex index;
    Rect scale{340, 20, 400, 320};
    Rect plot{10, 0, 340, 320};
    int32_t gridDrawn = 0;
    std::vector<uint32_t> timeGrid;

    void Draw(int32_t max, int32_t min, uint32_t unit = 1, int32_t decimals = 0,
              int32_t mainScale = 0, int32_t drawGrid = 0) {
        int64_t lo = min;
        int64_t hi = max;
        if (lo == hi) {
            lo -= 10;
            hi += 10;
        }
        const float yScale = 300.0f / static_cast<float>(hi - lo);
        index.DrawIndex(&dc, scale, plot, &options, yScale, max, min, 0, 0x00F0F0F0, 0x00808080,
                        unit, "", decimals, 1, &timeGrid, drawGrid, &gridDrawn, mainScale, 0);
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const TextOutCall& call : dc.callsOf<TextOutCall>()) {
            out.push_back(call.text);
        }
        return out;
    }
};

TEST(CIndexTest, EqualBoundsShowTenEitherSide) {
    ScaleRun run;
    run.index.m_nDataKind = 1;
    run.Draw(1000, 1000);
    // 990 at the bottom, 1010 at the top, 15 pixels a unit: labels every 5.
    EXPECT_EQ(run.Labels(), (std::vector<std::string>{"1010", "1005", "1000", "995"}));
    const auto texts = run.dc.callsOf<TextOutCall>();
    EXPECT_EQ(texts[0].origin.y, 20 - 6);
    EXPECT_EQ(texts[2].origin.y, 20 + 10 * 15 - 6);
}

TEST(CIndexTest, LabelStepsFollowTheRange) {
    ScaleRun run;  // gap 27, fit 7: raw 715 for a range of 5000
    run.index.m_nDataKind = 1;
    run.Draw(6000, 1000);
    EXPECT_EQ(run.Labels(), (std::vector<std::string>{"6000", "5000", "4000", "3000", "2000"}));
}

TEST(CIndexTest, PriceStepsKeepToTheCurrentPriceUnit) {
    // Unit 32 with 2 decimals: the least step is 32, so a step of 50 becomes 64.
    ScaleRun run;
    run.index.m_nDataKind = 0;
    run.options.m_CurValue = {0, 0, 0, 32, 2};
    run.Draw(1300, 1000);
    EXPECT_EQ(run.Labels(), (std::vector<std::string>{"1280", "1216", "1152", "1088", "1024"}));

    // Unit 1000 with 3 decimals: the least step is 100; 50 is below it and stays.
    ScaleRun thousand;
    thousand.index.m_nDataKind = 0;
    thousand.options.m_CurValue = {0, 0, 0, 1000, 3};
    thousand.Draw(1300, 1000);
    EXPECT_EQ(thousand.Labels().front(), "1300");
    EXPECT_EQ(thousand.Labels()[1], "1250");
}

// Guards the least-step rule before the first current value: the options hold no unit and no
// decimals, so there is no least step, and the scale draws its plain steps instead of dividing
// by zero.
TEST(CIndexTest, NoCurrentValueYetSkipsTheLeastStep) {
    ScaleRun run;
    run.index.m_nDataKind = 0;
    run.options.m_CurValue = {0, 0, 0, 0, 0};
    run.Draw(1300, 1000);
    EXPECT_EQ(run.Labels(),
              (std::vector<std::string>{"1300", "1250", "1200", "1150", "1100", "1050"}));
}

TEST(CIndexTest, FractionLabels) {
    for (const int32_t kind : {8, 32}) {
        ScaleRun run;
        run.index.m_nDataKind = 1;
        run.index.m_nFormatKind = kind;
        run.index.m_nMultiplier = 1;
        run.Draw(10400, 10000, 100, 2);
        const auto labels = run.Labels();
        ASSERT_FALSE(labels.empty()) << kind;
        for (const std::string& label : labels) {
            EXPECT_NE(label.find('\''), std::string::npos) << kind << " " << label;
        }
        EXPECT_EQ(labels.front(), Gl_Format32String(10400, kind, 0, 0, 100)) << kind;
    }
}

TEST(CIndexTest, GridRowsAreCollectedOncePerPane) {
    ScaleRun run;
    run.index.m_nDataKind = 1;
    run.options.m_nIndicatorStyle = {0, 0, 1, 0};
    run.Draw(6000, 1000, 1, 0, 0, 1);
    EXPECT_EQ(run.gridDrawn, 1);
    std::vector<int32_t> rows;
    for (const LineCall& line : run.dc.callsOf<LineCall>()) {
        if (line.from.y == line.to.y && line.from.x == run.plot.left - 10 + 1) {
            rows.push_back(line.from.y);
        }
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{20, 80, 140, 200, 260}));

    // The pane's second scale finds the flag set and draws no grid of its own.
    run.dc.clear();
    run.Draw(6000, 1000, 1, 0, 0, 1);
    for (const LineCall& line : run.dc.callsOf<LineCall>()) {
        EXPECT_FALSE(line.from.y == line.to.y && line.to.x == run.plot.right + 10 - 1);
    }
}

TEST(CIndexTest, CurrentPriceTag) {
    struct Case {
        int32_t display;
        int32_t state;
        platform::ui::ColorRef fill;
    };
    const Case cases[] = {{1150, 1, platform::ui::Rgb(255, 0, 0)},
                          {99999999, 4, platform::ui::Rgb(0, 0, 255)},
                          {0, 3, 0x00123456}};
    for (const Case& c : cases) {
        ScaleRun run;
        run.index.m_nDataKind = 0;
        run.index.m_crCurPrice = 0x00123456;
        run.options.m_CurValue = {c.display, 1150, c.state, 1, 0};
        run.Draw(1300, 1000, 1, 0, 1);
        const auto fills = run.dc.callsOf<FillRectCall>();
        ASSERT_EQ(fills.size(), 1u) << c.display;
        EXPECT_EQ(fills[0].color, c.fill);
        const int32_t y = 320 - 150;  // 1150 counted from the bottom, a pixel a unit
        EXPECT_EQ(fills[0].rect.top, y - 6);
        bool tagText = false;
        for (const TextOutCall& text : run.dc.callsOf<TextOutCall>()) {
            tagText |= text.text == "1150" && text.textColor == platform::ui::Rgb(255, 255, 255);
        }
        EXPECT_TRUE(tagText);
        bool line = false;
        for (const LineCall& call : run.dc.callsOf<LineCall>()) {
            line |= call.from.y == y && call.pen.color == 0x00123456;
        }
        EXPECT_TRUE(line);
    }
    // A price outside the range draws neither tag nor line.
    ScaleRun outside;
    outside.index.m_nDataKind = 0;
    outside.options.m_CurValue = {2000, 2000, 1, 1, 0};
    outside.Draw(1300, 1000, 1, 0, 1);
    EXPECT_TRUE(outside.dc.callsOf<FillRectCall>().empty());
}

TEST(CIndexTest, HorizontalScale) {
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{0, 0, 700, 400}, measurer};
    CProperties options;
    CIndex index;
    index.m_nDataKind = 1;
    // 500 pixels for 0..1000: the sample "1000" is 24 wide, 14 labels fit, step 100.
    index.DrawHorzIndex(&dc, {50, 300, 550, 320}, {50, 0, 550, 300}, &options, 0.5f, 1000, 0,
                        0x00FFFFFF, 0x00404040, 0x00808080, 1, "", 0, 0, 1);
    std::vector<std::string> labels;
    for (const TextOutCall& call : dc.callsOf<TextOutCall>()) {
        labels.push_back(call.text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "1000", "100", "200", "300", "400", "500",
                                                "600", "700", "800", "900"}));
    const auto texts = dc.callsOf<TextOutCall>();
    EXPECT_EQ(texts[0].origin.x, 50 - 12);
    EXPECT_EQ(texts[2].origin.x, 100 - 9);
    std::vector<int32_t> gridColumns;
    for (const LineCall& line : dc.callsOf<LineCall>()) {
        if (line.from.y == 0 && line.to.y == 303) {
            gridColumns.push_back(line.from.x);
        }
    }
    EXPECT_EQ(gridColumns.size(), 11u);
    EXPECT_EQ(gridColumns.front(), 50);
    EXPECT_EQ(gridColumns.back(), 550);
}

// Ranges at the ends of int32: a one-value range widened by 10 past INT32_MAX, and a range wider
// than int32 holds. Each scale draws its labels (the widening and the range once overflowed and
// the scales drew nothing, or wrapped), none twice, and every row stays a row.
TEST(CIndexTest, RangesAtTheEndsOfInt32DrawTheirLabels) {
    struct Case {
        int32_t max, min;
        const char* expected;  // a label that must show; null: any
    };
    const Case cases[] = {
        {2147483640, 2147483640, "2147483640"},
        {-2147483640, -2147483640, "-2147483640"},
        {2000000000, -2000000000, nullptr},
    };
    for (const Case& c : cases) {
        const float yScale = 300.0f / (static_cast<float>(c.max) - static_cast<float>(c.min) +
                                       (c.max == c.min ? 20.0f : 0.0f));
        for (const int32_t left : {0, 1}) {
            FixedPitchMeasurer measurer{6, 12};
            RecordingContext dc{Rect{0, 0, 400, 400}, measurer};
            CProperties options;
            CIndex index;
            index.m_nDataKind = 1;
            int32_t gridDrawn = 0;
            if (left == 0) {
                index.DrawIndex(&dc, {340, 20, 400, 320}, {10, 0, 340, 320}, &options, yScale,
                                c.max, c.min, 0, 0, 0, 1, "", 0, 1, nullptr, 1, &gridDrawn, 0, 0);
            } else {
                index.DrawSubIndex(&dc, {0, 20, 80, 320}, {80, 0, 340, 320}, &options, yScale,
                                   c.max, c.min, 0, 0, 0, 1, "", 0, 1, nullptr, 1, &gridDrawn, 0,
                                   0);
            }
            std::set<std::string> labels;
            for (const TextOutCall& call : dc.callsOf<TextOutCall>()) {
                EXPECT_TRUE(labels.insert(call.text).second) << call.text;
                EXPECT_GE(call.origin.y, 0) << call.text;
                EXPECT_LT(call.origin.y, 400) << call.text;
            }
            EXPECT_FALSE(labels.empty()) << c.max << " left " << left;
            if (c.expected != nullptr) {
                EXPECT_EQ(labels.count(c.expected), 1u) << c.expected << " left " << left;
            }
        }
    }
    // The reverse clock's horizontal scale over a range wider than int32.
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{0, 0, 700, 400}, measurer};
    CProperties options;
    CIndex index;
    index.DrawHorzIndex(&dc, {50, 300, 650, 320}, {50, 0, 650, 300}, &options, 600.0f / 4.0e9f,
                        2000000000, -2000000000, 0, 0, 0, 1, "", 0, 0, 1);
    std::set<std::string> labels;
    for (const TextOutCall& call : dc.callsOf<TextOutCall>()) {
        EXPECT_TRUE(labels.insert(call.text).second) << call.text;
    }
    EXPECT_EQ(labels.count("0"), 1u) << ::testing::PrintToString(labels);
}

// Thirty-seconds hide a difference of a thousandth: the left-hand scale, like the right-hand
// one, shows each text once (it once repeated the same label down the scale).
TEST(CIndexTest, NoScaleShowsALabelTwice) {
    FixedPitchMeasurer measurer{6, 12};
    RecordingContext dc{Rect{0, 0, 400, 400}, measurer};
    CProperties options;
    options.m_nIndicatorStyle[0] = 1;  // compact: every tick gets a label
    CIndex index;
    index.m_nDataKind = 1;
    index.m_nFormatKind = 32;
    index.m_nMultiplier = 1;
    int32_t gridDrawn = 0;
    index.DrawSubIndex(&dc, {0, 20, 80, 320}, {80, 0, 340, 320}, &options, 300.0f / 40.0f, 100040,
                       100000, 0, 0, 0, 1000, "", 3, 1, nullptr, 1, &gridDrawn, 0, 0);
    std::vector<std::string> labels;
    for (const TextOutCall& call : dc.callsOf<TextOutCall>()) {
        labels.push_back(call.text);
    }
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size())
        << ::testing::PrintToString(labels);
}

TEST(CIndexTest, MissingBoundsDrawNothing) {
    ScaleRun run;
    run.Draw(2147483647, 1000);
    run.Draw(1000, -2147483647 - 1);
    EXPECT_TRUE(run.dc.calls().empty());
}

}  // namespace
