#pragma once
// CRenko: the Renko chart (derived style 1012) that replaces the main pane's time chart by a row
// of equal bricks. It owns its derived series (CDataCell::MakeRenko), draws its frame, price
// scales, bricks, time strip, title and time labels through a DrawingContext, and answers the
// data window with the date and close of the brick column under the cursor.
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

class CRenko {
public:
    CRenko();
    CRenko(const CRenko&) = delete;
    CRenko& operator=(const CRenko&) = delete;
    virtual ~CRenko();

    // The time axis's arrays (newest first, not owned), its kind and whether dates are in use.
    void SetDrawInfo(const int32_t* timeData, int32_t timeKind, const int32_t* dateData,
                     int32_t dateInUse);
    // Rebuilds the bricks from the source (a real-time update).
    void ChangeData();
    // Draws the whole chart into rc: 1 when bricks were drawn, else 0.
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc);
    // Appends the date and close rows of the brick column under pt; always 0.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt, platform::ui::Rect rc);
    DALLPROPNPARAM GetAllPropNParam() const;

    // The title written above the bricks ("Renkoチャート ( 値幅: " and P1).
    std::string Title() const;

    int32_t m_nTimeKind = 2;
    const int32_t* m_pTimeData = nullptr;
    const int32_t* m_pDateData = nullptr;
    int32_t m_bDateData = 0;
    std::unique_ptr<CDataCell> m_pDataCell;
    int32_t m_nChartStyle = 1012;
    DALLPROP m_AllProp;
    int32_t m_nIndicatorOption = 0;
    COLORREF m_clrIndicator1 = 0xC0C0C0;
    COLORREF m_clrIndicator2 = 0x808080;
    COLORREF m_clrTimeBack = 0xFFFFFF;
    COLORREF m_clrTimeFrame = 0xFFFFFF;
    COLORREF m_clrTimeFont = 0xFFFFFF;
    std::array<int32_t, 5> m_nScaleOpt = {1, 0, 0, 0, 0};

private:
    struct Layout;
    bool MakeLayout(platform::ui::Rect rc, Layout& layout) const;
};

#pragma GCC visibility pop
