// The derived-chart holder: one chart at a time, dispatched by style id.
#include "ChartEngineEx/derived/CExcluDrawObj.h"

#include "ChartEngineEx/derived/CDerivedChart.h"
#include "ChartEngineEx/derived/CRenko.h"
#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/ui/DrawingContext.h"

namespace {

// 1010 and 1011 are one slot.
int32_t ExcluSlot(int32_t style) {
    // Both ids resolve to 1010 and other ids stay as they are, so a chart created as 1010 is also
    // found when asked for as 1011, and the reverse.
    return style == 1011 ? 1010 : style;
}

}  // namespace

CExcluDrawObj::CExcluDrawObj() = default;
CExcluDrawObj::~CExcluDrawObj() = default;

void CExcluDrawObj::Create(int32_t style) {
    // The old chart goes first, before the id is looked at. An id without a case therefore leaves
    // the holder empty with style 0, not with the previous chart still in place.
    Clear();
    switch (style) {
        case 1005:
            m_pChart = std::make_unique<CMeamul>();
            break;
        case 1006:
            m_pChart = std::make_unique<CRevClock>();
            break;
        case 1007:
            m_pChart = std::make_unique<CPf>();
            break;
        case 1008:
            m_pChart = std::make_unique<CSamsun>();
            break;
        case 1009:
            m_pChart = std::make_unique<CZigZag>();
            break;
        case 1010:
        case 1011:
            m_pChart = std::make_unique<CKakiSwing>();
            break;
        case 1012:
            m_pChart = std::make_unique<CRenko>();
            break;
        default:
            return;
    }
    m_nStyle = style;
}

void CExcluDrawObj::Clear() {
    m_pChart.reset();
    // The axis is a plain pointer that the holder does not delete, so it is only dropped here.
    // After a new Create it has to be bound again, or RenewTimeArrays does nothing. The rectangle,
    // the colours and the key survive a Clear.
    m_pTimeAxis = nullptr;
    m_nStyle = 0;
    m_nRevClockMark = 0;
}

CDerivedChart* CExcluDrawObj::Chart(int32_t style) const {
    // The other methods reach the chart through this test, so a call for a style that is not
    // loaded ends in a null check and has no effect. With 1010 loaded, asking for 1011 gives the
    // chart and asking for 1012 gives null.
    if (!IsDerivedStyle(style) || m_pChart == nullptr || ExcluSlot(style) != ExcluSlot(m_nStyle)) {
        return nullptr;
    }
    return m_pChart.get();
}

bool CExcluDrawObj::Exists(int32_t style) const {
    return Chart(style) != nullptr;
}

void CExcluDrawObj::BindSeries(int32_t style, std::unique_ptr<CDataCell> series) {
    if (CDerivedChart* chart = Chart(style)) {
        // The chart takes over the series and any series it held before is destroyed. If no chart
        // matches, the series passed in is destroyed when this method returns. The chart records
        // the style asked for, which may be 1011 although the holder was created with 1010.
        chart->m_pDataCell = std::move(series);
        chart->m_nChartStyle = style;
    }
}

void CExcluDrawObj::SetProperties(int32_t style, const DALLPROP& prop) {
    if (CDerivedChart* chart = Chart(style)) {
        chart->m_AllProp = prop;
        // The holder's own indicator and time colours are pushed again after the record is
        // replaced, so both sets reach the chart together.
        RefreshOptions(style);
    }
}

void CExcluDrawObj::RefreshOptions(int32_t style) {
    CDerivedChart* chart = Chart(style);
    if (chart == nullptr) {
        return;
    }
    chart->m_nIndicatorOption = m_nIndicatorOption;
    chart->m_clrIndicator1 = m_clrIndicator1;
    chart->m_clrIndicator2 = m_clrIndicator2;
    // Only 1006 and the styles from 1009 up receive the time strip colours; 1005, 1007 and 1008
    // keep what they have.
    if (style == 1006 || style >= 1009) {
        chart->m_clrTimeBack = m_clrTimeBack;
        chart->m_clrTimeFrame = m_clrTimeFrame;
        chart->m_clrTimeFont = m_clrTimeFont;
    }
}

void CExcluDrawObj::SetDrawInfo(int32_t style, const int32_t* time, int32_t kind,
                                const int32_t* date, int32_t dateInUse) {
    if (CDerivedChart* chart = Chart(style)) {
        // Styles below 1009 get a null date array and a zero flag even when the caller supplies
        // dates, so they work from the time array alone.
        const bool withDates = style >= 1009;
        chart->SetDrawInfo(time, kind, withDates ? date : nullptr, withDates ? dateInUse : 0);
    }
}

void CExcluDrawObj::BindTimeAxis(int32_t style, const CTimeDataCell* axis) {
    if (Chart(style) == nullptr) {
        return;
    }
    // The axis is kept as well as its arrays, because the arrays are fetched from it again before
    // each draw, search, dialog and data change. The axis must outlive its binding here.
    m_pTimeAxis = axis;
    RenewTimeArrays();
}

void CExcluDrawObj::RenewTimeArrays() {
    if (m_pTimeAxis != nullptr) {
        SetDrawInfo(m_nStyle, m_pTimeAxis->GetTimeData(), m_pTimeAxis->GetTimeKind(),
                    m_pTimeAxis->GetDateData(), m_pTimeAxis->IsDateDataUse());
    }
}

void CExcluDrawObj::SetSource(int32_t style, CDataCell* volume) {
    // A dynamic_cast of a null chart gives null, so a missing chart and a chart of another type
    // both fall through both branches without effect.
    if (auto* clock = dynamic_cast<CRevClock*>(Chart(style))) {
        clock->SetVolumeCell(volume);
    } else if (auto* meamul = dynamic_cast<CMeamul*>(Chart(style))) {
        meamul->SetVolumeCell(volume);
    }
}

void CExcluDrawObj::AddDrawObject(CDrawObject* object) {
    if (auto* meamul = dynamic_cast<CMeamul*>(Chart(1005))) {
        meamul->AddDrawObject(object);
    }
}

void CExcluDrawObj::RemoveDrawObject(const CDrawObject* object) {
    if (auto* meamul = dynamic_cast<CMeamul*>(Chart(1005))) {
        meamul->RemoveDrawObject(object);
    }
}

void CExcluDrawObj::CollectPriceObjects(const CMapIntToOb& drawObjects) {
    if (auto* meamul = dynamic_cast<CMeamul*>(Chart(1005))) {
        meamul->CollectPriceObjects(drawObjects);
    }
}

void CExcluDrawObj::SetPfInfo(int32_t reversal, int32_t boxSize) {
    if (auto* pf = dynamic_cast<CPf*>(Chart(1007))) {
        pf->SetPfInfo(reversal, boxSize);
    }
}

void CExcluDrawObj::SetKey(int32_t code1, int32_t code2, int32_t code3, int32_t mainKey) {
    m_nMainKey = {code1, code2, code3};
    m_lMainKeyValue = mainKey;
    m_nKeySet = -1;
    // The key reaches only a chart that already exists, and Create does not replay it, so the call
    // belongs after Create. Entry 3 is filled with 0 and entry 4 carries the main key, which the
    // charts read as the scale multiplier.
    if (m_pChart != nullptr) {
        m_pChart->m_nScaleOpt = {code1, code2, code3, 0, mainKey};
    }
}

void CExcluDrawObj::RealData(int32_t style) {
    // These two styles leave before the time arrays are renewed and before ChangeData, so a live
    // update does not recalculate them here.
    if (style == 1007 || style == 1008) {
        return;
    }
    if (CDerivedChart* chart = Chart(style)) {
        RenewTimeArrays();
        chart->ChangeData();
    }
}

int32_t CExcluDrawObj::DoDlgProp(int32_t style) {
    CDerivedChart* chart = Chart(style);
    if (chart == nullptr) {
        return 0;
    }
    RenewTimeArrays();
    return chart->DoDlgProp();
}

DALLPROPNPARAM CExcluDrawObj::GetAllPropNParam(int32_t style) {
    CDerivedChart* chart = Chart(style);
    return chart != nullptr ? chart->GetAllPropNParam() : DALLPROPNPARAM{};
}

void CExcluDrawObj::GetSearchInfo(int32_t style, CSearchDataList* rows, platform::ui::Point pt,
                                  platform::ui::DrawingContext* dc) {
    CDerivedChart* chart = Chart(style);
    if (chart == nullptr) {
        return;
    }
    RenewTimeArrays();
    auto* clock = style == 1006 ? dynamic_cast<CRevClock*>(chart) : nullptr;
    if (clock == nullptr) {
        chart->GetSearchInfo(rows, pt, m_rcExclu);
        return;
    }
    // The marker moves: erased at the kept slot, drawn at the new one (both XOR), on the chart
    // as Draw placed it (6 pixels right of and below the rectangle's picture origin).
    const platform::ui::Rect drawn{m_rcExclu.left + 6, m_rcExclu.top + 6, m_rcExclu.right + 6,
                                   m_rcExclu.bottom + 6};
    // The order matters: the first call must use the old slot to cancel the mark on screen, then
    // the search replaces the slot, then the second call draws the new mark. Updating the slot
    // first would leave the old mark standing.
    clock->DrawSearchMark(dc, drawn, m_nRevClockMark);
    m_nRevClockMark = clock->GetSearchInfo(rows, pt, m_rcExclu);
    clock->DrawSearchMark(dc, drawn, m_nRevClockMark);
}

void CExcluDrawObj::Draw(int32_t style, platform::ui::DrawingContext& dc, COLORREF background) {
    CDerivedChart* chart = Chart(style);
    if (chart == nullptr) {
        return;
    }
    RenewTimeArrays();
    platform::ui::Rect rc = m_rcExclu;
    int32_t lw = 80, rw = 60, s1 = 10, s2 = 10, timeHeight = 18;
    COLORREF frame = 0xFFFFFF;
    if (chart->m_pDataCell != nullptr) {
        if (const CProperties* o = chart->m_pDataCell->GetPropSavePlace()) {
            lw = o->GetIndexWidth(0);
            rw = o->m_nRightIndexWidth;
            s1 = o->m_nLeftIndexGap;
            s2 = o->m_nRightIndexGap;
            frame = o->m_crIndexBack;
            timeHeight = o->m_nTimeRegionHeight;
        }
    }
    // The volume-by-price chart leaves the time strip at the bottom to the chart window.
    const platform::ui::Rect shifted{rc.left + 6, rc.top + 6, rc.right + 6, rc.bottom + 6};
    if (style == 1005) {
        // Only the clip and the background fills lose the strip. The shifted rectangle was taken
        // before this line, so the chart still lays itself out over the full height.
        rc.bottom -= timeHeight;
    }
    // The chart draws as into a picture whose origin lies 6 pixels left of and above the
    // rectangle; here it draws straight into dc, shifted back and clipped to the rectangle.
    const std::optional<platform::ui::Rect> previousClip = dc.clip();
    dc.intersectClip(rc);
    // The plot's edges come from the index widths less their gaps. With the defaults and a
    // rectangle from 0 to 600, left is 0 - 10 + 80 = 70 and right is 600 - 60 + 10 = 550; the
    // columns outside get the frame colour.
    const int32_t left = rc.left - s1 + lw;
    const int32_t right = rc.right - rw + s2;
    dc.fillRect({rc.left, rc.top, left, rc.bottom}, frame);
    dc.fillRect({right, rc.top, rc.right, rc.bottom}, frame);
    dc.fillRect({left, rc.top, right, rc.bottom}, background);
    // The background and the grid positions must be set before DrawChart, which reads them while
    // it paints, for instance to pick a readable text colour.
    chart->m_clrPlotBack = background;
    if (auto* meamul = dynamic_cast<CMeamul*>(chart)) {
        meamul->SetGridX(m_pTimeGridX);
    }
    chart->DrawChart(shifted, &dc);
    // The saved clip is put back even when it was empty, so the narrowing above does not reach
    // whatever is drawn next in the same context.
    dc.setClip(previousClip);
}
