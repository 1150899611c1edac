// The horizontal bar style (chart style 7): volume-by-price bands drawn from a price pane's left
// edge on the pane's scale, a band of share 0 drawing nothing, fewer than five bands drawing
// nothing while the lookup still answers, and the five data-window rows.
#include <gtest/gtest.h>

#include <vector>

#include "ChartEngineEx/derived/CBarHori.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "derived/model/DerivedChartFixture.h"
#include "platform/ui/RecordingContext.h"

namespace bar_hori_test {

using platform::ui::RecordingContext;
using platform::ui::RectangleCall;

constexpr platform::ui::Rect kPricePane{100, 0, 500, 400};

// A band series of n bands of 100 from 1000, with the shares given (volume = share), drawn by a
// style-7 series object on a pane showing 1000..1000 + 100 n.
struct BandPane {
    CDataCell volume;
    CDataCell bands;
    CDrawObject object;

    BandPane(const std::vector<int32_t>& shares, bool reversed = false) {
        const auto n = static_cast<int32_t>(shares.size());
        std::vector<int32_t> upper;
        std::vector<int32_t> lower;
        for (int32_t b = 0; b < n; ++b) {
            lower.push_back(1000 + 100 * b);
            upper.push_back(1100 + 100 * b);
        }
        const std::vector<int32_t>* arrays[] = {&upper, &lower, &shares, &shares};
        for (int32_t a = 0; a < 4; ++a) {
            bands.AddData(arrays[a]->data(), n, 0, a, 0, n);
        }
        bands.m_nDataArrayCnt = 4;
        bands.m_nDataCnt = n;
        bands.m_Param.m_nValue[0] = n;
        bands.SetScale(1, 0);
        bands.SetMinMax(n);
        volume.m_strUnit = "枚";
        bands.m_pSrcCell2 = &volume;
        object.m_pDataCell = &bands;
        object.SetChartStyle(7);
        object.SetMin(1000);
        object.SetMax(1000 + 100 * n);
        object.SetYScale(400.0f / static_cast<float>(100 * n));
        object.SetReverseUse(reversed ? 1 : 0);
    }
};

TEST(CBarHoriTest, BarsGrowFromTheLeftEdgeAndAShareOfZeroDrawsNothing) {
    BandPane pane({1000, 0, 3000, 6000, 0});
    RecordingContext dc(kPricePane, derived_fixture::Measure());
    pane.object.DrawChart(kPricePane, &dc, 0, 0, 0, 0);
    const auto bars = dc.callsOf<RectangleCall>();
    ASSERT_EQ(bars.size(), 3u) << dc.dump();
    for (const auto& bar : bars) {
        EXPECT_EQ(bar.rect.left, kPricePane.left);
    }
    // The longest share fills the pane's width; the others in proportion.
    EXPECT_EQ(bars[2].rect.right, kPricePane.right);
    EXPECT_EQ(bars[1].rect.right, kPricePane.left + 200);
    // Band 2 starts at the top of band 1 (whose share 0 drew nothing): 80 pixels a band.
    EXPECT_EQ(bars[1].rect.bottom, 400 - 160 + 1);
    EXPECT_EQ(bars[1].rect.top, 400 - 240);

    // Reversed: higher bands lie lower; the bars still grow from the left edge.
    BandPane upside({1000, 0, 3000, 6000, 0}, true);
    RecordingContext rdc(kPricePane, derived_fixture::Measure());
    upside.object.DrawChart(kPricePane, &rdc, 0, 0, 0, 0);
    const auto reversed = rdc.callsOf<RectangleCall>();
    ASSERT_EQ(reversed.size(), 3u);
    EXPECT_GT(reversed[2].rect.top, reversed[0].rect.top);
    EXPECT_EQ(reversed[2].rect.left, kPricePane.left);
}

TEST(CBarHoriTest, FourBandsDrawNothingButTheLookupAndRowsWork) {
    BandPane pane({1000, 2000, 3000, 4000});
    RecordingContext dc(kPricePane, derived_fixture::Measure());
    pane.object.DrawChart(kPricePane, &dc, 0, 0, 0, 0);
    EXPECT_TRUE(dc.callsOf<RectangleCall>().empty());
    // 100 pixels a band: y 350 lies in band 0, y 50 in band 3, below the pane in none.
    EXPECT_EQ(CBarHori::GetSearchIndexMeamul(pane.object, {200, 350}, kPricePane), 0);
    EXPECT_EQ(CBarHori::GetSearchIndexMeamul(pane.object, {200, 50}, kPricePane), 3);
    EXPECT_EQ(CBarHori::GetSearchIndexMeamul(pane.object, {200, 450}, kPricePane), 4);
    CSearchDataList rows;
    CBarHori::GetSearchInfoMeamul(pane.object, {200, 50}, kPricePane, &rows);
    ASSERT_EQ(rows.size(), 5u);
    const char* labels[] = {"価格帯別出来高", "高価格", "低価格", "出来高比率", "出来高量"};
    for (size_t r = 0; r < 5; ++r) {
        EXPECT_EQ(rows[r]->label, labels[r]);
    }
    EXPECT_EQ(rows[0]->value, CSearchData::kNoValue);
    EXPECT_EQ(rows[1]->value, 1400);
    EXPECT_EQ(rows[2]->value, 1300);
    EXPECT_EQ(rows[3]->value, 4000);
    EXPECT_EQ(rows[3]->suffix, "%");
    EXPECT_EQ(rows[4]->suffix, "") << "the unit 枚 is left out";
}

}  // namespace bar_hori_test
