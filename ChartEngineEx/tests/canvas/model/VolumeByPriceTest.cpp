// The volume-by-price series in a price pane (data kind 21): its bands are counted over the bars
// the chart shows (the newest shown bar is counted in from the newest end of the arrays),
// whenever the chart is laid out, and a chart built again after RemoveChartAll gets the bands of
// the chart built first.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CanvasTestSupport.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"

namespace {

using Bands = std::vector<std::pair<int32_t, int32_t>>;

// A daily chart built as the chart screen builds it: the series, the panes and the indicators
// first, the layout (StartDraw, CalcXScale, SetAutoScale) last. Answers the bands drawn.
Bands BuildWithVolumeByPrice(canvas_test::HeadlessCanvas& canvas, int32_t bars, int32_t shown) {
    const std::vector<int32_t> dates = canvas_test::CanvasDays(bars);
    // A steady fall into the past (newest first): bars at the two ends have no price in common.
    canvas_test::CanvasOhlc p;
    for (int32_t i = 0; i < bars; ++i) {
        const int32_t close = 15000000 - i * 1000;
        p.open.push_back(close - 500);
        p.close.push_back(close);
        p.high.push_back(close + 300);
        p.low.push_back(close - 800);
        p.volume.push_back(100 + i % 7);
    }
    canvas.RemoveChartAll();
    canvas.StopDraw();
    const int32_t time = canvas.AddTime(dates.data(), bars, 2, 0, 0);
    const int32_t price =
        canvas.AddData(p.open.data(), p.high.data(), p.low.data(), p.close.data(), bars, 0, time, 0,
                       100000, "USD/JPY", 3, 0, 0, 0, "USDJPY", 0);
    const int32_t volume =
        canvas.AddData(p.volume.data(), bars, 0, time, 1, 1, "出来高", 0, 0, 0, 0, "", 0);
    canvas.SetDispCnt(shown);
    const int32_t pane = canvas.AddRegion(0, 1, 0);
    DALLPROP prop;
    canvas.AddDrawObject(pane, price, 1, 0, &prop, 0, 0, "USDJPY");
    DJIPYOPROP bandsProp;
    bandsProp.m_Param.m_nValue[0] = 5;
    EXPECT_GE(canvas.AddJipyoEx(CDataCell::kVolumeByPrice, 1, bandsProp, price, volume, pane, 1),
              0);
    canvas.StartDraw();
    canvas.CalcXScale();
    canvas.SetAutoScale();
    Bands bands;
    const CRegionCanvas* region = canvas.GetRegion(pane);
    int32_t low = 0;
    int32_t high = 0;
    for (int32_t key : region->GetDrawObjectMap().GetOrder()) {
        CDrawObject* object = region->GetDrawObject(key);
        CDataCell* cell = object->GetDataCell();
        if (cell != nullptr && cell->GetDataKind() == CDataCell::kPrice) {
            // The lows and highs of the bars shown.
            low = object->GetMin(1);
            high = object->GetMax(1);
        }
        if (cell == nullptr || cell->GetDataKind() != CDataCell::kVolumeByPrice)
            continue;
        for (int32_t b = 0; b < 5; ++b)
            bands.emplace_back(cell->GetData()[0][b], cell->GetData()[1][b]);
    }
    // The bands are counted from the closes of the shown bars: they lie within those bars.
    for (const auto& [upper, lower] : bands) {
        EXPECT_LT(lower, upper) << shown;
        EXPECT_GE(lower, low) << shown;
        EXPECT_LE(upper, high) << shown;
    }
    return bands;
}

// Regression: the main time axis kept the previous chart's shown range through RemoveChartAll,
// and the bands were counted only when added (before the layout): the first build had no bands
// and the next one took the shown range of the chart before it.
TEST(VolumeByPriceTest, EachBuildCountsItsBandsOverItsOwnShownBars) {
    canvas_test::HeadlessCanvas canvas({800, 600});
    const Bands first = BuildWithVolumeByPrice(canvas, 300, 60);
    ASSERT_EQ(5u, first.size());
    for (const auto& [upper, lower] : first)
        EXPECT_NE(CDataCell::kNoValue, upper);
    EXPECT_EQ(first, BuildWithVolumeByPrice(canvas, 300, 60));
    // Fewer bars shown give other bands: they follow what is shown.
    EXPECT_NE(first, BuildWithVolumeByPrice(canvas, 300, 12));
    EXPECT_EQ(first, BuildWithVolumeByPrice(canvas, 300, 60));
}

// The chart window records the volume-by-price indicator it added last; a change of the
// selected one's look names it by that record (the index of the last one added, -1 once it went).
TEST(VolumeByPriceTest, PropertyChangeNamesTheRecordedVolumeByPriceIndex) {
    canvas_test::HeadlessCanvas canvas({800, 600});
    BuildWithVolumeByPrice(canvas, 120, 60);
    int32_t price = -1;
    int32_t volume = -1;
    for (int32_t key : canvas.m_mapDataCell.GetOrder()) {
        const int32_t kind = canvas.GetDataCell(key)->GetDataKind();
        if (kind == CDataCell::kPrice) {
            price = key;
        } else if (kind == CDataCell::kVolume) {
            volume = key;
        }
    }
    DJIPYOPROP bandsProp;
    bandsProp.m_Param.m_nValue[0] = 8;
    const int32_t second =
        canvas.AddJipyoEx(CDataCell::kVolumeByPrice, 1, bandsProp, price, volume, 0, 1);
    ASSERT_GE(second, 0);
    const auto highWordOfChange = [&](int32_t index) {
        canvas.sent.clear();
        canvas.SetActiveRegion(0, index);
        canvas.ChangeActiveObjPropColor(0x123456);
        const auto sent = canvas.SentOf(chartmsg::kPropertyChanged);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? -2 : static_cast<int32_t>((sent[0].wParam >> 16) & 0xFFFF);
    };
    // The first one (index 1, after the price) is named by the second's index.
    EXPECT_EQ(highWordOfChange(1), second >> 16);
    canvas.RemoveDrawObject(second >> 16, 0, 1, 0);
    EXPECT_EQ(highWordOfChange(1), 0xFFFF);
    canvas.RemoveChartAll();
    EXPECT_EQ(canvas.Properties().m_nChangeKey, -1);
    EXPECT_EQ(canvas.Properties().m_nMeamulState, 0);
}

// The data window over the pane with the volume by price: the pointer moving up and down within
// one bar names the band under it, band after band.
TEST(VolumeByPriceTest, TheDataWindowNamesTheBandUnderThePointerWithinABar) {
    canvas_test::HeadlessCanvas canvas({800, 600});
    ASSERT_EQ(BuildWithVolumeByPrice(canvas, 120, 60).size(), 5u);
    canvas.SetSearchData(1);
    const CRegionCanvas* pane = canvas.GetRegion(0);
    ASSERT_NE(pane, nullptr);
    const platform::ui::Rect r = pane->GetCalcuRegionRect();
    const int32_t x = (r.left + r.right) / 2;
    std::set<std::string> named;
    for (int32_t y = r.top + 1; y < r.bottom; y += 3) {
        canvas.OnMouseMove({x, y}, 0);
        for (const auto& item : canvas.m_SearchWnd.Items()) {
            if (item.label == "高価格") {
                named.insert(item.value);
            }
        }
    }
    EXPECT_EQ(named.size(), 5u);
}

}  // namespace
