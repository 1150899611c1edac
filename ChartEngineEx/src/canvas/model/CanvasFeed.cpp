// The data feed of the chart window: time axes, series, draw objects, removal and real time.

#include <algorithm>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"

namespace {

// Calls f with key and object for the map's entries in GetOrder() sequence, skipping empty ones.
// The cast is unchecked, so T must be the type the map was filled with. A callback may delete the
// object, as the RemoveAll methods do, but the map still holds the dead pointer until the caller
// empties it.
template <typename T, typename F>
void ForEachObject(const CMapIntToOb& map, F&& f) {
    for (const int32_t key : map.GetOrder()) {
        if (auto* object = static_cast<T*>(map.GetAt(key))) {
            f(key, *object);
        }
    }
}

// The options record no longer names a volume-by-price indicator.
void ForgetVolumeByPrice(CProperties& options) {
    options.m_nMeamulState = 0;
    options.m_nChangeKey = -1;
    options.m_nReserved2 = 0;
}

}  // namespace

// ------------------------------------------------------------------------------- time axes

CTimeDataCell* CCanvasBase::GetTimeDataCell(int32_t id) const {
    // A negative id gives null without a lookup, so the -1 of a failed AddTime can be passed on.
    // The map keeps ownership of the axis returned.
    return id < 0 ? nullptr : static_cast<CTimeDataCell*>(m_mapTimeDataCell.GetAt(id));
}

// Goes through AddTimeEx with no dates and a date flag of 0, so for kinds 0 and 1 it is refused
// once the main axis uses dates.
int32_t CCanvasBase::AddTime(const int32_t* times, int32_t count, int32_t kind, int32_t term,
                             int32_t backCount) {
    return AddTimeEx(times, nullptr, count, 0, kind, term, backCount);
}

// The first axis defines the chart: it is copied into the main axis and sets the shown range.
// Later axes are checked against that main axis. Returns the new map id, or -1 when the axis does
// not fit or has no times; a refused call returns before anything is changed.
int32_t CCanvasBase::AddTimeEx(const int32_t* times, const int32_t* dates, int32_t count,
                               int32_t dateFlag, int32_t kind, int32_t term, int32_t backCount) {
    const bool first = m_mapTimeDataCell.GetSize() == 0;
    if (!first) {
        const CTimeDataCell& main = m_MainTimeDataCell;
        if (kind != main.GetTimeKind()) {
            return -1;
        }
        // Kinds 0 and 1 may carry dates. If the main axis uses them, an axis without them is
        // refused, while a dated axis beside an undated main one is accepted. For the other kinds
        // a non-zero dateFlag is refused.
        if (kind == 0 || kind == 1) {
            if (dateFlag == 0 && main.IsDateDataUse() != 0) {
                return -1;
            }
        } else if (dateFlag != 0) {
            return -1;
        }
        // The term counts only for kind 1: with a main term of 5, an axis of term 10 is refused.
        // Other kinds may differ in term.
        if (main.GetTimeKind() == 1 && main.GetTimeTerm() != term) {
            return -1;
        }
    }
    if (times == nullptr || count <= 0) {
        return -1;
    }
    auto axis = std::make_unique<CTimeDataCell>();
    // Blank slots are asked for only when backCount exceeds the data: count 100 with backCount 120
    // gives 1, with backCount 100 gives 0.
    const int32_t withBlank = backCount > count ? 1 : 0;
    const int32_t slots = axis->AddData(times, count, withBlank, backCount);
    if ((kind == 0 || kind == 1) && dateFlag != 0 && dates != nullptr) {
        axis->SetDateDataUse(1);
        axis->AddDateData(dates, count, withBlank, backCount);
    }
    axis->SetTimeTerm(term);
    axis->SetTimeKind(kind);
    axis->SetBasicLackIndex();
    axis->SetMinTodayBase(m_MainTimeDataCell.GetToday());
    // The main axis is a separate object, not an alias of the map's first entry. Whatever extends
    // the axes later must therefore extend both, as AddRealTime does.
    if (first) {
        m_MainTimeDataCell = *axis;
        // The copy takes the arrays and counts only: the main axis is its own main range.
        m_MainTimeDataCell.SetBasicLackIndex();
        m_MainTimeDataCell.CreateTime();
        m_MainTimeDataCell.SetPropPoint(&m_Properties);
        m_MainTimeDataCell.SetTotalFeedBlankCnt(m_nTotalFeedBlankCnt);
        // The copy is already made, so the blank count has to be set on the map's own axis as
        // well.
        axis->SetTotalFeedBlankCnt(m_nTotalFeedBlankCnt);
        m_Properties.m_pMainTimeData = &m_MainTimeDataCell;
        // The first axis starts with all its slots in view, blanks included.
        m_nStartIndex = 0;
        m_nDispCnt = slots;
        m_nBasicDispCnt = slots;
    }
    // A fixed canvas overrides the shown count just set. This runs for later axes too, not only
    // for the first.
    if (m_Properties.m_nFixCanvas[0] != 0) {
        SetDispCnt(m_Properties.m_nFixCanvas[1]);
    }
    SetRect();
    axis->SetPropPoint(&m_Properties);
    axis->AddReference();
    // The map takes over ownership here, with one reference already counted for the caller. The
    // axis is deleted in RemoveTime when the last reference goes, or in RemoveTimeDataCellAll.
    const int32_t id = m_mapTimeDataCell.Add(axis.release());
    CalcXScale();
    return id;
}

void CCanvasBase::AddTimeReference(int32_t id) {
    if (CTimeDataCell* axis = GetTimeDataCell(id)) {
        axis->AddReference();
    }
}

// Gives back one reference and returns how many are left, or -1 for an unknown id. At 0 the axis
// is freed and its id dropped. The main axis is a copy and stays as it was, but with the map empty
// the next AddTimeEx counts as the first and replaces it.
int32_t CCanvasBase::RemoveTime(int32_t id) {
    CTimeDataCell* axis = GetTimeDataCell(id);
    if (axis == nullptr) {
        return -1;
    }
    const auto left = static_cast<int32_t>(axis->ReleaseReference());
    if (left == 0) {
        delete axis;
        m_mapTimeDataCell.RemoveAt(id);
    }
    return left;
}

// Frees the axes whatever their reference counts. Series keep plain pointers to their axes, so
// they must be removed first, as RemoveChartAll does.
void CCanvasBase::RemoveTimeDataCellAll() {
    ForEachObject<CTimeDataCell>(m_mapTimeDataCell,
                                 [](int32_t, CTimeDataCell& axis) { delete &axis; });
    m_mapTimeDataCell.RemoveAll();
    m_MainTimeDataCell.Initialize();
    m_Properties.m_pMainTimeData = nullptr;
}

// ---------------------------------------------------------------------------------- series

CDataCell* CCanvasBase::GetDataCell(int32_t id) const {
    return id < 0 ? nullptr : static_cast<CDataCell*>(m_mapDataCell.GetAt(id));
}

namespace {

// Sets the fields the three AddData forms have in common. A mask of 0 is stored as 1, and the
// other values are passed on as given.
void Describe(CDataCell& cell, int32_t arrays, int32_t extra, int32_t timeId, int32_t skipValue,
              int32_t skipFlag, int32_t validPoint, int32_t mask, const std::string& name,
              CProperties* properties, const std::string& mainKey, int32_t mainKeyNo) {
    cell.m_nDataArrayCnt = arrays;
    cell.m_nLeadIn = extra;
    cell.m_nTimeDataIndex = timeId;
    cell.m_lNoValue = skipValue;
    cell.m_bUseNoValue = skipFlag;
    cell.SetScale(mask == 0 ? 1 : mask, validPoint);
    cell.m_strTitle = name;
    cell.SetPropSavePlace(properties);
    cell.SetMainKeyValue(mainKey, mainKeyNo);
}

}  // namespace

// Hands the series to the map, which owns it from here on, and returns its id. The kind has no
// influence on where it is stored.
int32_t CCanvasBase::StoreSeries(CDataCell* cell, int32_t /*kind*/) {
    return m_mapDataCell.Add(cell);
}

// Builds a series of four arrays on an existing axis and returns its id, or -1 if the axis is
// unknown. Nothing is allocated or counted before that check.
int32_t CCanvasBase::AddData(const int32_t* open, const int32_t* high, const int32_t* low,
                             const int32_t* close, int32_t count, int32_t extra, int32_t timeId,
                             int32_t kind, int32_t mask, const std::string& name,
                             int32_t validPoint, int32_t skipFlag, int32_t skipValue,
                             int32_t backCount, const std::string& mainKey, int32_t mainKeyNo) {
    CTimeDataCell* axis = GetTimeDataCell(timeId);
    if (axis == nullptr) {
        return -1;
    }
    auto cell = std::make_unique<CDataCell>();
    // Each series holds a reference on its axis, so the axis outlives a RemoveTime by the caller
    // who added it. RemoveData gives this reference back.
    axis->AddReference();
    cell->SetTimeDataCell(axis);
    cell->SetDataKind(kind);
    const int32_t withBlank = backCount > count ? 1 : 0;
    const int32_t* arrays[4] = {open, high, low, close};
    int32_t slots = 0;
    for (int32_t i = 0; i < 4; ++i) {
        // Only the close array, index 3, carries the extra values. Its call comes last, so slots
        // ends up with the length that includes them.
        slots = cell->AddData(arrays[i], count, i == 3 ? extra : 0, i, withBlank, backCount);
    }
    // The extra values are not counted as bars: 126 slots with an extra of 26 leave 100. The count
    // must be set before SetMinMax below is given GetDataCnt().
    cell->m_nDataCnt = slots - extra;
    Describe(*cell, 4, extra, timeId, skipValue, skipFlag, validPoint, mask, name, &m_Properties,
             mainKey, mainKeyNo);
    cell->SetFrontBackIndex(axis->GetLackEnd(), axis->GetLackStart());
    cell->SetMinMax(cell->GetDataCnt());
    CDataCell* raw = cell.release();
    const int32_t id = StoreSeries(raw, kind);
    // The size is tested after storing, so this holds only when the price series is the chart's
    // sole series. A price series added after others does not become m_pPriceDataCell.
    if (m_mapDataCell.GetSize() == 1 && kind == CDataCell::kPrice) {
        m_Properties.m_pPriceDataCell = raw;
    }
    return id;
}

// The three-array form takes no extra values, so the count is what the last AddData call returns.
// It neither registers a price series nor links the new series to one.
int32_t CCanvasBase::AddData(const int32_t* first, const int32_t* second, const int32_t* third,
                             int32_t count, int32_t timeId, int32_t kind, int32_t mask,
                             const std::string& name, int32_t validPoint, int32_t skipFlag,
                             int32_t skipValue, int32_t backCount, const std::string& mainKey,
                             int32_t mainKeyNo) {
    CTimeDataCell* axis = GetTimeDataCell(timeId);
    if (axis == nullptr) {
        return -1;
    }
    auto cell = std::make_unique<CDataCell>();
    axis->AddReference();
    cell->SetTimeDataCell(axis);
    cell->SetDataKind(kind);
    const int32_t withBlank = backCount > count ? 1 : 0;
    const int32_t* arrays[3] = {first, second, third};
    for (int32_t i = 0; i < 3; ++i) {
        cell->m_nDataCnt = cell->AddData(arrays[i], count, 0, i, withBlank, backCount);
    }
    Describe(*cell, 3, 0, timeId, skipValue, skipFlag, validPoint, mask, name, &m_Properties,
             mainKey, mainKeyNo);
    cell->SetFrontBackIndex(axis->GetLackEnd(), axis->GetLackStart());
    cell->SetMinMax(cell->GetDataCnt());
    return StoreSeries(cell.release(), kind);
}

// The single-array form is also the one that links signal and companion series to a price series.
// Of the three forms, only this one gives the cell the canvas's m_Calculater.
int32_t CCanvasBase::AddData(const int32_t* values, int32_t count, int32_t extra, int32_t timeId,
                             int32_t kind, int32_t mask, const std::string& name,
                             int32_t validPoint, int32_t skipFlag, int32_t skipValue,
                             int32_t backCount, const std::string& mainKey, int32_t mainKeyNo) {
    CTimeDataCell* axis = GetTimeDataCell(timeId);
    if (axis == nullptr) {
        return -1;
    }
    auto cell = std::make_unique<CDataCell>();
    axis->AddReference();
    cell->SetTimeDataCell(axis);
    cell->SetDataKind(kind);
    const int32_t withBlank = backCount > count ? 1 : 0;
    // As in the four-array form, the extra values are taken off the count: 59 slots with an extra
    // of 9 give 59 - 9 = 50.
    cell->m_nDataCnt = cell->AddData(values, count, extra, 0, withBlank, backCount) - extra;
    Describe(*cell, 1, extra, timeId, skipValue, skipFlag, validPoint, mask, name, &m_Properties,
             mainKey, mainKeyNo);
    cell->SetCalculater(&m_Calculater);
    cell->SetFrontBackIndex(axis->GetLackEnd(), axis->GetLackStart());
    cell->SetMinMax(cell->GetDataCnt());
    CDataCell* raw = cell.release();
    const int32_t id = StoreSeries(raw, kind);
    if (m_mapDataCell.GetSize() == 1 && kind == CDataCell::kPrice) {
        m_Properties.m_pPriceDataCell = raw;
    }
    // The new series is attached to the first price series in map order: a signal through
    // AddSignalIndex, a companion through AddRightIndex. If there is no price series yet, it is
    // stored without a link, and adding a price series later does not make one.
    if (kind == CDataCell::kSignal || kind == CDataCell::kCompanion) {
        ForEachObject<CDataCell>(m_mapDataCell, [&](int32_t key, CDataCell& price) {
            if (key == id || price.GetDataKind() != CDataCell::kPrice || raw == nullptr) {
                return;
            }
            if (kind == CDataCell::kSignal) {
                price.AddSignalIndex(raw);
            } else {
                price.AddRightIndex(raw);
            }
            raw = nullptr;  // the first price series only
        });
    }
    return id;
}

void CCanvasBase::AddDataReference(int32_t id) {
    if (CDataCell* cell = GetDataCell(id)) {
        cell->AddReference();
    }
}

// Frees a series whatever its reference count, so the caller must have seen the count reach 0. The
// shared price pointer is cleared first, since it would otherwise point at freed memory. The axis
// reference is not touched here; RemoveData has already given it back.
void CCanvasBase::DeleteSeries(int32_t id) {
    CDataCell* cell = GetDataCell(id);
    if (cell == nullptr) {
        return;
    }
    if (m_Properties.m_pPriceDataCell == cell) {
        m_Properties.m_pPriceDataCell = nullptr;
    }
    delete cell;
    m_mapDataCell.RemoveAt(id);
}

// Gives back one reference to a series and returns how many are left, or -1 if the id is unknown
// or the kind may not be removed singly.
int32_t CCanvasBase::RemoveData(int32_t id, int32_t /*unused*/) {
    CDataCell* cell = GetDataCell(id);
    if (cell == nullptr) {
        return -1;
    }
    const int32_t kind = cell->GetDataKind();
    // Price, volume and volume-like series are refused before any count changes. They stay until
    // RemoveDataCellAll.
    if (kind == CDataCell::kPrice || kind == CDataCell::kVolume || kind == CDataCell::kVolumeLike) {
        return -1;
    }
    // The axis id is read from the cell, so this has to come before the cell can be freed below.
    RemoveTime(cell->GetTimeDataIndex());
    const auto left = static_cast<int32_t>(cell->ReleaseReference());
    // Price series hold pointers to their signal and companion cells, so the links are cut before
    // the cell may be deleted. The comparison with GetRightCell() leaves a different companion in
    // its place.
    if (kind == CDataCell::kSignal || kind == CDataCell::kCompanion) {
        ForEachObject<CDataCell>(m_mapDataCell, [&](int32_t, CDataCell& price) {
            if (price.GetDataKind() != CDataCell::kPrice) {
                return;
            }
            if (kind == CDataCell::kSignal) {
                price.RemoveSignalIndex(cell);
            } else if (price.GetRightCell() == cell) {
                price.RemoveRightIndex();
            }
        });
    }
    if (left == 0) {
        DeleteSeries(id);
    }
    // The test above 0 keeps the counter from going negative if it was reset beforehand.
    if (kind == CDataCell::kIchimoku && m_Properties.m_nIchimokuCnt > 0) {
        --m_Properties.m_nIchimokuCnt;
    }
    if (kind == CDataCell::kVolumeByPrice) {
        ForgetVolumeByPrice(m_Properties);
    }
    return left;
}

// Deletes every series regardless of references and leaves the axis references uncounted. Draw
// objects point at these cells, so the panes must be emptied first.
void CCanvasBase::RemoveDataCellAll() {
    ForEachObject<CDataCell>(m_mapDataCell, [](int32_t, CDataCell& cell) { delete &cell; });
    m_mapDataCell.RemoveAll();
    m_Properties.m_pPriceDataCell = nullptr;
}

void CCanvasBase::SetLastDataValid(int32_t flag) {
    ForEachObject<CDataCell>(
        m_mapDataCell, [flag](int32_t, CDataCell& cell) { cell.m_bLastDataValid = flag != 0; });
}

// ----------------------------------------------------------------------------- draw objects

int32_t CCanvasBase::AddDrawObject(int32_t pane, int32_t series, int32_t chartStyle,
                                   int32_t scaleMode, const DALLPROP* prop, int32_t baseLine,
                                   int32_t baseValue, const std::string& mainKey) {
    return AddDrawObjectCommon(pane, series, chartStyle, scaleMode, prop, nullptr, baseLine,
                               baseValue, &mainKey);
}

int32_t CCanvasBase::AddDrawObject(int32_t pane, int32_t series, int32_t chartStyle,
                                   int32_t scaleMode, const DLINEPROPS* lines, int32_t baseLine,
                                   int32_t baseValue) {
    return AddDrawObjectCommon(pane, series, chartStyle, scaleMode, nullptr, lines, baseLine,
                               baseValue, nullptr);
}

// Shared body of both AddDrawObject forms, which pass either prop or lines. One of the two must be
// non-null, because the reverse setting is read from lines when prop is null. Returns the index
// within the pane, or -1 if the series or the pane does not exist.
int32_t CCanvasBase::AddDrawObjectCommon(int32_t paneId, int32_t series, int32_t chartStyle,
                                         int32_t scaleMode, const DALLPROP* prop,
                                         const DLINEPROPS* lines, int32_t baseLine,
                                         int32_t baseValue, const std::string* mainKey) {
    CDataCell* cell = GetDataCell(series);
    CRegionCanvas* pane = GetRegion(paneId);
    if (cell == nullptr || pane == nullptr) {
        return -1;
    }
    // The draw object counts as a user of the series. RemoveDrawObject gives this back through
    // RemoveData, but only when removeSeries is non-zero.
    cell->AddReference();
    CDrawObject object;
    object.m_pDataCell = cell;
    object.m_nDataCellIndex = series;
    object.m_nChartStyle = chartStyle;
    object.m_nScaleMode = scaleMode;
    object.SetBaseValueProperty(baseValue, baseLine, object.m_nBaseDrawOpt);
    object.SetXScale(m_fXScale);
    if (prop != nullptr) {
        object.SetPropA(prop);
    }
    if (lines != nullptr) {
        object.SetPropLine(*lines);
    }
    // Styles 5 and 6 both switch equivolume on for the whole chart; style 6 also sets the candle
    // flag, and style 5 clears it.
    if (chartStyle == 5 || chartStyle == 6) {
        m_Properties.m_bEquiVolume = 1;
        m_Properties.m_bEquiVolumeCandle = chartStyle == 6 ? 1 : 0;
    }
    // Taken before the pane receives the object, so that a change in the number of left scales
    // shows up in the comparison at the end.
    const int32_t wideBefore = m_Properties.m_nLeftScaleCnt;
    const int32_t index = pane->AddDrawObject(object);
    pane->SetRegionMainKey(mainKey != nullptr ? *mainKey : std::string(), cell->GetMainKeyValue());
    // The local object ends with this method. Later settings and the pointer for the overlay list
    // must therefore use the pane's stored object, fetched by its index.
    if (CDrawObject* stored = pane->GetDrawObject(index)) {
        stored->SetReverseUse(prop != nullptr ? prop->m_LineProps.m_nDataReverse
                                              : lines->m_nDataReverse);
        // A moving average shown with line properties joins the volume-by-price chart's
        // overlays (while that chart is made).
        if (lines != nullptr && cell->GetDataKind() == 2) {
            m_ExcluDrawObj.AddDrawObject(stored);
        }
    }
    // A different number of left scales changes the room for the chart, so the rectangles are set
    // first, and the horizontal and vertical scales follow from them. With an unchanged count this
    // work is skipped.
    if (m_Properties.m_nLeftScaleCnt != wideBefore) {
        SetRect();
        CalcXScale();
        SetAutoScale();
        DivideWndUpdate();
    }
    return index;
}

int32_t CCanvasBase::IsExistDrawObject(int32_t paneId, int32_t index) const {
    const CRegionCanvas* pane = GetRegion(paneId);
    return pane != nullptr && pane->IsExistDrawObject(index) != 0 ? 1 : 0;
}

// Takes one draw object out of its pane, and on request gives back its series and tells the parent
// window. Returns -1 if the object is not found, otherwise the pane's result, or RemoveRegion's
// when the pane went too.
int32_t CCanvasBase::RemoveDrawObject(int32_t index, int32_t paneId, int32_t removeSeries,
                                      int32_t notify) {
    // The active selection is dropped before the lookup, so it is cleared even when the object
    // turns out not to exist.
    if (m_nActiveRegion == paneId && m_nActiveDrawObject == index) {
        m_nActiveRegion = -1;
        m_nActiveDrawObject = -1;
    }
    CRegionCanvas* pane = GetRegion(paneId);
    CDrawObject* object = pane != nullptr ? pane->GetDrawObject(index) : nullptr;
    if (object == nullptr) {
        return -1;
    }
    // These values are copied now because the object must not be read once the pane has removed
    // it; the kind is still needed for the message to the parent.
    const int32_t kind = object->GetDataKind();
    const int32_t style = object->GetChartStyle();
    const int32_t series = object->GetDataCellIndex();
    if (style == 5 || style == 6) {
        m_Properties.m_bEquiVolume = 0;
        m_Properties.m_bEquiVolumeCandle = 0;
    }
    const int32_t wideBefore = m_Properties.m_nLeftScaleCnt;
    // The draw object leaves its pane before its series may be freed, so nothing can reach the
    // series through it afterwards.
    m_ExcluDrawObj.RemoveDrawObject(object);  // the overlay list never keeps a freed object
    int32_t result = pane->RemoveDrawObject(index);
    // The result is ignored on purpose of the flow here: a price or volume series answers -1 and
    // simply stays in the map without a draw object.
    if (removeSeries != 0) {
        RemoveData(series);
    }
    // A pane does not stay without draw objects. After RemoveRegion the pane pointer is not used
    // again, only its id.
    if (pane->GetSizeDrawObject() == 0) {
        result = RemoveRegion(paneId);
    }
    if (notify != 0) {
        SendParent(chartmsg::kSeriesRemoved,
                   static_cast<platform::WParam>(
                       static_cast<uint32_t>(chartmsg::PackDrawObject(index, paneId))),
                   kind);
    }
    if (m_Properties.m_nLeftScaleCnt != wideBefore) {
        SetRect();
        CalcXScale();
        SetAutoScale();
        DivideWndUpdate();
    }
    return result;
}

// Empties the chart from the users down to what they use: panes with their draw objects, then the
// series those point at, then the axes the series point at. Another order would leave pointers to
// freed objects in between.
void CCanvasBase::RemoveChartAll() {
    m_nActiveRegion = -1;
    m_nActiveDrawObject = -1;
    RemoveRegionCanvasAll();
    RemoveDataCellAll();
    RemoveTimeDataCellAll();
    m_arrPrivScale.clear();
    RemoveDivideWndAll();
    m_Properties.m_CurValue = {};
    m_Properties.m_nLeftScaleCnt = 0;
    // No Ichimoku is left: the next one shifts the view again.
    m_Properties.m_nIchimokuCnt = 0;
    m_Properties.m_bEquiVolume = 0;
    m_Properties.m_bEquiVolumeCandle = 0;
    ForgetVolumeByPrice(m_Properties);
    m_Properties.m_nMeamulValue = 0;
    LeaveDerivedMode();
    m_bDisplayTitle = 1;
    // With no axis left, the view is empty. The next AddTimeEx is a first one again and sets both
    // values anew.
    m_nStartIndex = 0;
    m_nDispCnt = 0;
}

// ------------------------------------------------------------------------------- real time

int32_t CCanvasBase::AddRealTime(int32_t t) {
    // Adds a bar for time t to the main axis, every map axis and every series, if t calls for one.
    // Returns 1 when a bar was added, 0 when drawing is off, -1 when the axis cannot take it, and
    // otherwise the need as calculated.
    if (m_nDrawFlag == 0) {
        return 0;
    }
    CTimeDataCell& main = m_MainTimeDataCell;
    const bool reserve = m_Properties.m_nDataReservedOpt != 0;
    // Without the reserve option, an axis holding no more than its feed blanks has no real bar to
    // continue from: 20 slots with 20 blanks are refused, 21 are accepted.
    if (!reserve && main.GetDataCnt() <= main.GetTotalFeedBlankCnt()) {
        return -1;
    }
    const int32_t kind = main.GetTimeKind();
    int32_t need = 0;
    switch (kind) {
        // Kind 0 has no period to compare with, so each call opens a new bar.
        case 0:
            need = 1;
            break;
        case 1:
            need = main.CalcuTimeNeed(t);
            break;
        case 2:
            need = main.CalcuDayNeed(t);
            break;
        case 3:
            need = main.CalcuWeekNeed(t);
            break;
        case 4:
            need = main.CalcuMonthNeed(t);
            break;
        default:
            return -1;
    }
    if (need <= 0) {
        // 0: the value falls into the newest bar; below 0 (a date within or before the newest
        // bar's period): nothing to add either. The caller hears the need as it is.
        return need;
    }
    // The newest bar counts as not valid until AddRealData delivers a value and sets this back to
    // 1.
    main.SetNewestValid(0);
    // Read before any axis grows, so that series and axes all work with the same position. With
    // 100 bars it is 100, one past the last index, 99.
    const int32_t target = main.GetDataCnt();
    ForEachObject<CDataCell>(m_mapDataCell,
                             [target](int32_t, CDataCell& cell) { cell.SetRealData(1, target); });
    int32_t moved = 0;
    if (kind <= 1) {
        // The need is passed on only as a flag: a need of 1 gives 0, a need of 4 gives 1. The main
        // axis goes first because the others take their date from it.
        moved = main.AddRealTime(kind, t, 1, need > 1 ? 1 : 0, main.GetTimeTerm(), target);
        ForEachObject<CTimeDataCell>(m_mapTimeDataCell, [&](int32_t, CTimeDataCell& axis) {
            // The feed gives the date to the main axis; every axis dates its new bar with it.
            axis.SetMinTodayBase(main.GetToday());
            axis.AddRealTime(kind, t, 1, need > 1 ? 1 : 0, main.GetTimeTerm(), target);
        });
    } else {
        moved = main.AddRealDay(kind, t, 1, target);
        ForEachObject<CTimeDataCell>(m_mapTimeDataCell, [&](int32_t, CTimeDataCell& axis) {
            axis.AddRealDay(kind, t, 1, target);
        });
    }
    if (moved != 0 && !reserve) {
        // The oldest bars dropped off: the drawing tools' bar indexes follow.
        ShiftTrendsAfterDrop(main.GetTotalFeedBlankCnt());
    }
    // The scales are redone only if the main axis reports a move. With the reserve option the
    // shown range, scroll position and slider are brought up to date as well.
    if (moved != 0) {
        SetAutoEquiXScale();
        SetAutoMeamulScale();
        if (reserve) {
            ReSetDispVariable();
            SetAutoXScale();
            SetScroll();
            SetSlider();
            if (m_bSearchDataList != 0) {
                DispSearachDataList();
            }
        }
    }
    m_bHideTipOnPaint = moved != 0;
    return 1;
}

// Puts new values into one series and brings what depends on it up to date. Returns 1 when the
// series was found, even if the cell reports no change, and 0 when drawing is off, there are no
// real bars or the id is unknown.
int32_t CCanvasBase::AddRealData(int32_t series, const int32_t* values, int32_t count,
                                 int32_t replace, int32_t /*unused*/) {
    if (m_nDrawFlag == 0) {
        return 0;
    }
    const CTimeDataCell& main = m_MainTimeDataCell;
    if (m_Properties.m_nDataReservedOpt == 0 && main.GetDataCnt() <= main.GetTotalFeedBlankCnt()) {
        return 0;
    }
    CDataCell* cell = GetDataCell(series);
    if (cell == nullptr) {
        return 0;
    }
    if (cell->AddGeneralRealData(values, count, replace) != 0) {
        cell->m_nRealDataValid = 1;
    }
    // Runs after the cell has taken the values, so that the recomputation works from the new ones.
    RecomputeIndicatorsOf(cell);
    ExcluRealData();
    cell->m_bLastDataValid = true;
    m_MainTimeDataCell.SetNewestValid(1);
    // The scales follow before the next paint (or the caller's own SetAutoScale), once for
    // however many updates arrived in between.
    m_bRescalePending = true;
    Invalidate();
    return 1;
}
