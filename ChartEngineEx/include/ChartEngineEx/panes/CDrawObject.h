#pragma once
// CDrawObject: one series drawn in one pane: the price series, a volume series or an indicator.
// It joins the series data (CDataCell, not owned), the look of the series (DALLPROP) and the
// placement the pane sets before every paint (scales, visible range, extremes), and dispatches
// by its chart style id to the style that draws it, marks its selection and answers hit tests.
//
// Rules:
// - Styles by id: 0 line (the log line with m_bLog), 1, 5 and 6 candlesticks, 2 OHLC bars,
//   3 volume bars, 4 log candlesticks, 7 horizontal bars, 8 averaged candles. Base lines
//   (CBaseLine) are drawn first for every id; a style that is not built here, and any id outside
//   the table, draws nothing but its base lines and is hit only on them.
// - Assignment copies only what a pane takes from a template: the data cell and its key, chart
//   style, scale mode, x and y scale, mask, base value and use, extremes, log flag, style record
//   and shown flag. Conditions, selection and placement counts of the target stay.
// - The settings pages run through the chart dialogs' door (ChartDialogs.h, SeriesPages.h).
// - Every operation is silent: failures answer 0 or -1.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <array>
#include <cstdint>
#include <string>

#include "ChartEngineEx/calc/CCalculater.h"
#include "ChartEngineEx/panes/CBaseLine.h"
#include "ChartEngineEx/records/StyleRecords.h"
#include "ChartEngineEx/seams/CSearchData.h"
#include "ChartEngineEx/styles/CAmerica.h"
#include "ChartEngineEx/styles/CBar.h"
#include "ChartEngineEx/styles/CJapan.h"
#include "ChartEngineEx/styles/CLine.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

class CDataCell;
struct DJipyoGeneral;
struct DJipyoGeneralAtt;

// Sent to the window DoDlgProp is given when the style page chose another chart style: wParam
// the new style id.
inline constexpr uint32_t WM_CHART_STYLE_CHANGED = platform::kUserMessage + 83;

class CDrawObject : public CBaseLine {
public:
    // Which style draws a series.
    enum class Style {
        Japan,
        Line,
        LineLog,
        America,
        Bar,
        Log,
        HBar,
        AvgCandle,
        None,  // base lines only
    };
    static Style StyleOf(int32_t chartStyle, int32_t log);

    CDrawObject();
    CDrawObject(const CDrawObject& other);
    CDrawObject& operator=(const CDrawObject& other);
    ~CDrawObject() override = default;

    // Drawing and selection.
    void DrawChart(const platform::ui::Rect& rect, platform::ui::DrawingContext* dc, int32_t a,
                   int32_t b, uint32_t c, int32_t d);
    void Activate(platform::ui::DrawingContext* dc, const platform::ui::Rect& rect);
    int32_t IsSeletedDrawObject(const platform::ui::Rect& rect, platform::ui::Point pt);
    void SetChartInit();
    void SetChartStyle(int32_t style);
    void SetActiveFlag() { m_bActive = m_bActive == 0 ? 1 : 0; }
    // The style the last DrawChart dispatched to (None before the first).
    Style GetLastDrawnStyle() const { return m_LastDrawn; }

    // Placement.
    void SetXScale(float v) { m_fXScale = v; }
    float GetXScale() const { return m_fXScale; }
    void SetYScale(float v) { m_fYScale = v; }
    float GetYScale() const { return m_fYScale; }
    void SetMax(int32_t v) { m_lMaxDraw = v; }
    int32_t GetMaxDraw() const { return m_lMaxDraw; }
    void SetMin(int32_t v) { m_lMinDraw = v; }
    int32_t GetMinDraw() const { return m_lMinDraw; }
    void SetLogFlag(int32_t v) { m_bLog = v; }
    int32_t GetLogFlag() const { return m_bLog; }
    void SetDispCnt(int32_t v) { m_nDispCnt = v; }
    int32_t GetDispCnt() const { return m_nDispCnt; }
    void SetDrawStartP(int32_t v) { m_nDrawStartP = v; }
    int32_t GetDrawStartP() const { return m_nDrawStartP; }
    void SetTimeDataCnt(int32_t v) { m_nTimeDataCnt = v; }
    int32_t GetTimeDataCnt() const { return m_nTimeDataCnt; }
    void SetReverseUse(int32_t v) { m_bReverse = v; }
    int32_t GetUpsideDown() const { return m_bReverse; }
    void SetDataReverseUse(int32_t v) { m_AllProp.m_LineProps.m_nDataReverse = v; }
    int32_t GetReverseUse() const { return m_AllProp.m_LineProps.m_nDataReverse; }
    void SetMinMaxMask(int32_t v) { m_nMinMaxMask = v; }
    int32_t GetMinMaxMask() const { return m_nMinMaxMask; }
    void SetUpFillFlag(int32_t v) { m_AllProp.m_JapanProp.m_nUpFill = v; }
    int32_t GetUpFillFlag() const { return m_AllProp.m_JapanProp.m_nUpFill; }
    void SetDownFillFlag(int32_t v) { m_AllProp.m_JapanProp.m_nDownFill = v; }
    int32_t GetDownFillFlag() const { return m_AllProp.m_JapanProp.m_nDownFill; }
    int32_t GetChartStyle() const { return m_nChartStyle; }
    CDataCell* GetDataCell() const { return m_pDataCell; }
    int32_t GetDataCellIndex() const { return m_nDataCellIndex; }
    void SetJMCodeInfo(int32_t a, int32_t b, int32_t c, int32_t d);
    int32_t GetSelectedPart() const { return m_nSelectedPart; }
    void SetSelectedPart(int32_t part) { m_nSelectedPart = part; }

    // Questions forwarded to the data cell (0, or the no-value marker, without one).
    int32_t GetDataKind() const;
    int32_t GetDataArrCnt() const;
    int32_t GetDataCnt() const;
    int32_t GetFrontIndex() const;
    int32_t GetBackIndex() const;
    int32_t GetCurFeedBlankCnt() const;
    int32_t GetLastDataValid() const;
    int32_t GetTimeDataIndex() const;
    int32_t GetOscFlag() const;
    int32_t GetDotFlag() const;
    int32_t GetSkipData() const;
    int32_t GetSkipFlag() const;
    int32_t GetMask() const;
    int32_t GetValidPoint() const;
    std::string GetUnitString() const;
    int32_t GetFixFlag() const;
    int32_t GetFixMax() const;
    int32_t GetFixMin() const;

    // Extremes of the visible part (mode 0: of the whole series).
    void GetRealCntNIndex(int32_t* count, int32_t* index) const;
    int32_t GetMax(int32_t mode) const;
    int32_t GetMin(int32_t mode) const;
    CCalculater::Extremes GetMaxMin(int32_t mode) const;
    void GetLastDataCell(int32_t* values, int32_t& n) const;

    // Conditions: 1 when registered / cleared, 0 when there was already one / none.
    int32_t RegisterBuy(int32_t v);
    int32_t UnRegisterBuy();
    int32_t RegisterSell(int32_t v);
    int32_t UnRegisterSell();

    void SetBaseValueProperty(int32_t value, int32_t use, int32_t drawOpt);
    int32_t GetBaseValue() const { return m_lBaseValue; }
    int32_t GetBaseUseFlag() const { return m_nBaseUse; }
    int32_t GetBaseDrawOpt() const { return m_nBaseDrawOpt; }
    // The two further base values (which 0 or 1) and their use flags; a used one widens the
    // pane's scale as the base value does. Another which changes nothing.
    void SetFurtherBaseValue(int32_t which, int32_t value, int32_t use);
    int32_t GetFurtherBaseValue(int32_t which) const;
    int32_t GetFurtherBaseUseFlag(int32_t which) const;
    COLORREF GetBaseUpperColor() const { return m_AllProp.m_LineProps.m_Line[1].m_crLine; }
    COLORREF BaseLowerColor() const { return m_AllProp.m_LineProps.m_Line[2].m_crLine; }
    // Signal and corporate-action marks, shared by the drawing styles (defined with the styles).
    // The OR of the linked signal series' first values at bar index k; 0 without any.
    int32_t GetSignal(int32_t k) const;
    void DrawSignal(platform::ui::DrawingContext* dc, int32_t signal, int32_t yHigh, int32_t yLow,
                    int32_t x) const;
    // 1 on the lower arrow, 2 on the upper arrow, else 0.
    static int32_t BeInJapanCellSignal(platform::ui::Point pt, int32_t signal, int32_t yHigh,
                                       int32_t yLow, int32_t x);
    void DrawRight(platform::ui::DrawingContext* dc, int32_t value, int32_t y, int32_t x) const;
    static int32_t BeInRightCircle(platform::ui::Point pt, int32_t y, int32_t x, int32_t value);
    // The picture number of a corporate-action code in the strip (-1: none) and its label.
    static int32_t RightPicture(int32_t code);
    static const char* RightLabel(int32_t code);
    // The strip of corporate-action pictures (12 pictures in 16-pixel cells), handed in by the
    // chart window that loads it; without it the marks draw their frame only.
    static void SetRightStrip(const platform::ui::Bitmap* strip);

    // The data window's rows (defined with the styles, styles/model/SeriesRows.cpp): the rows of
    // bar index (the slot index, newest first) under a heading row, one row per value array with
    // the array itself for the data list, and the corporate-action row of the bar. The caller owns
    // what is appended; an index outside the series' front and back appends nothing.
    void GetSearchInfo(int32_t index, CSearchDataList* rows) const;
    void GetSearchInfoList(CSearchDataList* rows) const;
    void GetSearchInfoRight(int32_t index, CSearchDataList* rows) const;
    // The signal marks under pt: 1 the lower arrow, 2 the upper one, 0 none (candles and lines).
    int32_t IsSignalSeletedDrawObject(const platform::ui::Rect& rect, platform::ui::Point pt);
    // A line name from its fifth CP932 byte on, starting at a character boundary.
    static std::string NameFromFifthByte(const std::string& name);

    // The automatic trend lines of a data-kind-74 series (panes/model/PaneFibonacci.cpp):
    // drawn against the closes of `price`, their selection marks in XOR, and whether pt hits
    // the marker of the turning point at array index `index`. The two ints of the drawing are
    // not read.
    int32_t DrawAutoTrendLine(const platform::ui::Rect& rect, platform::ui::DrawingContext* dc,
                              CDataCell* price, int32_t, int32_t);
    void DrawActivateAutoTrendLine(const platform::ui::Rect& rect,
                                   platform::ui::DrawingContext* dc);
    int32_t IsSelectedAutoTrendLine(const platform::ui::Rect& rect, platform::ui::Point pt,
                                    int32_t index);

    // Removes the selected base line and ends the selection.
    void RemoveBaseLine();

    DALLPROP* GetAllProp() { return &m_AllProp; }
    void SetPropA(const DALLPROP* prop);
    DLINEPROPS* GetLineProps() { return &m_AllProp.m_LineProps; }
    void SetPropLine(const DLINEPROPS& lines) { m_AllProp.m_LineProps = lines; }

    // The settings pages: 0 cancelled (or nothing to edit), 1 style changed, 2 volume colours
    // or new indicator parameters; 1000 added when the selected weave line went away.
    int32_t DoDlgProp(platform::WindowHandle notify);
    int32_t GetProperty(DJipyoGeneral& general, DJipyoGeneralAtt& attribute,
                        platform::WindowHandle notify);
    int32_t SetProperty(DJipyoGeneral& general, DJipyoGeneralAtt& attribute);
    // Renames line 0 after its period changed from oldValue to parameter 0.
    void ChangeMaName(int32_t oldValue);

    int32_t m_bShow = 1;
    int32_t m_nDispMinMaxOpt = 0;
    int32_t m_bLogInDlg = 0;
    int32_t m_bChangeUpDownColor = 0;  // the series is coloured by its up and down moves
    int32_t m_bSellCond = 0;
    int32_t m_bBuyCond = 0;
    int32_t m_lSellCond = 0;
    int32_t m_lBuyCond = 0;
    std::string m_strReserved;
    int32_t m_lBaseValue = 0;
    int32_t m_nBaseUse = 0;
    std::array<int32_t, 2> m_lFurtherBaseValue{};
    std::array<int32_t, 2> m_nFurtherBaseUse{};
    int32_t m_nBaseDrawOpt = 1;
    int32_t m_nTimeDataCnt = 0;
    CDataCell* m_pDataCell = nullptr;
    int32_t m_nDataCellIndex = 0;
    int32_t m_nChartStyle = 0;
    int32_t m_nScaleMode = 0;
    int32_t m_nDispCnt = 0;
    int32_t m_nDrawStartP = 0;
    int32_t m_bActive = 0;
    int32_t m_nSelectedPart = 0;
    int32_t m_nReserved = 0;
    float m_fXScale = 0.0f;
    float m_fYScale = 0.0f;
    int32_t m_lMaxDraw = -2147483647 - 1;
    int32_t m_lMinDraw = 2147483647;
    int32_t m_bLog = 0;
    int32_t m_bReverse = 0;
    int32_t m_nMinMaxMask = 1;
    DALLPROP m_AllProp;
    std::array<int32_t, 4> m_nAutoTrend = {-1, -1, -1, -1};
    std::array<int32_t, 4> m_JMCodeInfo = {1, 0, 0, 0};

private:
    // Takes the indicator sheet's answer: the line set, colours and thicknesses, new parameters.
    int32_t TakeIndicatorPages(const DJipyoGeneral& general, const DJipyoGeneralAtt& attribute);
    DJIPYOPROP IndicatorRecord() const;

    Style m_LastDrawn = Style::None;

public:
    // The styles this series dispatches to; each keeps this object as its owner.
    CJapan m_Japan;
    CLog m_Log;
    CAvgCandle m_AvgCandle;
    CLine m_Line;
    CLineLog m_LineLog;
    CAmerica m_America;
    CBar m_Bar;
};

#pragma GCC visibility pop
