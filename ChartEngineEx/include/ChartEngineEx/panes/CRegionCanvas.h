#pragma once
// CRegionCanvas: one pane of the chart window (the price pane or an indicator pane): its draw
// objects (CDrawObject), its two value scales and its rectangles. The base CTrend carries the
// links every pane gets from the chart window (main time axis, chart options, owning window) and
// the operations the drawing tools place themselves through.
//
// Scales:
// - Each series has a scale mode: 0 starts a right scale group, 1 joins the current one, 2 and
//   3 the same on the left, 4 a scale of its own shown on neither axis. A logarithmic (style 4)
//   or averaged-candle (style 8) series always starts a new group. What the pane's scale
//   members hold after a pass (SetAutoRegionScale) is the range of the last group of each side.
// - Ranges are fixed-point; -2147483648 / 2147483647 mark an unset maximum / minimum, and the
//   getters then fall back to the other side.
// - Series with different divisors share a scale in the finer divisor (MergeMinMax).
// - The price range of candles is rounded to a readable range (GetIndexRoundUnit) and kept one
//   round unit away from the current price.
//
// Draw objects: AddDrawObject copies the template into a new object the pane owns; the map's
// keys are the draw-object ids; walks go in the order objects were added.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/records/StyleRecords.h"
#include "ChartEngineEx/seams/CSearchData.h"
#include "ChartEngineEx/series/CMapIntToOb.h"
#include "ChartEngineEx/tools/CTrendInfo.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

class CDataCell;
class CDrawObject;
struct CPositionArray;
class CRegionCanvas;
namespace platform::ui {
class Bitmap;
class DrawingContext;
}  // namespace platform::ui
class CProperties;
class CTimeDataCell;

// The drawing-tool side of a pane: the links set when the pane is added, and the operations the
// tools place themselves through (a pane answers them from its scales).
class CTrend {
public:
    CTrend() = default;
    CTrend(const CTrend&) = delete;
    CTrend& operator=(const CTrend&) = delete;
    virtual ~CTrend() = default;

    virtual platform::ui::Rect GetRealRegionRect() const { return {0, 0, 1, 1}; }
    virtual platform::ui::Rect GetDrawRegionRect(int32_t /*withTitle*/) const {
        return {0, 0, 1, 1};
    }
    virtual float GetYScale() const { return 0.0f; }
    virtual float GetXScale() const { return 0.0f; }
    virtual int32_t GetLogFlag() const { return 0; }
    virtual int32_t GetMax() const { return 0; }
    virtual int32_t GetMin() const { return 0; }
    virtual int32_t GetLMax() const { return 0; }
    virtual int32_t GetLMin() const { return 0; }
    virtual void GetRegionInfo(float& /*yScale*/, int32_t& /*mask*/, int32_t& /*decimals*/) const {}
    virtual void GetRegionLInfo(float& /*yScale*/, int32_t& /*mask*/, int32_t& /*decimals*/) const {
    }
    virtual int32_t GetMask() const { return 0; }
    virtual int32_t GetReverseUse() const { return 0; }

    CTimeDataCell* m_pMainTimeData = nullptr;  // the chart's main time axis (not owned)
    CProperties* m_pProperties = nullptr;      // the chart window's options (not owned)
    void* m_pCanvas = nullptr;                 // the owning chart window (not owned)

    // Tool holder: the drawing tools of this pane (or of the chart window's own holder, which
    // keeps the kinds that span the whole chart height: 4, 6, 11 and 28). The list owns its
    // records; list order is creation order and drawing order. A list position is the record's
    // address; null is "none". Bodies in tools/model/TrendHolder.cpp.
    using TrendList = std::list<std::unique_ptr<CTrendInfo>>;
    using TrendPos = CTrendInfo*;

    // Appends a record and answers its position.
    TrendPos AppendTrend(std::unique_ptr<CTrendInfo> info);
    // Removes (and deletes) the record at pos; 0 when pos is null or not in this list.
    int32_t RemoveTrend(TrendPos pos);
    void RemoveTrendAll();
    bool HasTrend(TrendPos pos) const;
    int32_t GetTrendCount() const { return static_cast<int32_t>(m_listTrend.size()); }
    const TrendList& GetTrendList() const { return m_listTrend; }
    TrendList& GetTrendList() { return m_listTrend; }

    // --- Conversions and upkeep (tools/model/TrendConvert.cpp). start and end are the first
    // and last visible bar, xScale the pixels per bar; useStored picks the stored rectangle
    // (the chart window's own holder) instead of the pane's real rectangle.
    // The bar under x; 99999999 inside the pane when the layout has none, clamped to start or
    // end left or right of it.
    int32_t GetIndexFromX(int32_t x, int32_t start, int32_t end, float xScale,
                          int32_t useStored) const;
    // The date-time text ("%d%06d") of the bar under x (uniform layout), empty right of the
    // newest bar or left of the oldest. A given rectangle with any nonzero side replaces both.
    std::string GetDateTimeFromX(int32_t x, int32_t start, int32_t end, float xScale,
                                 int32_t useStored, const platform::ui::Rect* rect = nullptr) const;
    // The value row y designates on the right (or left) scale; the multiplier and format value
    // of the pane's region information come back through the outs.
    int32_t GetPriceFromY(int32_t y, int32_t& multiplier, int32_t& format) const;
    int32_t GetLPriceFromY(int32_t y, int32_t& multiplier, int32_t& format) const;
    // The point of a bar and a price stored at `multiplier` (rescaled to the pane's present
    // multiplier, 0 counting as 1).
    platform::ui::Point GetPointFromIndex(int32_t bar, int32_t price, int32_t multiplier,
                                          const platform::ui::Rect& rect, int32_t start,
                                          int32_t end, float xScale) const;
    // The point of a record's point `which` (0-2) located by its date-time text; rewrites that
    // point's bar index with the lookup (-99999999 when none). Missing: (-99999999, -99999999),
    // except a horizontal line, which falls back to its point 1's bar index and price.
    platform::ui::Point GetPointFromDateTime(int32_t which, CTrendInfo& info, int32_t price,
                                             const platform::ui::Rect& rect, int32_t start,
                                             int32_t end, float xScale) const;
    // The screen points of a listed record (by bar index when its text is empty or it is
    // resolved, else by its text); null for a null or foreign position.
    CTrendInfo* GetTrendPoints(TrendPos pos, int32_t start, int32_t end, float xScale,
                               platform::ui::Point& p1, platform::ui::Point& p2,
                               platform::ui::Point& p3, int32_t& kind);
    // The 6 x 6 square around (px, py), right and bottom edges excluded.
    static bool IsNearPoint(int32_t px, int32_t py, int32_t mx, int32_t my);
    // Stores a moved or reshaped tool; 0 for a null position (nothing changes), 1 otherwise
    // (the record is left alone when its points are not on bars).
    int32_t ModifyTrendInfo(TrendPos pos, platform::ui::Point p1, platform::ui::Point p2,
                            platform::ui::Point p3, int32_t kind, int32_t start, int32_t end,
                            float xScale, int32_t useStored);
    // The chart dropped `dropped` bars at its old end: every tool but horizontal lines moves its
    // bar indexes down; a tool whose points 1 and 2 both fall off is removed.
    void ShiftTrendIndex(int32_t dropped);
    // Removes every cross marker bound to the pane; the number removed.
    int32_t RemoveTrendOfRegion(const CRegionCanvas* pane);
    // The rectangle a kind is drawn and hit in: the stored one for the chart-high kinds or when
    // useStored is set, else the pane's real rectangle.
    platform::ui::Rect TrendRect(int32_t kind, int32_t useStored) const;
    // The pane's present value multiplier and format value (0 multiplier counts as 1).
    void TrendValueFormat(int32_t& multiplier, int32_t& format) const;

    // --- Creation, hit tests and handles (tools/model/TrendHit.cpp).
    // Creates a tool from three screen points; its position, or null when its points are not
    // on bars (nothing is kept).
    TrendPos AddTrendInfo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                          int32_t kind, int32_t start, int32_t end, float xScale, int32_t useStored,
                          int32_t showInfo, CRegionCanvas* otherPane, int32_t otherRegion);
    // The tool under (x, y) and its part in *part (-1 nothing, 0 body, 1-3 a point); null when
    // none. The oldest tool wins, except a pitchfork hit only by a tine.
    TrendPos HitTestTrend(int32_t x, int32_t y, int32_t start, int32_t end, float xScale,
                          int32_t* part, int32_t useStored);
    // The pixel distance of (mx, my) to a figure (100: far; a vertical straight segment answers
    // -2147483648 anywhere in its widened box).
    static int32_t GetTrendDistance(int32_t mx, int32_t my, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2, int32_t kind);
    // Toggles a listed tool's selection and draws its handles in XOR; the record, null for a
    // null position (nothing drawn).
    CTrendInfo* ToggleTrendSelect(platform::ui::DrawingContext& dc, TrendPos pos, int32_t start,
                                  int32_t end, float xScale);
    void DrawTrendHandles(platform::ui::DrawingContext& dc, platform::ui::Point p1,
                          platform::ui::Point p2, platform::ui::Point p3, int32_t kind);
    // One handle in XOR: shape 0 small square, 1 large square, 2 box above, 3 as 0 limited by
    // the stored rectangle.
    void DrawHandleMark(platform::ui::DrawingContext& dc, platform::ui::Point at, int32_t shape);

    // --- Drawing (tools/model/TrendDraw*.cpp).
    // Draws one tool by kind in a mode (TrendDrawMode); 0 for a kind outside 1 to 28.
    int32_t DrawTrendByKind(platform::ui::DrawingContext& dc, platform::ui::Point p1,
                            platform::ui::Point p2, platform::ui::Point p3, int32_t kind,
                            int32_t mode, int32_t extra, CTrendInfo* info, CRegionCanvas* otherPane,
                            platform::ui::DrawingContext* second);
    // Draws every listed tool (list order); 0 for an empty list.
    int32_t DrawTrend(platform::ui::DrawingContext& dc, int32_t start, int32_t end, float xScale,
                      COLORREF back, platform::ui::DrawingContext* second);
    // Places a record's points, drops it for good when they cannot be placed, draws it and its
    // handles when selected.
    void DrawTrendOne(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect,
                      CTrendInfo& info, int32_t start, int32_t end, float xScale,
                      platform::ui::DrawingContext* second);
    // The Fibonacci indicator's levels (kind 29): colours and widths of its four levels.
    void DrawFiboLevels(platform::ui::DrawingContext& dc, platform::ui::Point p1,
                        platform::ui::Point p2, int32_t mode, const CTrendInfo& info,
                        const int32_t* colours, const int32_t* widths);
    // The drawing rectangle of pane tools (pane-bitmap coordinates) and the drawing limit.
    platform::ui::Rect TrendDrawRect() const;
    int32_t TrendDrawLimit() const;

    COLORREF m_crTrendBack = 0x00FFFFFF;  // the chart background, set on every tool paint
    COLORREF m_crUpArrow = 0x000000FF;    // the up arrow's fill
    COLORREF m_crDownArrow = 0x00FF0000;  // the down arrow's fill
    // The symbol glyphs (cells of 16 x 14, 5 by 5) and their masks, lent by the window; without
    // them a symbol draws its box.
    const platform::ui::Bitmap* m_pSymbolGlyphs = nullptr;
    const platform::ui::Bitmap* m_pSymbolMasks = nullptr;
    // Whether this holder draws in the stored rectangle (the chart window's own holder).
    int32_t m_bCanvasHolder = 0;
    // Nonzero while a pane's tools are drawn on the window in client coordinates (rubber bands,
    // handles) rather than in the pane bitmap.
    int32_t m_bTrendOnWindow = 0;
    int32_t m_nTrendStart = 0;  // the first visible bar of the last tool paint
    // The canvas-wide current colour, pen width and pen style a new tool takes (shared by every
    // holder of one chart window; null until the window links them).
    COLORREF* m_pCurTrendColor = nullptr;
    int32_t* m_pCurTrendWidth = nullptr;
    int32_t* m_pCurTrendStyle = nullptr;
    // The process-wide text-tool font and colour (null until the window links them).
    CHARTLOGFONT* m_pCurTextFont = nullptr;
    COLORREF* m_pCurTextColor = nullptr;
    // The drawing area of the chart window's own holder and its x scale, set by the layout.
    platform::ui::Rect m_rcTrendStored;
    float m_fTrendStoredXScale = 0.0f;
    CTrendAttribute m_ownAttribute;  // the rubber band of a tool being created
    TrendList m_listTrend;
    void* m_pTrendDialogParent = nullptr;  // parent window of the tool dialogs
};

class CRegionCanvas : public CTrend {
public:
    static constexpr int32_t kUnsetMax = -2147483647 - 1;
    static constexpr int32_t kUnsetMin = 2147483647;

    CRegionCanvas();
    ~CRegionCanvas() override;

    // Geometry.
    void SetRegionRect(const platform::ui::Rect& rect);
    platform::ui::Rect GetRegionRect() const { return m_rcRegion; }
    platform::ui::Rect GetCalcuRegionRect() const;
    platform::ui::Rect GetRealRegionRect() const override { return GetCalcuRegionRect(); }
    platform::ui::Rect GetDrawRegionRect(int32_t withTitle) const override;
    platform::ui::Rect GetDrawLIndexRect() const;
    platform::ui::Rect GetDrawRIndexRect() const;
    void SetScreenPercent(float share) { m_fScreenPercent = share; }
    float GetScreenScale() const { return m_fScreenPercent; }

    // Scale getters of the drawing tools (see the header comment for the fallbacks).
    float GetYScale() const override;
    float GetXScale() const override { return m_fDrawXScale; }
    int32_t GetLogFlag() const override { return m_bLogR; }
    int32_t GetMax() const override;
    int32_t GetMin() const override;
    int32_t GetLMax() const override;
    int32_t GetLMin() const override;
    void GetRegionInfo(float& yScale, int32_t& mask, int32_t& decimals) const override;
    void GetRegionLInfo(float& yScale, int32_t& mask, int32_t& decimals) const override;
    int32_t GetMask() const override;
    int32_t GetReverseUse() const override { return m_bReverseR; }

    // Settings.
    void DisplayTitle(int32_t on) { m_bDisplayTitle = on; }
    void SetShowCloseBtn(int32_t on) { m_bShowCloseBtn = on; }
    void SetIndicatorOpt(int32_t option) { m_nIndicatorOpt = option; }
    // The up/down colouring flag of the pane's price series: set on every series from the
    // first up to (not including) the first that is a volume (kind 1), kind 3 or a price series
    // without four arrays. Asked of the first series only: 2 when there is none or it is of those
    // kinds, else 1 set or 0 not.
    void SetChangeUpDownColor(int32_t value);
    int32_t IsChangeUpDownColor() const;
    void SetIndicatorColor(COLORREF first, COLORREF second);
    void SetMinMaxOpt(int32_t option);
    void GetRegionMainKey(int32_t& kind, int32_t& p1, int32_t& p2, int32_t& multiplier) const;
    // Takes a series' main key text and number as a series is added; the pane's main key is its
    // own (1, 0, 0, 1) and does not follow them.
    void SetRegionMainKey(const std::string& /*key*/, int32_t /*number*/) {}
    void SetJapanRegionReverse(int32_t on);

    // Draw objects.
    int32_t AddDrawObject(const CDrawObject& drawObject);
    void ModifyDrawObject(int32_t key, int32_t scaleMode, CDataCell* dataCell, int32_t chartStyle);
    int32_t RemoveDrawObject(int32_t key);
    void RemoveDrawObjectAll();
    CDrawObject* GetDrawObject(int32_t key) const;
    int32_t GetDataCellIndex(int32_t key) const;
    int32_t IsExistDrawObject(int32_t key) const;
    int32_t GetSizeDrawObject() const;
    int32_t GetFirstDataKind() const;
    int32_t GetDrawObjectIndex(int32_t kind) const;
    const CMapIntToOb& GetDrawObjectMap() const { return m_mapDrawObject; }

    // Where a point of the chart window lies (client coordinates, half-open rectangles).
    int32_t IsInRegion(platform::ui::Point pt) const;
    int32_t PtInRegionRect(platform::ui::Point pt) const { return IsInRegion(pt); }
    // 0 without a close button; else whether pt lies on the button the last paint placed.
    int32_t IsInCloseBtn(platform::ui::Point pt) const;
    // The move handle: the 20 x 20 bottom-left corner of the left scale (0 when moving is off).
    int32_t IsRegionMoveRect(platform::ui::Point pt) const;

    // Hit tests over the calculation rectangle: the key of the first shown series under pt, or
    // -1, walking the keys in ascending order (so the lowest key under the point wins); and the
    // state over all series in insertion order with the keys visited (emptied when nothing is
    // hit).
    int32_t IsSeletedDrawObject(platform::ui::Point pt);
    int32_t IsSeletedDrawObject(std::vector<uint32_t>& keys, platform::ui::Point pt);

    // The candle series (styles 1, 5, 6, 4 and 8, first in insertion order) or null.
    CDrawObject* GetCandleDrawObject() const;
    // pt snapped onto the nearest price of the candles within 20 pixels; unchanged without
    // candles.
    platform::ui::Point TransJapanPoint(platform::ui::Point pt) const;
    // A horizontal pair: p1 and p2 take p3's y, then each is moved into the candle under it (x
    // too when keepX is nonzero). Answers the number of bars covered, 0 without candles.
    int32_t TransJapanPoint3(platform::ui::Point& p1, platform::ui::Point& p2,
                             platform::ui::Point& p3, int32_t unused, int32_t keepX) const;
    // Fits a regression (kinds 17 to 20) or division tool (21, 22) to the candles between p1
    // and p2: their rows move onto the regression line's ends (p3 onto the channel's outer line
    // for 18 to 20) or onto the range's highest (p1) and lowest (p2); with keepX 0 the x values
    // move to the bars' centres. Other kinds, a pane without candles and the volume-proportional
    // layout leave the points alone.
    void TransJapanPoint2(platform::ui::Point& p1, platform::ui::Point& p2, platform::ui::Point& p3,
                          int32_t kind, int32_t keepX) const;
    // Re-fits the prices of a stored regression (17 to 20) or division tool (21, 22) whose
    // points lie on bars bar1 and bar2 (0 the oldest) to the current data, as TransJapanPoint2
    // places them, read back on the right scale: prices[0] and [1] the two ends (or the range's
    // highest and lowest), [2] the channel's outer line. 1 when refitted; 0 (prices unchanged)
    // for other kinds, a pane without candles, the volume-proportional layout or a bar below 0.
    int32_t UpdateTransJapanPoint2(int32_t kind, int32_t bar1, int32_t bar2,
                                   std::array<int32_t, 3>& prices) const;
    // The Fibonacci indicator (data kind 8) and the automatic trend lines (data kind 74) in the
    // pane (panes/model/PaneFibonacci.cpp). DrawFibonacci draws the indicator's levels in the
    // pane bitmap's plot for the visible bars start..end; ActivateFibonacci draws its selection
    // marks in XOR in rect (a second call removes them); IsOnFibonacci tests the pointer in
    // window coordinates; IsSelectedAutoTrendLine tests the pointer against the turning-point
    // markers (index: the array index of the bar under the pointer) and the trend segments.
    int32_t DrawFibonacci(platform::ui::DrawingContext& dc, int32_t start, int32_t end,
                          float xScale, COLORREF back, CDrawObject& object);
    void ActivateFibonacci(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect);
    bool IsOnFibonacci(platform::ui::Point pt);
    bool IsSelectedAutoTrendLine(CDrawObject& object, const platform::ui::Rect& rect,
                                 platform::ui::Point pt, int32_t index);
    // The pane's first draw object of data kind 8, or null.
    CDrawObject* GetFibonacciDrawObject() const;

    // The signal mark of a shown series under pt (candles of style 1 or a plain line with a
    // signal series), walking the keys in ascending order: 1 the lower arrow, 2 the upper, 0 none.
    int32_t IsSignalSeletedDrawObject(platform::ui::Point pt);
    // The data window's rows of every shown series at data position `position` (newest bar
    // first), and the data list's columns (one per value array).
    void GetSearchInfo(int32_t position, platform::ui::Point pt, CSearchDataList* rows);
    void GetSearchInfoList(CSearchDataList* columns);
    // Splits "yyyy/mm/dd hh:mm:ss" into yyyymmdd and hhmmss.
    static void GetDateTime(const std::string& text, long& date, long& time);

    // Scales.
    void InitMinMax(char side);
    void MergeMinMax(char side, int32_t max, int32_t min, int32_t divisor, int32_t decimals,
                     const std::string& unit, int32_t reverse);
    void SetIndexData(int32_t key);
    void SetDrawObject(char side, CMapIntToOb* group);
    void SetAutoRegionScale();
    void SetAutoRegionXScale(float xScale, int32_t start, int32_t count, int32_t timeCount);
    float CalcuIndexScale(int32_t max, int32_t min) const;
    static int32_t CheckExceptJipyo(int32_t kind);
    static int32_t GetIndexRoundUnit(int32_t range);

    int32_t m_bNewsArea = 0;
    platform::ui::Rect m_rcNews;
    int32_t m_bCandleData = 0;
    int32_t m_bShowCurValue = 1;
    int32_t m_bSmallTop = 0;
    int32_t m_bZeroBase = 0;
    int32_t m_bCurPriceHighLight = 0;
    int32_t m_bCurPricePart = 0;
    std::string m_strKey;
    int32_t m_bDisplayTitle = 1;
    int32_t m_bRegionMove = 1;
    int32_t m_bReverseR = 0;
    int32_t m_bReverseL = 0;
    int32_t m_bLogR = 0;
    int32_t m_bLogL = 0;
    platform::ui::Rect m_rcRIndex;
    platform::ui::Rect m_rcLIndex;
    platform::ui::Rect m_rcRegion;
    int32_t m_bIndicatorScaleR = 0;
    int32_t m_lMaxR = kUnsetMax;
    int32_t m_lMinR = kUnsetMin;
    int32_t m_nMinMaxOptR = 1;
    int32_t m_nMaskR = 1;
    std::string m_strUnitR;
    int32_t m_nValidPointR = 0;
    int32_t m_lMaxL = kUnsetMax;
    int32_t m_lMinL = kUnsetMin;
    int32_t m_nMinMaxOptL = 1;
    int32_t m_nMaskL = 1;
    std::string m_strUnitL;
    int32_t m_nValidPointL = 0;
    float m_fYScaleL = 0.0f;
    float m_fYScaleR = 0.0f;
    float m_fDrawXScale = 0.0f;
    int32_t m_nDrawStart = 0;
    int32_t m_nDrawCount = 0;
    std::array<int32_t, 4> m_nMainKey = {1, 0, 0, 1};
    std::string m_strTitle;
    platform::ui::Rect m_rcCloseBtn;
    int32_t m_bShowCloseBtn = 0;
    float m_fScreenPercent = 1.0f;
    int32_t m_nIndicatorOpt = 0;
    COLORREF m_clrIndicator1 = 0x00F0F0F0;
    COLORREF m_clrIndicator2 = 0x00F0F0F0;
    int32_t m_bIndicatorDisp = 1;
    int32_t m_bGridDrawn = 0;
    int32_t m_bScaleSetR = 0;
    int32_t m_bScaleSetL = 0;
    // The buy and sell prices recorded on the series with draw-object id `index`
    // (marks/model/PaneMarks.cpp): 0 when it does not exist, else the series' answer.
    int32_t RegisterBuy(int32_t index, int32_t price);
    int32_t RegisterSell(int32_t index, int32_t price);
    int32_t UnRegisterBuy(int32_t index);
    int32_t UnRegisterSell(int32_t index);
    // Order and position marks (marks/PaneMarks.h): the chart's mark list (not owned; null draws
    // no marks), the extra icons of the last paint, the x of the next icon without a bar and the
    // background the marks were drawn on.
    const CPositionArray* m_pPositionArray = nullptr;
    std::vector<uint32_t> m_arrExtraIcon;
    int32_t m_nNextIconX = -1;
    COLORREF m_crMarkBack = 0;
    // Where the series' titles (the legend along the pane's top) stood at the last paint, in
    // drawing coordinates: one box per text with its colour mark. The marks keep their icons and
    // quantities off them so the legend stays readable.
    std::vector<platform::ui::Rect> m_arrTitleBoxes;
    // The pane's quote box (canvas/CurrentPricePart.h), shown once an owner gave it quote texts:
    // the first text is m_strKey, then the second text, price, state, change, volume and the
    // reference volume.
    std::string m_strCurPriceText2;
    int32_t m_lCurPrice = 0;
    int32_t m_nCurState = 0;
    int32_t m_lCurChange = 0;
    int32_t m_lCurVolume = 0;
    int32_t m_lCurReference = 0;

private:
    // The left scale width L and the right Rw of the options (defaults without options).
    int32_t LeftWidth() const;
    int32_t RightWidth() const;
    int32_t TopMargin() const;
    int32_t BottomMargin() const;
    // Fixes the readable range of a candle series on the right scale (automatic Y scale on).
    void RoundCandleRange(int32_t& hi, int32_t& lo);
    // Replaces the right range with hi and lo of one series (modes 0 and the option-2 overlay).
    void TakeRightRange(int32_t hi, int32_t lo, const CDrawObject& object);

    CMapIntToOb m_mapDrawObject;
};

#pragma GCC visibility pop
