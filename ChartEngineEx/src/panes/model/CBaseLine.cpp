/*
 * Draws horizontal level lines with their labels over a chart pane, marks the selected line, tests
 * a point against the lines, and fills the areas where a data series runs beyond an upper or lower
 * level. Everything is read through the owning draw object, which supplies the value range, the
 * scale, the visible slots and the line properties. Values become pixel rows by one formula: scale
 * the value to the owner's integer units, subtract the range minimum, multiply by the vertical
 * scale. Hit testing and marking share the owner's selected part, where line i is stored as 1000 +
 * i.
 */
#include "ChartEngineEx/panes/CBaseLine.h"

#include <cstdlib>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/MulDiv.h"
#include "platform/ui/PolygonRegion.h"

namespace baseline {

using platform::ui::DrawingContext;
using platform::ui::Point;
using platform::ui::Rect;

// Written as a subtraction because the literal 2147483648 does not fit in a 32-bit int, so the
// lowest value cannot be spelled directly.
constexpr int32_t kLineUnsetMax = -2147483647 - 1;
constexpr int32_t kLineUnsetMin = 2147483647;
constexpr COLORREF kMarkColor = 0x00C8C8C8;

// Either extreme counts as unset, whichever end of the range it is found in.
bool LineUnset(int32_t v) {
    return v == kLineUnsetMax || v == kLineUnsetMin;
}

// The options record the series reaches through its data cell.
const CProperties* OptionsOf(const CDrawObject& owner) {
    const CDataCell* cell = owner.GetDataCell();
    // A null result is a normal case: the line and label drawing then use a gap of 10 pixels.
    return cell == nullptr ? nullptr : cell->GetPropSavePlace();
}

}  // namespace baseline

// Guards the rest of the class: LevelRow dereferences the owner without a check, so its callers
// test this first. The null test must stay leftmost, as the range is read through the same
// pointer.
bool CBaseLine::RangeValid() const {
    using namespace baseline;
    return m_pOwner != nullptr && !LineUnset(m_pOwner->GetMinDraw()) &&
           !LineUnset(m_pOwner->GetMaxDraw());
}

// Turns a level into a pixel row. With a mask of 100, a minimum of 1000, a scale of 0.05 and a
// pane bottom of 200, level 30 gives 3000 - 1000 = 2000, then 200 - 100 = row 100. Upside down,
// the base is the pane's top and the scale is negated, so larger values move downwards.
int32_t CBaseLine::LevelRow(const platform::ui::Rect& pane, float level) const {
    const bool upsideDown = m_pOwner->GetUpsideDown() != 0;
    const float base = static_cast<float>(upsideDown ? pane.top : pane.bottom);
    const float s = upsideDown ? -m_pOwner->GetYScale() : m_pOwner->GetYScale();
    const float value = level * static_cast<float>(m_pOwner->GetMinMaxMask()) -
                        static_cast<float>(m_pOwner->GetMinDraw());
    return chartpx::ToPixel(base - value * s);
}

void CBaseLine::DrawBaseLine(const platform::ui::Rect& pane, platform::ui::DrawingContext* dc,
                             int32_t /*log*/) {
    using namespace baseline;
    if (dc == nullptr || !RangeValid()) {
        return;
    }
    const DBASELINE& lines = m_pOwner->GetAllProp()->m_LineProps.m_BaseLine;
    const CProperties* options = OptionsOf(*m_pOwner);
    const int32_t leftGap = options != nullptr ? options->m_nLeftIndexGap : 10;
    const int32_t rightGap = options != nullptr ? options->m_nRightIndexGap : 10;
    platform::ui::ScopedDrawingState keep(*dc);
    // The stored count is also capped by kMaxLines, so a larger count cannot index past the line
    // arrays.
    for (int32_t i = 0; i < lines.m_nCount && i < DBASELINE::kMaxLines; ++i) {
        const auto slot = static_cast<size_t>(i);
        const int32_t y = LevelRow(pane, lines.m_fValue[slot]);
        // A line up to 3 pixels above the pane is still drawn, but nothing below its bottom. The
        // labels use the same test, so a line and its label appear or vanish together.
        if (y < pane.top - 3 || y > pane.bottom) {
            continue;
        }
        platform::ui::ScopedPen pen(
            *dc, platform::ui::Pen::solid(lines.m_crLine[slot], lines.m_nWidth[slot]));
        // The line runs past the pane on both sides, through the left and right index gaps.
        dc->moveTo({pane.left - leftGap, y});
        dc->lineTo({pane.right + rightGap, y});
    }
}

void CBaseLine::DrawBaseLineLabels(const platform::ui::Rect& pane, platform::ui::DrawingContext* dc,
                                   uint32_t ground) {
    using namespace baseline;
    if (dc == nullptr || !RangeValid()) {
        return;
    }
    const DBASELINE& lines = m_pOwner->GetAllProp()->m_LineProps.m_BaseLine;
    const CProperties* options = OptionsOf(*m_pOwner);
    const int32_t rightGap = options != nullptr ? options->m_nRightIndexGap : 10;
    platform::ui::ScopedDrawingState keep(*dc);
    platform::ui::LogicalFont font;
    // 7 points in pixels, multiplied before dividing to keep precision: at 96 dpi, 672 / 72 gives
    // 9.
    font.height = -(7 * platform::ui::kScreenDpi / 72);
    font.weight = platform::ui::kWeightNormal;
    font.charSet = platform::ui::kCharSetAnsi;
    font.pitchAndFamily = platform::ui::kPitchFixed;
    font.face = "Verdana";
    dc->selectFont(font);
    dc->setBackgroundMode(platform::ui::BackgroundMode::Opaque);
    dc->setBackgroundColor(ground);
    for (int32_t i = 0; i < lines.m_nCount && i < DBASELINE::kMaxLines; ++i) {
        const auto slot = static_cast<size_t>(i);
        const int32_t y = LevelRow(pane, lines.m_fValue[slot]);
        if (y < pane.top - 3 || y > pane.bottom) {
            continue;
        }
        const COLORREF oldText = dc->setTextColor(lines.m_crLine[slot]);
        const std::string& name = lines.m_strName[slot];
        const platform::ui::Size size = dc->textExtent(name);
        const int32_t right = pane.right + rightGap - 2;
        // The label sits just under its line, right-aligned near the end of the right gap, and
        // moves above the line when it would reach the pane's bottom. With y 100, text height 12
        // and bottom 110, 113 is not below 110, so the box spans rows 87 to 99.
        const Rect box = y + 1 + size.cy < pane.bottom
                             ? Rect{right - size.cx, y + 1, right, y + size.cy + 1}
                             : Rect{right - size.cx, y - 1 - size.cy, right, y - 1};
        dc->drawText(name, box, platform::ui::TextFormat::Left);
        dc->setTextColor(oldText);
    }
}

void CBaseLine::ActivateBaseLine(platform::ui::DrawingContext* dc, const platform::ui::Rect& pane,
                                 int32_t /*log*/) {
    using namespace baseline;
    if (dc == nullptr || !RangeValid() || m_pOwner->GetDataCnt() <= 0) {
        return;
    }
    // Undoes the 1000 + i coding of IsSelectedBaseLine; a part outside the line range means that
    // no base line is selected, and nothing is marked.
    const int32_t selected = m_pOwner->GetSelectedPart() - 1000;
    const DBASELINE& lines = m_pOwner->GetAllProp()->m_LineProps.m_BaseLine;
    if (selected < 0 || selected >= lines.m_nCount || selected >= DBASELINE::kMaxLines) {
        return;
    }
    platform::ui::ScopedRasterOp xorMode(*dc, platform::ui::RasterOp::XorPen);
    platform::ui::ScopedPen pen(*dc, platform::ui::Pen::solid(kMarkColor));
    platform::ui::ScopedBrush brush(*dc, platform::ui::Brush::solid(kMarkColor));
    const float xs = m_pOwner->GetXScale();
    // Spaces the marks at least about 30 pixels apart, whatever the slot width: at 8 pixels a slot
    // the step is 1 + 3 = 4 slots, or 32 pixels. A zero scale takes a fixed step, which avoids the
    // division.
    const int32_t step = xs == 0.0f ? 10 : 1 + static_cast<int32_t>(30.0f / xs);
    const int32_t y = LevelRow(pane, lines.m_fValue[static_cast<size_t>(selected)]);
    const int32_t timeCnt = m_pOwner->GetTimeDataCnt();
    // Front and back indexes count backwards from the newest slot: with 100 slots, front 99 and
    // back 0 give first 0 and last 99.
    const int32_t first = timeCnt - m_pOwner->GetFrontIndex() - 1;
    const int32_t last = timeCnt - m_pOwner->GetBackIndex() - 1;
    const int32_t start = m_pOwner->GetDrawStartP();
    const int32_t end = start + m_pOwner->GetDispCnt();
    // p is the slot on the time axis and j its place on screen, so both must advance by the same
    // step.
    for (int32_t p = start, j = 0; p < end; p += step, j += step) {
        if (p < first || p > last) {
            continue;
        }
        const int32_t x0 = static_cast<int32_t>(static_cast<float>(j) * xs + pane.left);
        const int32_t x1 = static_cast<int32_t>(static_cast<float>(j + 1) * xs + pane.left);
        const int32_t cx = (x0 + x1) / 2;
        dc->rectangle({cx - 3, y - 3, cx + 3, y + 3});
    }
}

// Only the height of the point matters, within 4 pixels either way. The first matching line wins
// and is stored as the owner's selected part; a miss leaves the earlier selection as it was.
int32_t CBaseLine::IsSelectedBaseLine(const platform::ui::Rect& pane, platform::ui::Point pt,
                                      int32_t /*log*/) {
    if (!RangeValid()) {
        return 0;
    }
    const DBASELINE& lines = m_pOwner->GetAllProp()->m_LineProps.m_BaseLine;
    for (int32_t i = 0; i < lines.m_nCount && i < DBASELINE::kMaxLines; ++i) {
        if (std::abs(LevelRow(pane, lines.m_fValue[static_cast<size_t>(i)]) - pt.y) <= 4) {
            m_pOwner->SetSelectedPart(1000 + i);
            return 1;
        }
    }
    return 0;
}

// Walks the visible values from left to right and collects a polygon for each run beyond a level,
// filling it when the run ends. Returns 0 only when equal-volume mode has no time axis; having
// nothing to fill still returns 1.
int32_t CBaseLine::DrawBullBear(const platform::ui::Rect& pane, platform::ui::DrawingContext* dc) {
    using namespace baseline;
    if (dc == nullptr || m_pOwner == nullptr) {
        return 1;
    }
    const DBASELINE& lines = m_pOwner->GetAllProp()->m_LineProps.m_BaseLine;
    CDataCell* cell = m_pOwner->GetDataCell();
    if (lines.m_nZoneFill == 0 || cell == nullptr || !RangeValid()) {
        return 1;
    }
    const int32_t zoneLine = lines.m_nZoneLine;
    if (zoneLine < 0 || zoneLine >= cell->GetDataArrayCnt() ||
        cell->GetData()[zoneLine] == nullptr) {
        return 1;
    }
    const int32_t* v = cell->GetData()[zoneLine];
    const int32_t slots = cell->GetArrayLength(zoneLine);
    const int32_t mult = cell->m_nMultiplier == 0 ? 1 : cell->m_nMultiplier;
    // Raw series values carry the cell's multiplier, the drawing range the owner's mask; q
    // converts between them. With multiplier 100 and mask 1000, level 70 is raw 7000, and 7000 *
    // 10 equals 70 * 1000.
    const float q = static_cast<float>(m_pOwner->GetMinMaxMask()) / static_cast<float>(mult);
    const int32_t upperRaw = static_cast<int32_t>(lines.m_fUpperLevel * static_cast<float>(mult));
    const int32_t lowerRaw = static_cast<int32_t>(lines.m_fLowerLevel * static_cast<float>(mult));
    const bool upsideDown = m_pOwner->GetUpsideDown() != 0;
    const float b = static_cast<float>(upsideDown ? pane.top : pane.bottom);
    const float s = upsideDown ? -m_pOwner->GetYScale() : m_pOwner->GetYScale();
    const float min = static_cast<float>(m_pOwner->GetMinDraw());
    const auto row = [&](float raw) { return static_cast<int32_t>(b - (raw * q - min) * s); };
    const int32_t yUpper = row(static_cast<float>(upperRaw));
    const int32_t yLower = row(static_cast<float>(lowerRaw));

    const CProperties* options = cell->GetPropSavePlace();
    const bool equiVolume = options != nullptr && options->m_bEquiVolume != 0;
    const CTimeDataCell* axis = options != nullptr ? options->m_pMainTimeData : nullptr;
    if (equiVolume && axis == nullptr) {
        return 0;
    }
    const int32_t* rightEdges = equiVolume ? axis->GetEquiRight() : nullptr;
    const int32_t* leftEdges = equiVolume ? axis->GetEquiLeft() : nullptr;
    const float xs = m_pOwner->GetXScale();

    const platform::ui::Brush upperBrush = platform::ui::Brush::solid(lines.m_crUpperZone);
    const platform::ui::Brush lowerBrush = platform::ui::Brush::solid(lines.m_crLowerZone);
    // Both helpers treat any state that is not positive as the lower zone, so they are called only
    // with a non-zero state.
    const auto brushOf = [&](int32_t state) { return state > 0 ? upperBrush : lowerBrush; };
    const auto levelOf = [&](int32_t state) { return state > 0 ? yUpper : yLower; };

    const int32_t timeCnt = m_pOwner->GetTimeDataCnt();
    const int32_t front = m_pOwner->GetFrontIndex();
    const int32_t first = timeCnt - front - 1;
    const int32_t last = timeCnt - m_pOwner->GetBackIndex() - 1;
    const int32_t start = m_pOwner->GetDrawStartP();
    const int32_t dataCnt = m_pOwner->GetDataCnt();
    const bool skip = m_pOwner->GetSkipFlag() != 0;
    const int32_t skipValue = m_pOwner->GetSkipData();

    std::vector<Point> polygon;
    bool open = false;
    bool havePrevious = false;
    int32_t state = 0;
    Point previous;
    for (int32_t j = 0; j < m_pOwner->GetDispCnt(); ++j) {
        const int32_t p = start + j;
        if (p < first || p > last) {
            continue;
        }
        // The series is indexed from its newest value, against the direction of the screen: the
        // first slot maps to dataCnt - 1, and each step to the right lowers k by one.
        const int32_t k = (timeCnt - front - 1 - start + dataCnt - 1) - j;
        if (k < 0 || k >= slots) {
            continue;
        }
        const int32_t value = v[k];
        // A skipped value leaves state and previous untouched, so an open polygon bridges the gap
        // straight to the next usable value.
        if (skip && (value == skipValue || value == 2147483647 || value == 99999999)) {
            continue;
        }
        int32_t x = static_cast<int32_t>((static_cast<float>(j) + 0.5f) * xs +
                                         static_cast<float>(pane.left));
        if (rightEdges != nullptr && leftEdges != nullptr) {
            // Equal-volume slots differ in width, so x is the middle of the slot's own edges
            // instead of a multiple of the scale.
            x = leftEdges[k] + (rightEdges[k] - leftEdges[k]) / 2 + pane.left;
        }
        const Point here{x, row(static_cast<float>(value))};
        const float fv = static_cast<float>(value);
        // 1 is above the upper level, -1 below the lower one, 0 between them; a value exactly on a
        // level counts as between.
        const int32_t now = fv > static_cast<float>(upperRaw)   ? 1
                            : fv < static_cast<float>(lowerRaw) ? -1
                                                                : 0;
        if (!havePrevious) {
            if (now != 0) {
                // The first usable value is already in a zone, with no earlier point to cross
                // from, so the polygon starts vertically at the level.
                polygon = {{x, levelOf(now)}, here};
                open = true;
            }
        } else if (state == 0 && now != 0) {
            polygon = {GetCrossPoint(previous, here, levelOf(now)), here};
            open = true;
        } else if (state != 0 && now == 0) {
            if (open) {
                polygon.push_back(GetCrossPoint(previous, here, levelOf(state)));
                FillRect(dc, polygon, brushOf(state));
                open = false;
            }
        } else if (state != 0 && now == -state) {
            // One step jumps from one zone to the other: the old polygon closes at its own level
            // and the new one opens at the other, both crossings lying on the same segment. The
            // fill must come first, as it empties the polygon.
            polygon.push_back(GetCrossPoint(previous, here, levelOf(state)));
            FillRect(dc, polygon, brushOf(state));
            polygon = {GetCrossPoint(previous, here, levelOf(now)), here};
            open = true;
        } else if (now != 0 && open) {
            polygon.push_back(here);
        }
        state = now;
        previous = here;
        havePrevious = true;
    }
    // A run still open at the last usable value is dropped vertically to its level, so that the
    // zone is closed there.
    if (open && !polygon.empty() && state != 0) {
        polygon.push_back({previous.x, levelOf(state)});
        FillRect(dc, polygon, brushOf(state));
    }
    return 1;
}

// Empties the points even without a drawing context, so the caller can reuse the vector for the
// next run.
void CBaseLine::FillRect(platform::ui::DrawingContext* dc, std::vector<platform::ui::Point>& points,
                         const platform::ui::Brush& brush) {
    if (points.empty()) {
        return;
    }
    if (dc != nullptr) {
        const platform::ui::PolygonRegion region =
            platform::ui::PolygonRegion::FromPolygon(points, dc->surface());
        dc->fillRegion(region, brush);
    }
    points.clear();
}

platform::ui::Point CBaseLine::GetCrossPoint(platform::ui::Point a, platform::ui::Point b,
                                             int32_t y) {
    // Two points at one height have no single crossing; the first one's x stands for it.
    if (a.y == b.y) {
        return {a.x, y};
    }
    // For a (100, 50), b (110, 30) and y 40, the slope is -2 and x is 100 + 5 = 105.
    const float slope = static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x);
    return {static_cast<int32_t>(static_cast<float>(y - a.y) / slope) + a.x, y};
}
