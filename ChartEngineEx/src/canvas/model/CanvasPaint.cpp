// The composition of the chart window's picture: time axis, panes and frame, drawn into the
// window and the second buffer (which keeps the picture without the cross cursor).

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::DrawingContext;
using platform::ui::Rect;

void CCanvasBase::DrawBackgroundOnly(DrawingContext& window, DrawingContext& view) {
    window.fillRect(m_rcView, m_crBack);
    view.fillRect(m_rcView, m_crBack);
}

void CCanvasBase::DrawCharts(DrawingContext& window, DrawingContext& work,
                             platform::ui::MemorySurface* workSurface, DrawingContext& view) {
    FollowRealData();
    if (m_bExclusive == 0) {
        if (m_mapRegionCanvas.GetSize() == 0) {
            DrawBackgroundOnly(window, view);
        } else {
            if (m_MainTimeDataCell.GetTimeKind() == 5) {
                m_MainTimeDataCell.SetMaxValLength(m_strMaxValLength);
                m_MainTimeDataCell.SetIndexAddString(m_strIndexAddString);
            }
            // The time strip (and the band under the panes) starts in the background colour.
            window.fillRect(m_rcView, m_crBack);
            view.fillRect(m_rcView, m_crBack);
            m_arrTimeGridX.clear();
            m_MainTimeDataCell.DrawTime(m_rcTime, &window, &work, workSurface, m_crTimeBack,
                                        m_crTimeFrame, m_crTimeFont, m_arrTimeGridX, &view);
            if (m_nDisplayStyle == 1 && m_mapRegionCanvas.GetSize() > 1) {
                std::vector<uint32_t> second;
                const Rect right = GetNextVertTimeRect(m_rcTime);
                m_MainTimeDataCell.DrawTime(right, &window, &work, workSurface, m_crTimeBack,
                                            m_crTimeFrame, m_crTimeFont, second, &view);
            }
            const int32_t bars = m_MainTimeDataCell.GetDataCnt();
            for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
                if (CRegionCanvas* pane = GetRegion(key)) {
                    regiondraw::DrawCharts(*pane, &window, &work, workSurface, m_crBack,
                                           m_arrTimeGridX, &view, bars);
                }
            }
            // The tools that span every pane, over the panes.
            DrawCanvasTrends(window, &view);
        }
    } else {
        DrawBackgroundOnly(window, view);
        if (m_nExcluStyle == 1005) {
            // The volume-by-price chart keeps the chart window's time strip under it.
            m_arrTimeGridX.clear();
            m_MainTimeDataCell.DrawTime(m_rcTime, &window, &work, workSurface, m_crTimeBack,
                                        m_crTimeFrame, m_crTimeFont, m_arrTimeGridX, &view);
        }
        DrawExclusive(window, view);
    }
    // The frame.
    const COLORREF frame = m_Properties.m_crIndexBack;
    const Rect& v = m_rcView;
    // Side by side the view is the left column, and its right strip stands between the columns
    // over the left column's right scale, which reaches the view's edge there: one pixel of it,
    // as much as the outer frame takes of a right scale, keeps the scale's labels and the
    // current-price tag whole (the 7-pixel strip hid their last digit).
    const bool sideBySide =
        m_nDisplayStyle == 1 && m_mapRegionCanvas.GetSize() >= 2 && m_bExclusive == 0;
    const Rect strips[4] = {{v.left, v.top, v.left + kFrame, v.bottom},
                            {v.right - (sideBySide ? 1 : 7), v.top, v.right, v.bottom},
                            {v.left + kFrame, v.top, v.right - kFrame, v.top + kFrame},
                            {v.left + kFrame, v.bottom - kFrame, v.right - kFrame, v.bottom}};
    for (const Rect& strip : strips) {
        window.fillRect(strip, frame);
        view.fillRect(strip, frame);
    }
}
