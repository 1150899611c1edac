// The Renko chart's drawing and data window, recorded: frame, bricks by direction and level,
// title, time labels and the rows of the brick column under the cursor.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChartEngineEx/derived/CRenko.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/TextLayout.h"

namespace renko_test {

using platform::ui::FillRectCall;
using platform::ui::FrameRectCall;
using platform::ui::LineCall;
using platform::ui::RecordingContext;
using platform::ui::TextOutCall;

constexpr platform::ui::Rect kPane{0, 0, 600, 300};

// A Renko chart over closes given oldest first (open = high = low = close), one feed blank in
// front, intraday times with dates.
struct RenkoChart {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    CRenko chart;
    std::vector<int32_t> times;
    std::vector<int32_t> dates;

    RenkoChart(const std::vector<int32_t>& oldestFirst, int32_t brick) {
        const auto n = static_cast<int32_t>(oldestFirst.size());
        const std::vector<int32_t> closes(oldestFirst.rbegin(), oldestFirst.rend());
        for (int32_t i = 0; i < n; ++i) {
            times.push_back(235959 - i * 100);
        }
        axis.AddData(times.data(), n, 1, n + 1);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        options.m_pMainTimeData = &axis;
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(closes.data(), n, 0, a, 1, n + 1);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = n + 1;
        price.SetScale(1, 0);
        price.SetMinMax(n + 1);
        chart.m_pDataCell = std::make_unique<CDataCell>();
        EXPECT_EQ(chart.m_pDataCell->MakeRenko(&price), 1);
        chart.m_pDataCell->m_Param.m_nValue[0] = brick;
        chart.ChangeData();
        // The chart's own axis arrays: slot 0 the feed blank, then newest first.
        times.insert(times.begin(), 0);
        dates.assign(times.size(), 20261231);
        chart.SetDrawInfo(times.data(), 1, dates.data(), 1);
        chart.m_AllProp.m_JapanProp.m_nUpFill = 1;
        chart.m_AllProp.m_JapanProp.m_crUp = 0x0000FF;
        chart.m_AllProp.m_JapanProp.m_crDown = 0xFF0000;
        chart.m_clrTimeBack = 0xEEEEEE;
        chart.m_clrTimeFont = 0x202020;
    }
};

const platform::ui::FixedPitchMeasurer& Measure() {
    static const platform::ui::FixedPitchMeasurer measurer(7, 14);
    return measurer;
}

TEST(CRenkoTest, DrawsBricksUpFilledAndDownFramedFromTheReference) {
    RenkoChart c({1000, 1150, 1260, 1090, 1000}, 100);
    RecordingContext dc(kPane, Measure());
    ASSERT_EQ(c.chart.DrawChart(kPane, &dc), 1) << dc.dump();
    // Two rising bricks filled in the up colour, one falling brick framed in the down colour.
    std::vector<FillRectCall> up;
    for (const auto& fill : dc.callsOf<FillRectCall>()) {
        if (fill.color == 0x0000FF) {
            up.push_back(fill);
        }
    }
    std::vector<FrameRectCall> down;
    for (const auto& frame : dc.callsOf<FrameRectCall>()) {
        if (frame.color == 0xFF0000) {
            down.push_back(frame);
        }
    }
    ASSERT_EQ(up.size(), 2u) << dc.dump();
    ASSERT_EQ(down.size(), 1u) << dc.dump();
    // Bricks stack: the second rising brick stands on the first, the falling one hangs from the
    // bottom of the last rising brick; columns follow one another from left to right.
    EXPECT_EQ(up[1].rect.bottom, up[0].rect.top);
    EXPECT_EQ(down[0].rect.top, up[1].rect.bottom);
    EXPECT_EQ(up[0].rect.right, up[1].rect.left);
    EXPECT_EQ(up[1].rect.right, down[0].rect.left);
    EXPECT_EQ(up[0].rect.left, 80 - 6);
    const int32_t h = up[0].rect.bottom - up[0].rect.top;
    EXPECT_NEAR(down[0].rect.bottom - down[0].rect.top, h, 1);

    bool title = false;
    bool label = false;
    for (const auto& text : dc.callsOf<TextOutCall>()) {
        title |= text.text == "Renkoチャート ( 値幅: 100 )";
        label |= text.text.starts_with("12/31 23:5");
    }
    EXPECT_TRUE(title) << dc.dump();
    EXPECT_TRUE(label) << dc.dump();
}

TEST(CRenkoTest, DrawsNothingOrTheFrameOnlyWhenThereIsNothingToDraw) {
    const struct {
        const char* name;
        std::vector<int32_t> closes;
        int32_t brick;
        bool frame;
    } cases[] = {
        {"a flat source draws the frame only", {1000, 1000, 1000}, 100, true},
        {"no brick formed: frame and scales", {1000, 1050, 990}, 100, true},
        {"brick 0 forms nothing", {1000, 1500, 500}, 0, true},
    };
    for (const auto& k : cases) {
        RenkoChart c(k.closes, k.brick);
        RecordingContext dc(kPane, Measure());
        EXPECT_EQ(c.chart.DrawChart(kPane, &dc), 0) << k.name;
        EXPECT_EQ(!dc.callsOf<LineCall>().empty(), k.frame) << k.name;
        EXPECT_TRUE(dc.callsOf<FillRectCall>().empty()) << k.name;
    }
    CRenko bare;
    RecordingContext dc(kPane, Measure());
    EXPECT_EQ(bare.DrawChart(kPane, &dc), 0);
    EXPECT_TRUE(dc.calls().empty());
}

TEST(CRenkoTest, DataWindowGivesTheDateAndCloseOfTheColumnUnderTheCursor) {
    RenkoChart c({1000, 1150, 1260, 1090, 1000}, 100);
    RecordingContext dc(kPane, Measure());
    ASSERT_EQ(c.chart.DrawChart(kPane, &dc), 1);
    const auto up = dc.callsOf<FillRectCall>();
    CSearchDataList rows;
    // The first column belongs to the bar of 1150 (second oldest, slot 4 with one blank).
    c.chart.GetSearchInfo(&rows, {80 + 3, 100}, kPane);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->label, "日付(時間)");
    EXPECT_EQ(rows[0]->value, 1231 * 1000000 + c.times[4]);
    EXPECT_EQ(rows[1]->label, "終値");
    EXPECT_EQ(rows[1]->value, 1150);
    EXPECT_EQ(rows[1]->dataKind, 7);
    rows.clear();
    c.chart.GetSearchInfo(&rows, {10, 100}, kPane);  // over the left scale: no column
    EXPECT_TRUE(rows.empty());
}

}  // namespace renko_test
