// Creating a drawing tool from screen points, finding the tool under the pointer and drawing
// the selection handles.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "TrendDrawSupport.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::Point;
using platform::ui::Rect;

namespace {
// Stands for "not near" and only has to be at least 5, since HitTestTrend takes a distance below 5
// as a hit.
constexpr int32_t kFar = 100;
// The smallest int32_t, spelled as a difference because 2147483648 does not fit an int literal.
// Being below 5, it counts as a hit in HitTestTrend.
constexpr int32_t kVerticalSegment = -2147483647 - 1;

// Gives the distance in whole pixels from the pointer to the line through both ends, but only
// inside the segment's bounding box; outside it the answer is kFar, however close the line is.
int32_t SegmentDistance(int32_t mx, int32_t my, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t left = std::min(x1, x2);
    int32_t right = std::max(x1, x2);
    int32_t top = std::min(y1, y2);
    int32_t bottom = std::max(y1, y2);
    // A flat or steep segment has almost no box, so a side under 3 pixels grows by 2 each way. For
    // (0,10) to (50,10) the rows 8 to 12 count.
    if (right - left < 3) {
        left -= 2;
        right += 2;
    }
    if (bottom - top < 3) {
        top -= 2;
        bottom += 2;
    }
    if (mx < left || mx > right || my < top || my > bottom)
        return kFar;
    // A vertical segment has no slope: every point of its widened box counts as near, without
    // dividing by zero.
    if (x1 == x2)
        return kVerticalSegment;
    const float m = static_cast<float>(y2 - y1) / static_cast<float>(x2 - x1);
    const float b = static_cast<float>(y1) - static_cast<float>(x1) * m;
    const float fx = static_cast<float>(mx);
    const float fy = static_cast<float>(my);
    // t is the x of the perpendicular's foot on y = m * x + b. For (0,0) to (40,40) and the
    // pointer at (20,24), t = (24 + 20) / 2 = 22, so dx = -2, dy = 2, and the root 2.83 is cut to
    // 2.
    const float t = (m * fy + fx - b * m) / (m * m + 1.0f);
    const float dx = fx - t;
    const float dy = fy - (m * t + b);
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

bool StrictlyNear(int32_t value, int32_t line) {
    // At most one pixel to either side, tighter than the limit of 5 used for distances.
    return std::abs(value - line) < 2;
}
}  // namespace

// The scale differs by kind: some give a true pixel distance, others only 4 or 0 for a hit and
// kFar for a miss. Callers should do no more than compare the result with their limit.
int32_t CTrend::GetTrendDistance(int32_t mx, int32_t my, int32_t x1, int32_t y1, int32_t x2,
                                 int32_t y2, int32_t kind) {
    const int32_t left = std::min(x1, x2);
    const int32_t right = std::max(x1, x2);
    const int32_t top = std::min(y1, y2);
    const int32_t bottom = std::max(y1, y2);
    const bool inColumn = mx >= left - 2 && mx <= right + 2;
    switch (kind) {
        case trendkind::kFourDivision: {
            if (!inColumn)
                return kFar;
            // The first quarter is rounded down as an integer, while the other two are cut from
            // the float. From 100 to 110 the lines are 100, 102, 105, 107 and 110.
            const int32_t q = (bottom - top) / 4;
            const float qf = static_cast<float>(bottom - top) / 4.0f;
            const int32_t lines[5] = {top, bottom, top + q, top + static_cast<int32_t>(qf * 2),
                                      top + static_cast<int32_t>(qf * 3)};
            for (const int32_t line : lines) {
                if (StrictlyNear(my, line))
                    return 4;
            }
            return kFar;
        }
        case trendkind::kThreeDivision: {
            if (!inColumn)
                return kFar;
            // The lower third is measured up from the bottom, and the middle row counts as well.
            // From 100 to 110 the rows are 100, 103, 105, 107 and 110.
            const int32_t t = (bottom - top) / 3;
            const int32_t lines[5] = {top, bottom, top + t, bottom - t, (top + bottom) / 2};
            for (const int32_t line : lines) {
                if (StrictlyNear(my, line))
                    return 4;
            }
            return kFar;
        }
        case trendkind::kIchimokuSpan:
            if (!inColumn)
                return kFar;
            return StrictlyNear(my, y1) ? 4 : kFar;
        case trendkind::kFiboRetracement:
            // Only the row halfway between the two points counts, at any x.
            return std::abs(my - (y1 + y2) / 2);
        // A fan is not found by its lines; HitTestTrend can catch it only at its points.
        case trendkind::kGannFanUp:
        case trendkind::kGannFanDown:
            return kFar;
        case trendkind::kVertical:
        case trendkind::kIchimokuTime:
        case trendkind::kFiboTimeZone:
            return std::abs(mx - x2);
        case trendkind::kHorizontal:
            return std::abs(my - y2);
        default:
            break;
    }
    // These kinds are hit anywhere inside their rectangle, not just on the outline. A side under 3
    // pixels is widened so that a tiny shape can still be caught.
    if (kind == trendkind::kBox || kind == trendkind::kCircle || kind == trendkind::kText) {
        int32_t l = left, r = right, t = top, b = bottom;
        if (r - l < 3) {
            l -= 2;
            r += 2;
        }
        if (b - t < 3) {
            t -= 2;
            b += 2;
        }
        return mx < l || mx > r || my < t || my > b ? kFar : 0;
    }
    return SegmentDistance(mx, my, x1, y1, x2, y2);
}

// Builds the record from screen points and hands it to AppendTrend. Each early nullptr return
// drops the unfinished record with its unique_ptr, so nothing is added to the list.
CTrend::TrendPos CTrend::AddTrendInfo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                      int32_t y3, int32_t kind, int32_t start, int32_t end,
                                      float xScale, int32_t useStored, int32_t showInfo,
                                      CRegionCanvas* otherPane, int32_t otherRegion) {
    const Point points[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    auto info = std::make_unique<CTrendInfo>();
    int32_t multiplier = 1;
    int32_t format = 0;
    for (size_t i = 0; i < 3; ++i) {
        info->barIndex[i] = GetIndexFromX(points[i].x, start, end, xScale, useStored);
        info->price[i] = GetPriceFromY(points[i].y, multiplier, format);
        info->dateTime[i] = GetDateTimeFromX(points[i].x, start, end, xScale, useStored);
    }
    if (kind == trendkind::kFiboArc || kind == trendkind::kGannFanUp ||
        kind == trendkind::kGannFanDown) {
        info->xScale = xScale;
        info->yScale = GetYScale();
        // A y scale of 0 would divide by zero, so it gives 0. With an xScale of 8 and a y scale of
        // 0.5 the result is 16; fractions are cut off.
        info->gannPricePerBar =
            info->yScale == 0.0f ? 0 : static_cast<int32_t>(xScale / info->yScale);
    } else if (kind == trendkind::kCrossMarker) {
        if (otherPane == nullptr)
            return nullptr;
        int32_t otherMultiplier = 1;
        int32_t otherFormat = 0;
        // The second point lies on the other pane, so its price is read again on that pane's
        // scale, and that pane's multiplier and format replace this one's for the whole record.
        info->price[1] = otherPane->GetPriceFromY(y2, otherMultiplier, otherFormat);
        info->otherPaneRegion = otherRegion;
        info->otherPane = otherPane;
        multiplier = otherMultiplier;
        format = otherFormat;
    } else if (kind == trendkind::kSymbol) {
        info->symbolId = m_pProperties != nullptr ? m_pProperties->m_nTrendPattern : -1;
    }
    info->kind = kind;
    info->showInfo = showInfo;
    info->valueMultiplier = multiplier;
    info->valueFormat = format;
    const CTimeDataCell* time = m_pProperties != nullptr ? m_pProperties->m_pMainTimeData : nullptr;
    if (time != nullptr)
        info->timeKind = time->GetTimeKind();
    // Only a pitchfork keeps a third date-time. The empty text makes HitTestTrend place the third
    // point of other kinds by its bar index.
    if (kind != trendkind::kPitchfork)
        info->dateTime[2].clear();
    // Each of the three style pointers may be null; the record then keeps its construction
    // default.
    if (m_pCurTrendColor != nullptr)
        info->attribute.colour = *m_pCurTrendColor;
    if (m_pCurTrendWidth != nullptr)
        info->attribute.width = *m_pCurTrendWidth;
    if (m_pCurTrendStyle != nullptr)
        info->attribute.penStyle = *m_pCurTrendStyle;
    // Points 1 and 2 must lie on bars; a pitchfork's third point too unless it lies left of the
    // oldest bar. A horizontal line needs only its row: it may be drawn right of the newest bar,
    // where the blank bars of an intraday chart carry no time.
    if (kind != trendkind::kHorizontal &&
        (info->barIndex[0] < 0 || info->barIndex[1] < 0 || !IsTrendDateTimeSet(info->dateTime[0]) ||
         !IsTrendDateTimeSet(info->dateTime[1]))) {
        return nullptr;
    }
    if (kind == trendkind::kPitchfork && info->barIndex[2] >= 0 &&
        !IsTrendDateTimeSet(info->dateTime[2])) {
        return nullptr;
    }
    return AppendTrend(std::move(info));
}

// Walks the list in order and returns the first tool hit, except that a pitchfork hit on its tines
// waits until the other tools have been tried. Through part it tells what was hit: 0 the whole
// tool, 1 to 3 a single point, -1 nothing.
CTrend::TrendPos CTrend::HitTestTrend(int32_t x, int32_t y, int32_t start, int32_t end,
                                      float xScale, int32_t* part, int32_t useStored) {
    if (m_listTrend.empty())
        return nullptr;
    int32_t ignored = -1;
    int32_t& hit = part != nullptr ? *part : ignored;
    hit = -1;
    const Rect rect = useStored != 0 ? m_rcTrendStored : GetRealRegionRect();
    const int32_t rightWidth = m_pProperties != nullptr ? m_pProperties->m_nRightIndexGap : 10;
    TrendPos pitchfork = nullptr;
    for (const auto& record : m_listTrend) {
        CTrendInfo& info = *record;
        if (!IsPlacedTrend(info))
            continue;
        Point p[3];
        for (size_t i = 0; i < 3; ++i) {
            // A point goes by its bar index once that is resolved or when it has no date-time;
            // otherwise its position is looked up from the text.
            if (info.dateTime[i].empty() || info.indexResolved != 0) {
                p[i] = GetPointFromIndex(info.barIndex[i], info.price[i], info.valueMultiplier,
                                         rect, start, end, xScale);
            } else {
                p[i] = GetPointFromDateTime(static_cast<int32_t>(i), info, info.price[i], rect,
                                            start, end, xScale);
            }
        }
        const int32_t kind = info.kind;
        // Code 2 stretches the lines to the left edge, 3 to the right edge plus the gap, and 4
        // does both. The ends move before the point tests, so the handles are caught at the
        // stretched ends.
        if (kind == trendkind::kFourDivision) {
            const int32_t code = info.gannPricePerBar;
            if (code == 2 || code == 4)
                p[0].x = rect.left;
            if (code == 3 || code == 4)
                p[1].x = rect.right + rightWidth;
        } else if (kind == trendkind::kIchimokuSpan) {
            // The span lies on the third point's row, which is also where DrawTrendHandles marks
            // its ends.
            p[0].y = p[2].y;
            p[1].y = p[2].y;
        } else if (kind == trendkind::kSymbol) {
            // Moves the test to the middle of the symbol's handle box, which DrawHandleMark sets
            // from 15 above the point to 1 below it.
            p[1].y -= 7;
        }
        const bool grab1 = trendkind::IsPoint1Grabbable(kind);
        if (grab1 && IsNearPoint(p[0].x, p[0].y, x, y)) {
            hit = 1;
            return &info;
        }
        if (IsNearPoint(p[1].x, p[1].y, x, y)) {
            // If the first point cannot be grabbed, the second does not count as a separate point
            // either, and the hit is for the whole tool.
            hit = grab1 ? 2 : 0;
            return &info;
        }
        if (kind == trendkind::kPitchfork && IsNearPoint(p[2].x, p[2].y, x, y)) {
            hit = 3;
            return &info;
        }
        // These marks are hit at their point only; they have no line to test.
        if (kind == trendkind::kUpArrow || kind == trendkind::kDownArrow ||
            kind == trendkind::kSymbol) {
            continue;
        }
        if (kind == trendkind::kPitchfork) {
            // The tines, as the drawing places them.
            const int32_t limit = rect.right + rightWidth;
            bool near = false;
            for (const trenddraw::Tine& tine : trenddraw::PitchforkTines(p[0], p[1], p[2], limit)) {
                if (tine.valid && GetTrendDistance(x, y, tine.from.x, tine.from.y, tine.to.x,
                                                   tine.to.y, trendkind::kLine) < 5) {
                    near = true;
                }
            }
            // Remembered rather than returned, so a later tool under the pointer wins over the
            // tines. Among several pitchforks the last one in the list is kept.
            if (near)
                pitchfork = &info;
            continue;
        }
        int32_t distance = kFar;
        if (kind == trendkind::kText) {
            distance = GetTrendDistance(x, y, p[1].x, p[1].y, p[1].x + info.textWidth,
                                        p[1].y + info.textHeight, kind);
        } else if (kind == trendkind::kIchimokuSpan) {
            distance = GetTrendDistance(x, y, p[0].x, p[2].y, p[1].x, p[2].y, kind);
        } else {
            distance = GetTrendDistance(x, y, p[0].x, p[0].y, p[1].x, p[1].y, kind);
        }
        if (distance < 5) {
            hit = 0;
            return &info;
        }
    }
    if (pitchfork != nullptr) {
        hit = 0;
        return pitchfork;
    }
    hit = -1;
    return nullptr;
}

// Shape 1 is a 16-pixel box around the point, shape 2 one that sits above it, and the others a
// 6-pixel box. Shape 3 differs from 0 only in its right limit.
void CTrend::DrawHandleMark(platform::ui::DrawingContext& dc, Point at, int32_t shape) {
    Rect box{at.x - 3, at.y - 3, at.x + 3, at.y + 3};
    if (shape == 1)
        box = {at.x - 8, at.y - 8, at.x + 8, at.y + 8};
    if (shape == 2)
        box = {at.x - 8, at.y - 15, at.x + 8, at.y + 1};
    const int32_t limit = shape == 3 ? m_rcTrendStored.right : TrendDrawLimit();
    if (box.left >= limit)
        return;
    platform::ui::ScopedRasterOp rop(dc, platform::ui::RasterOp::XorPen);
    platform::ui::ScopedPen pen(dc, platform::ui::Pen::solid(platform::ui::Rgb(0, 255, 255)));
    // A box that crosses the limit loses its right side. With a limit of 100 and the point at x =
    // 98, the box 95 to 101 is drawn from 95 to 99 and left open; from x = 103 on, nothing is
    // drawn.
    const bool open = box.right >= limit;
    const int32_t right = open ? limit - 1 : box.right;
    // The outline as four runs, so each pixel is drawn once and a second call removes it.
    dc.moveTo({right, box.top});
    dc.lineTo({box.left, box.top});
    dc.lineTo({box.left, box.bottom});
    dc.lineTo({right, box.bottom});
    if (!open)
        dc.lineTo({right, box.top});
}

// The marks are drawn in XOR, so the same call with the same points and limits takes them away
// again. Lines that span the pane get marks at one and two thirds of it, since their own point may
// be out of view.
void CTrend::DrawTrendHandles(platform::ui::DrawingContext& dc, Point p1, Point p2, Point p3,
                              int32_t kind) {
    switch (kind) {
        case trendkind::kHorizontal: {
            const Rect r = m_bTrendOnWindow != 0 ? GetRealRegionRect() : TrendDrawRect();
            DrawHandleMark(dc, {r.left + r.width() / 3, p2.y}, 0);
            DrawHandleMark(dc, {r.left + 2 * r.width() / 3, p2.y}, 0);
            return;
        }
        case trendkind::kVertical:
        case trendkind::kIchimokuTime:
        case trendkind::kFiboTimeZone: {
            const Rect& r = m_rcTrendStored;
            DrawHandleMark(dc, {p2.x, r.top + r.height() / 3}, 3);
            DrawHandleMark(dc, {p2.x, r.top + 2 * r.height() / 3}, 0);
            return;
        }
        case trendkind::kIchimokuSpan:
            DrawHandleMark(dc, {p1.x, p3.y}, 0);
            DrawHandleMark(dc, {p2.x, p3.y}, 0);
            return;
        case trendkind::kGannFanUp:
        case trendkind::kGannFanDown:
        case trendkind::kCrossMarker:
            DrawHandleMark(dc, p2, 0);
            return;
        case trendkind::kUpArrow:
        case trendkind::kDownArrow:
            DrawHandleMark(dc, p2, 1);
            return;
        case trendkind::kSymbol:
            DrawHandleMark(dc, p2, 2);
            return;
        default:
            DrawHandleMark(dc, p1, 0);
            // Two XOR boxes on the same spot would cancel each other and leave no handle, so
            // coinciding points get a single mark.
            if (p1 != p2)
                DrawHandleMark(dc, p2, 0);
            if (kind == trendkind::kPitchfork)
                DrawHandleMark(dc, p3, 0);
            return;
    }
}

// Flips the selected flag and draws the handles once in XOR, which shows them on selecting and
// removes them on deselecting. This works only while the scale and range are the same in both
// calls; after a change the old marks are not covered.
CTrendInfo* CTrend::ToggleTrendSelect(platform::ui::DrawingContext& dc, TrendPos pos, int32_t start,
                                      int32_t end, float xScale) {
    // A null or foreign position changes nothing and draws nothing.
    if (pos == nullptr || !HasTrend(pos))
        return nullptr;
    CTrendInfo& info = *pos;
    const Rect rect = TrendRect(info.kind, m_bCanvasHolder);
    info.selected = info.selected == 0 ? 1 : 0;
    Point p[3];
    for (size_t i = 0; i < 3; ++i) {
        p[i] = GetPointFromIndex(info.barIndex[i], info.price[i], info.valueMultiplier, rect, start,
                                 end, xScale);
    }
    // DrawTrendHandles reads this member to choose the rectangle for a horizontal line, so it is
    // set for the drawing and put back afterwards.
    const int32_t saved = m_bTrendOnWindow;
    m_bTrendOnWindow = 1;
    // A text is marked at two opposite corners of its measured box, which starts at the second
    // point.
    if (info.kind == trendkind::kText) {
        DrawHandleMark(dc, p[1], 0);
        DrawHandleMark(dc, {p[1].x + info.textWidth, p[1].y + info.textHeight}, 0);
    } else {
        DrawTrendHandles(dc, p[0], p[1], p[2], info.kind);
    }
    m_bTrendOnWindow = saved;
    return &info;
}
