/*
 * Draws one chart series with its base lines, and lets it be picked, highlighted and edited. The
 * style number and log flag map to one of several style painters held as members; drawing,
 * highlighting and hit testing go through that same mapping, so they agree on the painter. The
 * painters keep this object as their owner, so construction and a style change both run
 * SetChartInit. Values come from a data cell that may be absent, in which case the queries give a
 * neutral default. Property dialogs work on copies that are written back once accepted, and a code
 * tells the caller what changed.
 */
#include "ChartEngineEx/panes/CDrawObject.h"

#include <algorithm>
#include <cstdio>

#include "ChartEngineEx/derived/CBarHori.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/SeriesPages.h"
#include "ChartEngineEx/series/CDataCell.h"

// The log flag matters for style 0 alone: StyleOf(0, 1) gives LineLog, while StyleOf(2, 1) is
// still America. Styles 1, 5 and 6 share the Japan painter. A number outside 0 to 8 gives None,
// for which the switches below fall to their default branch and only the base lines remain.
CDrawObject::Style CDrawObject::StyleOf(int32_t chartStyle, int32_t log) {
    switch (chartStyle) {
        case 0:
            return log != 0 ? Style::LineLog : Style::Line;
        case 1:
        case 5:
        case 6:
            return Style::Japan;
        case 2:
            return Style::America;
        case 3:
            return Style::Bar;
        case 4:
            return Style::Log;
        case 7:
            return Style::HBar;
        case 8:
            return Style::AvgCandle;
        default:
            return Style::None;
    }
}

CDrawObject::CDrawObject() {
    SetChartInit();
}

CDrawObject::CDrawObject(const CDrawObject& other) : CBaseLine(other) {
    // Every field, then the styles point at this copy rather than at the original.
    m_bShow = other.m_bShow;
    m_nDispMinMaxOpt = other.m_nDispMinMaxOpt;
    m_bLogInDlg = other.m_bLogInDlg;
    m_bChangeUpDownColor = other.m_bChangeUpDownColor;
    m_bSellCond = other.m_bSellCond;
    m_bBuyCond = other.m_bBuyCond;
    m_lSellCond = other.m_lSellCond;
    m_lBuyCond = other.m_lBuyCond;
    m_strReserved = other.m_strReserved;
    m_lBaseValue = other.m_lBaseValue;
    m_nBaseUse = other.m_nBaseUse;
    m_lFurtherBaseValue = other.m_lFurtherBaseValue;
    m_nFurtherBaseUse = other.m_nFurtherBaseUse;
    m_nBaseDrawOpt = other.m_nBaseDrawOpt;
    m_nTimeDataCnt = other.m_nTimeDataCnt;
    // Both objects refer to the same data cell from here on, so a parameter change made through
    // one of them, as TakeIndicatorPages does, also shows in the other.
    m_pDataCell = other.m_pDataCell;
    m_nDataCellIndex = other.m_nDataCellIndex;
    m_nChartStyle = other.m_nChartStyle;
    m_nScaleMode = other.m_nScaleMode;
    m_nDispCnt = other.m_nDispCnt;
    m_nDrawStartP = other.m_nDrawStartP;
    m_bActive = other.m_bActive;
    m_nSelectedPart = other.m_nSelectedPart;
    m_nReserved = other.m_nReserved;
    m_fXScale = other.m_fXScale;
    m_fYScale = other.m_fYScale;
    m_lMaxDraw = other.m_lMaxDraw;
    m_lMinDraw = other.m_lMinDraw;
    m_bLog = other.m_bLog;
    m_bReverse = other.m_bReverse;
    m_nMinMaxMask = other.m_nMinMaxMask;
    m_AllProp = DALLPROP(other.m_AllProp);
    m_nAutoTrend = other.m_nAutoTrend;
    m_JMCodeInfo = other.m_JMCodeInfo;
    // This has to follow the copying: it reads m_nChartStyle, and for style 8 it computes the
    // averaged candles at once with this object as their owner.
    SetChartInit();
}

// Assignment takes over the series, its scaling and its properties, not the whole object. The
// selection, the visible-window counts, the buy and sell conditions and the further base values
// stay as they were in the target. The painters already have this object as owner, so they need no
// new wiring.
CDrawObject& CDrawObject::operator=(const CDrawObject& other) {
    if (this == &other) {
        return *this;
    }
    m_pDataCell = other.m_pDataCell;
    m_nChartStyle = other.m_nChartStyle;
    m_nScaleMode = other.m_nScaleMode;
    m_nDataCellIndex = other.m_nDataCellIndex;
    m_fXScale = other.m_fXScale;
    m_fYScale = other.m_fYScale;
    m_nMinMaxMask = other.m_nMinMaxMask;
    m_lBaseValue = other.m_lBaseValue;
    m_nBaseUse = other.m_nBaseUse;
    m_lMaxDraw = other.m_lMaxDraw;
    m_lMinDraw = other.m_lMinDraw;
    m_bLog = other.m_bLog;
    m_AllProp = other.m_AllProp;
    m_bShow = other.m_bShow;
    return *this;
}

void CDrawObject::SetChartInit() {
    // Every style keeps this object as its owner; every id draws its base lines.
    SetBaseLineInit(this);
    m_Japan.SetJapanInit(this);
    m_Log.SetJapanInit(this);
    m_AvgCandle.SetJapanInit(this);
    // The averaged open and close values are computed here and only under style 8, after
    // SetJapanInit has given the painter its owner. A switch to style 8 should therefore go
    // through SetChartStyle; writing m_nChartStyle alone would leave the averages uncomputed.
    if (m_nChartStyle == 8) {
        m_AvgCandle.CalAvgCandleOpenClose();
    }
    m_Line.SetLineInit(this);
    m_LineLog.SetLineLogInit(this);
    m_America.SetAmericaInit(this);
    m_Bar.SetBarInit(this);
}

void CDrawObject::SetChartStyle(int32_t style) {
    m_nChartStyle = style;
    SetChartInit();
}

// The four numbers are only stored here. DrawChart passes them, in this order, to the Japan
// painter just before it draws; the other painters are not given them.
void CDrawObject::SetJMCodeInfo(int32_t a, int32_t b, int32_t c, int32_t d) {
    m_JMCodeInfo = {a, b, c, d};
}

// The call order is the layering: base lines lie under the series, their labels over it, and the
// selection marks come last so that nothing drawn here covers them. The style is worked out anew
// on each call, so a change of m_bLog takes effect at the next draw without SetChartInit.
void CDrawObject::DrawChart(const platform::ui::Rect& rect, platform::ui::DrawingContext* dc,
                            int32_t a, int32_t b, uint32_t c, int32_t d) {
    DrawBaseLine(rect, dc, m_bLog);
    // The series itself is drawn by its style; a style not built in this library draws nothing
    // over its base lines.
    m_LastDrawn = StyleOf(m_nChartStyle, m_bLog);
    switch (m_LastDrawn) {
        case Style::Japan:
            m_Japan.SetScalInfo(m_JMCodeInfo[0], m_JMCodeInfo[1], m_JMCodeInfo[2], m_JMCodeInfo[3],
                                0);
            m_Japan.DrawJapan(rect, dc, a, b, c, d);
            break;
        case Style::Line:
            m_Line.DrawLine(rect, dc);
            break;
        case Style::Log:
            m_Log.DrawLog(rect, dc, a);
            break;
        case Style::LineLog:
            m_LineLog.DrawLineLog(rect, dc);
            break;
        case Style::AvgCandle:
            m_AvgCandle.DrawAvgCandle(rect, dc, a);
            break;
        case Style::America:
            m_America.DrawAmerica(rect, dc);
            break;
        case Style::Bar:
            m_Bar.DrawBar(rect, dc);
            break;
        case Style::HBar:
            // DrawHBar takes the context by reference, so a null one has to be stopped here; the
            // other painters receive the pointer itself.
            if (dc != nullptr) {
                CBarHori::DrawHBar(*this, rect, *dc);
            }
            break;
        default:
            break;
    }
    DrawBaseLineLabels(rect, dc, c);
    if (m_bActive == 1) {
        Activate(dc, rect);
    }
}

void CDrawObject::Activate(platform::ui::DrawingContext* dc, const platform::ui::Rect& rect) {
    // Part numbers from 1000 up stand for base lines, 1000 plus the slot, so 1002 is the base line
    // in slot 2. Lower numbers belong to the series and go to its painter. RemoveBaseLine relies
    // on the same split.
    if (m_nSelectedPart >= 1000) {
        ActivateBaseLine(dc, rect, m_bLog);
        return;
    }
    switch (StyleOf(m_nChartStyle, m_bLog)) {
        case Style::Japan:
            m_Japan.ActivateJapan(dc, rect);
            break;
        case Style::America:
            m_America.ActivateAmerica(dc, rect);
            break;
        case Style::Bar:
            m_Bar.ActivateBar(dc, rect);
            break;
        case Style::Line:
            m_Line.ActivateLine(dc, rect, 0);
            break;
        case Style::Log:
            m_Log.ActivateLog(dc, rect);
            break;
        case Style::LineLog:
            m_LineLog.ActivateLineLog(dc, rect);
            break;
        case Style::AvgCandle:
            m_AvgCandle.ActivateJapan(dc, rect);
            break;
        default:
            break;
    }
}

// Zero means that nothing was hit; any other value comes straight from the painter or from the
// base lines. HBar and None have no hit test in the switch, so such an object can be picked
// through its base lines only.
int32_t CDrawObject::IsSeletedDrawObject(const platform::ui::Rect& rect, platform::ui::Point pt) {
    // The style that draws the series answers first; only where it misses do the base lines,
    // so a series lying on one of its base lines is picked as the series.
    const int32_t onStyle = [&]() -> int32_t {
        switch (StyleOf(m_nChartStyle, m_bLog)) {
            case Style::Japan:
                return m_Japan.IsSelectedJapan(rect, pt);
            case Style::America:
                return m_America.IsSelectedAmerica(rect, pt);
            case Style::Bar:
                return m_Bar.IsSelectedBar(rect, pt);
            case Style::Line:
                return m_Line.IsSelectedLine(rect, pt);
            case Style::Log:
                return m_Log.IsSelectedLog(rect, pt);
            case Style::LineLog:
                return m_LineLog.IsSelectedLineLog(rect, pt);
            case Style::AvgCandle:
                return m_AvgCandle.IsSelectedJapan(rect, pt);
            default:
                return 0;
        }
    }();
    return onStyle != 0 ? onStyle : IsSelectedBaseLine(rect, pt, m_bLog);
}

// This and the following queries forward to the data cell and can be called without one. The
// fallback is 0 or an empty string, except where 0 would mislead: GetSkipData gives the empty-slot
// marker and GetMask gives 1, a multiplier that changes nothing.
int32_t CDrawObject::GetDataKind() const {
    return m_pDataCell != nullptr ? m_pDataCell->GetDataKind() : 0;
}
int32_t CDrawObject::GetDataArrCnt() const {
    return m_pDataCell != nullptr ? m_pDataCell->GetDataArrayCnt() : 0;
}
int32_t CDrawObject::GetDataCnt() const {
    return m_pDataCell != nullptr ? m_pDataCell->GetDataCnt() : 0;
}
int32_t CDrawObject::GetFrontIndex() const {
    return m_pDataCell != nullptr ? m_pDataCell->GetFrontIndex() : 0;
}
int32_t CDrawObject::GetBackIndex() const {
    return m_pDataCell != nullptr ? m_pDataCell->GetBackIndex() : 0;
}
int32_t CDrawObject::GetCurFeedBlankCnt() const {
    return m_pDataCell != nullptr ? m_pDataCell->GetCurFeedBlankCnt() : 0;
}
int32_t CDrawObject::GetLastDataValid() const {
    return m_pDataCell != nullptr ? m_pDataCell->GetLastDataValid() : 0;
}
int32_t CDrawObject::GetTimeDataIndex() const {
    return m_pDataCell != nullptr ? m_pDataCell->GetTimeDataIndex() : 0;
}
int32_t CDrawObject::GetOscFlag() const {
    return m_pDataCell != nullptr ? m_pDataCell->m_bOscFlag : 0;
}
int32_t CDrawObject::GetDotFlag() const {
    return m_pDataCell != nullptr ? m_pDataCell->m_bDotFlag : 0;
}
int32_t CDrawObject::GetSkipData() const {
    return m_pDataCell != nullptr ? m_pDataCell->m_lNoValue : CDataCell::kEmptySlot;
}
int32_t CDrawObject::GetSkipFlag() const {
    return m_pDataCell != nullptr ? m_pDataCell->m_bUseNoValue : 0;
}
int32_t CDrawObject::GetMask() const {
    return m_pDataCell != nullptr ? m_pDataCell->m_nMultiplier : 1;
}
int32_t CDrawObject::GetValidPoint() const {
    return m_pDataCell != nullptr ? m_pDataCell->m_nDecimal : 0;
}
std::string CDrawObject::GetUnitString() const {
    return m_pDataCell != nullptr ? m_pDataCell->m_strUnit : std::string();
}
int32_t CDrawObject::GetFixFlag() const {
    return m_pDataCell != nullptr ? m_pDataCell->m_Param.m_nFixFlag : 0;
}
int32_t CDrawObject::GetFixMax() const {
    return m_pDataCell != nullptr ? m_pDataCell->m_Param.m_nFixMax : 0;
}
int32_t CDrawObject::GetFixMin() const {
    return m_pDataCell != nullptr ? m_pDataCell->m_Param.m_nFixMin : 0;
}

// Works out which stretch of the cell's values falls into the visible window: index is the number
// of values to skip from the back end, count how many follow. Example: 100 time slots, start 0, 40
// shown, back 10, front 99 and 90 values give t = 100, index = 100 - 40 - 10 = 50 and count = 99 -
// 50 - 99 + 90 = 40. Either pointer may be null.
void CDrawObject::GetRealCntNIndex(int32_t* count, int32_t* index) const {
    const int32_t front = GetFrontIndex();
    const int32_t back = GetBackIndex();
    const int32_t n = GetDataCnt();
    const int32_t t = m_nTimeDataCnt - m_nDrawStartP;
    // When the window begins before the first value there is nothing to skip, so the index is held
    // at 0 instead of going negative.
    const int32_t s = t - m_nDispCnt < back ? 0 : t - m_nDispCnt - back;
    if (index != nullptr) {
        *index = s;
    }
    // If the data ends before the window does, everything from index on is counted: with front 79
    // and 70 values in the example above, 70 - 50 = 20. Otherwise the values beyond the right edge
    // of the window are taken off.
    if (count != nullptr) {
        *count = front < t - 1 ? n - s : (t - 1 - s - front) + n;
    }
}

// Covers the visible window only, so the result changes with scrolling and zooming. Without a cell
// the kNothingMax marker comes back, which callers must not take for a real value; GetMin and
// GetMaxMin follow the same pattern.
int32_t CDrawObject::GetMax(int32_t mode) const {
    if (m_pDataCell == nullptr) {
        return CDataCell::kNothingMax;
    }
    int32_t count = 0;
    int32_t index = 0;
    GetRealCntNIndex(&count, &index);
    return m_pDataCell->GetMax(mode, count, index);
}

int32_t CDrawObject::GetMin(int32_t mode) const {
    if (m_pDataCell == nullptr) {
        return CDataCell::kNothingMin;
    }
    int32_t count = 0;
    int32_t index = 0;
    GetRealCntNIndex(&count, &index);
    return m_pDataCell->GetMin(mode, count, index);
}

CCalculater::Extremes CDrawObject::GetMaxMin(int32_t mode) const {
    if (m_pDataCell == nullptr) {
        return {CDataCell::kNothingMax, CDataCell::kNothingMin};
    }
    int32_t count = 0;
    int32_t index = 0;
    GetRealCntNIndex(&count, &index);
    return m_pDataCell->GetMaxMin(mode, count, index);
}

// Copies element 0 of up to four arrays. On the early return neither values nor n is written, so
// the caller has to set n beforehand. The buffer needs room for four values, and a null array
// yields the empty-slot marker.
void CDrawObject::GetLastDataCell(int32_t* values, int32_t& n) const {
    if (m_pDataCell == nullptr || m_pDataCell->GetDataCnt() < 1 || values == nullptr) {
        return;
    }
    n = std::min(m_pDataCell->GetDataArrayCnt(), 4);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t* array = m_pDataCell->GetData()[i];
        values[i] = array != nullptr ? array[0] : CDataCell::kEmptySlot;
    }
}

// Holds one buy condition at a time. A second call returns 0 and keeps the first value, so
// replacing it means calling UnRegisterBuy first. The sell pair works the same way on its own
// fields, independent of this one.
int32_t CDrawObject::RegisterBuy(int32_t v) {
    if (m_bBuyCond != 0) {
        return 0;
    }
    m_bBuyCond = 1;
    m_lBuyCond = v;
    return 1;
}

int32_t CDrawObject::UnRegisterBuy() {
    if (m_bBuyCond == 0) {
        return 0;
    }
    m_bBuyCond = 0;
    m_lBuyCond = 0;
    return 1;
}

int32_t CDrawObject::RegisterSell(int32_t v) {
    if (m_bSellCond != 0) {
        return 0;
    }
    m_bSellCond = 1;
    m_lSellCond = v;
    return 1;
}

int32_t CDrawObject::UnRegisterSell() {
    if (m_bSellCond == 0) {
        return 0;
    }
    m_bSellCond = 0;
    m_lSellCond = 0;
    return 1;
}

void CDrawObject::SetBaseValueProperty(int32_t value, int32_t use, int32_t drawOpt) {
    m_lBaseValue = value;
    m_nBaseUse = use;
    m_nBaseDrawOpt = drawOpt;
}

// Removes the selected base line and closes the gap. With four lines and part 1001 selected, slots
// 2 and 3 move to 1 and 2 and the count drops to 3. Nothing happens when the selection is not a
// base line or its slot lies outside the used ones.
void CDrawObject::RemoveBaseLine() {
    if (m_nSelectedPart < 1000) {
        return;
    }
    DBASELINE& lines = m_AllProp.m_LineProps.m_BaseLine;
    const int32_t i = m_nSelectedPart - 1000;
    if (i >= lines.m_nCount || i >= DBASELINE::kMaxLines) {
        return;
    }
    const auto slot = static_cast<size_t>(i);
    // The reset counts when the last line is removed, since the loop below then has nothing to
    // move into this slot.
    lines.m_crLine[slot] = DBASELINE::kDefaultColors[slot];
    lines.m_fValue[slot] = 0.0f;
    lines.m_strName[slot].clear();
    lines.m_nWidth[slot] = 1;
    for (int32_t k = i + 1; k < lines.m_nCount && k < DBASELINE::kMaxLines; ++k) {
        const auto to = static_cast<size_t>(k - 1);
        const auto from = static_cast<size_t>(k);
        lines.m_fValue[to] = lines.m_fValue[from];
        lines.m_crLine[to] = lines.m_crLine[from];
        lines.m_strName[to] = lines.m_strName[from];
        lines.m_nWidth[to] = lines.m_nWidth[from];
    }
    --lines.m_nCount;
    // The selection has to go as well: after the shift the old number would name the following
    // line or an unused slot.
    m_nSelectedPart = -1;
    m_bActive = 0;
}

void CDrawObject::SetPropA(const DALLPROP* prop) {
    if (prop != nullptr) {
        m_AllProp = *prop;
    }
}

// Joins the two halves of an indicator's settings: the parameters live in the data cell, the line
// properties in this object. Without a cell the parameters stay as the record's default
// construction leaves them.
DJIPYOPROP CDrawObject::IndicatorRecord() const {
    DJIPYOPROP record;
    if (m_pDataCell != nullptr) {
        record.m_Param = m_pDataCell->m_Param;
    }
    record.m_LineProps = m_AllProp.m_LineProps;
    return record;
}

// Merges both dialog pages into this object and the cell. The result is 1 when the parameters are
// unchanged and 2 when new ones were stored, plus 1000 in the case noted below. The cell is used
// without a check, so callers must have made sure that it exists.
int32_t CDrawObject::TakeIndicatorPages(const DJipyoGeneral& general,
                                        const DJipyoGeneralAtt& attribute) {
    m_AllProp.m_LineProps = general.m_JipyoProp.m_LineProps;
    // The general page supplies all line properties first; colour and thickness of the first five
    // lines are then overwritten from the attribute page. Swapping the two steps would lose the
    // edits made there.
    for (size_t i = 0; i < 5; ++i) {
        m_AllProp.m_LineProps.m_Line[i].m_crLine =
            attribute.m_JipyoProp.m_LineProps.m_Line[i].m_crLine;
        m_AllProp.m_LineProps.m_Line[i].m_nThickness =
            attribute.m_JipyoProp.m_LineProps.m_Line[i].m_nThickness;
    }
    const DJIPYOPARAM& param = general.m_JipyoProp.m_Param;
    int32_t result = 0;
    // The third parameter limits the part that may stay selected. With a value of 3 and part 5
    // selected, the selection falls back to part 2. With 0 no part is left to fall back to, so the
    // selection is untouched and the caller sees 1001 or 1002.
    if (GetDataKind() == CDataCell::kMaWeave && m_nSelectedPart >= param.m_nValue[2]) {
        if (param.m_nValue[2] > 0) {
            m_nSelectedPart = param.m_nValue[2] - 1;
        } else {
            result += 1000;
        }
    }
    if (m_pDataCell->CompareParam(&param) == 0) {
        m_pDataCell->SetParam(param);
        return result + 2;
    }
    return result + 1;
}

// Returns 0, with the object unchanged, when there is no cell, an indicator has no arrays or the
// dialog is not accepted. An accepted price or volume-like page gives 1, the volume colours give
// 2, and indicators give the code from TakeIndicatorPages.
int32_t CDrawObject::DoDlgProp(platform::WindowHandle notify) {
    if (m_pDataCell == nullptr) {
        return 0;
    }
    ChartDialogs& dialogs = CurrentChartDialogs();
    const int32_t kind = GetDataKind();
    if (kind == CDataCell::kPrice || kind == CDataCell::kVolumeLike) {
        if (GetOscFlag() == 0) {
            DDrawObjectProp page;
            page.m_nChartStyle = m_nChartStyle;
            page.m_AllProp = m_AllProp;
            page.m_bLogInDlg = m_bLogInDlg;
            if (dialogs.DoModal(chartdialogs::kDrawObjectProp, page) != chartdialogs::kIdOk) {
                return 0;
            }
            m_AllProp = page.m_AllProp;
            if (page.m_nChartStyle != m_nChartStyle) {
                // The message goes out before SetChartStyle, so m_nChartStyle still holds the old
                // style at that moment; the new one travels in the message parameter.
                if (notify != 0) {
                    platform::MessageQueue::ui().send(
                        notify, WM_CHART_STYLE_CHANGED,
                        static_cast<platform::WParam>(page.m_nChartStyle), 0);
                }
                SetChartStyle(page.m_nChartStyle);
            }
            return 1;
        }
        DOscLineDlg page;
        auto& lines = m_AllProp.m_LineProps.m_Line;
        page.m_strTitle = lines[0].m_strName;
        page.m_crLine = {lines[0].m_crLine, lines[1].m_crLine, lines[2].m_crLine};
        page.m_nThickness = lines[0].m_nThickness;
        page.m_nEffect = lines[0].m_nEffect;
        if (dialogs.DoModal(chartdialogs::kOscLineDlg, page) != chartdialogs::kIdOk) {
            return 0;
        }
        for (size_t i = 0; i < 3; ++i) {
            lines[i].m_crLine = page.m_crLine[i];
        }
        lines[0].m_nThickness = page.m_nThickness;
        lines[0].m_nEffect = page.m_nEffect;
        return 1;
    }
    if (kind == CDataCell::kVolume) {
        DVolumeColorSet dialog;
        dialog.m_AllProp = m_AllProp;
        if (dialogs.DoModal(chartdialogs::kVolumeColorSet, dialog) != chartdialogs::kIdOk) {
            return 0;
        }
        m_AllProp = dialog.m_AllProp;
        return 2;
    }
    if (GetDataArrCnt() < 1) {
        return 0;
    }
    DJipyoSheet sheet;
    const DJIPYOPROP record = IndicatorRecord();
    // Both pages start from the same record, so a page the user leaves alone brings back the
    // present values when TakeIndicatorPages merges them.
    sheet.m_General = {kind, GetOscFlag(), record};
    sheet.m_Attribute = {kind, GetOscFlag(), record};
    if (dialogs.DoModal(chartdialogs::kJipyoGeneral, sheet) != chartdialogs::kIdOk) {
        return 0;
    }
    return TakeIndicatorPages(sheet.m_General, sheet.m_Attribute);
}

// Takes indicator settings back from pages owned by the caller, the counterpart of SetProperty.
// Volume series do not use the pages: they open their own dialog through DoDlgProp, so this call
// can block on the user.
int32_t CDrawObject::GetProperty(DJipyoGeneral& general, DJipyoGeneralAtt& attribute,
                                 platform::WindowHandle notify) {
    if (m_pDataCell == nullptr) {
        return 0;
    }
    const int32_t kind = GetDataKind();
    if (kind == CDataCell::kPrice || kind == CDataCell::kVolumeLike) {
        // The page is built from the series and read straight back: nothing changes.
        return 1;
    }
    if (kind == CDataCell::kVolume) {
        return DoDlgProp(notify);
    }
    if (GetDataArrCnt() < 1) {
        return 0;
    }
    return TakeIndicatorPages(general, attribute);
}

// Fills the caller's pages from the object, for indicators only; for other series they are left
// untouched. The result is 0 in both cases and does not tell them apart. GetDataKind copes with a
// missing cell, so it may run before the null check.
int32_t CDrawObject::SetProperty(DJipyoGeneral& general, DJipyoGeneralAtt& attribute) {
    const int32_t kind = GetDataKind();
    if (m_pDataCell == nullptr || kind == CDataCell::kPrice || kind == CDataCell::kVolume ||
        kind == CDataCell::kVolumeLike || GetDataArrCnt() < 1) {
        return 0;
    }
    const DJIPYOPROP record = IndicatorRecord();
    general = {kind, GetOscFlag(), record};
    attribute = {kind, GetOscFlag(), record};
    return 0;
}

// Call this after the new parameter is in the cell, because the old number is passed in while the
// new one is read from there. A name "MA 5" with oldValue 5 and a first parameter of 20 becomes
// "MA 20". Only the first match is replaced, and a name without the number stays as it is.
void CDrawObject::ChangeMaName(int32_t oldValue) {
    if (m_pDataCell == nullptr) {
        return;
    }
    std::string& name = m_AllProp.m_LineProps.m_Line[0].m_strName;
    const std::string old = std::to_string(oldValue);
    const size_t at = name.find(old);
    if (at == std::string::npos) {
        return;
    }
    name = name.substr(0, at) + std::to_string(m_pDataCell->m_Param.m_nValue[0]) +
           name.substr(at + old.size());
}

// There are two slots, 0 and 1. Other numbers are ignored here and read as 0 in the getters; the
// test comes before the cast, which would turn a negative number into a huge index.
void CDrawObject::SetFurtherBaseValue(int32_t which, int32_t value, int32_t use) {
    if (which < 0 || which > 1) {
        return;
    }
    m_lFurtherBaseValue[static_cast<size_t>(which)] = value;
    m_nFurtherBaseUse[static_cast<size_t>(which)] = use;
}

int32_t CDrawObject::GetFurtherBaseValue(int32_t which) const {
    return which == 0 || which == 1 ? m_lFurtherBaseValue[static_cast<size_t>(which)] : 0;
}

int32_t CDrawObject::GetFurtherBaseUseFlag(int32_t which) const {
    return which == 0 || which == 1 ? m_nFurtherBaseUse[static_cast<size_t>(which)] : 0;
}
