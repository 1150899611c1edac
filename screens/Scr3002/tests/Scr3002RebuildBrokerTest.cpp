// A chart loaded again on the same form is the chart loaded first: the volume-by-price bands of
// the default settings (drawn over the price pane) are counted over the bars each build shows,
// never over the range the previous chart showed.

#include <QTest>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartScreenOnBroker.h"

namespace {

using scr3002test::ChartScreenOnBroker;

class ChartRebuildOnBroker : public ChartScreenOnBroker {
protected:
    void SetUp() override { Start(false); }
    // The bands of the price pane's volume-by-price series: {upper, lower} per band.
    std::vector<std::pair<int32_t, int32_t>> Bands() {
        std::vector<std::pair<int32_t, int32_t>> bands;
        CRegionCanvas* pane = form_->Chart().GetRegion(0);
        if (pane == nullptr)
            return bands;
        for (int32_t key : pane->GetDrawObjectMap().GetOrder()) {
            CDataCell* cell = pane->GetDrawObject(key)->GetDataCell();
            if (cell == nullptr || cell->GetDataKind() != CDataCell::kVolumeByPrice)
                continue;
            for (int32_t b = 0; b < cell->m_Param.m_nValue[0]; ++b)
                bands.emplace_back(cell->GetData()[0][b], cell->GetData()[1][b]);
        }
        return bands;
    }
};

// Regression: the main time axis kept the previous chart's shown range through RemoveChartAll
// and the bands were counted once, when added, before the new chart was laid out: the first
// build had none and the second took the first one's range.
TEST_F(ChartRebuildOnBroker, EveryBuildCountsTheBandsOverTheBarsItShows) {
    std::vector<std::vector<std::pair<int32_t, int32_t>>> builds;
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(form_->InquiryButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitLoaded());
        ASSERT_GT(form_->HeldBars(), 0);
        builds.push_back(Bands());
        SCOPED_TRACE(round);
        ASSERT_EQ(5u, builds.back().size());  // the default band count
        // The bands are counted from the closes of the shown bars: they lie within the shown
        // candles' lows and highs.
        CRegionCanvas* pane = form_->Chart().GetRegion(0);
        const CDrawObject* candles = pane->GetDrawObject(pane->GetDrawObjectMap().GetOrder()[0]);
        ASSERT_EQ(CDataCell::kPrice, candles->GetDataKind());
        const int32_t low = candles->GetMin(1);
        const int32_t high = candles->GetMax(1);
        for (const auto& [upper, lower] : builds.back()) {
            EXPECT_NE(CDataCell::kNoValue, upper);
            EXPECT_LT(lower, upper);
            EXPECT_GE(lower, low);
            EXPECT_LE(upper, high);
        }
    }
    EXPECT_EQ(builds[0], builds[1]);
}

}  // namespace
