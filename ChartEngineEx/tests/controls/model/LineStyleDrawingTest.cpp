// The pictures of the line-style combo and pop-up, and the pop-up's row under the mouse.
#include <gtest/gtest.h>

#include "ChartEngineEx/controls/LineStyleDrawing.h"
#include "platform/ui/RecordingContext.h"

using namespace platform::ui;

namespace {

const FixedPitchMeasurer& LineMeasure() {
    static const FixedPitchMeasurer measure(6, 12);
    return measure;
}

// The rows the item's line segments cover, and the pen of the first.
struct LineSample {
    int32_t lines = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    Pen pen;
    bool drawn = false;
    bool focus = false;
};

LineSample DrawLineItem(int32_t option, int32_t index, int32_t value, bool selected = false) {
    RecordingContext dc({0, 0, 100, 40}, LineMeasure());
    DrawLineStyleItem(dc, {0, 10, 80, 26}, option, index, value, selected);
    LineSample s;
    s.drawn = !dc.calls().empty();
    const auto lines = dc.callsOf<LineCall>();
    s.lines = static_cast<int32_t>(lines.size());
    if (!lines.empty()) {
        s.pen = lines[0].pen;
        s.top = lines.front().from.y;
        s.bottom = lines.back().from.y;
    }
    s.focus = dc.dump().find("focus") != std::string::npos;
    return s;
}

TEST(LineStyleItem, WidthsAndTheDottedLineByOption) {
    for (int32_t option : {0, 1, 3}) {
        for (int32_t i = 0; i < 4; ++i) {
            const LineSample s = DrawLineItem(option, i, i);
            EXPECT_TRUE(s.drawn) << option << " " << i;
            EXPECT_EQ(i + 1, s.lines) << option << " " << i;  // a line i + 1 pixels thick
            EXPECT_EQ((10 + 1 + 26 - i) / 2, s.top);
            EXPECT_EQ(PenStyle::Solid, s.pen.style);
        }
    }
    // Item 4: nothing under options 0 to 2, the dotted double line under option 3.
    EXPECT_FALSE(DrawLineItem(0, 4, 4).drawn);
    EXPECT_FALSE(DrawLineItem(2, 4, 4).drawn);
    const LineSample dotted = DrawLineItem(3, 4, 4);
    EXPECT_EQ(PenStyle::Dot, dotted.pen.style);
    EXPECT_EQ(18, dotted.top);  // rows mid and mid + 1
    EXPECT_EQ(19, dotted.bottom);
    // Option 2: pen styles two pixels wide.
    const LineSample dash = DrawLineItem(2, 1, 1);
    EXPECT_EQ(PenStyle::Dash, dash.pen.style);
    EXPECT_EQ(2, dash.pen.width);
}

// An owner that clears the selection makes the combo draw its field with index -1; under
// option 3 that (and any index past the five items) draws nothing instead of failing.
TEST(LineStyleItem, OptionThreeOutsideItsItemsDrawsNothing) {
    for (int32_t index : {-1, 5, 100}) {
        EXPECT_FALSE(DrawLineItem(3, index, 0).drawn) << index;
        EXPECT_FALSE(DrawLineItem(1, index, 0).drawn) << index;
    }
}

TEST(LineStyleItem, SelectedItemHasAFocusRectangleUnderItsFrame) {
    RecordingContext dc({0, 0, 100, 40}, LineMeasure());
    DrawLineStyleItem(dc, {0, 10, 80, 26}, 1, 0, 0, true);
    const auto frames = dc.callsOf<FrameRectCall>();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ((FrameRectCall{{0, 10, 80, 26}, Rgb(0, 0, 0)}), frames[0]);
    EXPECT_NE(std::string::npos, dc.dump().find("focus")) << dc.dump();
}

// With the dialog frame the pop-up's client area is 128 high: 7 rows of 18 leave two pixel rows
// at the bottom, which belong to row 6 (the last drawn row), never to a row 7.
TEST(LineStylePopup, RowUnderThePointNeverPassesTheLastRow) {
    const Rect client{0, 0, 66, 128};
    struct Case {
        int32_t y, row;
    };
    const Case cases[] = {{0, 0},   {17, 0},  {18, 1},  {107, 5},
                          {108, 6}, {125, 6}, {126, 6}, {127, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(c.row, LineStyleRowAt({10, c.y}, client)) << c.y;
    EXPECT_EQ(-1, LineStyleRowAt({10, 128}, client));
    EXPECT_EQ(-1, LineStyleRowAt({-1, 10}, client));
}

// Every row shows a sample: rows 0-3 solid lines 1-4 pixels thick, rows 4-6 the broken styles
// the chart applies for them (line-style codes 2, 3, 4: dash, dot, dash-dot).
TEST(LineStylePopup, EverySevenRowsShowsItsSample) {
    for (int32_t row = 0; row < 4; ++row) {
        RecordingContext dc({0, 0, 80, 140}, LineMeasure());
        DrawLineStyleSample(dc, {6, 5 + 18 * row}, row);
        const auto fills = dc.callsOf<FillRectCall>();
        ASSERT_EQ(1u, fills.size()) << row;
        EXPECT_EQ(row + 1, fills[0].rect.height());
        EXPECT_EQ(56, fills[0].rect.width());
    }
    int32_t previousSegments = 0;
    for (int32_t row = 4; row < 7; ++row) {
        RecordingContext dc({0, 0, 80, 140}, LineMeasure());
        DrawLineStyleSample(dc, {6, 5 + 18 * row}, row);
        const auto lines = dc.callsOf<LineCall>();
        EXPECT_GT(lines.size(), 3u) << row;  // broken into segments
        EXPECT_NE(previousSegments, static_cast<int32_t>(lines.size())) << row;
        previousSegments = static_cast<int32_t>(lines.size());
    }
    RecordingContext dc({0, 0, 66, 128}, LineMeasure());
    DrawLineStylePopup(dc, {0, 0, 66, 128}, 6);
    const auto edges = dc.callsOf<EdgeCall>();
    ASSERT_EQ(1u, edges.size());
    EXPECT_EQ((Rect{0, 5 + 18 * 6 - 5, 66, 5 + 18 * 6 + 13}), edges[0].rect);
}

}  // namespace
