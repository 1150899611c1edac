// The drawing tools' point conversions (pixels, bar indexes, prices and date-time texts) and the
// upkeep of a holder's tool list when bars leave the chart or a pane goes.

#include <cinttypes>
#include <cstdio>

#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartEngineEx/tools/TrendFile.h"

using platform::ui::Point;
using platform::ui::Rect;

namespace {
// Returned by GetPointFromDateTime for a point whose time names no bar, so both coordinates carry
// the mark.
constexpr Point kMissingPoint{kNoBarIndex, kNoBarIndex};

// The bar layout of the chart when it has individual bar widths (volume-proportional styles).
void ApplyEquiLayout(CLocationUtil& util, const CProperties* properties) {
    // Without individual widths the util keeps the layout it was constructed with.
    if (properties == nullptr || properties->m_bEquiVolume == 0)
        return;
    const CTimeDataCell* time = properties->m_pMainTimeData;
    if (time == nullptr) {
        util.SetEquiVolInfo(0, 0, 1, nullptr, nullptr);
        return;
    }
    util.SetEquiVolInfo(time->GetDataCnt(), time->GetFeedBlankCnt(), 1,
                        const_cast<int32_t*>(time->GetEquiRight()),
                        const_cast<int32_t*>(time->GetEquiLeft()));
}

// Counts whole bars from the left edge: x 130, left 100, scale 7.5 and start 10 give 4 + 10 = 14.
// The cast cuts toward zero, so an x less than one bar left of the edge still gives start.
int32_t UniformIndex(int32_t x, const Rect& rect, int32_t start, float xScale) {
    if (xScale == 0.0f)
        return start;
    const float bars = static_cast<float>(x - rect.left) / xScale;
    // A float outside the int32_t range must not be cast. The limit of 2.0e9 also leaves 147483647
    // for adding start.
    if (bars > 2.0e9f || bars < -2.0e9f)
        return CLocationUtil::kNoLayout;
    return static_cast<int32_t>(bars) + start;
}
}  // namespace

// Kinds drawn at canvas level use the stored rectangle even when useStored is 0, because they are
// not tied to one pane's region.
Rect CTrend::TrendRect(int32_t kind, int32_t useStored) const {
    if (useStored != 0 || trendkind::IsCanvasLevelKind(kind))
        return m_rcTrendStored;
    return GetRealRegionRect();
}

void CTrend::TrendValueFormat(int32_t& multiplier, int32_t& format) const {
    // GetRegionInfo also delivers a vertical scale, which is dropped here. The presets 1 and 0
    // stand if it sets nothing.
    float yScale = 0.0f;
    multiplier = 1;
    format = 0;
    GetRegionInfo(yScale, multiplier, format);
}

int32_t CTrend::GetIndexFromX(int32_t x, int32_t start, int32_t end, float xScale,
                              int32_t useStored) const {
    const Rect rect = useStored != 0 ? m_rcTrendStored : GetRealRegionRect();
    int32_t index = CLocationUtil::kNoLayout;
    if (m_pProperties != nullptr && m_pProperties->m_bEquiVolume != 0) {
        CLocationUtil util(rect);
        ApplyEquiLayout(util, m_pProperties);
        index = xScale == 0.0f ? 0 : util.XToIndex(x, start, end, xScale);
    } else {
        index = UniformIndex(x, rect, start, xScale);
    }
    // With no index from the layout, an x at or past the right edge becomes end and one before the
    // left edge becomes start. Inside the rectangle kNoLayout itself is returned, so callers must
    // expect it.
    if (index == CLocationUtil::kNoLayout) {
        if (x >= rect.right)
            return end;
        if (x < rect.left)
            return start;
    }
    return index;
}

// Gives the text of the bar under x, or an empty text when x falls on no bar or there is no time
// data. It uses equal bar widths even when the chart has individual ones, as does
// GetPointFromDateTime on the way back.
std::string CTrend::GetDateTimeFromX(int32_t x, int32_t start, int32_t end, float xScale,
                                     int32_t useStored, const Rect* given) const {
    (void)end;
    Rect rect = useStored != 0 ? m_rcTrendStored : GetRealRegionRect();
    // A given rectangle of four zeros counts as not given.
    if (given != nullptr &&
        (given->left != 0 || given->top != 0 || given->right != 0 || given->bottom != 0)) {
        rect = *given;
    }
    const CTimeDataCell* time = m_pMainTimeData;
    if (time == nullptr && m_pProperties != nullptr)
        time = m_pProperties->m_pMainTimeData;
    if (time == nullptr)
        return {};
    const int32_t index = UniformIndex(x, rect, start, xScale);
    const int32_t count = time->GetDataCnt();
    if (index < 0 || index >= count)
        return {};
    // Bar indexes run from the oldest bar, slots from the newest: with 120 slots, bar 0 is slot
    // 119.
    const int32_t slot = count - 1 - index;
    const int32_t* times = time->GetTimeData();
    const int32_t* dates = time->GetDateData();
    if (times == nullptr)
        return {};
    char text[48];
    if (dates != nullptr && time->IsDateDataUse() != 0) {
        // The time is padded to six digits so that texts keep one length: date 20010203 and time
        // 93000 give "20010203093000". Without dates the time value takes the place of the day and
        // six zeros follow.
        std::snprintf(text, sizeof text, "%d%06d", dates[slot], times[slot]);
    } else {
        std::snprintf(text, sizeof text, "%d000000", times[slot]);
    }
    return text;
}

int32_t CTrend::GetPriceFromY(int32_t y, int32_t& multiplier, int32_t& format) const {
    float yScale = 0.0f;
    multiplier = 1;
    format = 0;
    GetRegionInfo(yScale, multiplier, format);
    const CLocationUtil util(GetRealRegionRect());
    return util.YToValue(y, GetMax(), GetMin(), GetYScale(), GetLogFlag(), GetReverseUse());
}

int32_t CTrend::GetLPriceFromY(int32_t y, int32_t& multiplier, int32_t& format) const {
    float yScale = 0.0f;
    multiplier = 1;
    format = 0;
    GetRegionLInfo(yScale, multiplier, format);
    const CLocationUtil util(GetRealRegionRect());
    // The left scale has its own maximum, minimum and vertical scale, but shares the log and
    // reverse flags with the right one.
    return util.YToValue(y, GetLMax(), GetLMin(), yScale, GetLogFlag(), GetReverseUse());
}

Point CTrend::GetPointFromIndex(int32_t bar, int32_t price, int32_t multiplier, const Rect& rect,
                                int32_t start, int32_t end, float xScale) const {
    int32_t present = 1;
    int32_t format = 0;
    TrendValueFormat(present, format);
    // A multiplier of 0 counts as 1, which avoids a division by zero. A price of 12345 stored at
    // 100 becomes 123450 on a pane whose multiplier is 1000.
    const int32_t from = multiplier == 0 ? 1 : multiplier;
    const int32_t to = present == 0 ? 1 : present;
    // The stored price is rescaled to the pane's present multiplier before it becomes a row.
    const double scaled = static_cast<double>(price) * to / from;
    // Casting a double outside the int32_t range is undefined, so the value is held to the limits
    // first.
    int32_t value = scaled > 2147483647.0    ? 2147483647
                    : scaled < -2147483648.0 ? (-2147483647 - 1)
                                             : static_cast<int32_t>(scaled);
    const int32_t log = GetLogFlag();
    if (log != 0 && value < 1)
        value = 1;  // no logarithm at or below 0
    CLocationUtil util(rect);
    ApplyEquiLayout(util, m_pProperties);
    const int32_t x = util.IndexToX(bar, start, end, xScale);
    const int32_t y = util.ValueToY(value, GetMax(), GetMin(), GetYScale(), log, GetReverseUse());
    return {x, y};
}

// Finds the bar again from the point's saved time instead of trusting its old index, which may
// have moved with the data. It also writes the index found, or kNoBarIndex, back into info, so
// drawing a tool can change its record.
Point CTrend::GetPointFromDateTime(int32_t which, CTrendInfo& info, int32_t price, const Rect& rect,
                                   int32_t start, int32_t end, float xScale) const {
    const int32_t bar = GetIndexFromTimeData(which, &info, m_pProperties, nullptr, nullptr, 0, -1);
    if (bar >= 0) {
        info.barIndex[static_cast<size_t>(which)] = bar;
        int32_t present = 1;
        int32_t format = 0;
        TrendValueFormat(present, format);
        const int32_t from = info.valueMultiplier == 0 ? 1 : info.valueMultiplier;
        const int32_t to = present == 0 ? 1 : present;
        const double scaled = static_cast<double>(price) * to / from;
        int32_t value = scaled > 2147483647.0    ? 2147483647
                        : scaled < -2147483648.0 ? (-2147483647 - 1)
                                                 : static_cast<int32_t>(scaled);
        if (GetLogFlag() != 0 && value < 1)
            value = 1;
        // Placed by text, x always comes from the uniform layout.
        const CLocationUtil util(rect);
        return {
            util.IndexToX(bar, start, end, xScale),
            util.ValueToY(value, GetMax(), GetMin(), GetYScale(), GetLogFlag(), GetReverseUse())};
    }
    if (info.kind == trendkind::kHorizontal) {
        // A horizontal line never goes missing: a point whose time names no bar (one drawn
        // right of the newest bar, in the blank bars) keeps its own bar index and price, so the
        // line stays at the row it was drawn at.
        const auto slot = static_cast<size_t>(which);
        return GetPointFromIndex(info.barIndex[slot], info.price[slot], info.valueMultiplier, rect,
                                 start, end, xScale);
    }
    info.barIndex[static_cast<size_t>(which)] = kNoBarIndex;
    return kMissingPoint;
}

// Works out the three pixel points of a tool. A null position or one not in this holder returns
// null and leaves the points and kind unset.
CTrendInfo* CTrend::GetTrendPoints(TrendPos pos, int32_t start, int32_t end, float xScale,
                                   Point& p1, Point& p2, Point& p3, int32_t& kind) {
    if (pos == nullptr || !HasTrend(pos))
        return nullptr;
    CTrendInfo& info = *pos;
    kind = info.kind;
    const Rect rect = TrendRect(info.kind, m_bCanvasHolder);
    Point* out[3] = {&p1, &p2, &p3};
    for (size_t i = 0; i < 3; ++i) {
        // Decided for each point alone: one without a text, or any point of a tool marked
        // indexResolved, is placed by bar index, the others by their saved time.
        if (info.dateTime[i].empty() || info.indexResolved != 0) {
            *out[i] = GetPointFromIndex(info.barIndex[i], info.price[i], info.valueMultiplier, rect,
                                        start, end, xScale);
        } else {
            *out[i] = GetPointFromDateTime(static_cast<int32_t>(i), info, info.price[i], rect,
                                           start, end, xScale);
        }
    }
    return &info;
}

bool CTrend::IsNearPoint(int32_t px, int32_t py, int32_t mx, int32_t my) {
    // The box is half open: around px 100 it takes mx from 97 to 102, and 103 is already outside.
    return mx >= px - 3 && mx < px + 3 && my >= py - 3 && my < py + 3;
}

// Reads index, price and text of all three points into locals before touching the tool, so a
// refused move leaves it exactly as it was. A refusal still returns 1; 0 is returned only for a
// null or foreign position.
int32_t CTrend::ModifyTrendInfo(TrendPos pos, Point p1, Point p2, Point p3, int32_t kind,
                                int32_t start, int32_t end, float xScale, int32_t useStored) {
    // A null or foreign position changes nothing.
    if (pos == nullptr || !HasTrend(pos))
        return 0;
    const Point points[3] = {p1, p2, p3};
    std::array<int32_t, 3> bars{};
    std::array<int32_t, 3> prices{};
    std::array<std::string, 3> texts;
    int32_t multiplier = 1;
    int32_t format = 0;
    for (size_t i = 0; i < 3; ++i) {
        bars[i] = GetIndexFromX(points[i].x, start, end, xScale, useStored);
        prices[i] = GetPriceFromY(points[i].y, multiplier, format);
        texts[i] = GetDateTimeFromX(points[i].x, start, end, xScale, useStored);
    }
    // A horizontal line needs only its row: it may lie right of the newest bar.
    if (kind != trendkind::kHorizontal &&
        (bars[0] < 0 || bars[1] < 0 || !IsTrendDateTimeSet(texts[0]) ||
         !IsTrendDateTimeSet(texts[1]))) {
        return 1;
    }
    // A pitchfork also needs a time for its third point, except when that point's index is
    // negative.
    if (kind == trendkind::kPitchfork && bars[2] >= 0 && !IsTrendDateTimeSet(texts[2]))
        return 1;
    CTrendInfo& info = *pos;
    info.barIndex = bars;
    info.price = prices;
    info.kind = kind;
    info.selected = 1;
    info.valueMultiplier = multiplier;
    info.valueFormat = format;
    const CTimeDataCell* time = m_pProperties != nullptr ? m_pProperties->m_pMainTimeData : nullptr;
    if (time != nullptr)
        info.timeKind = time->GetTimeKind();
    info.dateTime[0] = texts[0];
    info.dateTime[1] = texts[1];
    // Other kinds keep their earlier third text, although the third index and price were
    // overwritten above.
    if (kind == trendkind::kPitchfork)
        info.dateTime[2] = texts[2];
    return 1;
}

// Moves the tools along after the oldest bars were dropped. With 10 dropped, bars 4 and 15 become
// -6 and 5 and the tool stays; bars 4 and 8 become -6 and -2 and it is erased. The third point has
// no say. Horizontal lines are skipped, as they need just their row.
void CTrend::ShiftTrendIndex(int32_t dropped) {
    for (auto it = m_listTrend.begin(); it != m_listTrend.end();) {
        CTrendInfo& info = **it;
        if (info.kind == trendkind::kHorizontal) {
            ++it;
            continue;
        }
        for (int32_t& bar : info.barIndex) {
            // The mark for a missing bar is no position and must not be shifted, or later tests
            // would no longer recognise it.
            if (bar != kNoBarIndex)
                bar -= dropped;
        }
        if (info.barIndex[0] < 0 && info.barIndex[1] < 0) {
            it = m_listTrend.erase(it);
        } else {
            ++it;
        }
    }
}

int32_t CTrend::RemoveTrendOfRegion(const CRegionCanvas* pane) {
    // Every tool bound to the pane goes, not only the first: a second one would keep the freed
    // pane's address.
    int32_t removed = 0;
    if (pane == nullptr)
        return 0;
    for (auto it = m_listTrend.begin(); it != m_listTrend.end();) {
        if ((*it)->otherPane == pane) {
            // Erasing frees the tool and returns the next position, so the iterator is not
            // advanced as well.
            it = m_listTrend.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}
