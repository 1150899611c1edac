// The chart window's derived charts: switching the main display to one and back, making each
// from the price series, drawing it into the holder's rectangle, following real-time data and
// running its settings dialog.
//
// Leaving derived-chart mode, by any path (a switch back, a make that failed, RemoveChartAll),
// shows the bottom bar again, and the layout gives the data list its room again.

#include <memory>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/derived/CDerivedChart.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "platform/ui/DrawingContext.h"

namespace {

// These numbers select the branch in the switches below and address the chart inside
// m_ExcluDrawObj. kExcluRenko has no case of its own: it is the default branch, so a new style
// that IsDerivedStyle accepts needs its own case or it is made as a renko chart.
constexpr int32_t kExcluMeamul = 1005;
constexpr int32_t kExcluRevClock = 1006;
constexpr int32_t kExcluPf = 1007;
constexpr int32_t kExcluSamsun = 1008;
constexpr int32_t kExcluZigZag = 1009;
constexpr int32_t kExcluKagi = 1010;
constexpr int32_t kExcluSwing = 1011;
constexpr int32_t kExcluRenko = 1012;

}  // namespace

// The map's order decides between several series of one kind: the first wins. Returns null when
// there is none, which the makers treat as a failed make.
CDataCell* CCanvasBase::FindFirstSeriesOfKind(int32_t kind) const {
    for (const int32_t key : m_mapDataCell.GetOrder()) {
        auto* cell = static_cast<CDataCell*>(m_mapDataCell.GetAt(key));
        if (cell != nullptr && cell->GetDataKind() == kind) {
            return cell;
        }
    }
    return nullptr;
}

// The draw object keeps its own copies of these options, so they are pushed when a chart is made
// and again before each draw; a changed colour then shows with the next draw.
void CCanvasBase::SyncExcluOptions() {
    m_ExcluDrawObj.m_nIndicatorOption = m_nIndicatorOpt;
    m_ExcluDrawObj.m_clrIndicator1 = m_crIndicator[0];
    m_ExcluDrawObj.m_clrIndicator2 = m_crIndicator[1];
    m_ExcluDrawObj.m_clrTimeBack = m_crTimeBack;
    m_ExcluDrawObj.m_clrTimeFrame = m_crTimeFrame;
    m_ExcluDrawObj.m_clrTimeFont = m_crTimeFont;
}

void CCanvasBase::LeaveDerivedMode() {
    // Read before the flag is cleared, since it decides whether the bottom bar has to come back.
    // Calling this outside derived mode therefore leaves the bar alone.
    const bool wasDerived = m_bExclusive != 0;
    m_bExclusive = 0;
    m_Properties.m_nExChart = 0;
    m_ExcluDrawObj.Clear();
    if (wasDerived) {
        ShowBottomBar(1);
    }
}

// Switches the main display to a derived style, or back to the normal chart for any other style.
// Returns 1 for a switch back and otherwise the maker's result; on 0 the window has already fallen
// back to the normal chart and been laid out again.
int32_t CCanvasBase::ChangeExChart(int32_t style, DALLPROPNPARAM* prop, int32_t first,
                                   int32_t second) {
    if (!CExcluDrawObj::IsDerivedStyle(style)) {
        LeaveDerivedMode();
        // Shown here in any case, because LeaveDerivedMode shows the bar only when a derived chart
        // was on.
        ShowBottomBar(1);
        SetRect();
        CalcXScale();
        SetAutoScale();
        DrawDivideWnd();
        Invalidate();
        return 1;
    }
    // Raised before the chart is made, so that LeaveDerivedMode sees the mode as active after a
    // failed make and brings back the bar hidden on the next line.
    m_bExclusive = 1;
    ShowBottomBar(0);
    // The former derived chart is dropped before the new one is tried, so a failed make ends in
    // the normal chart, not in the former one.
    m_ExcluDrawObj.Clear();
    // Has to be set before the switch: MakeKakiSwingChart reads it to tell its two styles apart.
    m_nExcluStyle = style;
    int32_t made = 0;
    switch (style) {
        case kExcluMeamul:
            made = MakeMeamulChart(first, second, prop);
            break;
        case kExcluRevClock:
            made = MakeRevClockChart(first, second, prop);
            break;
        case kExcluPf:
            made = MakePfChart(first, prop);
            break;
        case kExcluSamsun:
            made = MakeSamsunChart(first, prop);
            break;
        case kExcluZigZag:
            made = MakeZigZagChart(first, prop);
            break;
        case kExcluKagi:
        case kExcluSwing:
            made = MakeKakiSwingChart(first, prop);
            break;
        default:
            made = MakeRenkoChart(first, prop);
            break;
    }
    if (made == 0) {
        LeaveDerivedMode();
    } else {
        // The style reaches m_Properties only once the chart exists; the failed branch leaves 0
        // there.
        m_Properties.m_nExChart = style;
    }
    DrawDivideWnd();
    SetRect();
    CalcXScale();
    SetAutoScale();
    Invalidate();
    return made;
}

// Common maker for the styles that need one source series. The new series is built in a local cell
// and reaches m_ExcluDrawObj only when the build succeeded, so each return of 0 leaves the draw
// object as it was.
int32_t CCanvasBase::MakeDerivedChart(int32_t style, int32_t seriesId, DALLPROPNPARAM* prop) {
    if (prop == nullptr) {
        return 0;
    }
    // An id of -1 stands for the first series of kind 0; any other id is looked up as given.
    CDataCell* source = seriesId == -1 ? FindFirstSeriesOfKind(0) : GetDataCell(seriesId);
    if (source == nullptr) {
        return 0;
    }
    auto cell = std::make_unique<CDataCell>();
    cell->SetPropSavePlace(&m_Properties);
    cell->SetParam(prop->m_Param);
    int32_t built = 0;
    switch (style) {
        case kExcluPf:
            built = cell->MakePf(source);
            break;
        case kExcluSamsun:
            built = cell->MakeSamsun(source);
            break;
        case kExcluZigZag:
            built = cell->MakeZigZag(source);
            break;
        case kExcluKagi:
        case kExcluSwing:
            // Kagi and swing share one builder, so the kind is put into the cell before it runs.
            // It is set again afterwards, so the cell carries the style whatever the builder left
            // there.
            cell->SetDataKind(style);
            built = cell->MakeKakiSwing(source);
            cell->SetDataKind(style);
            break;
        default:
            built = cell->MakeRenko(source);
            break;
    }
    // A source the walk refuses (no close array, no bar) makes no chart.
    if (built == 0) {
        return 0;
    }
    SyncExcluOptions();
    m_ExcluDrawObj.Create(style);
    // Ownership moves out here; cell is empty from this line on and must not be used below.
    m_ExcluDrawObj.BindSeries(style, std::move(cell));
    m_ExcluDrawObj.SetProperties(style, prop->m_AllProp);
    if (style == kExcluPf) {
        m_ExcluDrawObj.SetPfInfo(prop->m_Param.m_nValue[0], prop->m_Param.m_nValue[1]);
    }
    // The time axis comes from the source series, not from the cell just built.
    m_ExcluDrawObj.BindTimeAxis(style, source->GetTimeDataCell());
    if (const CRegionCanvas* pane = GetRegion(0)) {
        // Starting values for the call that fills them by reference. The multiplier is required by
        // the call but not passed on; SetKey takes the source's own key value instead.
        int32_t kind = 1, p1 = 0, p2 = 0, multiplier = 0;
        pane->GetRegionMainKey(kind, p1, p2, multiplier);
        m_ExcluDrawObj.SetKey(kind, p1, p2, source->GetMainKeyValue());
    }
    return 1;
}

int32_t CCanvasBase::MakePfChart(int32_t series, DALLPROPNPARAM* prop) {
    return MakeDerivedChart(kExcluPf, series, prop);
}

int32_t CCanvasBase::MakeSamsunChart(int32_t series, DALLPROPNPARAM* prop) {
    return MakeDerivedChart(kExcluSamsun, series, prop);
}

int32_t CCanvasBase::MakeZigZagChart(int32_t series, DALLPROPNPARAM* prop) {
    return MakeDerivedChart(kExcluZigZag, series, prop);
}

int32_t CCanvasBase::MakeKakiSwingChart(int32_t series, DALLPROPNPARAM* prop) {
    // Any stored style other than swing makes a kagi chart.
    return MakeDerivedChart(m_nExcluStyle == kExcluSwing ? kExcluSwing : kExcluKagi, series, prop);
}

int32_t CCanvasBase::MakeRenkoChart(int32_t series, DALLPROPNPARAM* prop) {
    return MakeDerivedChart(kExcluRenko, series, prop);
}

// Common maker for the two styles that need price and volume. Returns the price series instead of
// a flag, because the callers still take the key value or the time axis from it; null means no
// chart was made.
CDataCell* CCanvasBase::ShowPriceVolumeChart(int32_t style, int32_t priceId, int32_t volumeId,
                                             DALLPROPNPARAM* prop, PriceVolumeMaker make) {
    if (prop == nullptr) {
        return nullptr;
    }
    // Both ids given, or both series searched (the first of kind 0 and the first of kind 1).
    const bool byId = priceId != -1 && volumeId != -1;
    // One missing id is enough for both to be searched: with priceId 5 and volumeId -1 the 5 is
    // ignored.
    CDataCell* price = byId ? GetDataCell(priceId) : FindFirstSeriesOfKind(0);
    CDataCell* volume = byId ? GetDataCell(volumeId) : FindFirstSeriesOfKind(1);
    if (price == nullptr || volume == nullptr) {
        return nullptr;
    }
    auto cell = std::make_unique<CDataCell>();
    cell->SetPropSavePlace(&m_Properties);
    cell->SetParam(prop->m_Param);
    // make is a pointer to a CDataCell member, called on the new cell; a result of 0 ends here,
    // before the draw object is touched.
    if (((*cell).*make)(price, volume) == 0) {
        return nullptr;
    }
    SyncExcluOptions();
    m_ExcluDrawObj.Create(style);
    m_ExcluDrawObj.SetSource(style, volume);
    m_ExcluDrawObj.BindSeries(style, std::move(cell));
    m_ExcluDrawObj.SetProperties(style, prop->m_AllProp);
    return price;
}

int32_t CCanvasBase::MakeMeamulChart(int32_t priceId, int32_t volumeId, DALLPROPNPARAM* prop) {
    CDataCell* price =
        ShowPriceVolumeChart(kExcluMeamul, priceId, volumeId, prop, &CDataCell::MakeMaemul);
    if (price == nullptr) {
        return 0;
    }
    if (CRegionCanvas* pane = GetRegion(0)) {
        int32_t kind = 1, p1 = 0, p2 = 0, multiplier = 0;
        pane->GetRegionMainKey(kind, p1, p2, multiplier);
        m_ExcluDrawObj.SetKey(kind, p1, p2, price->GetMainKeyValue());
        // This style also gets the objects of pane 0, which the reverse clock does not. Without
        // that pane the chart is still made, but without key and objects.
        m_ExcluDrawObj.CollectPriceObjects(pane->GetDrawObjectMap());
    }
    return 1;
}

int32_t CCanvasBase::MakeRevClockChart(int32_t priceId, int32_t volumeId, DALLPROPNPARAM* prop) {
    CDataCell* price =
        ShowPriceVolumeChart(kExcluRevClock, priceId, volumeId, prop, &CDataCell::MakeRevclock);
    if (price == nullptr) {
        return 0;
    }
    m_ExcluDrawObj.BindTimeAxis(kExcluRevClock, price->GetTimeDataCell());
    if (const CRegionCanvas* pane = GetRegion(0)) {
        int32_t kind = 1, p1 = 0, p2 = 0, multiplier = 0;
        pane->GetRegionMainKey(kind, p1, p2, multiplier);
        m_ExcluDrawObj.SetKey(kind, p1, p2, price->GetMainKeyValue());
    }
    return 1;
}

// Options, rectangle and time grid are handed over afresh on each call, then the same chart is
// drawn into both contexts. The hand-over has to come first, or the chart is drawn with the values
// of an earlier layout.
void CCanvasBase::DrawExclusive(platform::ui::DrawingContext& window,
                                platform::ui::DrawingContext& view) {
    SyncExcluOptions();
    m_ExcluDrawObj.RefreshOptions(m_nExcluStyle);
    m_ExcluDrawObj.m_rcExclu = m_rcExclu;
    // A pointer to the window's own array, not a copy, so the draw object sees later changes to
    // it.
    m_ExcluDrawObj.m_pTimeGridX = &m_arrTimeGridX;
    m_ExcluDrawObj.Draw(m_nExcluStyle, window, m_crBack);
    m_ExcluDrawObj.Draw(m_nExcluStyle, view, m_crBack);
}

void CCanvasBase::ExcluSearchInfo(platform::ui::Point pt) {
    m_ExcluDrawObj.m_rcExclu = m_rcExclu;
    platform::ui::DrawingContext* front = CrossContext();
    // Fills the search window's rows for the pointer position. front may be null and is passed on
    // as it is; only the flush below depends on it.
    m_ExcluDrawObj.GetSearchInfo(m_nExcluStyle, &m_SearchWnd.Rows(), pt, front);
    if (front != nullptr && m_nExcluStyle == kExcluRevClock) {
        CrossFlush(m_rcExclu);  // the reverse clock's marker moved on the front image
    }
}

void CCanvasBase::ExcluRealData() {
    if (m_bExclusive != 0) {
        m_ExcluDrawObj.RealData(m_nExcluStyle);
    }
}

void CCanvasBase::OnExcluSet() {
    // The mode is tested first, so the dialog opens only for a derived chart. A result of 0 from
    // it changes nothing and sends nothing.
    if (m_bExclusive == 0 || m_ExcluDrawObj.DoDlgProp(m_nExcluStyle) == 0) {
        return;
    }
    Invalidate();
    // The parent receives the address of this local, so the pointer is good only until this method
    // returns; a receiver has to copy what it wants to keep.
    DALLPROPNPARAM prop = m_ExcluDrawObj.GetAllPropNParam(m_nExcluStyle);
    SendParent(chartmsg::kExcluPropertySet, static_cast<platform::WParam>(m_nExcluStyle),
               static_cast<platform::LParam>(reinterpret_cast<intptr_t>(&prop)));
}
