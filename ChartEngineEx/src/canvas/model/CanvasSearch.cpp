// The chart window's data window (the values of the bar under the pointer) and data list (a
// table of five bars): their switches, colours and fills. The windows show what their models
// (m_SearchWnd, m_SearchWndList) hold.

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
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

void CCanvasBase::DispSearachData(int32_t position, Point pt) {
    // Moving within one bar keeps the rows.
    if (position == m_SearchWnd.m_nCurIndex && m_bExclusive == 0) {
        return;
    }
    m_SearchWnd.Clear();
    m_SearchWnd.m_nCurIndex = position;
    if (m_bExclusive == 0 && m_MainTimeDataCell.GetDataCnt() > 0) {
        m_MainTimeDataCell.GetSearchInfo(position, &m_SearchWnd.Rows());
        for (int32_t i = 0; i < GetRegionCount(); ++i) {
            if (CRegionCanvas* pane = GetRegionAt(i)) {
                pane->GetSearchInfo(position, pt, &m_SearchWnd.Rows());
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
    m_SearchWndList.Clear();
    if (m_bExclusive == 0 && m_MainTimeDataCell.GetDataCnt() > 0 && GetRegionCount() > 0) {
        m_MainTimeDataCell.GetSearchDataList(&m_SearchWndList.Rows());
        for (int32_t i = 0; i < GetRegionCount(); ++i) {
            if (CRegionCanvas* pane = GetRegionAt(i)) {
                pane->GetSearchInfoList(&m_SearchWndList.Rows());
            }
        }
    }
    m_SearchWndList.MakeColumns();
    // The newest real bar, or the one before it while the newest is not finished.
    const CDataCell* price = m_Properties.m_pPriceDataCell;
    const int32_t first =
        m_MainTimeDataCell.GetFeedBlankCnt() + (price != nullptr && !price->m_bLastDataValid);
    m_SearchWndList.ShowBars(first, first);
    SearchWndUpdate(1);
}
