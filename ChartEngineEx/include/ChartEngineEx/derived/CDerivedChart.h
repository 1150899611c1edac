#pragma once
// CDerivedChart: what every chart that replaces the main pane's time chart holds and answers
// (Renko, Kagi and swing, zigzag, point and figure, three-line break). The holder of the derived
// charts (CExcluDrawObj) creates one, binds its derived series (owned from then on), copies in
// the style record, the canvas colours and the price-scale settings, hands over the time axis,
// and then asks it to draw, to answer the data window, to follow real-time data and to run its
// settings dialog.
//
// Layer: model. Qt-free, built into ChartEngineEx-base.

#include <array>
#include <cstdint>
#include <memory>

#include "ChartEngineEx/records/StyleRecords.h"
#include "ChartEngineEx/seams/CSearchData.h"
#include "platform/ui/DrawingContext.h"

#pragma GCC visibility push(default)

class CDataCell;

class CDerivedChart {
public:
    CDerivedChart();
    CDerivedChart(const CDerivedChart&) = delete;
    CDerivedChart& operator=(const CDerivedChart&) = delete;
    virtual ~CDerivedChart();

    // The time axis's arrays (newest first, not owned), its kind and whether dates are in use.
    virtual void SetDrawInfo(const int32_t* timeData, int32_t timeKind, const int32_t* dateData,
                             int32_t dateInUse);
    // Rebuilds the derived series from its source (real-time data); nothing for the charts that
    // work their columns out at every drawing.
    virtual void ChangeData() {}
    // Draws the whole chart into rc: 1 when the chart's marks were drawn, else 0.
    virtual int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) = 0;
    // Appends the data window's rows for the point pt; the result is the chart's own (a slot,
    // -1 or 0).
    virtual int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                                  platform::ui::Rect rc) = 0;
    // Copies of the style record and the derived series' parameters.
    virtual DALLPROPNPARAM GetAllPropNParam();
    // Runs the chart's settings dialog through the chart dialogs' door: 1 after OK (the chart
    // took the edited values), 0 after Cancel (nothing changed).
    virtual int32_t DoDlgProp() = 0;

    int32_t m_nTimeKind = 2;
    const int32_t* m_pTimeData = nullptr;
    const int32_t* m_pDateData = nullptr;
    int32_t m_bDateData = 0;
    std::unique_ptr<CDataCell> m_pDataCell;
    int32_t m_nChartStyle = 0;
    DALLPROP m_AllProp;
    int32_t m_nIndicatorOption = 0;
    COLORREF m_clrIndicator1 = 0xC0C0C0;
    COLORREF m_clrIndicator2 = 0x808080;
    COLORREF m_clrTimeBack = 0xFFFFFF;
    COLORREF m_clrTimeFrame = 0xFFFFFF;
    COLORREF m_clrTimeFont = 0xFFFFFF;
    // The plot's background (the chart window's, handed over by the holder before each
    // drawing): texts written on the plot take a colour that reads against it
    // (derived::TextColourOn).
    COLORREF m_clrPlotBack = 0xFFFFFF;
    std::array<int32_t, 5> m_nScaleOpt = {1, 0, 0, 0, 0};
};

#pragma GCC visibility pop
