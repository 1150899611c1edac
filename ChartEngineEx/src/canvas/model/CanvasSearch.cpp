// The chart window's data window (the values of the bar under the pointer) and data list (a
// table of five bars): their switches, colours and fills. The windows show what their models
// (m_SearchWnd, m_SearchWndList) hold.

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/derived/CBarHori.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"

using platform::ui::Point;

void CCanvasBase::SetSearchData(int32_t show) {
    m_bSearchData = show;
    if (show != 0 && CanvasHandle() != 0) {
        DispSearachData(0, Point{0, 0});
    }
    SearchWndShow(0, show != 0);
    BarSetButtonState(2010, show);
}

void CCanvasBase::SetSearchDataList(int32_t show) {
    m_bSearchDataList = show;
    if (show != 0 && CanvasHandle() != 0) {
        DispSearachDataList();
    }
    SearchWndShow(1, show != 0 && m_bExclusive == 0);
    BarSetButtonState(2011, show);
}

void CCanvasBase::OnSearchData() {
    SetSearchData(m_bSearchData == 0 ? 1 : 0);
    SetRect();
    CalcXScale();
    SetAutoScale();
    DrawDivideWnd();
    Invalidate();
    PostParent(chartmsg::kPanelToggled, 0, m_bSearchData);
}

void CCanvasBase::OnSearchDataList() {
    SetSearchDataList(m_bSearchDataList == 0 ? 1 : 0);
    SetRect();
    DrawDivideWnd();
    SetAutoYScale();
    Invalidate();
    PostParent(chartmsg::kPanelToggled, 1, m_bSearchDataList);
}

void CCanvasBase::SearchDataListShow(int32_t show) {
    if (m_bSearchDataList != 0) {
        SearchWndShow(1, show != 0);
    }
}

void CCanvasBase::SetDataWndColor(COLORREF text, COLORREF back) {
    m_Properties.m_crDataWnd = {back, text};
    for (CSearchWndModel* model : {&m_SearchWnd, &m_SearchWndList}) {
        model->m_crBack = back;
        model->m_crText = text;
    }
    SearchWndUpdate(0);
    SearchWndUpdate(1);
}

std::pair<CRegionCanvas*, const CDrawObject*> CCanvasBase::VolumeByPriceBars() const {
    if (m_Properties.m_nMeamulState == 0) {
        return {nullptr, nullptr};
    }
    CRegionCanvas* pane = GetRegion(m_Properties.m_nReserved2);
    const CDrawObject* object =
        pane != nullptr ? pane->GetDrawObject(m_Properties.m_nChangeKey) : nullptr;
    if (object == nullptr || object->m_bShow == 0 || object->GetChartStyle() != 7) {
        return {nullptr, nullptr};
    }
    return {pane, object};
}

void CCanvasBase::DispSearachData(int32_t position, Point pt) {
    const auto [bandPane, bands] = VolumeByPriceBars();
    // Moving within one bar keeps the rows, unless the pointer moved onto another band of the
    // volume by price.
    if (position == m_SearchWnd.m_nCurIndex && m_bExclusive == 0) {
        if (bands == nullptr) {
            return;
        }
        const int32_t band =
            CBarHori::GetSearchIndexMeamul(*bands, pt, bandPane->GetCalcuRegionRect());
        if (band == m_nSearchBand) {
            return;
        }
    }
    m_SearchWnd.Clear();
    m_SearchWnd.m_nCurIndex = position;
    m_nSearchBand = -1;
    if (m_bExclusive == 0 && m_MainTimeDataCell.GetDataCnt() > 0) {
        m_MainTimeDataCell.GetSearchInfo(position, &m_SearchWnd.Rows());
        for (int32_t i = 0; i < GetRegionCount(); ++i) {
            if (CRegionCanvas* pane = GetRegionAt(i)) {
                pane->GetSearchInfo(position, pt, &m_SearchWnd.Rows());
                // The band under the pointer follows the series of the pane that shows it.
                if (pane == bandPane) {
                    const platform::ui::Rect rc = pane->GetCalcuRegionRect();
                    m_nSearchBand = CBarHori::GetSearchIndexMeamul(*bands, pt, rc);
                    CBarHori::GetSearchInfoMeamul(*bands, pt, rc, &m_SearchWnd.Rows());
                }
            }
        }
    } else if (m_bExclusive != 0) {
        // A derived chart answers for the point itself (canvas/model/CanvasDerived.cpp).
        ExcluSearchInfo(pt);
    }
    m_SearchWnd.ShowRows();
    SearchWndUpdate(0);
}

void CCanvasBase::DispSearachDataList() {
    // The newest real bar, or the one before it while the newest is not finished.
    const CDataCell* price = m_Properties.m_pPriceDataCell;
    const int32_t first =
        m_MainTimeDataCell.GetFeedBlankCnt() + (price != nullptr && !price->m_bLastDataValid);
    FillSearchDataList(first, first, true);
    SearchWndUpdate(1);
}

bool CCanvasBase::FillSearchDataList(int32_t s, int32_t f, bool remakeColumns) {
    if (!remakeColumns && m_SearchWndList.Shows(s)) {
        return false;
    }
    m_SearchWndList.Clear();
    if (m_bExclusive == 0 && m_MainTimeDataCell.GetDataCnt() > 0 && GetRegionCount() > 0) {
        m_MainTimeDataCell.GetSearchDataList(&m_SearchWndList.Rows());
        for (int32_t i = 0; i < GetRegionCount(); ++i) {
            if (CRegionCanvas* pane = GetRegionAt(i)) {
                pane->GetSearchInfoList(&m_SearchWndList.Rows());
            }
        }
    }
    if (remakeColumns) {
        m_SearchWndList.MakeColumns();
    }
    const bool filled = m_SearchWndList.ShowBars(s, f);
    m_SearchWndList.Rows().clear();
    return filled;
}
