#pragma once
// CExcluDrawObj: the chart window's holder of the derived chart that replaces its panes. It holds
// at most one chart (styles 1005 volume by price, 1006 reverse clock, 1007 point and figure, 1008
// three-line break, 1009 zigzag, 1010 Kagi and 1011 swing in one slot, 1012 Renko) and dispatches
// by style id; every operation given an id outside 1005-1012, or one whose slot is empty, does
// nothing (0, or an empty record).
//
// The holder keeps the canvas values it copies into a chart with its style record (grid style,
// the two grid colours and the three time-strip colours), the price-scale settings of the first
// pane and the rectangle the chart draws into (set by the canvas layout). Making a chart deletes
// the previous one first; Clear and the destructor delete it with its derived series.
//
// Layer: model. Qt-free, built into ChartEngineEx-base.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ChartEngineEx/records/StyleRecords.h"
#include "ChartEngineEx/seams/CSearchData.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

namespace platform::ui {
class DrawingContext;
}

class CDataCell;
class CDerivedChart;
class CDrawObject;
class CMapIntToOb;
class CTimeDataCell;

class CExcluDrawObj {
public:
    CExcluDrawObj();
    CExcluDrawObj(const CExcluDrawObj&) = delete;
    CExcluDrawObj& operator=(const CExcluDrawObj&) = delete;
    virtual ~CExcluDrawObj();

    static bool IsDerivedStyle(int32_t style) { return style >= 1005 && style <= 1012; }

    // Deletes the chart held, then makes the style's chart (none for a style without one).
    void Create(int32_t style);
    void Clear();
    // Whether the style's slot holds a chart (1010 and 1011 share one).
    bool Exists(int32_t style) const;
    // Gives the chart its derived series (owned from then on) and its style id.
    void BindSeries(int32_t style, std::unique_ptr<CDataCell> series);
    // Copies the style record and the canvas values into the chart.
    void SetProperties(int32_t style, const DALLPROP& prop);
    // Copies the canvas values again (after the chart window's colours changed).
    void RefreshOptions(int32_t style);
    // The source's time axis; the point-and-figure and three-line-break charts take the time
    // array and kind only.
    void SetDrawInfo(int32_t style, const int32_t* time, int32_t kind, const int32_t* date,
                     int32_t dateInUse);
    // The time axis the chart's labels and data-window rows read (not owned), as SetDrawInfo
    // hands it over. A live bar that grows the history moves the axis's arrays, so the chart is
    // handed them anew before every drawing, data-window request and rebuild; Clear forgets the
    // axis.
    void BindTimeAxis(int32_t style, const CTimeDataCell* axis);
    void SetPfInfo(int32_t reversal, int32_t boxSize);
    // The volume-by-price chart's overlaid moving averages (1005 only).
    void AddDrawObject(CDrawObject* object);
    void RemoveDrawObject(const CDrawObject* object);
    void CollectPriceObjects(const CMapIntToOb& drawObjects);
    // The volume series of the reverse clock and the volume-by-price chart (not owned).
    void SetSource(int32_t style, CDataCell* volume);
    // The first pane's three item code values and the derived series' main-key value, handed to
    // the chart's price-scale settings as (code 1, code 2, code 3, 0, main key).
    void SetKey(int32_t code1, int32_t code2, int32_t code3, int32_t mainKey);
    // Real-time data: the charts that keep a derived series rebuild it; point and figure and
    // three-line break work from the closes at every drawing and do nothing.
    void RealData(int32_t style);
    int32_t DoDlgProp(int32_t style);
    DALLPROPNPARAM GetAllPropNParam(int32_t style);
    // The data window's rows for pt in the holder's rectangle; the reverse clock also moves its
    // XOR marker in dc (erased at the slot of the previous request, drawn at the new one).
    void GetSearchInfo(int32_t style, CSearchDataList* rows, platform::ui::Point pt,
                       platform::ui::DrawingContext* dc = nullptr);
    // Fills the scale strips and the plot's background, then lets the chart draw itself into
    // the holder's rectangle (clipped to it).
    void Draw(int32_t style, platform::ui::DrawingContext& dc, COLORREF background);

    CDerivedChart* Chart(int32_t style) const;

    int32_t m_nRevClockMark = 0;
    std::array<int32_t, 3> m_nMainKey = {1, 0, 0};
    int32_t m_nKeySet = 0;
    int32_t m_lMainKeyValue = 0;
    int32_t m_nIndicatorOption = 0;
    COLORREF m_clrIndicator1 = 0xC0C0C0;
    COLORREF m_clrIndicator2 = 0x808080;
    COLORREF m_clrTimeBack = 0x501400;
    COLORREF m_clrTimeFrame = 0x501400;
    COLORREF m_clrTimeFont = 0x501400;
    platform::ui::Rect m_rcExclu;
    // The vertical grid x positions of the chart window's time strip at this paint (not owned);
    // the volume-by-price chart draws its vertical grid through them.
    const std::vector<uint32_t>* m_pTimeGridX = nullptr;

private:
    // Hands the chart the bound axis's arrays where they are now.
    void RenewTimeArrays();

    std::unique_ptr<CDerivedChart> m_pChart;
    const CTimeDataCell* m_pTimeAxis = nullptr;
    int32_t m_nStyle = 0;  // the style the chart was made for
};

#pragma GCC visibility pop
