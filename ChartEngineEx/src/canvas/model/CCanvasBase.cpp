/*
 * Keeps the chart window's layout and view: it divides the client area into panes, scales, time
 * strip and side windows, and decides which bars are shown. The view is the pair m_nStartIndex,
 * counted from the oldest slot, and m_nDispCnt; scroll bar, slider, zoom history and Ichimoku
 * shift all work by changing that pair. A change of layout runs SetRect, CalcXScale, SetAutoScale
 * and Invalidate in that order, because the bar spacing is computed from the chart rectangle and
 * the panes are scaled with that spacing. Panes live in m_mapRegionCanvas, which orders them by
 * position, and share m_Properties and the main time axis through pointers.
 */
#include "ChartEngineEx/canvas/CCanvasBase.h"

#include <algorithm>

#include "ChartEngineEx/canvas/ChartLog.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CIndex.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/text/ChartTexts.h"

using platform::ui::Rect;

CCanvasBase::CCanvasBase() {
    m_Properties.m_crBack = m_crBack;
    ChartTextFont() = DefaultChartTextFont();  // each chart window starts the text font afresh
}

CCanvasBase::~CCanvasBase() {
    // The panes go first, while the data cells and time axes they were working with still exist.
    RemoveRegionCanvasAll();
    RemoveDataCellAll();
    RemoveTimeDataCellAll();
    m_arrPrivScale.clear();
}

platform::MessageResult CCanvasBase::SendParent(uint32_t message, platform::WParam w,
                                                platform::LParam l) {
    const platform::WindowHandle parent = ParentHandle();
    // Without a parent the answer is 0, so a caller cannot tell a missing parent from one that
    // answered 0.
    return parent == 0 ? 0 : platform::MessageQueue::ui().send(parent, message, w, l);
}

void CCanvasBase::PostParent(uint32_t message, platform::WParam w, platform::LParam l) {
    // A notice without a parent to receive it is dropped silently; nothing is kept for later.
    const platform::WindowHandle parent = ParentHandle();
    if (parent != 0) {
        platform::MessageQueue::ui().post(parent, message, w, l);
    }
}

// ---------------------------------------------------------------------------------- layout

void CCanvasBase::SetRect() {
    const platform::ui::Size client = ClientSize();
    int32_t L = 0;
    int32_t T = 0;
    int32_t R = client.cx;
    int32_t B = client.cy;
    const int32_t h = m_bExclusive == 0 ? BottomBarHeight() : 0;
    m_nToolBarHeight = h;
    int32_t d = 0;
    m_rcSearchList = {};
    m_rcSearchWnd = {};
    if (m_bSearchDataList != 0 && m_bExclusive == 0) {
        d = kDataListHeight;
        m_rcSearchList = {L, B - h - d, R, B - h};
    }
    if (m_bSearchData != 0) {
        // One pixel less than the window's width is taken, so the window's right edge lies one
        // pixel past the old one. With a width of 200 and R at 1000 it spans 801 to 1001.
        R -= kDataWndWidth - 1;
        m_rcSearchWnd = {R, T, R + kDataWndWidth, B - d - h};
    }
    // The trend bar stands left of the data window, over the same height.
    m_rcTrendBar = {};
    if (const int32_t w = TrendBarWidth(); w > 0) {
        R -= w;
        m_rcTrendBar = {R, T, R + w, B - d - h};
    }
    // Rectangles still empty at this point belong to windows that are off, and PlaceSideWindows
    // hides those.
    PlaceSideWindows(m_rcSearchWnd, m_rcSearchList);
    int32_t band = 0;
    m_rcCurPrice = {};
    if (m_Properties.m_bMainCurPriceUse != 0) {
        band = kCurPriceBand;
        m_rcCurPrice = {L + kFrame, T + kFrame, R - kFrame, T + kFrame + band};
    }
    // The exclusive chart has no time strip cut off its foot, so it reaches down to the bottom
    // bar, unlike m_rcChart below.
    m_rcExclu = {L + kFrame, T + kFrame + band, R - kFrame, B - h - kFrame};
    B -= d + h;
    const bool sideBySide =
        m_nDisplayStyle == 1 && m_mapRegionCanvas.GetSize() >= 2 && m_bExclusive == 0;
    m_rcView = {L, T, R, B};
    if (sideBySide) {
        // With R at 1000 the left column ends at 494 plus the frame; the 12 pixels are left out
        // before halving.
        m_rcView.right = (R - 12) / 2 + kFrame;
    }
    const int32_t timeHeight = m_Properties.m_nTimeRegionHeight;
    const Rect previous = m_rcChart;
    m_rcChart = {L + kFrame, T + kFrame + band, sideBySide ? m_rcView.right : R - kFrame,
                 B - timeHeight - kFrame};
    MakeCompatibleCanvas();
    if (m_bExclusive == 0) {
        // The exclusive view leaves the pane rectangles as they are, so they are laid out again by
        // the next SetRect after it ends.
        ArrangeChartRect(previous, m_rcChart, m_mapRegionCanvas);
    }
    const int32_t lw = LeftWidth(m_bExclusive == 0 ? 1 : 0);
    // The strip fills the height kept free below m_rcChart and spans only the plot, without the
    // left and right scales, so its labels can line up with the bars.
    m_rcTime = {m_rcChart.left + lw, m_rcChart.bottom, m_rcChart.right - RightWidth(),
                m_rcChart.bottom + timeHeight};
}

void CCanvasBase::ArrangeChartRect(const Rect& /*previous*/, const Rect& chart,
                                   CMapIntToOb& panes) {
    // Every pane starts from the new chart top: a pane laid out from the previous top would
    // stay under the current-price band when the band is switched on, or start at 0 at the
    // very first layout.
    const int32_t H = chart.height();
    const int32_t lw = LeftWidth(1);
    const int32_t rw = RightWidth();
    const int32_t n = panes.GetSize();
    if (m_nDisplayStyle == 0) {
        int32_t top = chart.top;
        for (int32_t i = 0; i < n; ++i) {
            // IsExistRegion turns a position into the pane's key, and GetAt looks the pane up by
            // that key. The two numbers differ once panes have been removed or reordered.
            auto* pane = static_cast<CRegionCanvas*>(panes.GetAt(panes.IsExistRegion(i)));
            if (pane == nullptr) {
                continue;
            }
            // The last pane ends at the chart's bottom instead of using its share, which absorbs
            // the rounding. A height of 500 with three equal shares gives 167, 167 and 166.
            const int32_t bottom =
                i == n - 1 ? chart.bottom
                           : top + static_cast<int32_t>(
                                       static_cast<float>(H) * pane->GetScreenScale() + 0.5f);
            pane->SetRegionRect({chart.left + lw, top, chart.right - rw, bottom});
            top = bottom;
        }
    } else if (m_nDisplayStyle == 1) {
        // A single pane uses the full width. SetRect also splits the view only from two panes on.
        if (n == 1) {
            auto* pane = static_cast<CRegionCanvas*>(panes.GetAt(panes.IsExistRegion(0)));
            if (pane != nullptr) {
                pane->SetRegionRect({chart.left + lw, chart.top, chart.right - rw, chart.bottom});
            }
            return;
        }
        // An odd pane goes to the right column: five panes make two on the left and three on the
        // right.
        const int32_t leftCount = n / 2;
        const Rect columns[2] = {chart, GetNextVertRect(chart)};
        for (int32_t column = 0; column < 2; ++column) {
            const int32_t first = column == 0 ? 0 : leftCount;
            const int32_t count = column == 0 ? leftCount : n - leftCount;
            // An empty column is skipped, which also keeps the division below from dividing by
            // zero when there are no panes.
            if (count <= 0) {
                continue;
            }
            const Rect& c = columns[column];
            const int32_t step = H / count;
            for (int32_t k = 0; k < count; ++k) {
                auto* pane =
                    static_cast<CRegionCanvas*>(panes.GetAt(panes.IsExistRegion(first + k)));
                if (pane == nullptr) {
                    continue;
                }
                const int32_t top = c.top + k * step;
                // The integer step loses a remainder that the last pane of the column takes up:
                // 500 pixels for three panes give 166, 166 and 168.
                const int32_t bottom = k == count - 1 ? c.bottom : top + step;
                pane->SetRegionRect({c.left + lw, top, c.right - rw, bottom});
            }
        }
    }
}

// Makes room for a pane that is not in the map yet and returns its rectangle. The existing panes
// are shrunk and moved as a side effect, so it must run once per added pane and before the pane is
// added.
Rect CCanvasBase::ArrangeNewRegion(CMapIntToOb& panes) {
    const int32_t n = panes.GetSize();
    const int32_t lw = LeftWidth(1);
    const int32_t rw = RightWidth();
    if (m_nDisplayStyle == 0) {
        if (n == 0) {
            return {m_rcChart.left + lw, m_rcChart.top, m_rcChart.right - rw, m_rcChart.bottom};
        }
        int32_t top = 0;
        Rect last;
        for (int32_t i = 0; i < n; ++i) {
            auto* pane = static_cast<CRegionCanvas*>(panes.GetAt(panes.IsExistRegion(i)));
            if (pane == nullptr) {
                continue;
            }
            // Each stacked pane keeps (n + 2) / (n + 3) of its share, and AddRegion gives the
            // newcomer 1 / (n + 3). One pane with the full share drops to 0.75 and the second gets
            // 0.25, so the sum stays 1.
            pane->SetScreenPercent(pane->GetScreenScale() * static_cast<float>(n + 2) /
                                   static_cast<float>(n + 3));
            Rect rc = pane->m_rcRegion;
            if (pane->m_bNewsArea != 0) {
                // The 15 pixels are added before the height is scaled, in the same way as in
                // OnChangeDivideWnd; keep the two in step.
                rc.bottom += 15;
            }
            // The multiplication comes first to keep integer precision: with one pane of 400
            // pixels this is 3 * 400 / 4 = 300.
            const int32_t height = (n + 2) * rc.height() / (n + 3);
            if (i > 0) {
                rc.top = top;
            }
            rc.bottom = rc.top + height;
            pane->SetRegionRect(rc);
            top = rc.bottom;
            last = rc;
        }
        // The new pane takes what is left down to the chart's bottom, including the pixels lost to
        // integer division.
        return {last.left, top, last.right, m_rcChart.bottom};
    }
    if (m_nDisplayStyle == 1) {
        // The second pane is what splits the view. The chart and time rectangles still have full
        // width here and are halved before the columns are derived from them.
        if (n == 1) {
            m_rcChart = MakeVeiwVertRect(m_rcChart);
            m_rcTime = MakeVeiwVertTimeRect(m_rcTime);
        }
        for (int32_t i = 0; i < n; ++i) {
            if (auto* pane = static_cast<CRegionCanvas*>(panes.GetAt(panes.IsExistRegion(i)))) {
                pane->SetScreenPercent(pane->GetScreenScale() * static_cast<float>(n + 1) /
                                       static_cast<float>(n + 2));
            }
        }
        // The columns are counted with the coming pane included. With two panes present, one stays
        // on the left, the other moves to the top of the right column, and the bottom of that
        // column is returned for the new one.
        const int32_t total = n + 1;
        const int32_t leftCount = total / 2;
        const int32_t rightCount = total - leftCount;
        const int32_t H = m_rcChart.height();
        const Rect columns[2] = {m_rcChart, GetNextVertRect(m_rcChart)};
        for (int32_t i = 0; i < n; ++i) {
            auto* pane = static_cast<CRegionCanvas*>(panes.GetAt(panes.IsExistRegion(i)));
            if (pane == nullptr) {
                continue;
            }
            const bool left = i < leftCount;
            const int32_t count = left ? leftCount : rightCount;
            const int32_t k = left ? i : i - leftCount;
            const Rect& c = columns[left ? 0 : 1];
            const int32_t top = c.top + k * (H / count);
            const int32_t bottom = k == count - 1 ? c.bottom : top + H / count;
            pane->SetRegionRect({c.left + lw, top, c.right - rw, bottom});
        }
        const Rect& c = columns[1];
        return {c.left + lw, c.top + (rightCount - 1) * (H / rightCount), c.right - rw, c.bottom};
    }
    return {};
}

// Hands the share of a removed pane to the remaining ones. It must run after the pane has left the
// map, since the sum of the shares still there shows how much is free.
int32_t CCanvasBase::ArrangeDeleteRegion(CMapIntToOb& panes) {
    const int32_t n = panes.GetSize();
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        if (auto* pane = static_cast<CRegionCanvas*>(panes.GetAt(panes.IsExistRegion(i)))) {
            sum += pane->GetScreenScale();
        }
    }
    if (m_nDisplayStyle == 0) {
        // A sum of 1 leaves nothing to hand out. A sum of 0, as with an empty map, would divide by
        // zero below.
        if (sum == 1.0f || sum == 0.0f) {
            return 1;
        }
        const int32_t H = m_rcChart.height();
        int32_t top = m_rcChart.top;
        for (int32_t i = 0; i < n; ++i) {
            auto* pane = static_cast<CRegionCanvas*>(panes.GetAt(panes.IsExistRegion(i)));
            if (pane == nullptr) {
                continue;
            }
            // Stacked panes grow in proportion to their size: shares of 0.5 and 0.25 sum to 0.75
            // and become about 0.667 and 0.333.
            pane->SetScreenPercent(pane->GetScreenScale() / sum);
            Rect rc = pane->m_rcRegion;
            rc.top = top;
            rc.bottom =
                i == n - 1
                    ? m_rcChart.bottom
                    : top + static_cast<int32_t>(static_cast<float>(H) * pane->GetScreenScale());
            pane->SetRegionRect(rc);
            top = rc.bottom;
        }
        return 1;
    }
    if (m_nDisplayStyle == 1) {
        if (n == 0) {
            return 0;
        }
        if (sum == 1.0f) {
            return 1;
        }
        for (int32_t i = 0; i < n; ++i) {
            if (auto* pane = static_cast<CRegionCanvas*>(panes.GetAt(panes.IsExistRegion(i)))) {
                // Side by side the free share is split evenly instead: 0.5 and 0.25 each gain
                // 0.125 and become 0.625 and 0.375.
                pane->SetScreenPercent(pane->GetScreenScale() +
                                       (1.0f - sum) / static_cast<float>(n));
            }
        }
        if (n == 1) {
            // With one pane left the split view has to end. SetRect widens the chart rectangle
            // again and arranges the pane itself, which ArrangeChartRect alone could not do.
            SetRect();
        } else {
            ArrangeChartRect(m_rcChart, m_rcChart, panes);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------- panes

int32_t CCanvasBase::AddRegion(int32_t smallTop, int32_t showCurValue, int32_t showCloseBtn) {
    auto pane = std::make_unique<CRegionCanvas>();
    pane->m_bRegionMove = m_bRegionMove;
    pane->m_pMainTimeData = &m_MainTimeDataCell;
    pane->m_pProperties = &m_Properties;
    pane->SetMinMaxOpt(m_Properties.m_nRegionMinMaxOpt);
    pane->SetIndicatorOpt(m_nIndicatorOpt);
    pane->SetIndicatorColor(m_crIndicator[0], m_crIndicator[1]);
    pane->m_bIndicatorDisp = m_bIndicatorDisp;
    pane->m_bSmallTop = smallTop;
    pane->m_bShowCurValue = showCurValue;
    pane->SetShowCloseBtn(showCloseBtn);
    // Simple mode keeps titles off whatever m_bDisplayTitle says.
    pane->DisplayTitle(m_Properties.m_bSimpleMode ? 0 : m_bDisplayTitle);
    const int32_t n = m_mapRegionCanvas.GetSize();
    const Rect rc = ArrangeNewRegion(m_mapRegionCanvas);
    pane->SetRegionRect(rc);
    // The first pane gets everything. A later one gets the share that ArrangeNewRegion freed in
    // the stacked layout, so the two formulas have to change together.
    pane->SetScreenPercent(n == 0 ? 1.0f : 1.0f / static_cast<float>(n + 3));
    pane->m_pCanvas = this;
    // Ownership passes to the map as a plain pointer; RemoveRegion and RemoveRegionCanvasAll
    // delete the pane by hand.
    const int32_t id = m_mapRegionCanvas.Add(pane.release());
    CreateDivideWnd(n);
    if (m_nDrawFlag != 0) {
        DrawDivideWnd();
    }
    // Side by side, another pane can change the plot's width, so the bar spacing is computed anew.
    // Stacked panes keep their width and need only the vertical scales.
    if (m_nDisplayStyle == 1) {
        CalcXScale();
        SetAutoXScale();
        SetAutoEquiXScale();
    }
    SetAutoYScale();
    return id;
}

// Returns the number of panes left, or -1 when the id is unknown.
int32_t CCanvasBase::RemoveRegion(int32_t id) {
    auto* pane = GetRegion(id);
    if (pane == nullptr) {
        return -1;
    }
    // The tools bound to the pane are removed while it is still alive; after the delete they would
    // point to freed memory.
    RemoveTrendsOfRegion(pane);
    delete pane;
    m_mapRegionCanvas.RemoveAt(id);
    const int32_t arranged = ArrangeDeleteRegion(m_mapRegionCanvas);
    RemoveLastDivideWnd();
    if (m_nDrawFlag != 0) {
        DrawDivideWnd();
    }
    // The selection is cleared together with its object index, since both would otherwise refer to
    // the deleted pane.
    if (m_nActiveRegion == id) {
        m_nActiveRegion = -1;
        m_nActiveDrawObject = -1;
    }
    if (m_nDisplayStyle == 1) {
        CalcXScale();
        SetAutoXScale();
        SetAutoEquiXScale();
    }
    SetAutoYScale();
    (void)arranged;
    return m_mapRegionCanvas.GetSize();
}

void CCanvasBase::RemoveRegionCanvasAll() {
    // Only the panes are deleted inside the loop. Taking entries out of the map here would alter
    // the order being walked, so the map is emptied afterwards.
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        auto* pane = static_cast<CRegionCanvas*>(m_mapRegionCanvas.GetAt(key));
        // The window's tools bound to the pane, and a selection or gesture on it, go first.
        RemoveTrendsOfRegion(pane);
        delete pane;
    }
    m_mapRegionCanvas.RemoveAll();
    m_nActiveRegion = -1;
    m_nActiveDrawObject = -1;
}

CRegionCanvas* CCanvasBase::GetRegion(int32_t id) const {
    // Negative ids stand for no pane, as in m_nActiveRegion, and never reach the map.
    if (id < 0) {
        return nullptr;
    }
    return static_cast<CRegionCanvas*>(m_mapRegionCanvas.GetAt(id));
}

int32_t CCanvasBase::IsExistRegion(int32_t id) const {
    return GetRegion(id) != nullptr ? 1 : 0;
}

// Looks a pane up by its place in the display order, where GetRegion takes the id returned by
// AddRegion.
CRegionCanvas* CCanvasBase::GetRegionAt(int32_t position) const {
    const int32_t key = m_mapRegionCanvas.IsExistRegion(position);
    return key < 0 ? nullptr : GetRegion(key);
}

int32_t CCanvasBase::ChangeRegion(int32_t from, int32_t to) {
    // A refused move returns 0 before any layout work is done.
    if (m_mapRegionCanvas.ChangeIndex(from, to) == 0) {
        return 0;
    }
    SetRect();
    DrawDivideWnd();
    SetAutoScale();
    Invalidate();
    return 1;
}

void CCanvasBase::GetRegionTrakingOrder(std::vector<uint32_t>& order,
                                        std::vector<float>& shares) const {
    m_mapRegionCanvas.TrakingOrder(order);
    for (int32_t i = 0; i < m_mapRegionCanvas.GetSize(); ++i) {
        const CRegionCanvas* pane = GetRegionAt(i);
        // Shares are appended, so the caller should pass an empty vector to keep them aligned with
        // the positions.
        shares.push_back(pane != nullptr ? pane->GetScreenScale() : 0.0f);
    }
}

void CCanvasBase::SetRegionTrakingOrder(const std::vector<uint32_t>& order,
                                        const std::vector<float>& saved) {
    // The order is applied before the shares are checked, so it stays in force even when the
    // shares are rejected below.
    m_mapRegionCanvas.ResetOrder(order);
    const int32_t n = m_mapRegionCanvas.GetSize();
    std::vector<float> shares;
    float sum = 0.0f;
    int32_t k = -1;
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(saved.size()); ++i) {
        if (saved[static_cast<size_t>(i)] <= 0.0f) {
            // One share of zero or less rejects the whole saved set, and the panes keep the shares
            // they have.
            return;
        }
        sum += saved[static_cast<size_t>(i)];
        shares.push_back(saved[static_cast<size_t>(i)]);
        // k is the first position at which the running sum practically fills the chart; 0.99
        // leaves room for float rounding. Any pane after k has no space of its own in the saved
        // set.
        if (k < 0 && sum >= 0.99f) {
            k = i;
        }
    }
    if (k < 0) {
        if (sum < 1.0f && sum > 0.0f) {
            for (float& p : shares) {
                // The shares fall short of the chart, so each is stretched in proportion: 0.4 and
                // 0.4 both become 0.5.
                p = p + (1.0f - sum) * p / sum;
            }
        }
    } else {
        for (int32_t i = 0; i < static_cast<int32_t>(shares.size()); ++i) {
            if (i <= k) {
                // Room is made for the panes after k. With three panes saved as 0.6, 0.4 and 0.3,
                // k is 1, the first two are scaled by 3/4 to 0.45 and 0.3, and the third gets 1/4.
                // When k is the last pane the factor is 1 and the saved shares pass unchanged.
                shares[static_cast<size_t>(i)] *=
                    static_cast<float>(k + 2) / static_cast<float>(n + 1);
            } else {
                shares[static_cast<size_t>(i)] = 1.0f / static_cast<float>(n + 1);
            }
        }
    }
    for (int32_t i = 0; i < static_cast<int32_t>(shares.size()); ++i) {
        if (shares[static_cast<size_t>(i)] <= 0.0f) {
            break;
        }
        if (CRegionCanvas* pane = GetRegionAt(i)) {
            pane->SetScreenPercent(shares[static_cast<size_t>(i)]);
        }
    }
}

// ---------------------------------------------------------------------------- drawing switch

void CCanvasBase::StopDraw() {
    m_nDrawFlag = 0;
    Invalidate();
}

void CCanvasBase::StartDraw() {
    // Without data the draw flag stays off, and with it the work that other methods do only while
    // drawing.
    if (m_mapDataCell.GetSize() == 0) {
        return;
    }
    m_nDrawFlag = 1;
    SetRect();
    DrawDivideWnd();
    SetScroll();
    SetSlider();
    Invalidate();
}

void CCanvasBase::SetSimpleMode(bool on) {
    m_Properties.m_bSimpleMode = on;
    // Switching simple mode off only stores the flag; the titles and the trend bar's need are not
    // restored here.
    if (on) {
        m_bTrendBarNeed = 0;
        DisplayAllTitle(0);
    }
}

// ------------------------------------------------------------------------ display and scales

void CCanvasBase::CalcXScale() {
    const int32_t lw = LeftWidth(m_bExclusive == 0 ? 1 : 0);
    const int32_t count = m_bExclusive != 0 ? m_MainTimeDataCell.GetDataCnt() : m_nDispCnt;
    // With no bars the previous spacing is kept, which avoids a division by zero.
    if (count == 0) {
        return;
    }
    // Pixels per bar over the plot without its scales: 900 pixels for 120 bars give 7.5. m_rcChart
    // must be current, so SetRect has to come first after a change of size or scale width.
    m_fXScale = static_cast<float>(m_rcChart.right - RightWidth() - m_rcChart.left - lw) /
                static_cast<float>(count);
}

void CCanvasBase::SetDispCnt(int32_t count) {
    // The right edge stays in place while the count changes. Showing 100 bars from 200 and asking
    // for 60 gives a start of 240, and both views end at 300.
    int32_t first = m_nStartIndex + m_nDispCnt - count;
    if (m_Properties.m_nIchimokuCnt > 0) {
        first = std::min(first, LastStartIndex(count));
    }
    if (first < 0) {
        first = 0;
        // The view would begin before the oldest bar, so it starts at 0 and is limited to the bars
        // there are.
        count = std::min(count, m_MainTimeDataCell.GetDataCnt());
    }
    m_nStartIndex = first;
    m_nDispCnt = count;
}

void CCanvasBase::SetFixCanvas(int32_t flag, int32_t count) {
    m_Properties.m_nFixCanvas = {flag, count};
    if (m_nDrawFlag != 0) {
        SetDispCnt(m_nDispCnt);
        CalcXScale();
        SetAutoScale();
        SetScroll();
        SetSlider();
    }
}

void CCanvasBase::SetAutoXScale() {
    // A derived chart spreads the whole history over its plot (CalcXScale's spacing): the time
    // strip under it (the volume-by-price chart's) labels the same bars, not the window of the
    // panes, whose display count at that spacing bunched every label at the left.
    if (m_bExclusive != 0) {
        m_MainTimeDataCell.SetXScale(m_fXScale, 0, m_MainTimeDataCell.GetDataCnt());
    } else {
        m_MainTimeDataCell.SetXScale(m_fXScale, m_nStartIndex, m_nDispCnt);
    }
    const int32_t total = m_MainTimeDataCell.GetDataCnt();
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        if (CRegionCanvas* pane = GetRegion(key)) {
            pane->SetAutoRegionXScale(m_fXScale, m_nStartIndex, m_nDispCnt, total);
        }
    }
}

void CCanvasBase::SetAutoYScale() {
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        if (CRegionCanvas* pane = GetRegion(key)) {
            pane->SetAutoRegionScale();
        }
    }
}

void CCanvasBase::SetAutoEquiXScale() {
    // Applies only to the equal-volume styles, where bar widths follow volume. It must run after
    // SetAutoXScale, which sets an even spacing on the same time axis.
    if (m_Properties.m_bEquiVolume == 0 || m_nDispCnt <= 0) {
        return;
    }
    int32_t key = -1;
    void* object = nullptr;
    // The volume is expected as the second entry of the data map. When another kind of data stands
    // there, the even spacing remains.
    if (m_mapDataCell.GetAtWithIndex(1, key, object) == 0) {
        return;
    }
    auto* volume = static_cast<CDataCell*>(object);
    if (volume->GetDataKind() != CDataCell::kVolume || volume->GetData()[0] == nullptr) {
        return;
    }
    int32_t width = m_rcChart.right - RightWidth() - LeftWidth(1) - m_rcChart.left;
    int32_t count = m_nDispCnt;
    if (m_Properties.m_nIchimokuCnt > 0) {
        const int32_t p = m_Properties.m_nIchimokuShift;
        // The shift - 1 slots kept for the leading spans have no volume. With a shift of 26, 100
        // slots and 1000 pixels, 250 pixels are set aside and 75 bars share the other 750.
        width -= (p - 1) * width / count;
        count = count + 1 - p;
    }
    m_MainTimeDataCell.CaluEquiVolXScale(volume->GetData()[0], m_nStartIndex, count, width);
}

void CCanvasBase::SetAutoScale() {
    // The panes can reach this setting through their properties pointer. The copy shows whether
    // the rescale changed it, in which case a pending rescale also hides the tip at the next
    // paint.
    const auto before = m_Properties.m_nUserYScale;
    SetAutoXScale();
    SetAutoMeamulScale();
    SetAutoYScale();
    SetAutoEquiXScale();
    if (m_bRescalePending && before != m_Properties.m_nUserYScale) {
        m_bHideTipOnPaint = true;
    }
    m_bRescalePending = false;
    // Comes last because it reads the ranges just computed. It may call SetAutoScale again, so the
    // pending flag is already cleared by then.
    RefitIndexWidths();
}

void CCanvasBase::FollowRealData() {
    // Costs nothing unless a rescale was marked as pending, so it can be called often.
    if (m_bRescalePending) {
        SetAutoScale();
    }
}

void CCanvasBase::CallOnBasicView() {
    if (m_nDrawFlag == 0) {
        return;
    }
    // The zoom history is dropped, as going back to an earlier zoom makes no sense after a return
    // to the basic view.
    m_arrPrivScale.clear();
    m_nStartIndex = 0;
    m_nDispCnt = m_nBasicDispCnt;
    InitUserSetYScale(1);
    SetScroll();
    SetSlider();
    CalcXScale();
    SetAutoScale();
    Invalidate();
}

void CCanvasBase::PutPrivScale() {
    m_arrPrivScale.push_back(std::make_unique<CMagniData>(m_nStartIndex, m_nDispCnt));
}

// Takes back the view stored last by PutPrivScale, newest first, and returns 0 when none is left.
// Only the start and the count are restored; rescaling and repainting are up to the caller.
int32_t CCanvasBase::GetPrivScale() {
    if (m_arrPrivScale.empty()) {
        return 0;
    }
    m_nDispCnt = m_arrPrivScale.back()->m_nDispCnt;
    m_nStartIndex = m_arrPrivScale.back()->m_nStartIndex;
    m_arrPrivScale.pop_back();
    return 1;
}

void CCanvasBase::ReSetDispVariable() {
    m_nStartIndex += m_MainTimeDataCell.GetTotalFeedBlankCnt();
}

void CCanvasBase::InitUserSetYScale(int32_t notify) {
    m_Properties.m_nUserYScale = {1, -1, -1};
    if (notify != 0) {
        SendParent(chartmsg::kYScaleModeChanged, 0, 1);
    }
}

// Stores the flag and also turns the panes, tells the parent and repaints. SetReverse, in
// contrast, changes only the flag and the button.
void CCanvasBase::ApplyReverse(int32_t flag) {
    m_nReverse = flag;
    if (m_mapRegionCanvas.GetSize() == 0) {
        return;
    }
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        if (CRegionCanvas* pane = GetRegion(key)) {
            pane->SetJapanRegionReverse(flag);
        }
    }
    BarSetButtonState(2014, flag);
    PostParent(chartmsg::kReverseChanged, static_cast<platform::WParam>(flag), 0);
    SetAutoYScale();
    Invalidate();
}

void CCanvasBase::SetReverse(int32_t flag) {
    m_nReverse = flag;
    BarSetButtonState(2014, flag);
}

int32_t CCanvasBase::ConvertTotalCnt4EQUALDIVID() const {
    const int32_t total = m_MainTimeDataCell.GetDataCnt();
    if (m_Properties.m_nIchimokuCnt <= 0) {
        return total;
    }
    // The leading spans reach shift - 1 slots past the axis's newest slot.
    return total + std::max(m_Properties.m_nIchimokuShift - 1, 0);
}

int32_t CCanvasBase::LastStartIndex(int32_t count) const {
    const int32_t total = m_MainTimeDataCell.GetDataCnt();
    if (m_Properties.m_nIchimokuCnt <= 0 && m_Properties.m_nIchimokuShift <= 0) {
        return std::max(total - count, 0);
    }
    // The view's right edge reads slot total - start - count counted from the axis's newest slot
    // (negative past it); the newest bar stands at the feed's blank count. Right of the newest
    // bar the view shows the spans' slots, at most half the view, so a narrow view keeps bars.
    const int32_t newest = std::max(m_MainTimeDataCell.GetFeedBlankCnt(), 0);
    const int32_t reach = newest + std::max(m_Properties.m_nIchimokuShift - 1, 0);
    const int32_t ahead = std::min(reach, std::max(newest, count / 2));
    // With 300 bars, 100 shown, no blanks and a shift of 26, ahead is 25 and the last start is
    // 225. With only 20 shown, ahead is cut to 10 and the start is 290, which leaves ten bars in
    // view.
    return std::max(total - count + ahead - newest, 0);
}

void CCanvasBase::SetEQUALDIVIDEDDisplay(int32_t parameter, int32_t /*timeId*/) {
    // With an Ichimoku already counted the shift is in force, and moving the view a second time
    // would push it too far.
    if (m_Properties.m_nIchimokuCnt > 0) {
        return;
    }
    // The shift is stored first because LastStartIndex reads it. The count is still zero here, so
    // a positive shift alone makes it allow the extra slots.
    m_Properties.m_nIchimokuShift = parameter;
    m_nStartIndex = std::min(m_nStartIndex + parameter - 1, LastStartIndex(m_nDispCnt));
    SetSlider();
    SetScroll();
    CalcXScale();
}

void CCanvasBase::DelEQUALDIVIDEDDisplay(int32_t parameter, int32_t timeId) {
    // The view gives back the slots past the axis's end it showed (fewer than parameter - 1 in a
    // narrow view, which keeps the newest bar).
    const int32_t past = m_nStartIndex + m_nDispCnt - m_MainTimeDataCell.GetDataCnt();
    const int32_t back = past > 0 ? std::min(past, parameter - 1) : parameter - 1;
    // Reverses the move of SetEQUALDIVIDEDDisplay. A view of 100 from 225 over 300 bars shows 25
    // slots past the end and goes back to 200; a view of 20 from 290 shows 10 and goes back to
    // 280.
    m_nStartIndex = std::max(0, m_nStartIndex - back);
    if (const CTimeDataCell* axis = GetTimeDataCell(timeId)) {
        m_nDispCnt = std::min(m_nDispCnt, axis->GetDataCnt());
    }
    SetSlider();
    SetScroll();
    CalcXScale();
}

void CCanvasBase::ChangeRegionMinMaxOpt(int32_t option, int32_t reset) {
    int32_t& current = m_Properties.m_nRegionMinMaxOpt;
    // A negative option steps to the next of the three modes, with 2 followed by 0. The reference
    // writes straight into the shared properties.
    current = option < 0 ? (current + 1) % 3 : option;
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        if (CRegionCanvas* pane = GetRegion(key)) {
            pane->SetMinMaxOpt(current);
        }
    }
    if (reset != 0) {
        InitUserSetYScale(1);
        SetAutoScale();
        Invalidate();
    }
    BarSetMinMaxImage(current);
}

Rect CCanvasBase::GetNextVertTimeRect(const Rect& rc) const {
    const int32_t left = rc.right + RightWidth() + LeftWidth(m_bExclusive == 0 ? 1 : 0);
    // The neighbour starts after this column's right scale and its own left scale, and is equally
    // wide.
    return {left, rc.top, left + (rc.right - rc.left), rc.bottom};
}

Rect CCanvasBase::MakeVeiwVertTimeRect(const Rect& rc) const {
    const int32_t lw = LeftWidth(m_bExclusive == 0 ? 1 : 0);
    // Two plots plus the scales between them must fit the old strip. For a strip from 80 to 940
    // with scales of 80 and 60, each half is 360 wide: 80 to 440 here, and GetNextVertTimeRect
    // gives 580 to 940.
    return {rc.left, rc.top, rc.left + (rc.right - RightWidth() - rc.left - lw) / 2, rc.bottom};
}

void CCanvasBase::SetIndexDisplayOpt(int32_t option) {
    m_Properties.m_nIndexDisplayOpt = option;
    // The left scale's width changes with the option: the panes and the time strip move before
    // the horizontal scale is computed from them.
    if (ClientSize().cx > 0) {
        SetRect();
    }
    CalcXScale();
    SetAutoXScale();
    SetAutoEquiXScale();
    if (ClientSize().cx > 0) {
        Invalidate();
        DivideWndUpdate();
    }
}

namespace {

// A label with every digit as the widest one, "0" in the label fonts' tabular figures.
std::string WidestDigits(int32_t value, uint32_t unit, int32_t decimals) {
    std::string label = Gl_GetMaskedString(value, "", unit, decimals);
    for (char& c : label) {
        if (c >= '1' && c <= '9') {
            // Signs and separators stay, so a label such as 1,234.5 becomes 0,000.0. Values with
            // the same number of digits yield the same label, and a moving price does not cause a
            // new fit each time.
            c = '0';
        }
    }
    return label;
}

}  // namespace

void CCanvasBase::FitIndexWidthsOn(platform::ui::DrawingContext& dc, int32_t value, uint32_t unit,
                                   int32_t decimals) {
    const std::string label = WidestDigits(value, unit, decimals);
    // Remembered before SetAutoScale below, whose closing RefitIndexWidths then skips the work
    // when it arrives at the same label.
    m_strFittedLabel = label;
    constexpr int32_t kDefaultLeft = 80;
    constexpr int32_t kDefaultRight = 60;
    m_Properties.m_nRightIndexWidth =
        std::max(kDefaultRight, CIndex::RightWidthFor(dc, m_Properties, label));
    m_Properties.m_nLeftIndexWidth =
        std::max(kDefaultLeft, CIndex::LeftWidthFor(dc, m_Properties, label));
    if (ClientSize().cx > 0) {
        SetRect();
        CalcXScale();
        SetAutoScale();
        Invalidate();
    }
}

std::string CCanvasBase::WidestScaleLabel() const {
    std::string widest;
    const auto consider = [&widest](int32_t value, int32_t mask, int32_t decimals) {
        if (value == 2147483647 || value == -2147483647 - 1 || value == 99999999) {
            return;  // no range yet, or a missing-value mark
        }
        std::string label =
            WidestDigits(value, static_cast<uint32_t>(mask <= 0 ? 1 : mask), decimals);
        // Widths are compared by label length alone, which is enough once every digit is the same;
        // of equally long labels the first one stays.
        if (label.size() > widest.size()) {
            widest = std::move(label);
        }
    };
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        const CRegionCanvas* pane = GetRegion(key);
        if (pane == nullptr) {
            continue;
        }
        // Only a side whose scale has been set takes part, since the other side's limits carry no
        // range.
        if (pane->m_bScaleSetR != 0) {
            consider(pane->m_lMaxR, pane->m_nMaskR, pane->m_nValidPointR);
            consider(pane->m_lMinR, pane->m_nMaskR, pane->m_nValidPointR);
        }
        if (pane->m_bScaleSetL != 0) {
            consider(pane->m_lMaxL, pane->m_nMaskL, pane->m_nValidPointL);
            consider(pane->m_lMinL, pane->m_nMaskL, pane->m_nValidPointL);
        }
    }
    const auto& cur = m_Properties.m_CurValue;
    if (cur[3] > 0) {
        // The second value is preferred, and the first one steps in when it is 0 or the
        // missing-value mark.
        consider(cur[1] != 0 && cur[1] != 99999999 ? cur[1] : cur[0], cur[3], cur[4]);
    }
    return widest;
}

void CCanvasBase::RefitIndexWidths() {
    // SetAutoScale below ends by calling this method again. The flag cuts that recursion short.
    if (m_bRefitting) {
        return;
    }
    platform::ui::DrawingContext* dc = MeasureContext();
    const std::string label = WidestScaleLabel();
    // Nothing is remembered when there is no measuring context or no label, so the next rescale
    // tries again.
    if (dc == nullptr || label.empty() || label == m_strFittedLabel) {
        return;
    }
    m_bRefitting = true;
    // FitIndexWidthsOn's rule for the label itself: the value's digits do not matter, only
    // their count, so the label is fitted as it stands.
    m_strFittedLabel = label;
    const int32_t right = std::max(60, CIndex::RightWidthFor(*dc, m_Properties, label));
    const int32_t left = std::max(80, CIndex::LeftWidthFor(*dc, m_Properties, label));
    // A new label often fits the present widths, and then the whole layout pass is skipped.
    if (right != m_Properties.m_nRightIndexWidth || left != m_Properties.m_nLeftIndexWidth) {
        m_Properties.m_nRightIndexWidth = right;
        m_Properties.m_nLeftIndexWidth = left;
        if (ClientSize().cx > 0) {
            SetRect();
            CalcXScale();
            SetAutoScale();
            Invalidate();
        }
    }
    m_bRefitting = false;
}

void CCanvasBase::SetDisplayStyle(int32_t style) {
    m_nDisplayStyle = style;
    // Before the window has a size only the style is stored; the layout picks it up at the next
    // SetRect.
    if (ClientSize().cx > 0) {
        SetRect();
        CalcXScale();
        SetAutoScale();
        DrawDivideWnd();
        Invalidate();
    }
    BarSetButtonState(2003, style == 0 ? 0 : 1);
}

int32_t CCanvasBase::SetDrawObjectChartStyle(int32_t index, int32_t paneId, int32_t s) {
    CRegionCanvas* pane = GetRegion(paneId);
    CDrawObject* object = pane != nullptr ? pane->GetDrawObject(index) : nullptr;
    if (object == nullptr) {
        return 0;
    }
    const int32_t cur = object->GetChartStyle();
    const int32_t n = object->GetDataArrCnt();
    auto clearFlags = [this] {
        m_Properties.m_bEquiVolume = 0;
        m_Properties.m_bEquiVolumeCandle = 0;
    };
    if (s == 0 || s == 3) {
        // Styles 5 and 6 are the equal-volume ones. Leaving them clears the shared flags, or
        // SetAutoEquiXScale would go on spacing the bars by volume.
        if (cur == 5 || cur == 6) {
            clearFlags();
        }
    } else {
        // These styles need four data arrays. The test comes before any flag is touched, so a
        // refusal here changes nothing.
        if ((s == 1 || s == 4 || s == 5 || s == 6 || s == 8) && n < 4) {
            return 0;
        }
        if (s == 5 || s == 6) {
            m_Properties.m_bEquiVolume = 1;
            m_Properties.m_bEquiVolumeCandle = s == 6 ? 1 : 0;
        } else if (cur == 5 || cur == 6) {
            clearFlags();
        }
        if (s == 2 && n < 3) {
            return 0;
        }
    }
    object->SetChartStyle(s);
    return 1;
}

void CCanvasBase::SetDrawObjShowHide(int32_t show, int32_t paneId, int32_t index) {
    CRegionCanvas* pane = GetRegion(paneId);
    CDrawObject* object = pane != nullptr ? pane->GetDrawObject(index) : nullptr;
    if (object == nullptr) {
        return;
    }
    object->m_bShow = show;
    SetAutoScale();
    Invalidate();
}

// ------------------------------------------------------------------------------ option members

void CCanvasBase::SetBackColor(COLORREF colour) {
    // The colour is held twice, once for the window and once in the properties the panes point to,
    // and the two must stay equal.
    m_crBack = colour;
    m_Properties.m_crBack = colour;
    DivideWndUpdate();
}

void CCanvasBase::SetIndicatorColor(int32_t slot, COLORREF colour) {
    // Slots count from 1. For any other slot no colour changes, and the panes are merely given the
    // present pair again.
    if (slot == 1 || slot == 2) {
        m_crIndicator[slot - 1] = colour;
    }
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        if (CRegionCanvas* pane = GetRegion(key)) {
            pane->SetIndicatorColor(m_crIndicator[0], m_crIndicator[1]);
        }
    }
}

void CCanvasBase::SetIndicatorDisp(int32_t flag) {
    m_bIndicatorDisp = flag;
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        if (CRegionCanvas* pane = GetRegion(key)) {
            pane->m_bIndicatorDisp = flag;
        }
    }
    Invalidate();
}

void CCanvasBase::SetIndicatorOption(int32_t option) {
    m_nIndicatorOpt = option;
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        if (CRegionCanvas* pane = GetRegion(key)) {
            pane->SetIndicatorOpt(option);
        }
    }
}

void CCanvasBase::DisplayAllTitle(int32_t flag) {
    // Also becomes the setting for panes added later, whereas DisplayTitle changes one existing
    // pane only.
    m_bDisplayTitle = flag;
    for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
        if (CRegionCanvas* pane = GetRegion(key)) {
            pane->DisplayTitle(flag);
        }
    }
}

void CCanvasBase::DisplayTitle(int32_t paneId, int32_t flag) {
    if (CRegionCanvas* pane = GetRegion(paneId)) {
        pane->DisplayTitle(flag);
    }
}

// ----------------------------------------------------------------- scroll bar, slider, splitters

void CCanvasBase::SetScroll() {
    if (!HasToolBar()) {
        return;
    }
    // The range includes the slots of the leading spans, so the bar can scroll past the newest
    // bar.
    BarSetScrollInfo(0, ConvertTotalCnt4EQUALDIVID(), m_nDispCnt, m_nStartIndex);
}

void CCanvasBase::SetSlider() {
    if (!HasToolBar() || !HasSlider()) {
        return;
    }
    const int32_t total = ConvertTotalCnt4EQUALDIVID();
    if (total <= 1) {
        return;
    }
    // The limit is set before the position, so that the position is applied within the new range.
    BarSetSliderMax(std::min(total, static_cast<int32_t>(kSliderMaxBars)));
    BarSetSliderPos(m_nSliderPos);
}

bool CCanvasBase::SetSliderPos(int32_t n) {
    if (m_bToolBarCreated == 0 || !HasToolBar()) {
        return false;
    }
    if (!HasSlider()) {
        // A bar without a slider counts as success although nothing is changed; false means that
        // there is no bar yet.
        return true;
    }
    const int32_t max = BarSliderMax();
    // A count above the slider's limit is cut to it, and the parent is told the count actually
    // used. A limit of 0 counts as not set and cuts nothing.
    if (max > 0 && n > max) {
        n = max;
        PostParent(chartmsg::kViewRangeChanged, static_cast<platform::WParam>(max),
                   static_cast<platform::LParam>(reinterpret_cast<intptr_t>(this)));
    }
    m_nSliderPos = n;
    SetDispCnt(n);
    BarSetSliderPos(n);
    return true;
}

int32_t CCanvasBase::GetSliderPos() const {
    return HasToolBar() && HasSlider() ? BarSliderPos() : kSliderMaxBars;
}

void CCanvasBase::ScrollAction(uint32_t code, uint32_t position) {
    const int32_t total = ConvertTotalCnt4EQUALDIVID();
    const int32_t count = m_nDispCnt;
    const int32_t first = m_nStartIndex;
    int32_t next = first;
    switch (code) {
        case chartmsg::kLineLeft:
            next = first - 1;
            break;
        case chartmsg::kLineRight:
            next = first + 1;
            break;
        case chartmsg::kPageLeft:
            next = first - count;
            break;
        case chartmsg::kPageRight:
            next = first + count;
            break;
        case chartmsg::kThumbTrack:
        case chartmsg::kThumbPosition:
            next = static_cast<int32_t>(position);
            break;
        case chartmsg::kEndScroll:
            return;
        default:
            next = BarScrollPos();
            break;
    }
    // With 300 slots, 100 shown and the view at 195, a page to the right asks for 295 and is held
    // at 200.
    next = std::min({next, total - count, LastStartIndex(count)});
    // Must follow the upper limit, which is negative when fewer slots exist than are shown.
    next = std::max(next, 0);
    if (next != first) {
        m_nStartIndex = next;
        SetAutoScale();
        Invalidate();
    }
}

void CCanvasBase::SliderAction(uint32_t code, uint32_t /*position*/) {
    if (code == chartmsg::kEndScroll) {
        return;
    }
    if (code <= chartmsg::kThumbPosition) {
        // At least one bar is kept, since CalcXScale does nothing for a count of zero.
        const int32_t n = std::max(1, BarSliderPos());
        const int32_t last = m_nStartIndex + m_nDispCnt;
        m_nDispCnt = n;
        m_nSliderPos = n;
        // The zoom holds the right edge: 100 bars from 200 widened to 250 start at 50. When more
        // bars are asked for than lie before that edge, the view starts at 0.
        m_nStartIndex = last < n ? 0 : last - n;
        SendParent(chartmsg::kViewRangeChanged, static_cast<platform::WParam>(n),
                   static_cast<platform::LParam>(reinterpret_cast<intptr_t>(this)));
    }
    SetScroll();
    CalcXScale();
    SetAutoScale();
    Invalidate();
}

int32_t CCanvasBase::OnChangeDivideWnd(int32_t k, int32_t dy) {
    // Splitter k lies between the panes at positions k - 1 and k, so position 0 has no upper pane
    // and the call does nothing.
    CRegionCanvas* lower = GetRegionAt(k);
    CRegionCanvas* upper = GetRegionAt(k - 1);
    if (lower == nullptr || upper == nullptr) {
        return 0;
    }
    Rect U = upper->m_rcRegion;
    if (upper->m_bNewsArea != 0) {
        U.bottom += 15;
    }
    Rect Lw = lower->m_rcRegion;
    if (lower->m_bNewsArea != 0) {
        Lw.bottom += 15;
    }
    int32_t ub = U.bottom + dy;
    int32_t lt = Lw.top + dy;
    const int32_t upperHeight = U.bottom - U.top;
    const int32_t lowerHeight = Lw.bottom - Lw.top;
    if (dy < 0 && upperHeight != 0 && upperHeight <= -dy) {
        // A drag past the upper pane's top stops 4 pixels below it: a pane from 100 to 200 dragged
        // by -150 gets its edge at 104. The branch below does the same at the lower pane's bottom.
        ub = lt = U.top + 4;
    } else if (dy > 0 && lowerHeight <= dy && upperHeight != 0) {
        ub = lt = Lw.bottom - 4;
    }
    const float H = static_cast<float>(m_rcChart.height());
    U.bottom = ub;
    upper->SetRegionRect(U);
    // The dragged heights are turned back into shares, so the next layout in ArrangeChartRect
    // reproduces them instead of undoing the drag.
    upper->SetScreenPercent(static_cast<float>(ub - U.top) / H);
    Lw.top = lt;
    lower->SetRegionRect(Lw);
    lower->SetScreenPercent(static_cast<float>(Lw.bottom - lt) / H);
    DrawDivideWnd();
    // Only heights have changed, so the bar spacing stays valid and the vertical scales are
    // enough.
    SetAutoYScale();
    Invalidate();
    return 0;
}
