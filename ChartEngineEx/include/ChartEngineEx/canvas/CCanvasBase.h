#pragma once
// CCanvasBase: everything of the chart window that is not a window: the panes, series and time
// axes with their ids and reference counts, the layout of the client area, the visible window
// of bars (first bar, display count, pixels per bar), the display options, the arithmetic of the
// scroll bar, the zoom slider and the pane splitters, the notifications to the parent and the
// composition of the picture. CCanvas (canvas/CCanvas.h) is the window: it derives from this
// class and answers the hooks below with its bars, splitters, buffers and repaints.
//
// Rules:
// - Ids: series, time axes and panes are keys of CMapIntToOb maps, handed out from 0 and not
//   reused until the map is emptied; layout and painting walk the panes by display position.
// - Ownership: the canvas deletes every pane, series and time axis it made. Series and time axes
//   are shared by reference counts: a time axis counts itself and every series on it, a series
//   every draw object and indicator showing it; RemoveTime and RemoveData delete at zero.
// - Drawing switch: feeding runs between StopDraw and StartDraw; the real-time members ignore
//   their input while drawing is off.
// - Every member given an id that does not exist changes nothing and answers -1 (0 for yes/no
//   questions).
// - Notifications go to the parent window's handle by the message queue (ChartMessages.h).
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChartEngineEx/calc/CCalculater.h"
#include "ChartEngineEx/derived/CExcluDrawObj.h"
#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "ChartEngineEx/panes/SearchWndModel.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/records/StyleRecords.h"
#include "ChartEngineEx/seams/CSearchData.h"
#include "ChartEngineEx/series/CMapIntToOb.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartEngineEx/tools/TrendFile.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Result.h"
#include "platform/ui/Geometry.h"

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

namespace platform::ui {
class DrawingContext;
class MemorySurface;
class MenuModel;
}  // namespace platform::ui

#pragma GCC visibility push(default)

class CDataCell;
class CDrawObject;
class CRegionCanvas;

// A series saved for the chart to draw again (AddGeneralHistory, AddJipyoHistory).
struct DHISTORYDATA {
    int32_t m_nReserved = 0;  // not read
    DALLPROP m_AllProp;
    DJIPYOPARAM m_Param;
    int32_t m_nRegion = -1;     // pane id; one that does not exist adds a pane
    int32_t m_nJipyoKind = 0;   // indicator kind (AddJipyoHistory)
    int32_t m_nChartStyle = 0;  // chart style of the draw object
    int32_t m_nScaleMode = 0;   // the draw object's scale mode
};
class CTrend;
struct ChartExportFormat;
struct SeriesDropBlock;

// One entry of the saved-scale stack.
class CMagniData {
public:
    CMagniData(int32_t start, int32_t count) : m_nStartIndex(start), m_nDispCnt(count) {}
    virtual ~CMagniData() = default;
    int32_t m_nStartIndex = 0;
    int32_t m_nDispCnt = 0;
};

// The chart screen's record; nothing in the chart engine reads its fields.
#pragma pack(push, 1)
struct RQDATA {
    char m_cFlag = 0;
    int32_t m_n1 = 0;
    int32_t m_n2 = 0;
    char m_sz[21] = {};
    int32_t m_n3 = 0;
};
#pragma pack(pop)
static_assert(sizeof(RQDATA) == 34, "RQDATA is packed without gaps");

class CCanvasBase {
public:
    static constexpr int32_t kFrame = 6;            // the frame around the view
    static constexpr int32_t kCurPriceBand = 25;    // the current-price band's height
    static constexpr int32_t kDataListHeight = 90;  // the data list strip
    static constexpr int32_t kDataWndWidth = 155;   // the data window (takes 154 of the chart)
    static constexpr int32_t kSliderMaxBars = 2000;

    CCanvasBase();
    CCanvasBase(const CCanvasBase&) = delete;
    CCanvasBase& operator=(const CCanvasBase&) = delete;
    virtual ~CCanvasBase();

    // --- Layout.
    void SetRect();
    void ArrangeChartRect(const platform::ui::Rect& previous, const platform::ui::Rect& chart,
                          CMapIntToOb& panes);
    platform::ui::Rect ArrangeNewRegion(CMapIntToOb& panes);
    int32_t ArrangeDeleteRegion(CMapIntToOb& panes);
    int32_t CalAutoNewRegion(CMapIntToOb& /*panes*/) { return 0; }
    static platform::ui::Rect GetNextVertRect(const platform::ui::Rect& rc) {
        return {rc.right, rc.top, 2 * rc.right - rc.left, rc.bottom};
    }
    static platform::ui::Rect MakeVeiwVertRect(const platform::ui::Rect& rc) {
        return {rc.left, rc.top, rc.left + (rc.right - rc.left) / 2, rc.bottom};
    }
    // Side by side, the time strips: the strip of the chart right of the one whose strip is rc
    // (past rc's right scale and the next chart's left scale), and the left strip of two charts
    // sharing rc's width.
    platform::ui::Rect GetNextVertTimeRect(const platform::ui::Rect& rc) const;
    platform::ui::Rect MakeVeiwVertTimeRect(const platform::ui::Rect& rc) const;

    // --- Panes.
    int32_t AddRegion(int32_t smallTop, int32_t showCurValue, int32_t showCloseBtn);
    int32_t RemoveRegion(int32_t pane);
    void RemoveRegionCanvasAll();
    CRegionCanvas* GetRegion(int32_t pane) const;
    int32_t IsExistRegion(int32_t pane) const;
    // The pane at a display position, or null.
    CRegionCanvas* GetRegionAt(int32_t position) const;
    int32_t GetRegionCount() const { return m_mapRegionCanvas.GetSize(); }
    int32_t ChangeRegion(int32_t from, int32_t to);
    void GetRegionTrakingOrder(std::vector<uint32_t>& order, std::vector<float>& shares) const;
    void SetRegionTrakingOrder(const std::vector<uint32_t>& order,
                               const std::vector<float>& shares);

    // --- Under the pointer (client coordinates; pane ids are the pane map's keys, walked in
    // ascending order).
    // The view index of the bar under pt (0 the first shown bar); clamp nonzero keeps it within
    // the shown bars. 0 while the chart has no horizontal scale.
    int32_t GetIndexFromPt(platform::ui::Point pt, int32_t clamp) const;
    // 1 when pt lies in the chart (or, side by side, in its right half); 0 in other styles.
    int32_t IsPtInVeiwRect(platform::ui::Point pt) const;
    // The first pane holding pt, written to *pane, and its id; -1 (nothing written) when none.
    int32_t GetRegionFromPt(platform::ui::Point pt, CRegionCanvas** pane) const;
    // The first pane whose rectangle, widened by its close button, holds pt; -1 when none.
    int32_t GetRegionIndex(platform::ui::Point pt) const;
    // The pane of a series kind: the price pane when it holds one of the overlay kinds, else
    // the first pane whose first series has the kind; -1 when none.
    int32_t GetRegionIndex(int32_t dataKind) const;

    // --- The active series (the one a click selected, drawn with its selection marks).
    void ActivateEnable(int32_t on) { m_bActivateEnable = on; }
    void InitActiveInfo();
    void DeactivateAll();
    CRegionCanvas* GetActiveRegion() const { return GetRegion(m_nActiveRegion); }
    void SetActiveRegion(int32_t pane, int32_t index);
    void SetActiveObjectInTopRegion(int32_t dataKind, int32_t unused);
    // The data kind of the active series (73 for the exponential average), -1 when none.
    int32_t GetFocusedJipyo() const;

    // --- Mouse and keys (client coordinates), as the window hands them over.
    void OnLButtonDown(platform::ui::Point pt);
    // flags: kMouseLeftHeld when the left button is down during the move.
    void OnMouseMove(platform::ui::Point pt, uint32_t flags = 0);
    void OnLButtonUp(platform::ui::Point pt);
    void OnKeyDown(uint32_t key);
    void KeyAction(uint32_t key, uint32_t /*repeat*/, uint32_t /*flags*/) { OnKeyDown(key); }
    // Whether pt lies on a pane's close button; closing the pane under it.
    int32_t IsCloseBtnClicked(platform::ui::Point pt) const;
    void OnCloseBtnClicked(platform::ui::Point pt);
    // Chooses the cursor for pt: 0 default, 1 move, 2 resize, 3 hand, 4 arrow.
    void MouseAction(platform::ui::Point pt);
    void SetRegionSelMsg(int32_t on) { m_bRegionSelMsg = on; }
    int32_t GetCursorKind() const { return m_nCursorKind; }
    bool IsViewDragging() const { return m_bViewDragging != 0; }

    // --- The cross cursor: two XOR lines through the pointer across the plot area.
    void SetChartCrossCursor(int32_t on);
    int32_t GetTB_CrossCusorFlag() const { return m_bCrossCursor; }
    // The plot area of the cross: 1 the chart, 2 its right half side by side.
    platform::ui::Rect CrossArea(int32_t area) const;
    // Draws the cross at pt (drawing it again at the same place removes it); areas 3 and 4 draw
    // the lines of areas 1 and 2.
    void DrawCrossCursor(platform::ui::Point pt, int32_t tips, int32_t area);
    // The move step: removes the cross where it was and draws it at pt, or removes it (one
    // repaint) when pt leaves the plot areas.
    void CrossOnMove(platform::ui::Point pt);
    platform::ui::Point GetCrossPoint() const { return m_ptCross; }

    // --- Remaining gestures (canvas/model/CanvasGestures.cpp).
    static constexpr uint32_t kMouseLeftHeld = 0x0001;
    // Double click: the active series' settings, then the news mark under the point.
    void OnLButtonDblClk(platform::ui::Point pt);
    // The pointer left the window: tips hidden; with the cross on, one repaint and the arrow.
    void OnMouseLeave();
    // Moves series `index` of pane `from` to pane `to` after the index-option dialog; its index
    // in the new pane, -1 when cancelled or when either does not exist.
    int32_t MoveDrawObject(int32_t index, int32_t from, int32_t to);
    // The signal mark under pt in the panes (map order): 1 lower arrow, 2 upper, 0 none.
    int32_t SignalUnderPoint(platform::ui::Point pt, int32_t* paneId) const;

    // --- Value tips of the cross, the data tip and their switches (canvas/model/CanvasTips.cpp).
    void SetChartToolTip(int32_t on);
    int32_t GetChartTooltipFlag() const { return m_bChartToolTip; }
    void OnCrossCursor();   // command 2007
    void OnChartToolTip();  // command 2012
    // The three value-tip texts of the cross at pt (time, left and right scale) with their
    // rectangles; false when no pane holds pt. An empty time text: no bar there.
    struct CrossTips {
        std::string time, left, right;
        platform::ui::Rect timeRect, leftRect, rightRect;
    };
    bool MakeCrossTips(platform::ui::Point pt, int32_t area, CrossTips* tips) const;
    // Builds and shows the data tip of the bar under pt; 1 when a visible tip was replaced or
    // taken down.
    int32_t NeedText(platform::ui::Point pt);
    // The data tip's text for the series under pt at view index i (empty when nothing is hit).
    std::string DataTipText(platform::ui::Point pt, int32_t viewIndex) const;
    // The rows of one record: label 0x14 0x14 value 0x15 0x15 0x16 0x16, a date row first for a
    // minute bar with a date; empty for a record without label or value.
    std::string DataTipRows(const CSearchData& row, const std::array<int32_t, 4>& mainKey) const;
    std::string m_strDragDate;     // the bar date of the last double-clicked news mark
    int32_t m_nNewsKind = -1;      // its news category 1 to 4, or -1
    int32_t m_nNewsDataCell = -1;  // the news series' id (its four arrays: categories 1 to 4)
    std::string m_strDataTip;      // the text of the data tip shown last
    CrossTips m_CrossTips;         // the value-tip texts shown last
    int32_t m_nTipIndex = -1;
    platform::ui::Point m_ptTip{-1, -1};
    std::string m_strTodayBase;  // the text after numbered bars' values in the data tip

    // --- Data window and data list (canvas/model/CanvasSearch.cpp; panes/SearchWndModel.h).
    void SetSearchData(int32_t show);
    void SetSearchDataList(int32_t show);
    void OnSearchData();      // command 2010
    void OnSearchDataList();  // command 2011
    void SearchDataListShow(int32_t show);
    void SetDataWndColor(COLORREF text, COLORREF back);
    // Fills the data window for data position `position` (newest bar first) and the point.
    void DispSearachData(int32_t position, platform::ui::Point pt);
    // Rebuilds the data list's columns and shows it from the newest real bar.
    void DispSearachDataList();
    // Fills the data list's table from array position s, listing positions from f on (see
    // CSearchWndModel::ShowBars); false when s lies in the rows shown. The columns point into
    // the series' arrays, which a live bar, a rebuilt indicator or a removed series moves or
    // frees: they are gathered anew for each fill and dropped after it, so no address outlives
    // the call that reads it.
    bool FillSearchDataList(int32_t s, int32_t f, bool remakeColumns);
    // The volume-by-price series drawn as horizontal bars (style 7) and the pane that shows it,
    // or {nullptr, nullptr}.
    std::pair<CRegionCanvas*, const CDrawObject*> VolumeByPriceBars() const;
    // The volume-by-price band under the pointer when the data window was filled last (-1:
    // none looked up).
    int32_t m_nSearchBand = -1;
    CSearchWndModel m_SearchWnd;      // the data window's rows
    CSearchWndModel m_SearchWndList;  // the data list's columns and table
    // Pictures the chart composed (DrawCharts runs); a hover move over a kept picture adds none.
    int32_t m_nComposeCount = 0;

    // --- Drawing switch.
    void StopDraw();
    void StartDraw();
    int32_t GetDrawFlag() const { return m_nDrawFlag; }
    void SetSimpleMode(bool on);

    // --- Time axes.
    int32_t AddTime(const int32_t* times, int32_t count, int32_t kind, int32_t term,
                    int32_t backCount);
    int32_t AddTimeEx(const int32_t* times, const int32_t* dates, int32_t count, int32_t dateFlag,
                      int32_t kind, int32_t term, int32_t backCount);
    void AddTimeReference(int32_t id);
    int32_t RemoveTime(int32_t id);
    void RemoveTimeDataCellAll();
    int32_t MainTimeDataCell_GetDataCnt() const { return m_MainTimeDataCell.GetDataCnt(); }
    int32_t MainTimeDataCell_GetTotalFeedBlankCnt() const {
        return m_MainTimeDataCell.GetTotalFeedBlankCnt();
    }
    void SetTotalFeedBlankCnt(int32_t count) { m_nTotalFeedBlankCnt = count; }
    CTimeDataCell* GetTimeDataCell(int32_t id) const;
    CTimeDataCell& MainTimeDataCell() { return m_MainTimeDataCell; }

    // --- Series.
    int32_t AddData(const int32_t* open, const int32_t* high, const int32_t* low,
                    const int32_t* close, int32_t count, int32_t extra, int32_t timeId,
                    int32_t kind, int32_t mask, const std::string& name, int32_t validPoint,
                    int32_t skipFlag, int32_t skipValue, int32_t backCount,
                    const std::string& mainKey, int32_t mainKeyNo);
    int32_t AddData(const int32_t* first, const int32_t* second, const int32_t* third,
                    int32_t count, int32_t timeId, int32_t kind, int32_t mask,
                    const std::string& name, int32_t validPoint, int32_t skipFlag,
                    int32_t skipValue, int32_t backCount, const std::string& mainKey,
                    int32_t mainKeyNo);
    int32_t AddData(const int32_t* values, int32_t count, int32_t extra, int32_t timeId,
                    int32_t kind, int32_t mask, const std::string& name, int32_t validPoint,
                    int32_t skipFlag, int32_t skipValue, int32_t backCount,
                    const std::string& mainKey, int32_t mainKeyNo);
    void AddDataReference(int32_t id);
    int32_t RemoveData(int32_t id, int32_t unused = 0);
    void RemoveDataCellAll();
    CDataCell* GetDataCell(int32_t id) const;
    void SetLastDataValid(int32_t flag);

    // --- Draw objects.
    int32_t AddDrawObject(int32_t pane, int32_t series, int32_t chartStyle, int32_t scaleMode,
                          const DALLPROP* prop, int32_t baseLine, int32_t baseValue,
                          const std::string& mainKey);
    int32_t AddDrawObject(int32_t pane, int32_t series, int32_t chartStyle, int32_t scaleMode,
                          const DLINEPROPS* lines, int32_t baseLine, int32_t baseValue);
    int32_t RemoveDrawObject(int32_t index, int32_t pane, int32_t removeSeries, int32_t notify);
    int32_t IsExistDrawObject(int32_t pane, int32_t index) const;
    void RemoveChartAll();

    // --- Derived charts (canvas/model/CanvasDerived.cpp). ChangeExChart with a style 1005-1012
    // replaces the panes by that derived chart made from series `first` (-1: the first price
    // series; `second` the volume series of 1005 and 1006): 1 made, 0 refused (the panes come
    // back). Any other style returns to the panes: 1. Leaving derived mode by any path shows the
    // bottom bar and the data list again.
    int32_t ChangeExChart(int32_t style, DALLPROPNPARAM* prop, int32_t first, int32_t second);
    int32_t MakeMeamulChart(int32_t price, int32_t volume, DALLPROPNPARAM* prop);
    int32_t MakeRevClockChart(int32_t price, int32_t volume, DALLPROPNPARAM* prop);
    int32_t MakePfChart(int32_t series, DALLPROPNPARAM* prop);
    int32_t MakeSamsunChart(int32_t series, DALLPROPNPARAM* prop);
    int32_t MakeZigZagChart(int32_t series, DALLPROPNPARAM* prop);
    int32_t MakeKakiSwingChart(int32_t series, DALLPROPNPARAM* prop);
    int32_t MakeRenkoChart(int32_t series, DALLPROPNPARAM* prop);
    // Command 32816: the derived chart's settings dialog; after OK a repaint and WM_USER+22 to
    // the parent with the style and its records (valid during the send).
    void OnExcluSet();
    CExcluDrawObj& ExcluDrawObj() { return m_ExcluDrawObj; }
    int32_t GetExcluStyle() const { return m_nExcluStyle; }
    int32_t IsExclusive() const { return m_bExclusive; }

    // --- Indicators (canvas/model/CanvasIndicators.cpp).
    // Computes indicator `kind` from series `source` (and `source2` for the volume kinds, when
    // it is 0 or more and exists) into a new series and shows it in pane `pane` with the line
    // properties of `prop`; a pane id that does not exist adds a pane at the bottom (its close
    // button as `showCloseBtn` says). Returns the packed draw-object id (index << 16 | pane), or
    // -1 when the source does not exist or the indicator cannot be computed or shown (a pane
    // added for it is removed again).
    int32_t AddJipyo(int32_t kind, int32_t scaleMode, const DJIPYOPROP& prop, int32_t source,
                     int32_t pane, int32_t showCloseBtn);
    int32_t AddJipyoEx(int32_t kind, int32_t scaleMode, const DJIPYOPROP& prop, int32_t source,
                       int32_t source2, int32_t pane, int32_t showCloseBtn);
    // A draw object's properties: 1 done, -1 for a pane or draw object that does not exist. The
    // indicator form applies the line properties and, when a compared parameter differs (the
    // series' parameter count, two more for a moving average), recomputes the indicator with
    // the new parameters.
    int32_t SetDrawObjectProp(int32_t index, int32_t pane, const DALLPROP* prop);
    int32_t SetDrawObjectProp(int32_t index, int32_t pane, const DJIPYOPROP* prop);
    int32_t SetDrawObjectProp(int32_t index, int32_t pane, const DLINEPROPS* prop);
    template <typename Prop>
    int32_t SetDrawObjectProp(int32_t packed, const Prop* prop) {
        return SetDrawObjectProp(packed >> 16, packed & 0xFFFF, prop);
    }
    // Every indicator computed from `source` recomputes its newest values and counts its newest
    // bar as updated.
    void RecomputeIndicatorsOf(const CDataCell* source);

    // --- Further series and draw-object members (CanvasSeriesMembers.cpp).
    void GetFrontBackIndex(int32_t timeId, int32_t* first, int32_t* last) const;
    int32_t ModifyDrawObject(int32_t index, int32_t pane, int32_t series, int32_t chartStyle,
                             int32_t scaleMode);
    int32_t ModifyScaleOption(int32_t index, int32_t pane, int32_t scaleMode);
    void GetLastDataCell(int32_t pane, int32_t index, int32_t* values, int32_t& n) const;
    void ChangeTitle(int32_t pane, int32_t index, const std::string& title);
    void SetRegionForNews(int32_t pane, int32_t value);
    void SetDrawObjectDispMinMaxOpt(int32_t index, int32_t pane, int32_t option);
    // The main key of each pane's first draw object's series, by pane position.
    void GetRegionMainKey(std::vector<std::string>* keys) const;
    void RemoveMainKeyOfRegion(const std::string& key);
    int32_t SetRegionCanvasOfMainKey(int32_t /*pane*/, const std::string& /*key*/) { return 0; }
    // 1 when a signal was placed on the bar holding the time, else 0. On minute bars with dates
    // the time is one of the day the feed gave last (SetMinTodayBase on the main axis).
    int32_t SetSignalCell(int32_t time, int32_t value);
    int32_t MakeDataFromData(int32_t /*a*/, int32_t /*b*/) { return 1; }
    int32_t ChangeChartStyle(int32_t /*style*/) { return 0; }
    void ChangeChartMode(int32_t /*unused*/) { DrawDivideWnd(); }
    // The series at a display position rewrites its finished bar at that time; its answer, or 0.
    int32_t ModifyData(int32_t open, int32_t high, int32_t low, int32_t close, int32_t time,
                       int32_t date, int32_t position);
    void SetFixMinMax(int32_t series, int32_t flag, int32_t min, int32_t max);
    void SetDotOpt(int32_t series, int32_t value);
    void SetOscillationOpt(int32_t series, int32_t value);

    // --- Real time.
    int32_t AddRealTime(int32_t time);
    int32_t AddRealData(int32_t series, const int32_t* values, int32_t count, int32_t replace,
                        int32_t unused = 0);

    // --- News marks and history members (canvas/model/CanvasNews.cpp).
    // Writes the four category values (99999999: none) of each time into the series' news
    // arrays at the bar holding that time (a time no bar holds is skipped; on minute bars with
    // dates a time of the day the feed gave last, as for SetSignalCell); AddNewsData also
    // makes the series the chart's news series, AddNewsDataPoint repaints.
    void AddNewsData(int32_t series, const int32_t* times, const int32_t* news1,
                     const int32_t* news2, const int32_t* news3, const int32_t* news4,
                     int32_t count);
    void AddNewsDataPoint(int32_t series, int32_t time, int32_t news1, int32_t news2, int32_t news3,
                          int32_t news4);
    // A saved series back on the chart: the first price series drawn again with the record's
    // style (AddGeneralHistory), or the record's indicator computed from it (AddJipyoHistory),
    // in the record's pane or a new one. The series id, or -1 (nothing left behind).
    int32_t AddGeneralHistory(const DHISTORYDATA* record);
    int32_t AddJipyoHistory(const DHISTORYDATA* record);

    // --- Display window and scales.
    void CalcXScale();
    void SetDispCnt(int32_t count);
    void SetFixCanvas(int32_t flag, int32_t count);
    void SetAutoXScale();
    void SetAutoYScale();
    void SetAutoEquiXScale();
    // Recomputes the volume-by-price series of the panes over the bars now shown
    // (canvas/model/CanvasVolumeByPrice.cpp).
    void SetAutoMeamulScale();
    void SetAutoScale();
    // Rescales when real-time values arrived since the last rescale (AddRealData defers it to
    // here, so a burst of updates costs one pass); the paint calls it first.
    void FollowRealData();
    bool RescalePending() const { return m_bRescalePending; }
    void CallOnBasicView();
    void PutPrivScale();
    int32_t GetPrivScale();
    void ReSetDispVariable();
    void InitUserSetYScale(int32_t notify);
    void ApplyReverse(int32_t flag);
    void SetReverse(int32_t flag);
    void UpadateReverse() { ApplyReverse(m_nReverse); }
    int32_t GetReverse() const { return m_nReverse; }
    int32_t ConvertTotalCnt4EQUALDIVID() const;
    // The largest start index of a view of `count` slots: with an Ichimoku shown the newest bar
    // stays in view and its leading spans take the slots right of it.
    int32_t LastStartIndex(int32_t count) const;
    void SetEQUALDIVIDEDDisplay(int32_t parameter, int32_t timeId);
    void DelEQUALDIVIDEDDisplay(int32_t parameter, int32_t timeId);
    void ChangeRegionMinMaxOpt(int32_t option, int32_t reset);
    int32_t GetRegionMinMaxOpt() const { return m_Properties.m_nRegionMinMaxOpt; }
    void SetDisplayStyle(int32_t style);
    int32_t SetDrawObjectChartStyle(int32_t index, int32_t pane, int32_t style);
    int32_t SetDrawObjectChartStyle(int32_t packed, int32_t style) {
        return SetDrawObjectChartStyle(packed >> 16, packed & 0xFFFF, style);
    }
    void SetDrawObjShowHide(int32_t show, int32_t pane, int32_t index);
    void SetDataReservedOpt(int32_t flag) { m_Properties.m_nDataReservedOpt = flag; }

    // --- Option members.
    void SetBackColor(COLORREF colour);
    void SetIndicatorColor(int32_t slot, COLORREF colour);
    // Price-scale text, background and frame (kept in the options record the panes draw from)
    // and the time axis's background, frame and label colours; a derived chart takes them from
    // the window at its next paint.
    void SetIndexColor(COLORREF colour) { m_Properties.m_crIndex = colour; }
    void SetIndexBackColor(COLORREF colour) { m_Properties.m_crIndexBack = colour; }
    void SetIndexFrameColor(COLORREF colour) { m_Properties.m_crIndexFrame = colour; }
    void SetTimeBackColor(COLORREF colour) { m_crTimeBack = colour; }
    void SetTimeFrameColor(COLORREF colour) { m_crTimeFrame = colour; }
    void SetTimeFontColor(COLORREF colour) { m_crTimeFont = colour; }
    // The time strip's height (takes effect at the next layout) and the market's opening and
    // closing times (hhmmss), kept by the main time axis.
    void SetTimeRegionHeight(int32_t height) { m_Properties.m_nTimeRegionHeight = height; }
    void SetMarketTime(int32_t open, int32_t close) {
        m_MainTimeDataCell.SetMarketTime(open, close);
    }
    // The price scales' widths and the axis lines' gaps (the narrow left width is the left gap);
    // they take effect at the next layout. SetIndexDisplayOpt (nonzero: the left scale keeps its
    // full width) lays the chart out again at once.
    void SetLeftIndexWidth(int32_t width) { m_Properties.m_nLeftIndexWidth = width; }
    void SetRightIndexWidth(int32_t width) { m_Properties.m_nRightIndexWidth = width; }
    void SetLeftIndexGap(int32_t gap) { m_Properties.m_nLeftIndexGap = gap; }
    void SetRightIndexGap(int32_t gap) { m_Properties.m_nRightIndexGap = gap; }
    void SetIndexDisplayOpt(int32_t option);
    // Sizes both price scales for labels as wide as `value` (fixed point, `unit` per whole)
    // shows with `decimals`, measured on dc in the scales' label fonts, so the last decimal of
    // every label and of the current-price tag shows; neither scale gets narrower than its
    // default (80 left, 60 right). Lays the chart out again when it has a size.
    void FitIndexWidthsOn(platform::ui::DrawingContext& dc, int32_t value, uint32_t unit,
                          int32_t decimals);
    // Fits both price scales again, by FitIndexWidthsOn's rule, when the widest label that any
    // pane's scales (their value ranges in their own units and decimals) or the current-price
    // tag can show now has changed since the last fit: a price that gains a digit (crossing
    // 100, a rounded scale top of 100.000) widens them, one that loses it narrows them again.
    // Measures on MeasureContext(); a window without one keeps its widths. SetAutoScale and
    // SetCurrentValue call it.
    void RefitIndexWidths();
    // The widest label RefitIndexWidths fits to, with every digit shown as "0" (the widest one
    // in the label fonts' tabular figures); empty when no scale has a range.
    std::string WidestScaleLabel() const;
    void SetIndicatorDisp(int32_t flag);
    void SetIndicatorOption(int32_t option);
    void SetIndicatorStyle(int32_t a, int32_t b, int32_t c, int32_t d) {
        m_Properties.m_nIndicatorStyle = {a, b, c, d};
    }
    void SetFontBong(int32_t v) { m_Properties.m_nFontBong = v; }
    int32_t GetFontBong() const { return m_Properties.m_nFontBong; }
    void SetFontSize(int32_t v) { m_Properties.m_nFontSize = v; }
    void SetTopMargin(int32_t v) { m_Properties.m_nTopMargin = v; }
    void SetBottomMargin(int32_t v) { m_Properties.m_nBottomMargin = v; }
    void SetUpDownMargin(int32_t up, int32_t down) {
        m_Properties.m_lUpMargin = up;
        m_Properties.m_lDownMargin = down;
    }
    void GetUpDownMargin(int32_t& up, int32_t& down) const {
        up = m_Properties.m_lUpMargin;
        down = m_Properties.m_lDownMargin;
    }
    // The reserve integer or text of the options record (kept for the chart screen; nothing
    // here reads them); 1.
    int32_t SetDeserved(int32_t value) {
        m_Properties.m_nDeserved = value;
        return 1;
    }
    int32_t SetDeserved(const std::string& text) {
        m_Properties.m_strReserved = text;
        return 1;
    }
    // Bar end: nonzero counts a new bar from the first second after its start and leaves a
    // newly opened price bar empty until its first update.
    void SetRealMode(int32_t mode) { m_Properties.m_nRealMode = mode; }
    // Whether a series may be dragged out of its pane (kept by every pane, new ones included);
    // repaints (canvas/model/CanvasSwitches.cpp).
    void SetRegionMove(int32_t flag);
    // The state the bottom bar's buttons show.
    int32_t GetTB_ReverseFlag() const { return m_nReverse; }
    int32_t GetTB_RegionMinMaxFlag() const { return m_Properties.m_nRegionMinMaxOpt; }
    int32_t GetTB_SearDataWndFlag() const { return m_bSearchData; }
    int32_t GetTB_SearDataListFlag() const { return m_bSearchDataList; }
    int32_t GetTB_ViewStyleFlag() const { return m_nDisplayStyle; }
    // The log option handed to the settings page of series `index` of a pane; nothing when the
    // pane or the series does not exist.
    void DispLogInDlg(int32_t pane, int32_t index, int32_t value);
    // Empties the saved-scale stack (magnify and reduce push onto it).
    void RemoveMagniData() { m_arrPrivScale.clear(); }
    // Up/down colouring of the price series of every pane; asked: 2 without panes, else the
    // first pane's (map order) answer of 1 or 0, 2 when every pane answers 2.
    void SetChangeUpDownColor(int32_t value);
    int32_t IsChangeUpDownColor() const;
    void SetKeyString(const std::string& key) { m_strKey = key; }
    const std::string& GetKeyString() const { return m_strKey; }
    void DisplayAllTitle(int32_t flag);
    void DisplayTitle(int32_t pane, int32_t flag);
    void SetMainCurPriceUse(int32_t flag) { m_Properties.m_bMainCurPriceUse = flag; }
    void SetDataWindowShown(int32_t shown) { m_bSearchData = shown; }
    void SetDataListShown(int32_t shown) { m_bSearchDataList = shown; }

    // --- Scroll bar, slider and splitters (the canvas side).
    void SetScroll();
    void SetSlider();
    bool SetSliderPos(int32_t n);
    int32_t GetSliderPos() const;
    void ScrollAction(uint32_t code, uint32_t position);
    void SliderAction(uint32_t code, uint32_t position);
    int32_t OnChangeDivideWnd(int32_t index, int32_t dy);

    // --- Painting: composes the chart into the window context and the second buffer. work and
    // workSurface are the first buffer (the client size), in which each pane is drawn before it
    // is copied out.
    void DrawCharts(platform::ui::DrawingContext& window, platform::ui::DrawingContext& work,
                    platform::ui::MemorySurface* workSurface, platform::ui::DrawingContext& view);
    // The picture of a canvas that draws nothing: the view in the background colour.
    void DrawBackgroundOnly(platform::ui::DrawingContext& window,
                            platform::ui::DrawingContext& view);

    // --- Chart files (canvas/model/CanvasFiles.cpp; ChartLog.h tells the rules).
    // The data root the chart files live under (the chart screen sets User/<login id>); empty:
    // the install folder.
    void SetDataRoot(const std::string& root) { m_strDataRoot = root; }
    // The data root, or the install folder when none was set.
    std::string GetRunTimePath() const;
    // 1 when the chart log's values come from the file or another chart window loaded it, 0 when
    // the file is missing or was not accepted.
    int32_t LoadChartLog();
    // Writes the chart log when this is the last chart window that loaded it.
    void SaveChartLog();
    // Writes or reads the chart log's strings; a refused or broken read clears m_bLoadResult.
    void Serialize(platform::ArchiveWriter& archive);
    void Serialize(platform::ArchiveReader& archive);

    // --- Spreadsheet export (canvas/model/CanvasExport.cpp; ChartExport.h tells the rules).
    // The data list's columns (main time axis, then each pane's series) and the value format of
    // the last pane's main series; answers the number of columns.
    int32_t GetExportColumns(CSearchDataList* columns, ChartExportFormat* format) const;
    // Command 32780: writes the shown columns to export/chart_<stamp>.xlsx under the data root
    // and opens it; nothing in derived-chart mode or when the write fails.
    void OnExcelConverter();
    // The workbook's path, or why it was not written.
    platform::Result<std::string> ExportChartWorkbook();
    // The same table for a caller: row 0 the titles, then the bars from the newest on; 1 when
    // there was a table, 0 otherwise.
    int32_t GetExcelData(std::vector<std::vector<std::string>>* table, int32_t& rows,
                         int32_t& columns) const;
    void SaveCSVCore() {}  // command 32821 does nothing

    // --- Series dragged between panes and windows (tools/model/SeriesDrag.cpp, SeriesDrag.h).
    // The drag block of the active series of a pane; -1 when there is none.
    int32_t MakeDragBlock(int32_t paneId, SeriesDropBlock* block) const;
    // Puts a dropped series into the pane under pt (client coordinates): 0 when it was added,
    // -1 when there is no pane there, it is the drag's own pane, the block does not hold what
    // its header says, the index-option dialog was cancelled or its time axis was refused.
    int32_t OnDropOccur(const SeriesDropBlock& block, platform::ui::Point pt);
    // After the drag loop of a drag from pane paneId with the effect the drop took: a move
    // removes the dragged series here, any drop rescales.
    void FinishDrag(int32_t effect, int32_t paneId);
    // The date of a bar (0 the oldest) as "yyyy/mm/dd"; empty without one.
    std::string GetDragDate(int32_t barIndex) const;
    int32_t m_nDragSourceRegion = -1;  // the pane a drag from this window started in
    int32_t m_nDropKind31Cnt = 0;      // dropped series of data kind 31

    // --- Order and position marks (canvas/model/CanvasMarks.cpp; marks/ChartMarks.h tells the
    // rules, marks/PaneMarks.h the drawing).
    void SetOrderInfoList(const std::vector<const CChartOrderInfo*>& list);
    void SetContractInfoList(const std::vector<const CChartContractInfo*>& list);
    // Deletes the marks of a kind (0 positions, 1 orders, negative every mark).
    void RemoveAllPositionInfo(int32_t kind);
    // The pane with that id draws the marks; an id that names no pane changes nothing.
    void SetPositionInfo(int32_t pane);
    void SetPositionProperties(const DORDERLINEPROP& order, const DCONTRACTLINEPROP& position);
    // The mark list, or null when it is empty.
    CPositionArray* GetChartPositionArray();
    CPositionInfo* GetSelectedPosition() const { return m_pSelectedPosition; }
    CPositionInfo* GetPositionInfoByPositionID(int32_t kind, const std::string& id) const;
    int32_t IsExistPosition(int32_t kind, const std::string& key1, const std::string& key2,
                            int32_t& index) const;
    int32_t GetMergePositionIndex(const std::string& side, int32_t price) const;
    void InitModifyPositionInfo();
    COLORREF GetPositionStyleBackColor(int32_t order, const std::string& side,
                                       const std::string& newSettle) const;
    COLORREF GetPositionStyleForeColor(int32_t order, const std::string& side,
                                       const std::string& newSettle) const;
    CHARTLOGFONT GetPositionStyleFont(int32_t order, const std::string& side,
                                      const std::string& newSettle) const;
    int32_t InsertMovePriceList(int32_t price);
    // Commands 37000-37100: the listed price comes to the middle of the main pane.
    void OnMoveToPositionPrice(uint32_t command);
    // The tip of the mark or extra icon under a client point: 0 when a pane was hit, -1 else.
    int32_t MarkTipAt(platform::ui::Point pt);
    // Refreshes a shown mark tip: 0 positions, 1 orders, 2 valuations changed.
    void UpdatePositionTooltip(int32_t what);
    void SetAutoTrader(int32_t on) { m_bAutoTrader = on; }
    // The mark drag: a press on a mark's icon in pane 0 starts it (true when it did); the moves
    // and the release of a running drag (true while one runs). flags: the mouse flags replayed.
    bool MarkDragPress(platform::ui::Point pt);
    bool MarkDragMove(platform::ui::Point pt, uint32_t flags);
    bool MarkDragRelease(platform::ui::Point pt);
    // The paint's replay of an automatic scroll step of a mark drag.
    void ReplayMarkDrag();
    // A press that took no mark: the drag state is cleared and pane 0's marks lose their state.
    void ForgetMarkSelection();
    // While a mark is dragged to a new price the paint composes nothing (the XOR line stays on
    // the window as drawn), unless an automatic scroll step is pending.
    bool PaintSuspended() const;
    // A buy (sell) price recorded on one series: id is (draw-object id << 16) | pane id. 0 when
    // the pane or the series does not exist, else the series' answer (1 recorded, 0 one was
    // already; 1 cleared, 0 none was).
    int32_t RegisterBuy(int32_t id, int32_t price);
    int32_t RegisterSell(int32_t id, int32_t price);
    int32_t UnRegisterBuy(int32_t id);
    int32_t UnRegisterSell(int32_t id);

    // --- Current price (canvas/model/CanvasCurPrice.cpp).
    void SetCurrentValue(int32_t price, int32_t divisor, int32_t volume, int32_t state,
                         int32_t change, int32_t sellQuote, int32_t buyQuote,
                         const std::string& unitText, int32_t decimals, int32_t referenceVolume,
                         int32_t displayPrice, int32_t basis);
    void SetMultiCurrentValue(int32_t price, int32_t divisor, int32_t volume, int32_t state,
                              int32_t change, const std::string& unitText, int32_t decimals,
                              int32_t referenceVolume, const std::string& name);
    void SetCurValInit();
    void SetCurrentDisplay(int32_t mode) { m_nCurrentDisplay = mode; }
    void SetCurrentPriceColor(COLORREF rise, COLORREF fall, COLORREF even);
    void SetCurPriceLineColor(bool show, COLORREF colour);
    void SetCurPriceDisplayHighLight(int32_t pane, int32_t flag);
    void SetCurrentPricePart(int32_t pane, const std::string& text1, const std::string& text2,
                             int32_t price, int32_t state, int32_t change, int32_t volume,
                             int32_t reference);
    // change / (price - signed change) x 100; 0 when the divisor is 0.
    static float ChangePercent(int32_t price, int32_t state, int32_t change);
    // The band across the top of the view, drawn into dc (the window picture).
    void DrawCurrentPricePart(platform::ui::DrawingContext& dc, COLORREF background,
                              int32_t offset);
    platform::ui::Rect CurrentPriceBandRect(int32_t offset) const;

    // --- Context menu and chart commands (canvas/model/CanvasCommands.cpp, ChartMenus.h).
    // The right click at a client point (screen: the same point on the screen).
    void OnContextMenu(platform::ui::Point client, platform::ui::Point screen);
    // The list of the marks beyond the shown range that an extra icon (8-11) stands for.
    void ShowOffScreenMarks(int32_t icon, platform::ui::Point screen);
    // The chart commands of the menus and the bottom bar; false for an id it does not know.
    bool OnChartCommand(int32_t command);
    void OnMagnify();
    void OnReduce();
    void OnBasicView();
    void ChangeActiveObjPropColor(COLORREF colour);
    void ChangeActiveObjPropStyle(int32_t row);
    // The selected tool's colour, else line 0 of the selected series; the default tool colour
    // when nothing is selected.
    COLORREF GetActiveObjColor() const;
    // WM_USER+21 for the selected series.
    void InformPropertyChange();
    // For an owner that changed a series itself: WM_USER+54 with the selected series' packed id
    // and the given series' highest/lowest-marks flag (only for a price, volume or plain series,
    // data kinds 0, 1 and 3), and WM_USER+24 with the selected series' packed id and the given
    // series' chart style. Nothing for a null series.
    void InformPropertyChange2(const CDrawObject* object);
    void InformChartStyleChange(const CDrawObject* object);
    void SetTrendSaveMode(int32_t mode) { m_nTrendSaveMode = mode; }
    void DialogEnable(int32_t on) { m_bDialogEnable = on; }
    const std::string& ClickPriceText() const { return m_strClickPrice; }

    // --- The drawing tools' command handler (canvas/model/CanvasToolCommands.cpp, which the
    // drawing tools fill): the tool commands of the menus (32779, 32785-32812, 32817, 32822,
    // 32824-32826) arrive here; 1 when the command was handled. The colour and line style of
    // the bottom bar reach the selected tool here first: 1 when a tool was selected and took it.
    int32_t OnTrendCommand(int32_t command);
    int32_t ApplySelectedToolColor(COLORREF colour);
    int32_t ApplySelectedToolStyle(int32_t row);
    // 1 with the selected tool's colour written, 0 when no tool is selected.
    int32_t GetSelectedToolColor(COLORREF* colour) const;

    // Marks, drag and menu state (the member names of the chart window).
    CPositionArray m_arrChartPosition;
    std::vector<uint32_t> m_arrMovePrice;
    int32_t m_nModifyPosKind = -1;
    int32_t m_bModifyPosition = 0;
    int32_t m_bModifyFirstMove = 0;
    CPositionInfo* m_pSelectedPosition = nullptr;  // (not owned)
    int32_t m_bPositionTipShow = 0;
    int32_t m_bModifyAutoScroll = 0;
    uint32_t m_nReplayFlags = 0;
    platform::ui::Point m_ptReplay{0, 0};
    platform::ui::Point m_ptDragLast{0, 0};
    platform::ui::Point m_ptMarkTip{-1, -1};
    int32_t m_bAutoTrader = 0;
    int32_t m_lChange = 0;
    float m_fChangePercent = 0.0f;
    int32_t m_lVolume = 0;
    int32_t m_lReferenceVolume = 0;
    int32_t m_lSellQuote = 0;
    int32_t m_lBuyQuote = 0;
    std::string m_strVolumeUnit;
    std::string m_strCurName;
    int32_t m_lBasis = 99999999;
    int32_t m_nCurrentDisplay = 0;
    COLORREF m_crCurLabel = 0x00FFFFFF;
    COLORREF m_crCurFrame = 0x00252525;
    bool m_bCurPriceLine = false;
    COLORREF m_crCurPriceLine = 0;
    std::string m_strClickPrice;
    int32_t m_nTrendSaveMode = 0;
    int32_t m_bDialogEnable = 1;
    int32_t m_nLastZoomStep = 0;

    // --- Drawing tools under the mouse, the tool mode and the trend commands
    // (tools/model/CanvasTools.cpp). Tools are drawn while dragged as XOR rubber bands on the
    // window's front image (CrossContext); a paint draws the stored ones.
    // Links every tool holder (panes and the window's own) to the shared style values, the
    // chart's options and the stored rectangle and x scale of the layout.
    void LinkTrendHolders();
    // The tool mode: the kind drawn next (0 none); 27 opens the symbol picker.
    void SetTrendMode(int32_t kind);
    int32_t GetTrendMode() const { return m_Properties.m_nTrendMode; }
    void SetTrendInfoDisplayOpt(int32_t on) { m_bTrendInfoDisp = on; }
    // Removes every tool of every pane and of the window's holder, unselects, repaints.
    void RemoneAllTrend();
    // Removes the selected tool at pos from pane (m_nSelTrend 1) or the window's holder (2); 0
    // when nothing is selected.
    int32_t RemoveTrendObject(CTrendInfo* pos, CRegionCanvas* pane);
    // Copies the selected tool 8 pixels lower and selects the copy.
    void CopySelectedTrend();
    // WM_USER+31, +32 and +41; 1 when the message was one of them.
    int32_t OnTrendMessage(uint32_t message, platform::WParam w, platform::LParam l);
    // The mouse while a tool is created or dragged: true when the tools took the event (the
    // release: true only when a tool could not be created, which ends the release's handling).
    bool TrendCreatePress(platform::ui::Point pt);
    bool TrendMouseMove(platform::ui::Point pt);
    bool TrendMouseUp(platform::ui::Point pt);
    // The values of the pointer's row on the pane's left and right price scales in value tips 0
    // and 1 beside the scales, while a horizontal line is drawn or dragged
    // (tools/model/CanvasToolsTip.cpp).
    void ToolTipHrizontalTrendLine(platform::ui::Point pt, CRegionCanvas* pane);
    // The window's own holder's tools on the window and the second picture.
    void DrawCanvasTrends(platform::ui::DrawingContext& window, platform::ui::DrawingContext* view);
    // Bars left the chart at its old end / a pane goes: the tools follow.
    void ShiftTrendsAfterDrop(int32_t dropped);
    void RemoveTrendsOfRegion(CRegionCanvas* pane);
    // The selected tool's points again after a layout change.
    void RefetchSelectedTrend();
    int32_t m_nTrendCmdParam = 0;
    int32_t m_bTrendCreating = 0;
    int32_t m_bTrendFirstMove = 0;
    std::array<platform::ui::Point, 3> m_ptTrend{};
    CRegionCanvas* m_pTrendRegion = nullptr;
    int32_t m_nTrendStep = 0;
    int32_t m_nSelTrend = 0;
    CTrendInfo* m_posSelTrend = nullptr;
    CTrendInfo* m_pSelTrendInfo = nullptr;
    int32_t m_nSelHandle = -1;
    int32_t m_nSelTrendKind = 0;
    CRegionCanvas* m_pSelTrendRegion = nullptr;
    int32_t m_bTrendDragging = 0;
    platform::ui::Point m_ptDragStart{0, 0};
    platform::ui::Point m_ptTrendMoveLast{-1, -1};
    int32_t m_bTrendInfoDisp = 0;

    // --- Trend files (tools/model/CanvasTrendFiles.cpp; TrendFile.h tells the rules).
    // The chart window's own tool holder (the kinds that span every pane: 4, 6, 11, 28).
    CTrend& CanvasTrend();
    // The market kind of the trend files (0 "株式" to 3 "Option") and the saved-trend manager's.
    void SetTrendSaveInfo(int32_t kind);
    // <data root>/chartInfo/trend/<key>.TND; empty for a key that is not one path component.
    std::string TrendFilePath(const std::string& key) const;
    // The map to / from the key's .TND file: 1 done, 0 not (a bad key, an unreadable file).
    int32_t SaveChartTrend(const std::string& key, const CTrendMap* map);
    int32_t LoadChartTrend(const std::string& key, CTrendMap* map);
    void DeleteChartTrend(CTrendMap* map);
    // Appends a cell for every tool of the chart and sets key to the chart key: 1, or 0 (nothing
    // done) while the tools are saved already or the chart shows ticks.
    int32_t BackupTrendInfo(std::string& key, CTrendCellArray* cells);
    // Rebuilds the tools whose points land on the present data and sets the chart key; 1.
    int32_t RestoreTrendInfo(const std::string& key, CTrendCellArray* cells);
    // Runs the saved-trend manager over the map, then shows the chart key's tools again.
    void SetTrendDlg(CTrendMap* map, const std::string& text);
    // Removes every tool of every pane and of the chart window's own holder.
    void RemoveAllTrendTools();
    // The points of a tool kind that must land on data when its tools are restored.
    static int32_t GetTrendValidIndex(int32_t kind) { return ::GetTrendValidIndex(kind); }
    CTrendHistory m_TrendHistory;            // the market kind of the trend files (0 at first)
    int32_t m_nTrendSaveInfo = -1;           // the value SetTrendSaveInfo was last given
    int32_t m_bTrendDlgOpen = 0;             // the saved-trend manager is open
    int32_t m_bTrendUnsaved = 1;             // the chart shows tools the map does not hold
    std::unique_ptr<CTrend> m_pCanvasTrend;  // made by CanvasTrend

    // The main series of the options record (null until a price series is added).
    CProperties& Properties() { return m_Properties; }

    // Public state (the member names of the chart window).
    std::string m_strKey;
    int32_t m_nReverse = 0;
    COLORREF m_crTrend = 0x000000FF;
    int32_t m_nTrendWidth = 1;
    int32_t m_nTrendStyle = 0;
    int32_t m_nTotalFeedBlankCnt = 10;
    platform::ui::Rect m_rcCurPrice;
    int32_t m_bChartToolTip = 1;
    int32_t m_bIndicatorDisp = 1;
    int32_t m_bDisplayTitle = 1;
    int32_t m_bRegionMove = 1;
    int32_t m_nContextMenu = 0;
    int32_t m_bExclusive = 0;
    int32_t m_bStandardBarShow = 1;
    CExcluDrawObj m_ExcluDrawObj;
    int32_t m_nExcluStyle = 0;
    int32_t m_bToolBarCreated = 0;
    int32_t m_bToolBarNeed = 1;
    int32_t m_bTrendBarCreated = 0;
    int32_t m_bTrendBarNeed = 1;
    int32_t m_nToolBarHeight = 0;
    int32_t m_nBasicDispCnt = 0;
    int32_t m_nDisplayStyle = 0;
    int32_t m_bSearchData = 0;
    int32_t m_bSearchDataList = 0;
    int32_t m_nDispMinMaxOpt = 0;
    bool m_bHideTipOnPaint = false;
    bool m_bRescalePending = false;
    std::string m_strFittedLabel;  // the label RefitIndexWidths last fitted the scales to
    bool m_bRefitting = false;     // RefitIndexWidths is laying the chart out again
    CCalculater m_Calculater;
    CProperties m_Properties;
    COLORREF m_crBack = 0x00501400;
    COLORREF m_crTimeBack = 0x00501400;
    COLORREF m_crTimeFont = 0x00501400;
    COLORREF m_crTimeFrame = 0x00501400;
    int32_t m_nIndicatorOpt = 0;
    COLORREF m_crIndicator[2] = {0x00F0F0F0, 0x00F0F0F0};
    int32_t m_nDrawFlag = 0;
    platform::ui::Rect m_rcView;
    platform::ui::Rect m_rcChart;
    platform::ui::Rect m_rcTime;
    platform::ui::Rect m_rcExclu;       // the derived chart's rectangle
    platform::ui::Rect m_rcSearchWnd;   // where the data window was put
    platform::ui::Rect m_rcSearchList;  // where the data list was put
    platform::ui::Rect m_rcTrendBar;    // where the trend bar goes: left of the data window
    CMapIntToOb m_mapDataCell;
    CMapIntToOb m_mapTimeDataCell;
    CMapIntToOb m_mapRegionCanvas;
    CTimeDataCell m_MainTimeDataCell;
    float m_fXScale = 0.0f;
    int32_t m_nStartIndex = 0;
    int32_t m_nDispCnt = 0;
    int32_t m_nSliderPos = kSliderMaxBars;
    std::vector<std::unique_ptr<CMagniData>> m_arrPrivScale;
    std::string m_strIndexAddString;
    std::string m_strMaxValLength;
    int32_t m_nActiveRegion = -1;
    int32_t m_nActiveDrawObject = -1;
    int32_t m_bActive = 0;
    DALLPROP* m_pActiveProp = nullptr;  // the active series' look (not owned)
    int32_t m_bActivateEnable = 1;
    int32_t m_bRegionSelMsg = 0;
    int32_t m_nCursorKind = 0;
    int32_t m_bViewDragging = 0;
    int32_t m_nViewDragY = -1;
    int32_t m_nViewDragRegion = -1;
    int32_t m_nDragIndex = 0;
    int32_t m_bCrossCursor = 0;
    platform::ui::Point m_ptCross{-1, -1};
    int32_t m_bCrossOut = 0;
    int32_t m_nCrossArea = 0;
    int32_t m_nCrossDrawnArea = 0;  // the area whose extent the cross on screen was drawn with
    std::vector<uint32_t> m_arrTimeGridX;  // the time axis's separator positions of a paint
    std::string m_strDataRoot;             // the chart files' data root (empty: the install folder)
    int32_t m_bLoadResult = 1;             // the chart log's load result

protected:
    // --- What the window answers (a canvas without a window: nothing).
    virtual platform::WindowHandle ParentHandle() const { return 0; }
    virtual platform::WindowHandle CanvasHandle() const { return 0; }
    virtual platform::ui::Size ClientSize() const { return {0, 0}; }
    // The bottom bar's height when it exists and is shown; 0 else.
    virtual int32_t BottomBarHeight() const { return 0; }
    // The trend bar's width when it exists; 0 else.
    virtual int32_t TrendBarWidth() const { return 0; }
    virtual void PlaceSideWindows(const platform::ui::Rect& /*dataWnd*/,
                                  const platform::ui::Rect& /*dataList*/) {}
    virtual void MakeCompatibleCanvas() {}
    virtual void Invalidate() {}
    // The splitters: one more (its index the count before), the last one gone, all placed.
    virtual void CreateDivideWnd(int32_t /*index*/) {}
    virtual void RemoveLastDivideWnd() {}
    virtual void RemoveDivideWndAll() {}
    virtual void DrawDivideWnd() {}
    virtual void DivideWndUpdate() {}
    // The bottom bar's controls; false / nothing without them.
    virtual bool HasToolBar() const { return false; }
    virtual bool HasSlider() const { return false; }
    virtual void BarSetScrollInfo(int32_t /*min*/, int32_t /*max*/, int32_t /*page*/,
                                  int32_t /*position*/) {}
    virtual int32_t BarScrollPos() const { return 0; }
    virtual int32_t BarSliderMax() const { return kSliderMaxBars; }
    virtual void BarSetSliderMax(int32_t /*max*/) {}
    virtual int32_t BarSliderPos() const { return kSliderMaxBars; }
    virtual void BarSetSliderPos(int32_t /*position*/) {}
    virtual void BarSetButtonState(int32_t /*command*/, int32_t /*state*/) {}
    virtual void BarSetMinMaxImage(int32_t /*option*/) {}

    // Toggles the selection marks of a series in its pane and answers its look; the window
    // draws them on itself.
    virtual DALLPROP* ToggleActive(CRegionCanvas& pane, int32_t index);
    // Gives the window the keyboard focus and hides its tips (a press or release).
    virtual void TakeFocusHideTips() {}
    // Where the cross is drawn (the window's front image), and showing a changed rectangle.
    virtual platform::ui::DrawingContext* CrossContext() { return nullptr; }
    // The context the price scales' labels are measured on (the window's front image); none
    // for a chart without a window.
    virtual platform::ui::DrawingContext* MeasureContext() { return nullptr; }
    virtual void CrossFlush(const platform::ui::Rect& /*rect*/) {}
    // Opens an exported workbook with the desktop's program (the window does; nothing here).
    virtual void OpenExportedFile(const std::string& /*path*/) {}
    // Shows (1) or hides (0) the bottom bar as derived-chart mode starts and ends.
    virtual void ShowBottomBar(int32_t /*show*/) {}
    // Derived charts (canvas/model/CanvasDerived.cpp).
    CDataCell* FindFirstSeriesOfKind(int32_t kind) const;
    void SyncExcluOptions();
    void LeaveDerivedMode();
    int32_t MakeDerivedChart(int32_t style, int32_t seriesId, DALLPROPNPARAM* prop);
    // Finds the price and volume series, makes the derived series with `make` and shows it in the
    // derived-chart holder as `style`; gives the price series, or null when any step fails.
    using PriceVolumeMaker = int32_t (CDataCell::*)(CDataCell*, CDataCell*);
    CDataCell* ShowPriceVolumeChart(int32_t style, int32_t priceId, int32_t volumeId,
                                    DALLPROPNPARAM* prop, PriceVolumeMaker make);
    void DrawExclusive(platform::ui::DrawingContext& window, platform::ui::DrawingContext& view);
    void ExcluRealData();
    // The data window's rows of the derived chart under pt.
    void ExcluSearchInfo(platform::ui::Point pt);
    // The tips of the window (nothing without one): value tip 0 left scale, 1 right scale,
    // 2 time axis, shown with a placement (replacing the text a visible one shows; an empty rect
    // takes it down); the data tip beside a client point.
    virtual void ShowValueTip(int32_t /*which*/, const platform::ui::Rect& /*rc*/,
                              const std::string& /*text*/, int32_t /*placement*/) {}
    virtual void HideValueTips() {}
    virtual void ShowDataTip(platform::ui::Point /*pt*/, const std::string& /*text*/) {}
    virtual bool DataTipVisible() const { return false; }
    // Whether the tip window shows the data tip (not a mark's tip or label).
    virtual bool DataTipShown() const { return false; }
    virtual void HideDataTip() {}
    // Whether the chart's window is the active one (tips show only then), and whether the
    // pointer at pt is over the canvas itself rather than a child or another window.
    virtual bool ChartActive() const { return true; }
    virtual bool PointerOverCanvas(platform::ui::Point /*pt*/) const { return true; }
    // The data window (0) or data list (1) shows what its model holds, is shown or hidden, or
    // takes the model's colours.
    virtual void SearchWndUpdate(int32_t /*which*/) {}
    virtual void SearchWndShow(int32_t /*which*/, bool /*show*/) {}
    // Where the drawing tools and the order marks take a press, a key or a hover (their
    // holders answer; nothing here): a press hit, the arrow keys, Delete of a selected tool or
    // mark, a double click on one and the mark tip (-1: no mark under the point).
    virtual bool ToolPress(platform::ui::Point pt);  // tools/model/CanvasTools.cpp
    // The mark drag's press (canvas/model/CanvasMarks.cpp).
    virtual bool MarkPress(platform::ui::Point pt);
    // A drawing tool is selected, or a mark was pressed or right-clicked (Delete acts on it).
    virtual bool ToolOrMarkSelected() const;
    virtual void ToolNudge(uint32_t key);  // tools/model/CanvasTools.cpp
    // The symbol picker window (the window opens and closes it; nothing here).
    virtual void OpenSymbolPicker() {}
    virtual void CloseSymbolPicker() {}

public:
    // Delete: the selected series (WM_USER+90, or its base line with WM_USER+21), else the
    // selected drawing tool, else a pressed or right-clicked order mark (WM_USER+91)
    // (canvas/model/CanvasCommands.cpp).
    virtual void OnActivedel();
    // Command 32779 and the double click: the selected tool's settings, or the derived chart's.
    virtual void OnActivePropertySet();
    // The tip of the mark or extra icon under a hovering pointer: 0 when a pane was hit, -1
    // else (canvas/model/CanvasMarks.cpp).
    virtual int32_t ShowPositionInfoToolTip(platform::ui::Point pt);

protected:
    // --- What the window does for the marks, the band and the menus (nothing here).
    // Shows a menu at a screen point in the chart's menu look; the chosen id, 0 when dismissed.
    virtual int32_t TrackChartMenu(platform::ui::MenuModel& /*menu*/,
                                   platform::ui::Point /*screen*/) {
        return 0;
    }
    // A mark's tip at a client point (summary: the table form) or an extra icon's label in rc.
    virtual void ShowMarkTip(platform::ui::Point /*pt*/, const std::string& /*text*/,
                             bool /*summary*/, const DLINEGROUP& /*style*/) {}
    virtual void ShowMarkLabel(const platform::ui::Rect& /*rc*/, const std::string& /*text*/) {}
    virtual bool MarkTipVisible() const { return false; }
    virtual void HideMarkTip() {}
    // The price tip of a mark drag beside the pointer (replacing the text of a shown one), and
    // hiding it.
    virtual void ShowDragTip(platform::ui::Point /*pt*/, const std::string& /*text*/,
                             const DLINEGROUP& /*style*/) {}
    virtual void HideDragTip() {}
    virtual void CaptureMouse(bool /*on*/) {}
    // The band drawn at once into the window (a quote arrived).
    virtual void RedrawCurrentPriceBand() {}
    // The bottom bar's colour (2006) and line-style (2005) buttons: the click state, the kept
    // choice, and opening the pop-up (its choice comes back as WM_USER+1001 / WM_USER+29).
    virtual int32_t BarButtonClickState(int32_t /*id*/) const { return 0; }
    virtual COLORREF BarKeptColour() const { return 0; }
    virtual int32_t BarKeptStyle() const { return 0; }
    virtual void OpenColourPopup() {}
    virtual void OpenLineStylePopup() {}
    // Starts the outside magnifier when it is installed.
    virtual void StartMagnifier() {}

    platform::MessageResult SendParent(uint32_t message, platform::WParam w, platform::LParam l);
    void PostParent(uint32_t message, platform::WParam w, platform::LParam l);

private:
    int32_t AddDrawObjectCommon(int32_t pane, int32_t series, int32_t chartStyle, int32_t scaleMode,
                                const DALLPROP* prop, const DLINEPROPS* lines, int32_t baseLine,
                                int32_t baseValue, const std::string* mainKey);
    int32_t StoreSeries(CDataCell* cell, int32_t kind);
    void DeleteSeries(int32_t id);
    int32_t LeftWidth(int32_t withScale) const { return m_Properties.GetIndexWidth(withScale); }
    int32_t RightWidth() const { return m_Properties.m_nRightIndexWidth; }
};

#pragma GCC visibility pop
