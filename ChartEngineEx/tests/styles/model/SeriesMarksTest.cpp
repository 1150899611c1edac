// Signal and corporate-action marks: which arrows and labels each signal bit draws, their hit
// tests, the code table, and the marks on OHLC bars and candles.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/RecordingContext.h"

using platform::ui::FixedPitchMeasurer;
using platform::ui::LineCall;
using platform::ui::Point;
using platform::ui::RecordingContext;
using platform::ui::Rect;
using platform::ui::RegionCall;
using platform::ui::TextOutCall;

namespace {

// Red sits in the low byte of these colours, so 0x0000FF is red and 0xFF0000 is blue.
struct MarkCase {
    int32_t signal;
    std::vector<uint32_t> arrows;  // fill colours in order
    std::vector<std::pair<std::string, uint32_t>> labels;
};

TEST(SeriesMarksTest, SignalBitsDrawArrowsAndLabels) {
    // A signal is a set of bits, and several marks can come from one value. 0x09 is 0x01 plus
    // 0x08: the first gives the red arrow, the second the blue arrow with its blue label. 0x30
    // also sets two bits, yet gives a single black arrow and no label.
    const std::vector<MarkCase> cases = {
        {0x09, {0x0000FF, 0xFF0000}, {{"Profit", 0xFF0000}}},
        {0x44, {0x0000FF, 0xFF0000}, {{"Loss", 0xFF0000}, {"Loss", 0x0000FF}}},
        {0x30, {0x000000}, {}},
        {0x80, {0x0000FF}, {{"Profit", 0x0000FF}}},
    };
    for (const MarkCase& c : cases) {
        // A new object and context for each case keep the counts below to that one signal.
        CDrawObject object;
        FixedPitchMeasurer measurer{6, 10};
        RecordingContext dc{Rect{0, 0, 200, 200}, measurer};
        // The arguments after the signal are the y of the high (50), the y of the low (100) and
        // the bar's x (60).
        object.DrawSignal(&dc, c.signal, 50, 100, 60);
        const auto regions = dc.callsOf<RegionCall>();
        ASSERT_EQ(regions.size(), c.arrows.size()) << c.signal;
        for (size_t i = 0; i < regions.size(); ++i) {
            EXPECT_EQ(regions[i].brush.color, c.arrows[i]) << c.signal;
        }
        const auto texts = dc.callsOf<TextOutCall>();
        ASSERT_EQ(texts.size(), c.labels.size()) << c.signal;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, c.labels[i].first) << c.signal;
            EXPECT_EQ(texts[i].textColor, c.labels[i].second) << c.signal;
            // The colour tells the side: blue labels start at y 29, over the high, and red ones at
            // y 110, under the low.
            const bool above = c.labels[i].second == 0xFF0000;
            EXPECT_EQ(texts[i].origin.y, above ? 50 - 11 - 10 : 100 + 10) << c.signal;
        }
    }
}

TEST(SeriesMarksTest, ArrowTipsAndHits) {
    // The red arrow's tip is 1 pixel under the low, the blue one's 2 over the high.
    CDrawObject object;
    FixedPitchMeasurer measurer{6, 10};
    RecordingContext dc{Rect{0, 0, 200, 200}, measurer};
    object.DrawSignal(&dc, 0x03, 50, 100, 60);
    const auto regions = dc.callsOf<RegionCall>();
    ASSERT_EQ(regions.size(), 2u);
    // Both start values lie outside the arrows' rows, so the first span replaces them.
    int32_t redTop = 1000;
    int32_t blueBottom = -1;
    for (const auto& span : regions[0].spans) {
        redTop = std::min(redTop, span.y);
    }
    for (const auto& span : regions[1].spans) {
        blueBottom = std::max(blueBottom, span.y);
    }
    EXPECT_GE(redTop, 101);
    EXPECT_LE(blueBottom, 48);
    struct Hit {
        int32_t signal;
        Point pt;
        int32_t answer;
    };
    // The answer names the side: 1 for the mark under the low, 2 for the one over the high, 0 for
    // none. Five pixels below the low hits, thirteen do not.
    for (const Hit& h : std::vector<Hit>{{0x01, {60, 105}, 1},
                                         {0x01, {60, 113}, 0},
                                         {0x02, {60, 45}, 2},
                                         {0x10, {60, 105}, 0},  // black arrows are not hit
                                         {0x20, {60, 45}, 0}}) {
        EXPECT_EQ(CDrawObject::BeInJapanCellSignal(h.pt, h.signal, 50, 100, 60), h.answer)
            << h.signal;
    }
}

TEST(SeriesMarksTest, CorporateActionCodes) {
    std::set<int32_t> pictures;
    // A negative picture means the code has none. Indices 0 to 11 without 7 leave the 11 distinct
    // pictures counted below.
    for (int32_t code = 0; code <= 35; ++code) {
        const int32_t picture = CDrawObject::RightPicture(code);
        EXPECT_LE(picture, 11) << code;
        if (picture >= 0) {
            pictures.insert(picture);
        }
    }
    EXPECT_EQ(pictures.size(), 11u);  // every picture but 7
    EXPECT_EQ(pictures.count(7), 0u);
    EXPECT_STREQ(CDrawObject::RightLabel(0), "正常");
    EXPECT_STREQ(CDrawObject::RightLabel(27), "Mutual Fund");
    // One past the last labelled code gives an empty string and not a null pointer, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(CDrawObject::RightLabel(36), "");
    EXPECT_EQ(CDrawObject::RightPicture(0), -1);
    EXPECT_EQ(CDrawObject::RightPicture(17), -1);

    // Code 0 draws nothing and is never hit; a code is hit in its picture's rectangle.
    CDrawObject object;
    FixedPitchMeasurer measurer{6, 10};
    RecordingContext dc{Rect{0, 0, 200, 200}, measurer};
    // The low 16 bits hold the code and the high 16 bits a rate, here 0x64 = 100. So 0x00640000 is
    // code 0 despite being a nonzero value, and 0x00640004 is code 4.
    object.DrawRight(&dc, 0x00640000, 100, 50);
    EXPECT_TRUE(dc.calls().empty());
    EXPECT_EQ(CDrawObject::BeInRightCircle({50, 80}, 100, 50, 0x00640000), 0);
    EXPECT_EQ(CDrawObject::BeInRightCircle({50, 80}, 100, 50, 0x00640004), 1);
    EXPECT_EQ(CDrawObject::BeInRightCircle({59, 80}, 100, 50, 0x00640004), 0);
    // The context is still empty after code 0, so the lines counted next all belong to code 4.
    object.DrawRight(&dc, 0x00640004, 100, 50);
    const auto lines = dc.callsOf<LineCall>();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[4].from, (Point{50, 84}));  // the stem down to 3 above the bar
    EXPECT_EQ(lines[4].to, (Point{50, 97}));
}

TEST(SeriesMarksTest, OhlcBarShowsItsOwnSignal) {
    // Two bars, a signal on the older one only: its mark stands on that bar, not the next.
    CProperties options;
    PaneTestSeries price(&options, 0, {{40, 40}, {70, 70}, {30, 30}, {50, 50}});
    // The test arrays are written oldest first but stored newest first. Reading the signal from
    // the wrong end would move the mark to the second slot, x 20 to 40.
    PaneTestSeries signal(&options, 0, {{0x01, 0}});
    price.cell.GetSignalArray()->push_back(&signal.cell);
    price.cell.m_bSignal = 1;
    // Style 1 draws candles and style 2 OHLC bars. Both must look up the signal of the bar they
    // are drawing.
    for (int32_t style : {1, 2}) {
        CDrawObject object = price.Template(style, 0);
        object.SetTimeDataCnt(2);
        object.SetDrawStartP(0);
        object.SetDispCnt(2);
        object.SetXScale(20.0f);
        object.SetYScale(1.0f);
        object.SetMin(0);
        object.SetMinMaxMask(1);
        FixedPitchMeasurer measurer{6, 10};
        RecordingContext dc{Rect{-50, -50, 200, 200}, measurer};
        object.DrawChart({0, 0, 100, 100}, &dc, 1, 0, 0, 0);
        const auto regions = dc.callsOf<RegionCall>();
        ASSERT_EQ(regions.size(), 1u) << style;
        int32_t left = 1000;
        for (const auto& span : regions[0].spans) {
            left = std::min(left, span.left);
        }
        EXPECT_LT(left, 20) << style;  // on the first bar (x 0..20)
    }
}

}  // namespace
