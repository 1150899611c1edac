// The two indicators a pane draws like drawing tools: the Fibonacci indicator (data kind 8), whose
// levels are drawn by the tool holder as kind 29, and the automatic trend lines (data kind 74),
// drawn by tools/AutoTrend.h from the series object's turning-point arrays.

#include <algorithm>
#include <array>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/tools/AutoTrend.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::DrawingContext;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

constexpr int32_t kAutoTrendKind = 74;

// The temporary record of the Fibonacci indicator: point 1 the first visible bar at the range's
// high, point 2 the last visible bar at its low. Range mode 1 (the first parameter) follows the
// visible bars; any other mode spans all of the series.
CTrendInfo FibonacciRecord(const CDrawObject& object, int32_t start, int32_t end, int32_t kind) {
    CTrendInfo info;
    info.kind = kind;
    info.barIndex = {start, end, 0};
    info.price = {0, 0, 0};
    info.showInfo = 1;
    info.valueFormat = 2;
    info.selected = 0;
    info.attribute.width = 1;
    info.attribute.penStyle = 0;
    const CDataCell* cell = object.GetDataCell();
    if (cell == nullptr) {
        info.valueMultiplier = 1;
        return info;
    }
    info.valueMultiplier = cell->m_nMultiplier;
    const int32_t n = cell->GetDataCnt();
    if (cell->m_Param.m_nValue[0] == 1) {
        // The count is cut so that the range never passes the series' slots.
        const int32_t from = std::max(start, 0);
        const int32_t count = std::min(end - from + 1, n - from);
        info.price[0] = cell->GetMax(1, count, from);
        info.price[1] = cell->GetMin(1, count, from);
    } else {
        info.price[0] = cell->GetMax(1, n, 0);
        info.price[1] = cell->GetMin(1, n, 0);
    }
    if (info.price[0] < info.price[1]) {
        // No value in the range (its extremes are the unset marks): every level lies at 0.
        info.price[0] = info.price[1] = 0;
    }
    return info;
}

// Points 1 and 2 of the record in rect; a point placed at (0, 0) takes the other one with it.
void PlaceFibonacci(const CRegionCanvas& pane, const CTrendInfo& info, const Rect& rect,
                    int32_t start, int32_t end, float xScale, Point& p1, Point& p2) {
    p1 = pane.GetPointFromIndex(info.barIndex[0], info.price[0], info.valueMultiplier, rect, start,
                                end, xScale);
    p2 = pane.GetPointFromIndex(info.barIndex[1], info.price[1], info.valueMultiplier, rect, start,
                                end, xScale);
    if (p1 == Point{0, 0}) {
        p2 = {0, 0};
    } else if (p2 == Point{0, 0}) {
        p1 = {0, 0};
    }
}

// The automatic trend's arrays and the series object's placement in the terms of AutoTrend.h:
// k the display factor over the multiplier, lo the drawn minimum, the fourth and fifth parameters
// the newest-only and no-arrows switches, line records 0 (support) and 1 (resistance).
autotrend::Input AutoTrendInput(CDrawObject& object) {
    autotrend::Input in;
    CDataCell* cell = object.GetDataCell();
    if (cell == nullptr || cell->GetDataKind() != kAutoTrendKind || cell->GetDataArrayCnt() < 2) {
        return in;
    }
    in.peaks = cell->GetData()[0];
    in.troughs = cell->GetData()[1];
    in.dataCount = object.GetDataCnt();
    in.feedBlank = object.GetCurFeedBlankCnt();
    in.drawStart = object.GetDrawStartP();
    in.dispCount = object.GetDispCnt();
    in.xScale = object.GetXScale();
    const int32_t mask = object.GetMask();
    in.ratio = mask != 0 ? static_cast<double>(object.GetMinMaxMask()) / mask : 0.0;
    in.lo = object.GetMinDraw();
    in.yScale = object.GetYScale();
    in.reverse = object.GetUpsideDown();
    in.newestOnly = cell->m_Param.m_nValue[3];
    in.noArrows = cell->m_Param.m_nValue[4];
    const DLINEPROPS* lines = object.GetLineProps();
    in.support = lines->m_Line[0].m_crLine;
    in.supportWidth = lines->m_Line[0].m_nThickness;
    in.resistance = lines->m_Line[1].m_crLine;
    in.resistanceWidth = lines->m_Line[1].m_nThickness;
    return in;
}

}  // namespace

// CDrawObject ----------------------------------------------------------------------------------

int32_t CDrawObject::DrawAutoTrendLine(const Rect& rect, DrawingContext* dc, CDataCell* price,
                                       int32_t, int32_t) {
    m_nAutoTrend = {-1, -1, -1, -1};
    if (dc == nullptr) {
        return 0;
    }
    const autotrend::Input in = AutoTrendInput(*this);
    autotrend::Prices prices;
    if (price != nullptr) {
        prices = autotrend::PricesOf(price->GetData(), price->GetDataArrayCnt());
    }
    return autotrend::DrawAutoTrend(*dc, rect, in, prices, &m_nAutoTrend);
}

void CDrawObject::DrawActivateAutoTrendLine(const Rect& rect, DrawingContext* dc) {
    if (dc != nullptr) {
        autotrend::DrawActivateAutoTrend(*dc, rect, AutoTrendInput(*this));
    }
}

int32_t CDrawObject::IsSelectedAutoTrendLine(const Rect& rect, Point pt, int32_t index) {
    return autotrend::IsSelectedAutoTrend(rect, AutoTrendInput(*this), pt, index);
}

// CRegionCanvas --------------------------------------------------------------------------------

CDrawObject* CRegionCanvas::GetFibonacciDrawObject() const {
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        CDrawObject* object = GetDrawObject(key);
        if (object != nullptr && object->GetDataKind() == CDataCell::kFibonacci) {
            return object;
        }
    }
    return nullptr;
}

int32_t CRegionCanvas::DrawFibonacci(DrawingContext& dc, int32_t start, int32_t end, float xScale,
                                     COLORREF back, CDrawObject& object) {
    m_crTrendBack = back;
    const CTrendInfo info = FibonacciRecord(object, start, end, trendkind::kFiboLevels);
    // The level colours and widths: the first two values of each of the five level entries.
    std::array<int32_t, 5> colours{};
    std::array<int32_t, 5> widths{};
    const DLINEPROPS* lines = object.GetLineProps();
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = static_cast<int32_t>(lines->m_Line[i].m_crLine);
        widths[i] = lines->m_Line[i].m_nThickness;
    }
    const Rect rect = GetDrawRegionRect(1);
    Point p1, p2;
    PlaceFibonacci(*this, info, rect, start, end, xScale, p1, p2);
    DrawFiboLevels(dc, p1, p2, 0, info, colours.data(), widths.data());
    return 1;
}

void CRegionCanvas::ActivateFibonacci(DrawingContext& dc, const Rect& rect) {
    CDrawObject* object = GetFibonacciDrawObject();
    if (object == nullptr) {
        return;
    }
    const int32_t start = m_nDrawStart;
    const int32_t end = m_nDrawStart + m_nDrawCount - 1;
    const CTrendInfo info = FibonacciRecord(*object, start, end, trendkind::kFiboRetracement);
    Point p1, p2;
    PlaceFibonacci(*this, info, rect, start, end, m_fDrawXScale, p1, p2);
    const int32_t y = (p1.y + p2.y) / 2;
    const int32_t step = autotrend::FibonacciMarkStep(m_fDrawXScale);
    // The bars the series holds: its front-to-back index range on the time axis.
    const int32_t timeCount = object->GetTimeDataCnt();
    const int32_t first = timeCount - object->GetFrontIndex() - 1;
    const int32_t last = timeCount - object->GetBackIndex() - 1;
    platform::ui::ScopedDrawingState state(dc);
    constexpr COLORREF kGrey = 0x00C8C8C8;
    dc.setRasterOp(platform::ui::RasterOp::XorPen);
    platform::ui::ScopedPen pen(dc, platform::ui::Pen::solid(kGrey));
    platform::ui::ScopedBrush brush(dc, platform::ui::Brush::solid(kGrey));
    for (int32_t bar = start; bar <= end; bar += step) {
        if (bar < first || bar > last) {
            continue;
        }
        const Point at = GetPointFromIndex(bar, 0, 1, rect, start, end, m_fDrawXScale);
        if (at.x == 99999999) {
            break;  // variable bar widths without their edges: no marks
        }
        dc.rectangle({at.x - 3, y - 3, at.x + 3, y + 3});
    }
    dc.setRasterOp(platform::ui::RasterOp::CopyPen);
}

bool CRegionCanvas::IsOnFibonacci(Point pt) {
    CDrawObject* object = GetFibonacciDrawObject();
    if (object == nullptr) {
        return false;
    }
    const int32_t start = m_nDrawStart;
    const int32_t end = m_nDrawStart + m_nDrawCount - 1;
    const CTrendInfo info = FibonacciRecord(*object, start, end, trendkind::kFiboRetracement);
    Point p1, p2;
    PlaceFibonacci(*this, info, GetCalcuRegionRect(), start, end, m_fDrawXScale, p1, p2);
    return IsNearPoint(p1.x, p1.y, pt.x, pt.y) || IsNearPoint(p2.x, p2.y, pt.x, pt.y) ||
           GetTrendDistance(pt.x, pt.y, p1.x, p1.y, p2.x, p2.y, trendkind::kFiboRetracement) < 5;
}

bool CRegionCanvas::IsSelectedAutoTrendLine(CDrawObject& object, const Rect& rect, Point pt,
                                            int32_t index) {
    if (object.IsSelectedAutoTrendLine(rect, pt, index) != 0) {
        return true;
    }
    const autotrend::Input in = AutoTrendInput(object);
    if (in.peaks == nullptr || in.troughs == nullptr || in.xScale == 0.0f) {
        return false;
    }
    std::vector<autotrend::TrendSegment> segments;
    if (in.newestOnly != 0) {
        // Only the newest support and resistance lines are drawn: the pair of turning points of
        // each the last drawing kept.
        const std::array<int32_t, 4>& kept = object.m_nAutoTrend;
        autotrend::TrendSegment segment;
        if (autotrend::SegmentBetween(rect, in, in.troughs, kept[0], kept[1], segment)) {
            segments.push_back(segment);
        }
        if (autotrend::SegmentBetween(rect, in, in.peaks, kept[2], kept[3], segment)) {
            segments.push_back(segment);
        }
    } else {
        segments = autotrend::TrendSegments(rect, in);
    }
    for (const autotrend::TrendSegment& s : segments) {
        if (GetTrendDistance(pt.x, pt.y, s.from.x, s.from.y, s.to.x, s.to.y, trendkind::kLine) <
            5) {
            return true;
        }
    }
    return false;
}
