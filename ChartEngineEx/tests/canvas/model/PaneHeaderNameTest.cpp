// The header of a pane indicator with several lines names the series: an indicator whose
// catalogue entry has no title of its own (the automatic trend lines, the volume-by-price bands,
// MACD) is named by its first line label, and the automatic trend lines show no parameter list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CanvasTestSupport.h"
#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "platform/ui/RecordingContext.h"

namespace {

const platform::ui::FixedPitchMeasurer& HeaderMeasure() {
    static const platform::ui::FixedPitchMeasurer measure(6, 12);
    return measure;
}

// The texts one paint of the price pane draws above its plot, with one indicator of `kind` in
// it carrying the parameters and the two named lines given.
std::vector<std::string> PriceTitles(int32_t kind, std::vector<int32_t> params) {
    canvas_test::HeadlessCanvas canvas({800, 600});
    int32_t price = -1;
    int32_t volume = -1;
    canvas_test::CanvasLoadDaily(canvas, 120, price, volume);
    DJIPYOPROP prop;
    prop.m_Param.m_nCount = static_cast<int32_t>(params.size());
    for (size_t i = 0; i < params.size(); ++i)
        prop.m_Param.m_nValue[i] = params[i];
    prop.m_LineProps.m_nLineCnt = 2;
    prop.m_LineProps.m_Line[0].m_strName = "線1";
    prop.m_LineProps.m_Line[1].m_strName = "線2";
    canvas.StopDraw();
    EXPECT_GE(canvas.AddJipyoEx(kind, 1, prop, price, volume, 0, 1), 0);
    canvas.StartDraw();
    canvas.CalcXScale();
    canvas.SetAutoScale();
    CRegionCanvas& pane = *canvas.GetRegion(0);
    platform::ui::RecordingContext dc({0, 0, 800, 600}, HeaderMeasure());
    std::vector<uint32_t> grid;
    regiondraw::DrawCharts(pane, &dc, &dc, nullptr, canvas.m_crBack, grid, nullptr, 120);
    const int32_t plotTop = pane.GetDrawRegionRect(1).top;
    std::vector<std::string> titles;
    for (const auto& text : dc.callsOf<platform::ui::TextOutCall>())
        if (text.origin.y < plotTop)
            titles.push_back(text.text);
    return titles;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text)
            return true;
    return false;
}

// Regression: the header took only the catalogue's title, which these kinds lack, so the
// automatic trend lines showed "(, 6)" and the volume-by-price bands " (5)".
TEST(PaneHeaderNameTest, IndicatorsWithoutATitleAreNamedByTheirFirstLabel) {
    struct Case {
        int32_t kind;
        std::vector<int32_t> params;
        const char* header;
    };
    const Case cases[] = {
        {74, {0, 6}, "自動トレンドライン"},
        {CDataCell::kVolumeByPrice, {5}, "価格帯本数 (5)"},
        {33, {12, 26, 9}, "MACD (12, 26, 9)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const std::vector<std::string> titles = PriceTitles(c.kind, c.params);
        EXPECT_TRUE(Has(titles, c.header)) << ::testing::PrintToString(titles);
        for (const std::string& title : titles) {
            const size_t first = title.find_first_not_of(' ');
            EXPECT_TRUE(first == std::string::npos || title[first] != '(') << title;
        }
    }
}

}  // namespace
