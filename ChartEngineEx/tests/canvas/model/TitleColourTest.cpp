// The pane titles on the pane's ground: a line colour that would vanish into the ground (the
// grey volume bars, a dark moving average or band on the dark chart) gives its text the
// ground's inverse; its colour mark keeps the line's colour.

#include <gtest/gtest.h>

#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "platform/ui/RecordingContext.h"

namespace {

const platform::ui::FixedPitchMeasurer& TitleMeasure() {
    static const platform::ui::FixedPitchMeasurer measure(6, 12);
    return measure;
}

TEST(TitleColourTest, FaintLineColoursGiveTheirTextTheGroundsInverse) {
    using platform::ui::Rgb;
    const COLORREF dark = Rgb(50, 50, 50);
    const COLORREF light = Rgb(255, 255, 255);
    struct Case {
        COLORREF line;
        COLORREF ground;
        COLORREF text;
    };
    const Case cases[] = {
        {Rgb(106, 106, 117), dark, Rgb(205, 205, 205)},  // volume bars
        {Rgb(45, 110, 35), dark, Rgb(205, 205, 205)},    // volume-by-price bands
        {Rgb(255, 255, 0), dark, Rgb(255, 255, 0)},      // a bright average stays
        {Rgb(255, 255, 0), light, Rgb(0, 0, 0)},         // ... but not on white
        {Rgb(51, 153, 255), light, Rgb(51, 153, 255)},
        {Rgb(106, 106, 117), regiondraw::kNoTitleGround, Rgb(106, 106, 117)},
    };
    CRegionCanvas pane;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " on " + std::to_string(c.ground));
        DLINEPROPS lines;
        lines.m_nLineCnt = 1;
        lines.m_Line[0].m_strName = "出来高";
        lines.m_Line[0].m_crLine = c.line;
        platform::ui::RecordingContext dc({0, 0, 400, 100}, TitleMeasure());
        int32_t x = 0;
        int32_t y = 0;
        regiondraw::DrawTitle(pane, {0, 0, 400, 100}, &dc, &lines, x, y, false, c.ground);
        const auto texts = dc.callsOf<platform::ui::TextOutCall>();
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ(c.text, texts[0].textColor);
        const auto marks = dc.callsOf<platform::ui::FillRectCall>();
        ASSERT_EQ(1u, marks.size());
        EXPECT_EQ(c.line, marks[0].color);
    }
}

}  // namespace
