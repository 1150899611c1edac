#pragma once
// The Kagi and swing chart (1010, 1011), the zigzag chart (1009), the point-and-figure chart
// (1007) and the three-line-break chart (1008): each draws its own frame, price scales, marks,
// time strip and title (DerivedFrame.h) from its derived series and answers the data window from
// the same walk it draws.
//
// Layer: model. Qt-free, built into ChartEngineEx-base.

#include <string>
#include <vector>

#include "ChartEngineEx/derived/CDerivedChart.h"

#pragma GCC visibility push(default)

// Kagi (1010) and swing (1011): turning points joined by steps, each step as wide as the
// others. The Kagi line changes colour where a move passes the extreme two points back and marks
// the middle of every stroke; the swing line is drawn in the up colour alone.
class CKakiSwing final : public CDerivedChart {
public:
    void ChangeData() override;
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // Rows of the first turning point at or right of pt.x; always 0.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    int32_t DoDlgProp() override;
    bool IsSwing() const;
    // "KAKIチャート ( 値幅: P1 )" or "SWINGチャート ( 値幅: P1 )".
    std::string Title() const;
};

// Zigzag (1009): a line through the turning points, each leg as wide as its share of the path's
// price length.
class CZigZag final : public CDerivedChart {
public:
    void ChangeData() override;
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // Rows of the turning point nearest pt.x; always 0.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    int32_t DoDlgProp() override;
    // "ジグザグ ( 転換率 : 5.00% )".
    std::string Title() const;
};

// Point and figure (1007): columns of X (rising) and O (falling) boxes worked out from the
// source's closes at every drawing (derived::PointFigureColumns); it ignores real-time data.
class CPf final : public CDerivedChart {
public:
    void SetPfInfo(int32_t reversal, int32_t boxSize);
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // Rows of the column under pt; the column's newest slot, -1 when none, 0 without data.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    // Sets P1 to the reversal and P2 to 0 (automatic box) before copying.
    DALLPROPNPARAM GetAllPropNParam() override;
    int32_t DoDlgProp() override;

    int32_t m_nBox = 0;         // the box size of the last drawing
    int32_t m_nColumnCnt = 50;  // the column widths of the last drawing (at least 50)
    int32_t m_nBoxSize = 0;     // the setting; 0 = automatic
    int32_t m_nReversal = 3;
};

// Three-line break (1008): rising lines framed and falling lines filled, one line per slot of
// a fixed count of slots (derived::ThreeLineBreak); it ignores real-time data.
class CSamsun final : public CDerivedChart {
public:
    // Draws the lines; always 0 (as the holder ignores it).
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // Rows of the line under pt: the slot that completed it, -1 when none.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    int32_t DoDlgProp() override;

    int32_t m_nLineSlots = 120;
    int32_t m_nSlotWidth = 0;
};

// Reverse clock (1006): the moving average of the close (up) against that of the volume
// (across), one point per bar from the oldest to the newest, the pen changing with the month
// (the minute for intraday bars), START and END at the ends. The data window maps the cursor's
// x to a bar and marks its point with an XOR triangle.
class CRevClock final : public CDerivedChart {
public:
    void SetVolumeCell(CDataCell* volume) { m_pVolumeCell = volume; }
    void ChangeData() override;
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // The bar under pt.x (the plot's left edge the oldest, its right edge the newest, held to
    // the ends): rows "日付" (only into an empty list), "株価移動平均" and "出来高移動平均";
    // the slot, -1 for an empty series.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    // Toggles the XOR marker at the slot's point: 1 drawn, 0 not (flat averages, no slot).
    int32_t DrawSearchMark(platform::ui::DrawingContext* dc, platform::ui::Rect rc, int32_t slot);
    int32_t DoDlgProp() override;

    // The six pens the curve takes in turn as the month changes.
    static constexpr COLORREF kMonthPens[6] = {0x004080, 0x0000FF, 0x00FF00,
                                               0xFF0000, 0xFF0080, 0xFF00FF};

    int32_t m_nSelIndex = 0;
    CDataCell* m_pVolumeCell = nullptr;  // not owned
    int32_t m_nMaMultiplier = 0;
};

class CDrawObject;
class CMapIntToOb;

// Volume by price (1005): the price range cut into P1 equal bands, each with a bar of its share
// of the volume, over the close line or candlesticks (P2 = 1) and the moving averages it
// overlays (P3 = 1); under it the volume of every bar.
class CMeamul final : public CDerivedChart {
public:
    // The overlay list holds at most this many moving averages; more are not added.
    static constexpr int32_t kMaxPriceObj = 10;

    void SetVolumeCell(CDataCell* volume) { m_pVolumeCell = volume; }
    void ChangeData() override;
    // Draws both areas; always 1.
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // Rows of the band under pt (its bounds and its share) from the last drawing; always 0.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    int32_t DoDlgProp() override;

    // The overlaid moving averages (not owned): added at the end while there is room, the first
    // equal entry removed, or collected from a pane's draw objects (kind 2 from series 0).
    bool AddDrawObject(CDrawObject* object);
    void RemoveDrawObject(const CDrawObject* object);
    void CollectPriceObjects(const CMapIntToOb& drawObjects);
    int32_t PriceObjectCount() const { return m_nPriceObjCnt; }

    // The band label: "30.00% (1,234)" with the volume text cut before the unit "株".
    std::string BandLabel(int32_t share, int32_t volume) const;
    // The bands the series holds: P1, held to the most the band calculation makes.
    int32_t BandCount() const;
    // The 3D side of a volume bar: each of red, green and blue halved; 0x7F7F7F for a
    // near-black colour.
    static COLORREF SideColour(COLORREF colour);
    // Draws one volume bar: the front face and, with the flag, its 3D side.
    static void DrawBar3D(platform::ui::DrawingContext& dc, platform::ui::Rect bar, COLORREF colour,
                          int32_t threeD);

    // A candle of x0..x1: its body's left and right, the wick's x and its width (1 up to 10
    // pixels, 3 above, 5 above 30).
    struct CandleShape {
        int32_t left = 0, right = 0, wick = 1, x = 0;
    };
    static CandleShape ShapeCandle(int32_t x0, int32_t x1);
    // A wick of width strokes about x from yFrom to yTo.
    static void DrawWick(int32_t x, int32_t yFrom, int32_t yTo, int32_t width,
                         platform::ui::DrawingContext& dc);
    // The mark of the highest high (low 0) or lowest low (low 1) at x, y: "price(date)" 5 pixels
    // right of x, or ending at x when it would pass area's right edge; over the high, under the
    // low.
    void DrawExtremeMark(platform::ui::DrawingContext& dc, platform::ui::Rect area, int32_t x,
                         int32_t y, const std::string& price, const std::string& date, int32_t low,
                         COLORREF colour);
    // The vertical grid x positions of the time strip (not owned; null: none), drawn through the
    // price area and passed to the volume scale when the chart's vertical grid is on.
    void SetGridX(const std::vector<uint32_t>* gridX) { m_pGridX = gridX; }

    int32_t m_lRangeMax = 0;
    int32_t m_lRangeMin = 0;
    int32_t m_lRange = 0;
    float m_fYScale = 0.0f;
    std::array<CDrawObject*, kMaxPriceObj> m_arPriceObj{};
    int32_t m_nPriceObjCnt = 0;
    int32_t m_nPriceMultiplier = 1;
    platform::ui::Rect m_rcPrice;
    platform::ui::Rect m_rcVolume;
    platform::ui::Rect m_rcVolumeScale;
    CDataCell* m_pVolumeCell = nullptr;  // not owned
    COLORREF m_clrCandleUp = 0;
    COLORREF m_clrCandleDown = 0;
    const std::vector<uint32_t>* m_pGridX = nullptr;
    // The price-scale text colour of the band scale.
    COLORREF m_clrScaleText = 0x282828;

private:
    int32_t PriceY(int64_t price) const;
    void DrawBandScale(platform::ui::DrawingContext& dc);
    void DrawBandBars(platform::ui::DrawingContext& dc);
    void DrawCloseLine(platform::ui::DrawingContext& dc, CDataCell& series, const DLINEPROP& line);
    void DrawCandles(platform::ui::DrawingContext& dc);
    void DrawLegend(platform::ui::DrawingContext& dc, const DLINEPROPS& lines,
                    platform::ui::Point& position);
    void DrawVolumeArea(platform::ui::DrawingContext& dc);
};

#pragma GCC visibility pop
