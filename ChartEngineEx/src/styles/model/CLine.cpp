/*
 * Draws a chart series as a line and finds which line a click hits. DrawLine picks a path from the
 * cell's data kind: plain lines through DrawOneLine, fills through DrawFillBetween, or strokes
 * coloured by side of a base value through DrawUpDownFromBase. Value arrays run newest first while
 * screen positions run oldest first, so each path converts a position to an index in the same way.
 * FillPlacement gives the fills, the hit tests and the selection handles the same value-to-row
 * mapping that DrawOneLine works out for itself. The draw object is the shared state: it supplies
 * ranges, scales and line records, and it remembers which part was selected.
 */
#include "ChartEngineEx/styles/CLine.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartEngineEx/text/ChartTexts.h"
#include "StyleCommon.h"
#include "platform/ui/MulDiv.h"
#include "platform/ui/PolygonRegion.h"

using chart_styles::kBaseLineColour;
using chart_styles::kPixelsPerInch;
using platform::ui::DrawingContext;
using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// Data kinds compared with GetDataKind() that take a path of their own. Any other kind draws each
// of its arrays as a separate line, using the line record with the same number as the array.
constexpr int32_t kKindPrice = 0;
constexpr int32_t kKindAverage = 2;
constexpr int32_t kKindFillFromZero = 6;
constexpr int32_t kKindIchimoku = 31;
constexpr int32_t kKindWeave = 37;
// Compared with the name held in a line record, so the text must match the stored name exactly for
// that record's pen to be used on the base line.
const char* const kZeroLineName = "ゼロライン";
const char* const kSellLabel = "売り条件 : ";
const char* const kBuyLabel = "買い条件 : ";
// The base label's mark of the log and step forms.
const char* const kLogBaseSuffix = "(基準値)";

}  // namespace

// Slots of the per-draw table of log-axis rows (a power of two).
constexpr uint32_t kLogRowSlots = 4096;

// Builds the log axis by scaling natural logarithms so that the drawn range spans about 400 whole
// units. With lowest 100 and highest 10000 the logarithms differ by 4.605, so k is about 86.9,
// imin about 400 and imax about 800. The result stays invalid when a bound is negative or the
// range collapses, and callers must test valid before they use Y.
CLine::LogScale CLine::MakeLogScale(const CDrawObject& o, const Rect& plot) {
    LogScale l;
    const int32_t mask = o.GetMask();
    // Values are multiplied by this ratio before the logarithm is taken, while the drawn minimum
    // and maximum are used as they come. A zero mask gives 0, which puts every value on the base
    // edge.
    l.q = mask != 0 ? static_cast<float>(o.GetMinMaxMask()) / static_cast<float>(mask) : 0.0f;
    // Zero has no logarithm, so a bound of zero is replaced by 1, whose logarithm is 0.
    const int32_t hi = o.GetMaxDraw() == 0 ? 1 : o.GetMaxDraw();
    l.lo = o.GetMinDraw() == 0 ? 1 : o.GetMinDraw();
    if (hi <= 0 || l.lo <= 0) {
        return l;
    }
    const double l1 = std::log(static_cast<double>(hi));
    const double l0 = std::log(static_cast<double>(l.lo));
    const auto diff = static_cast<float>(l1 - l0);
    l.k = diff == 0.0f ? 0.0f : 400.0f / diff;
    const auto imax = chartpx::ToInt32(l1 * static_cast<double>(l.k));
    l.imin = chartpx::ToInt32(l0 * static_cast<double>(l.k));
    // Equal units would make range zero, and Y divides by it. Equal bounds end here too, because k
    // is then 0 and both units are 0.
    if (imax == l.imin) {
        return l;
    }
    l.base = plot.bottom;
    l.range = imax - l.imin;
    // An inverted axis measures from the top with a negative range. The subtraction in Y then
    // moves larger values down the screen without a second formula.
    if (o.GetUpsideDown() != 0) {
        l.base = plot.top;
        l.range = l.imin - imax;
    }
    l.height = plot.bottom - plot.top;
    l.valid = true;
    return l;
}

// Turns a value into a pixel row by its share of the unit range. On the 100 to 10000 axis, 1000
// falls near unit 600, half of the range, so it lands half the plot height from the base. Rows
// move in whole units: with 400 units on an 800 pixel plot, neighbouring units are two pixels
// apart.
int32_t CLine::LogScale::Y(int32_t v) const {
    const double scaled = static_cast<double>(v) * static_cast<double>(q);
    // Written as a negated comparison so that a NaN would also take this branch, as well as zero
    // and negative values.
    if (!(scaled > 0.0)) {
        return base;  // no logarithm: on the base edge
    }
    const auto lv = chartpx::ToInt32(std::log(scaled) * static_cast<double>(k));
    return base - chartpx::ToPixel((static_cast<float>(lv) - static_cast<float>(imin)) *
                                   static_cast<float>(height) / static_cast<float>(range));
}

// A thickness above 4 is a code for a dotted pen one pixel wide and not a width. Values from 1 to
// 4 are real widths, and zero or less becomes 1.
Pen CLine::PenOf(uint32_t colour, int32_t thickness) {
    if (thickness > 4) {
        return {platform::ui::PenStyle::Dot, 1, colour};
    }
    return Pen::solid(colour, std::max(thickness, 1));
}

// Draws one segment with the pen the caller has selected, preceded by an optional shadow. The
// shadow goes first so that the line itself lies on top of it.
void CLine::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t /*ignored*/,
                     int32_t shadow, DrawingContext* dc) {
    if (shadow != 0) {
        if (x1 == x2 && y1 == y2) {
            return;
        }
        const uint32_t colour =
            LogForm() ? 0xC8C8C8 : m_pDrawObject->GetLineProps()->m_Line[0].m_crLine;
        // This pen lasts only for the shadow block, so the moveTo and lineTo after the block use
        // the caller's pen again.
        platform::ui::ScopedPen pen(*dc, Pen::solid(colour));
        // The division is on integers, so a segment counts as flat while its height is less than
        // twice its width: 19 over 10 gives 1, 20 over 10 gives 2. A flat shadow is shifted down
        // and a steep one to the right, since a shift along the line would hide it. The x test
        // also keeps the division from having a zero divisor.
        const bool flat = x1 != x2 && std::abs((y1 - y2) / (x1 - x2)) <= 1;
        const int32_t dx = flat ? 0 : 2;
        const int32_t dy = flat ? 2 : 0;
        dc->moveTo({x1 + dx, y1 + dy});
        dc->lineTo({x2 + dx, y2 + dy});
    }
    dc->moveTo({x1, y1});
    dc->lineTo({x2, y2});
}

// Chooses the drawing path for the whole series. The result is 0 when there is nothing to draw
// from or a line fails, and the loops stop at the first failure, so later lines are then not
// drawn.
int32_t CLine::DrawLine(const Rect& plot, DrawingContext* dc) {
    CDataCell* cell = m_pDrawObject != nullptr ? m_pDrawObject->GetDataCell() : nullptr;
    if (cell == nullptr || dc == nullptr) {
        return 0;
    }
    const int32_t kind = cell->GetDataKind();
    const int32_t n = cell->GetDataArrayCnt();
    int32_t* const* data = cell->GetData();
    if (kind == kKindWeave) {
        int32_t** weave = cell->GetWeave();
        int32_t result = 0;
        for (int32_t i = 0; weave != nullptr && i < cell->m_nWeaveCnt; ++i) {
            result = DrawLine(plot, dc, weave[i], i);
            if (result == 0) {
                return 0;
            }
        }
        return result;
    }
    if (n <= 0 || data == nullptr) {
        return 0;
    }
    if (kind == kKindPrice || kind == kKindAverage) {
        // Four arrays use the last one, three use the third, and any other count uses the first.
        // The hit test, the signal test and the selection handles repeat this choice, so all of
        // them must change together.
        const int32_t a = n == 4 ? 3 : (n == 3 ? 2 : 0);
        if (m_pDrawObject->GetBaseUseFlag() != 0 && m_pDrawObject->GetBaseDrawOpt() == 1) {
            return DrawUpDownFromBase(plot, dc, data[a]);
        }
        return DrawLine(plot, dc, data[a], 0);
    }
    // On the log axis this kind is not filled and falls through to the plain line loop.
    if (kind == kKindFillFromZero && !LogForm()) {
        return DrawFillFromBase1(plot, dc, data[0]);
    }
    if (kind == kKindIchimoku) {
        const DJIPYOPARAM* param = cell->GetParam();
        if (param != nullptr && param->m_nValue[3] != 0 && n > 4) {
            if (DrawFillFromBase(plot, dc, 3, 4) == 0) {
                return 0;
            }
        }
    }
    int32_t result = 0;
    for (int32_t i = 0; i < n; ++i) {
        result = DrawLine(plot, dc, data[i], i);
        if (result == 0) {
            return 0;
        }
    }
    return result;
}

int32_t CLine::DrawLine(const Rect& plot, DrawingContext* dc, const int32_t* values, int32_t line) {
    return DrawOneLine(plot, dc, values, line, LineForm::Joined);
}

int32_t CLine::DrawStepLine(const Rect& plot, DrawingContext* dc, const int32_t* values,
                            int32_t line) {
    return DrawOneLine(plot, dc, values, line, LineForm::Steps);
}

// Draws one array as a polyline or as steps, after its base and condition lines. It walks the
// screen columns from left to right, looks up each value with valueAt, and merges values that fall
// on the same pixel column into one vertical extent. It returns 0 when the input or the axis is
// unusable, and 1 otherwise, even if no column had a value.
int32_t CLine::DrawOneLine(const Rect& plot, DrawingContext* dc, const int32_t* values,
                           int32_t line, LineForm form) {
    const bool steps = form == LineForm::Steps;
    CDrawObject* o = m_pDrawObject;
    CDataCell* cell = o != nullptr ? o->GetDataCell() : nullptr;
    if (cell == nullptr || values == nullptr || line < 0 || line >= DLINEPROPS::kMaxLines) {
        return 0;
    }
    const CProperties* props = cell->GetPropSavePlace();
    const int32_t kind = cell->GetDataKind();
    const DLINEPROPS& lines = *o->GetLineProps();
    // All lines of a weave share the first record, and their thickness is used directly as a
    // width, without the dotted code of PenOf.
    const DLINEPROP& record = lines.m_Line[kind == kKindWeave ? 0 : line];
    const Pen linePen = kind == kKindWeave ? Pen::solid(record.m_crLine, record.m_nThickness)
                                           : PenOf(record.m_crLine, record.m_nThickness);
    const int32_t shadow = record.m_nEffect;

    // Horizontal placement.
    const int32_t T = o->GetTimeDataCnt();
    // Positions count from the oldest bar. With 100 times, a front index of 99 and 100 values,
    // first is 0: position 0 shows index 99 and position 99 shows index 0.
    const int32_t first = T - o->GetFrontIndex() - 1;
    const int32_t lastPos = T - o->GetBackIndex() - 1;
    const int32_t S = o->GetDrawStartP();
    const int32_t count = o->GetDispCnt();
    const int32_t C = o->GetDataCnt();
    const double xs = o->GetXScale();
    // Equivolume columns have their own left and right edges, taken from the main time axis. The
    // log form ignores them and keeps uniform columns.
    const bool equi = props != nullptr && props->m_bEquiVolume != 0 && !LogForm();
    const int32_t* equiLeft = nullptr;
    const int32_t* equiRight = nullptr;
    if (equi) {
        const CTimeDataCell* axis = props->m_pMainTimeData;
        if (axis == nullptr) {
            return 0;
        }
        equiLeft = axis->GetEquiLeft();
        equiRight = axis->GetEquiRight();
    }
    // An empty display range is a success, not an error, so the line loop in DrawLine goes on to
    // the next line.
    if (count <= 0) {
        return 1;
    }
    const bool ichimoku = kind == kKindIchimoku;
    const int32_t shift = props != nullptr ? props->m_nIchimokuShift : 0;
    const bool leadingSpan = ichimoku && (line == 3 || line == 4);
    const int32_t* ahead =
        !leadingSpan ? nullptr : (line == 3 ? cell->GetSpanAhead1() : cell->GetSpanAhead2());
    const int32_t aheadCnt = cell->GetSpanAheadCnt();
    const int32_t feedBlank = o->GetCurFeedBlankCnt();
    const int32_t lastValid = o->GetLastDataValid();
    // This is the position whose array index equals feedBlank, because lower indices are slots
    // that hold no bar yet. In the example above with 5 blank slots it is position 94, which shows
    // index 5.
    const int32_t newestPos = first + C - 1 - feedBlank;
    // The last shift - 1 columns are set aside for the leading spans and have no equivolume edges
    // of their own. With 100 columns and a shift of 26, columns 0 to 74 use the edges and the rest
    // are placed uniformly.
    const int32_t equiCount =
        props != nullptr && props->m_nIchimokuCnt > 0 ? count - shift + 1 : count;

    // Vertical placement.
    const int32_t mask = o->GetMask();
    const float k =
        mask != 0 ? static_cast<float>(o->GetMinMaxMask()) / static_cast<float>(mask) : 0.0f;
    const float lo = static_cast<float>(o->GetMinDraw());
    float s = o->GetYScale();
    int32_t base = plot.bottom;
    // Negating the scale and measuring from the top turns the axis over while yOf keeps a single
    // formula.
    if (o->GetUpsideDown() != 0) {
        s = -s;
        base = plot.top;
    }
    const bool logForm = LogForm();
    const LogScale logScale = logForm ? MakeLogScale(*o, plot) : LogScale{};
    if (logForm && !logScale.valid) {
        return 0;
    }
    // A value's logarithm is most of what a long line on the log axis costs, and a price series
    // comes back to the same values again and again: the rows of the values met last are kept in
    // a small table keyed by the value's low bits.
    struct LogRow {
        int32_t value = 0;
        int32_t y = 0;
        bool known = false;
    };
    // The table is allocated only for the log form, and yOf indexes it only in that form.
    std::vector<LogRow> logRows(logForm ? kLogRowSlots : 0);
    auto yOf = [&](int32_t v) {
        if (logForm) {
            // The mask works as a remainder only because the slot count is a power of two. Values
            // 904 and 5000 share slot 904, so the stored value is compared and the later one
            // replaces the earlier. The unsigned cast gives negative values a slot inside the
            // table.
            LogRow& row = logRows[static_cast<uint32_t>(v) & (kLogRowSlots - 1)];
            if (!row.known || row.value != v) {
                row = {v, logScale.Y(v), true};
            }
            return row.y;
        }
        return base - chartpx::ToPixel((static_cast<float>(v) * k - lo) * s);
    };
    // Foot of the stems. On the linear axis this is the row yOf gives for zero: base - (0 - lo) *
    // s is base + lo * s.
    const int32_t y0 =
        logForm ? chartpx::ToPixel(static_cast<float>(logScale.lo) * o->GetYScale()) + logScale.base
                : chartpx::ToPixel(lo * s) + base;

    const bool marker = cell->m_bUseNoValue != 0;
    // A cell can name a value of its own that means nothing is there. It counts as a gap only
    // while m_bUseNoValue is set.
    auto isGap = [&](int32_t v) { return IsGap(v) || (marker && v == cell->m_lNoValue); };

    // What position p shows: its value, or nothing (outside the series, the unfinished newest
    // bar, beyond the leading spans' reach).
    struct Shown {
        bool shown = false;
        int32_t value = 0;
        int32_t index = 0;  // in the value array, or in the ahead arrays beyond the newest bar
        bool ahead = false;
    };
    // Looks up position p, first in the ahead arrays for a leading span beyond the newest bar,
    // then in the value array. Index and ahead must be used together, because the same index means
    // different bars in the two arrays.
    auto valueAt = [&](int32_t p) -> Shown {
        if (leadingSpan && p > newestPos) {
            const int32_t d = p - newestPos;
            // The ahead arrays also run from the furthest position back. With a shift of 26, d = 1
            // reads index 24 and d = 25 reads index 0. The count test keeps a short array from
            // being read past its end.
            if (d < 1 || d > shift - 1 || ahead == nullptr || shift - 1 - d >= aheadCnt) {
                return {};
            }
            // While the newest bar is unfinished, the furthest ahead position, index 0, is left
            // out.
            if (lastValid == 0 && d == shift - 1) {
                return {};
            }
            return {true, ahead[shift - 1 - d], shift - 1 - d, true};
        }
        if (p < first || p > lastPos) {
            return {};
        }
        // Higher positions give lower indices. The range test that follows is still needed, as the
        // position window and the number of values come from separate counters.
        const int32_t index = first - p + C - 1;
        if (index < 0 || index >= C) {
            return {};
        }
        if (lastValid == 0 && index == feedBlank && !(ichimoku && line == 3)) {
            return {};
        }
        return {true, values[index], index, false};
    };
    // Gives the middle of a column. With uniform columns 8 wide and the plot starting at 10,
    // column 2 is centred at 10 + 2.5 * 8 = 30. Ahead points have no equivolume edges and are
    // placed uniformly.
    auto xOf = [&](int32_t c, const Shown& pt) {
        if (equi && equiLeft != nullptr && equiRight != nullptr && !pt.ahead && c < equiCount) {
            const int32_t L = equiLeft[pt.index];
            const int32_t R = equiRight[pt.index];
            return plot.left + L + (R - L) / 2;
        }
        return chartpx::ToPixel((c + 0.5) * xs + plot.left);
    };

    // The font of the labels.
    platform::ui::LogicalFont font;
    // A negative height asks for the character height without internal leading. The points are
    // converted at 72 to the inch, so 9 points at 96 pixels per inch would give -12.
    font.height =
        -platform::ui::MulDiv(props != nullptr ? props->m_nFontSize : 9, kPixelsPerInch, 72);
    font.weight = 400;
    font.charSet = platform::ui::kCharSetDefault;
    font.pitchAndFamily = platform::ui::kPitchFixed;
    font.face = "굴림";
    platform::ui::ScopedFont scopedFont(*dc, font);

    // The labels of the base and condition lines are drawn once the series is: on boxes of the
    // chart's ground, so the series' line never crosses them (whichever way this call returns).
    const auto oldMode = dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    struct PendingLabel {
        platform::ui::Point at;
        std::string text;
        COLORREF colour;
    };
    // Draws its labels from the destructor. It is declared after scopedFont and so is destroyed
    // before it, which means the label font is still selected when the text goes out. Moving the
    // declaration above the font would break that.
    struct LabelsLast {
        DrawingContext& dc;
        COLORREF ground;
        std::vector<PendingLabel> labels;
        ~LabelsLast() {
            if (labels.empty()) {
                return;
            }
            // Opaque mode paints the background colour behind the characters and so hides the
            // series line there. Mode and colours are put back afterwards, so the caller's
            // settings survive.
            const auto mode = dc.setBackgroundMode(platform::ui::BackgroundMode::Opaque);
            const COLORREF back = dc.setBackgroundColor(ground);
            for (const PendingLabel& label : labels) {
                const COLORREF text = dc.setTextColor(label.colour);
                dc.textOut(label.at, label.text);
                dc.setTextColor(text);
            }
            dc.setBackgroundColor(back);
            dc.setBackgroundMode(mode);
        }
    } labelsLast{*dc, props != nullptr ? props->m_crBack : 0, {}};
    // Draws a level line across the plot at once, but only queues its label in labelsLast.
    auto labelledLine = [&](const Pen& pen, int32_t value, const std::string& label) {
        const int32_t y = yOf(value);
        platform::ui::ScopedPen scoped(*dc, pen);
        dc->moveTo({plot.left, y});
        dc->lineTo({plot.right, y});
        const int32_t lowest = logForm ? logScale.lo : o->GetMinDraw();
        // The label normally sits 2 pixels below its line. For a value at or under the lowest
        // drawn one it goes 15 pixels above, because below the line it would leave the bottom of
        // an upright plot.
        labelsLast.labels.push_back({{plot.left, value > lowest ? y + 2 : y - 15},
                                     label,
                                     static_cast<COLORREF>(pen.color)});
    };
    auto valueText = [&](int32_t v) {
        return Gl_GetMaskedString(v, "", static_cast<uint32_t>(cell->m_nMultiplier),
                                  cell->m_nDecimal);
    };
    // This does not depend on the line number, so a series with several lines draws its base line
    // again on each call.
    if (o->GetBaseUseFlag() != 0) {
        Pen pen = linePen;
        pen.color = kBaseLineColour;
        const int32_t last = lines.m_nLineCnt - 1;
        if (logForm) {
            // A fresh solid pen is made so that the base line is not dotted on the log axis, even
            // when the series line is.
            pen = Pen::solid(kBaseLineColour, linePen.width);
            labelledLine(pen, o->GetBaseValue(), valueText(o->GetBaseValue()) + kLogBaseSuffix);
        } else if (steps) {
            // The step form keeps the base colour whatever the line records are named.
            labelledLine(pen, o->GetBaseValue(), valueText(o->GetBaseValue()) + kLogBaseSuffix);
        } else {
            // If the last record in use carries the zero line's name, its colour and thickness
            // replace the default base pen. The index is tested first because the line count may
            // be zero or larger than the record table.
            if (last >= 0 && last < DLINEPROPS::kMaxLines &&
                lines.m_Line[last].m_strName == kZeroLineName) {
                pen = PenOf(lines.m_Line[last].m_crLine, lines.m_Line[last].m_nThickness);
            }
            labelledLine(pen, o->GetBaseValue(), valueText(o->GetBaseValue()));
        }
    }
    if (line == 0 && o->m_bSellCond != 0) {
        labelledLine(Pen::solid(0xFF0000, 2), o->m_lSellCond,
                     kSellLabel + valueText(o->m_lSellCond));
    }
    if (line == 0 && o->m_bBuyCond != 0) {
        labelledLine(Pen::solid(0x0000FF, 2), o->m_lBuyCond, kBuyLabel + valueText(o->m_lBuyCond));
    }

    // The hatch between the leading spans, drawn with line 3.
    const DJIPYOPARAM* param = cell->GetParam();
    const bool cloudFilled = param != nullptr && param->m_nValue[3] != 0;
    const bool hatch = ichimoku && line == 3 && !cloudFilled && marker && cell->m_bDotFlag == 0 &&
                       cell->m_bOscFlag == 0;
    int32_t* const* data = cell->GetData();
    const int32_t* span2 = cell->GetDataArrayCnt() > 4 && data != nullptr ? data[4] : nullptr;
    const int32_t* span2Ahead = cell->GetSpanAhead2();
    const Pen hatchUp = PenOf(lines.m_Line[3].m_crLine, lines.m_Line[3].m_nThickness);
    const Pen hatchDown = PenOf(lines.m_Line[4].m_crLine, lines.m_Line[4].m_nThickness);
    // Draws one vertical stroke between the two leading spans in the column at x. Nothing is drawn
    // when either value is a gap or both fall on the same row.
    auto drawHatch = [&](int32_t x, const Shown& pt) {
        // The second span must be read from the same kind of array as pt, because pt.index counts
        // within that array.
        const int32_t* source = pt.ahead ? span2Ahead : span2;
        if (source == nullptr) {
            return;
        }
        const int32_t v2 = source[pt.index];
        if (isGap(pt.value) || isGap(v2)) {
            return;
        }
        const int32_t ya = yOf(pt.value);
        const int32_t yb = yOf(v2);
        if (ya == yb) {
            return;
        }
        // The span that is higher on the screen gives the pen. The scoped pen returns the series
        // pen before the polyline goes on.
        platform::ui::ScopedPen scoped(*dc, ya < yb ? hatchUp : hatchDown);
        dc->moveTo({x, ya});
        dc->lineTo({x, yb});
    };

    // The polyline.
    platform::ui::ScopedPen scopedPen(*dc, linePen);
    const bool dots = cell->m_bDotFlag != 0;
    const bool stems = cell->m_bOscFlag != 0;
    // A quarter of the column width, but at least one pixel, so that dots stay visible when
    // columns are very narrow.
    const int32_t radius = chartpx::ToPixel(std::max(1.0, xs * 0.25));
    // State carried between columns. cx, cmin and cmax describe the pixel column drawn last, and
    // haveColumn says whether they are set. Until then startX and startY stand in for them. The
    // gap flag stops the next value from being joined to the one before the gap.
    bool started = false;
    bool gap = false;
    bool haveColumn = false;
    int32_t cx = 0, cmin = 0, cmax = 0;
    // The last value merged into the current column, if any.
    bool haveLast = false;
    int32_t last = 0;
    int32_t startX = 0, startY = 0;
    for (int32_t c = 0; c < count; ++c) {
        const int32_t p = S + c;
        const Shown pt = valueAt(p);
        if (!pt.shown) {
            continue;
        }
        if (!started) {
            started = true;
            if (equi && equiRight != nullptr && !pt.ahead) {
                startX = plot.left + equiRight[pt.index] / 2;
            } else {
                // The line starts at the left edge of its first column, half a column before that
                // column's centre, so the first value begins with a short level run.
                startX = chartpx::ToPixel(c * xs + plot.left);
            }
            // A gap's marker is no value: it gets no row.
            gap = isGap(pt.value);
            // A leading gap uses the base edge only as a placeholder. The gap flag keeps a segment
            // from being drawn from it.
            startY = gap ? base : yOf(pt.value);
            dc->moveTo({startX, startY});
        }
        const int32_t x = xOf(c, pt);
        // The column's x is recorded but no segment is drawn. Further gaps pass through here in
        // the same way until a real value clears the flag.
        if (isGap(pt.value)) {
            gap = true;
            if (!haveColumn) {
                cmin = cmax = startY;
            }
            cx = x;
            haveColumn = true;
            continue;
        }
        if (hatch) {
            drawHatch(x, pt);
        }
        const int32_t y = yOf(pt.value);
        if (gap) {
            gap = false;
        } else {
            // The previous column's extent, or the start point if there is no column yet.
            const int32_t px = haveColumn ? cx : startX;
            const int32_t pmin = haveColumn ? cmin : startY;
            const int32_t pmax = haveColumn ? cmax : startY;
            // When bars are narrower than a pixel, several values share one x. Their extent is
            // collected and drawn once when x moves on. Rows 120, 110 and 130 at x 50, followed by
            // 125 at x 51, give a vertical from 110 to 130 and then a segment from (50,130) to
            // (51,125). The continue below also skips stems and signals for merged values.
            if (px == x && !logForm) {
                cmin = std::min(haveColumn ? cmin : startY, y);
                cmax = std::max(haveColumn ? cmax : startY, y);
                cx = x;
                haveColumn = true;
                last = y;
                haveLast = true;
                // No later column will draw this extent, so at the last position it has to be
                // drawn here.
                if (c == count - 1 && !dots) {
                    DrawLine(px, cmin, px, cmax, 1, shadow, dc);
                }
                continue;
            }
            if (dots) {
                if (marker && !steps) {
                    dc->moveTo({x + radius, y});
                    // The same start and end point make the arc a full circle.
                    dc->arc({x - radius, y - radius, x + radius, y + radius}, {x + radius, y},
                            {x + radius, y});
                } else {
                    DrawLine(x - radius, y, x + radius, y, 1, shadow, dc);
                }
            } else if (logForm) {
                DrawLine(px, pmin, x, y, 1, shadow, dc);  // no merging per column
            } else if (steps) {
                // A step: the previous column's extent, a level run to this column at the
                // previous value, then a riser to this value.
                const int32_t runY = haveLast ? last : pmin;
                DrawLine(px, pmin, px, pmax, 1, shadow, dc);
                DrawLine(px, runY, x, runY, 1, shadow, dc);
                DrawLine(x, runY, x, y, 1, shadow, dc);
            } else {
                DrawLine(px, pmin, px, pmax, 1, shadow, dc);
                // Leaves from the value merged last and not from the top of the extent, so the
                // line continues from where the series really was.
                DrawLine(px, haveLast ? last : pmin, x, y, 1, shadow, dc);
            }
            if (stems) {
                DrawLine(x, y, x, y0, 1, shadow, dc);
            }
        }
        // Starts a new column with this single value. haveLast is cleared so that the next segment
        // leaves from cmin, which is this row.
        cx = x;
        cmin = cmax = y;
        haveColumn = true;
        haveLast = false;
        // Signals are stored by value index, so ahead points, whose index belongs to another
        // array, must not look one up.
        if (cell->m_bSignal != 0 && !pt.ahead) {
            o->DrawSignal(dc, o->GetSignal(pt.index), y, y, x);
            // The line pen is selected again after the signal, so that the next segment does not
            // depend on the pen used there.
            dc->selectPen(linePen);
        }
    }
    dc->setBackgroundMode(oldMode);
    return 1;
}

namespace {

// Where the positions of a series lie, for the filled and base-relative forms: the placement
// of the polyline (uniform or equivolume x, single-precision y, the Ichimoku leading spans
// beyond the newest bar).
struct FillPlacement {
    // Stays false when the cell is missing, when the log axis has no usable range, or when
    // equivolume is on without a main time axis. Callers must stop in that case, as the remaining
    // fields may be unset.
    bool valid = false;
    int32_t first = 0, last = 0, S = 0, count = 0, C = 0, newestPos = 0, shift = 0;
    int32_t feedBlank = 0, lastValid = 1, base = 0, left = 0, equiCount = 0;
    double xs = 0.0;
    float k = 0.0f, lo = 0.0f, s = 0.0f;
    const int32_t* equiLeft = nullptr;
    const int32_t* equiRight = nullptr;
    CDataCell* cell = nullptr;
    // Becomes valid only in the log form, so Y can use its valid flag to choose between the two
    // axes.
    CLine::LogScale log;

    FillPlacement(CDrawObject& o, const Rect& plot, bool logForm) {
        cell = o.GetDataCell();
        if (cell == nullptr) {
            return;
        }
        const CProperties* props = cell->GetPropSavePlace();
        const int32_t T = o.GetTimeDataCnt();
        first = T - o.GetFrontIndex() - 1;
        last = T - o.GetBackIndex() - 1;
        S = o.GetDrawStartP();
        count = o.GetDispCnt();
        C = o.GetDataCnt();
        xs = o.GetXScale();
        left = plot.left;
        if (logForm) {
            log = CLine::MakeLogScale(o, plot);
            if (!log.valid) {
                return;
            }
        } else if (props != nullptr && props->m_bEquiVolume != 0) {
            if (props->m_pMainTimeData == nullptr) {
                return;
            }
            equiLeft = props->m_pMainTimeData->GetEquiLeft();
            equiRight = props->m_pMainTimeData->GetEquiRight();
        }
        shift = props != nullptr ? props->m_nIchimokuShift : 0;
        equiCount = props != nullptr && props->m_nIchimokuCnt > 0 ? count - shift + 1 : count;
        feedBlank = o.GetCurFeedBlankCnt();
        lastValid = o.GetLastDataValid();
        newestPos = first + C - 1 - feedBlank;
        const int32_t mask = o.GetMask();
        k = mask != 0 ? static_cast<float>(o.GetMinMaxMask()) / static_cast<float>(mask) : 0.0f;
        lo = static_cast<float>(o.GetMinDraw());
        s = o.GetYScale();
        base = plot.bottom;
        if (o.GetUpsideDown() != 0) {
            s = -s;
            base = plot.top;
        }
        valid = true;
    }
    // Must give the same rows as yOf in DrawOneLine. Otherwise fills, handles and hit tests would
    // drift away from the drawn line.
    int32_t Y(int32_t v) const {
        if (log.valid) {
            return log.Y(v);
        }
        return base - chartpx::ToPixel((static_cast<float>(v) * k - lo) * s);
    }
    // The array index of position p, or -1 outside the series.
    int32_t Index(int32_t p) const {
        if (p < first || p > last) {
            return -1;
        }
        const int32_t index = first - p + C - 1;
        return index >= 0 && index < C ? index : -1;
    }
    // Gives the column's centre. Callers pass the column offset and the array index separately
    // because uniform placement needs the first and equivolume edges the second.
    int32_t X(int32_t c, int32_t index, bool ahead) const {
        if (equiLeft != nullptr && equiRight != nullptr && !ahead && index >= 0 && c < equiCount) {
            const int32_t L = equiLeft[index];
            const int32_t R = equiRight[index];
            return left + L + (R - L) / 2;
        }
        return chartpx::ToPixel((c + 0.5) * xs + left);
    }
};

// Gives 1, 0 or -1. DrawUpDownFromBase adds 1 to the result to pick one of three pens.
int32_t SignOf(int32_t a, int32_t b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}

}  // namespace

// Crosses two lines written as y = m * x + c. For (0,0)-(10,10) and (0,10)-(10,0) the slopes are 1
// and -1 and d is -10, which gives (5,5). A vertical or parallel pair has no usable answer and
// returns a1.
Point CLine::GetCrossPt(Point a1, Point a2, Point b1, Point b2) {
    if (a1.x == a2.x || b1.x == b2.x) {
        return a1;
    }
    const float m1 = static_cast<float>(a2.y - a1.y) / static_cast<float>(a2.x - a1.x);
    const float m2 = static_cast<float>(b2.y - b1.y) / static_cast<float>(b2.x - b1.x);
    if (m1 - m2 == 0.0f) {
        return a1;
    }
    const float c1 = static_cast<float>(a1.y) - static_cast<float>(a1.x) * m1;
    const float d = c1 - (static_cast<float>(b1.y) - static_cast<float>(b1.x) * m2);
    return {chartpx::ToPixel(-d / (m1 - m2)), chartpx::ToPixel(c1 - d * m1 / (m1 - m2))};
}

// Crosses a segment with a level row. From (0,0) to (10,20) the slope is 2, so row 10 is met at x
// = 5. The result is not limited to the segment, so the ends should lie on either side of y.
Point CLine::GetCrossPt(Point a, Point b, int32_t y) {
    if (a.x == b.x || a.y == b.y) {
        return {a.x, y};
    }
    const float slope = static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x);
    return {chartpx::ToPixel(static_cast<float>(y - a.y) / slope) + a.x, y};
}

void CLine::FillRect(DrawingContext* dc, Point p1, Point p2, Point p3, Point p4, int32_t sign) {
    // The points p1 and p2 lie on one line, p3 and p4 on the other. Visiting p4 before p3 walks
    // round the outline, where numeric order would make the shape cross itself.
    const std::vector<Point> points = {p1, p2, p4, p3, p1};
    dc->fillRegion(platform::ui::PolygonRegion::FromPolygon(points, dc->surface()),
                   platform::ui::Brush::solid(sign == 1 ? m_crFillUp : m_crFillDown));
}

// Fills the triangle between a crossing point, p2, and the two line points on one side of it. The
// fill colours are members, so DrawFillBetween has to set them before either overload is called.
void CLine::FillRect(DrawingContext* dc, Point p1, Point p2, Point p3, int32_t sign) {
    const std::vector<Point> points = {p3, p1, p2, p3};
    dc->fillRegion(platform::ui::PolygonRegion::FromPolygon(points, dc->surface()),
                   platform::ui::Brush::solid(sign == 1 ? m_crFillUp : m_crFillDown));
}

// Fills the area between two arrays, or between one array and zero when b is null, one column pair
// at a time. The colour depends on which value is larger, and a pair that changes order is split
// at the crossing. The draw object must not be null, as it is used here without a test.
int32_t CLine::DrawFillBetween(const Rect& plot, DrawingContext* dc, const int32_t* a,
                               const int32_t* b, int32_t line) {
    CDrawObject* o = m_pDrawObject;
    const FillPlacement f(*o, plot, LogForm());
    if (!f.valid) {
        return 0;
    }
    const DLINEPROPS& lines = *o->GetLineProps();
    m_crFillUp = lines.m_Line[3].m_crLine;
    m_crFillDown = lines.m_Line[4].m_crLine;
    CDataCell* cell = f.cell;
    const bool marker = cell->m_bUseNoValue != 0;
    const bool ichimoku = cell->GetDataKind() == 31 && line == 3;
    const int32_t* aheadA = ichimoku ? cell->GetSpanAhead1() : nullptr;
    const int32_t* aheadB = ichimoku ? cell->GetSpanAhead2() : nullptr;
    const int32_t aheadCnt = cell->GetSpanAheadCnt();
    dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    platform::ui::ScopedPen pen(*dc, Pen::solid(m_crFillUp));
    bool havePrev = false;
    Point prevA, prevB;
    int32_t prevSign = 0;
    for (int32_t c = 0; c < f.count; ++c) {
        const int32_t p = f.S + c;
        int32_t va = 0;
        int32_t vb = 0;
        int32_t index = f.Index(p);
        bool ahead = false;
        if (ichimoku && p > f.newestPos) {
            const int32_t d = p - f.newestPos;
            // Positions only increase, so every later one would be beyond the spans' reach as
            // well.
            if (d > f.shift - 1) {
                break;
            }
            if (aheadA == nullptr || aheadB == nullptr || f.shift - 1 - d >= aheadCnt) {
                continue;
            }
            va = aheadA[f.shift - 1 - d];
            vb = aheadB[f.shift - 1 - d];
            ahead = true;
        } else {
            if (index < 0) {
                continue;
            }
            va = a[index];
            vb = b != nullptr ? b[index] : 0;
        }
        // Markers are skipped in both forms: the fill joins the points either side of them.
        if (IsGap(vb) || IsGap(va) ||
            (marker && (va == cell->m_lNoValue || (b != nullptr && vb == cell->m_lNoValue)))) {
            continue;
        }
        const int32_t x = f.X(c, index, ahead);
        const Point pa{x, f.Y(va)};
        const Point pb{x, f.Y(vb)};
        if (!havePrev) {
            havePrev = true;
            prevA = pa;
            prevB = pb;
            prevSign = 0;
            continue;
        }
        const int32_t sign = SignOf(va, vb);
        // Sign 0 means that the previous point was the first one or that its two values were
        // equal. The piece leaving it is drawn as a line along the first array and is not filled.
        if (prevSign == 0) {
            dc->moveTo(prevA);
            dc->lineTo(pa);
        } else if (sign != prevSign) {
            // The two lines change order between these columns. Two triangles meet at the
            // crossing, the left one in the old colour and the right one in the new.
            const Point cross = GetCrossPt(prevA, pa, prevB, pb);
            FillRect(dc, prevA, cross, prevB, prevSign);
            FillRect(dc, pa, cross, pb, sign);
        } else {
            FillRect(dc, prevA, pa, prevB, pb, sign);
        }
        prevA = pa;
        prevB = pb;
        prevSign = sign;
    }
    return 1;
}

int32_t CLine::DrawFillFromBase1(const Rect& plot, DrawingContext* dc, const int32_t* values) {
    return DrawFillBetween(plot, dc, values, nullptr, 0);
}

// Checks both array numbers before any pointer is read. The first number is also passed on as the
// line, and the ahead arrays are used only when it is 3.
int32_t CLine::DrawFillFromBase(const Rect& plot, DrawingContext* dc, int32_t first,
                                int32_t second) {
    CDataCell* cell = m_pDrawObject != nullptr ? m_pDrawObject->GetDataCell() : nullptr;
    if (cell == nullptr || cell->GetData() == nullptr || first < 0 || second < 0 ||
        first >= cell->GetDataArrayCnt() || second >= cell->GetDataArrayCnt()) {
        return 0;
    }
    return DrawFillBetween(plot, dc, cell->GetData()[first], cell->GetData()[second], first);
}

// Draws the base line with its label, then the series in pens that depend on the side of the base.
// Unlike DrawOneLine, it skips gaps and joins the values on either side of them.
int32_t CLine::DrawUpDownFromBase(const Rect& plot, DrawingContext* dc, const int32_t* values) {
    CDrawObject* o = m_pDrawObject;
    const FillPlacement f(*o, plot, LogForm());
    if (!f.valid || values == nullptr) {
        return 0;
    }
    CDataCell* cell = f.cell;
    const DLINEPROP& record = o->GetLineProps()->m_Line[0];
    const int32_t baseValue = o->GetBaseValue();
    const int32_t yBase = f.Y(baseValue);
    {
        Pen basePen = PenOf(kBaseLineColour, record.m_nThickness);
        platform::ui::ScopedPen pen(*dc, basePen);
        dc->moveTo({plot.left, yBase});
        dc->lineTo({plot.right, yBase});
        const std::string label =
            " " + Gl_GetMaskedString(baseValue, "", static_cast<uint32_t>(cell->m_nMultiplier),
                                     cell->m_nDecimal);
        const uint32_t oldText = dc->setTextColor(kBaseLineColour);
        const int32_t h = dc->textExtent(label).cy;
        // The label goes under the line if its height fits above the plot's bottom edge, and over
        // the line otherwise.
        dc->textOut({plot.left, yBase + h < plot.bottom ? yBase + 2 : yBase - 15}, label);
        dc->setTextColor(oldText);
    }
    // Ordered below, at and above the base, to match the side's sign plus 1.
    const Pen pens[3] = {PenOf(0xCA6F47, record.m_nThickness),
                         PenOf(kBaseLineColour, record.m_nThickness),
                         PenOf(0x0000CC, record.m_nThickness)};
    auto side = [&](int32_t v) { return SignOf(v, baseValue); };
    dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    platform::ui::ScopedPen scoped(*dc, pens[1]);
    // Strokes from a to b. The values travel with the points because the side is decided by value:
    // on an inverted axis a lower row does not mean a lower value.
    auto piece = [&](Point a, int32_t va, Point b, int32_t vb) {
        const int32_t sa = side(va);
        const int32_t sb = side(vb);
        auto stroke = [&](Point from, Point to, int32_t sd) {
            dc->selectPen(pens[sd + 1]);
            dc->moveTo(from);
            dc->lineTo(to);
        };
        if (sa == sb) {
            stroke(a, b, sa);
        } else if (sa == 0 || sb == 0) {
            // An end on the base belongs to neither side, so the other end decides the pen.
            stroke(a, b, sa == 0 ? sb : sa);
        } else {
            // With the base on row 50, a piece from (10,60) to (20,40) is split at (15,50), and
            // each half takes the pen of its own side.
            const Point cross = GetCrossPt(a, b, yBase);
            stroke(a, cross, sa);
            stroke(b, cross, sb);
        }
    };
    const bool marker = cell->m_bUseNoValue != 0;
    bool started = false;
    bool haveColumn = false;
    int32_t cx = 0;
    // The highest and lowest point of the current pixel column, with their values. This is the
    // same merging as in DrawOneLine, but the values are kept as well so that piece can colour the
    // column's vertical.
    Point top, bottom, lastPt, startPt;
    int32_t vTop = 0, vBottom = 0, vLast = 0, vStart = 0;
    bool haveLast = false;
    for (int32_t c = 0; c < f.count; ++c) {
        const int32_t index = f.Index(f.S + c);
        if (index < 0) {
            continue;
        }
        const int32_t v = values[index];
        if (marker && (IsGap(v) || v == cell->m_lNoValue)) {
            continue;
        }
        if (IsGap(v)) {
            continue;
        }
        const int32_t x = f.X(c, index, false);
        const Point pt{x, f.Y(v)};
        if (!started) {
            started = true;
            startPt = {chartpx::ToPixel(c * f.xs + plot.left), pt.y};
            vStart = v;
        }
        const Point pTop = haveColumn ? top : startPt;
        const Point pBottom = haveColumn ? bottom : startPt;
        const int32_t pvTop = haveColumn ? vTop : vStart;
        const int32_t pvBottom = haveColumn ? vBottom : vStart;
        const int32_t px = haveColumn ? cx : startPt.x;
        if (px == x) {
            if (!haveColumn) {
                top = bottom = startPt;
                vTop = vBottom = vStart;
            }
            if (pt.y < top.y) {
                top = {x, pt.y};
                vTop = v;
            }
            if (pt.y > bottom.y) {
                bottom = {x, pt.y};
                vBottom = v;
            }
            cx = x;
            haveColumn = true;
            lastPt = pt;
            vLast = v;
            haveLast = true;
            // The last column has no successor to draw its extent, so it is drawn here.
            if (c == f.count - 1) {
                piece(top, vTop, bottom, vBottom);
            }
            continue;
        }
        piece(pTop, pvTop, pBottom, pvBottom);
        piece(haveLast ? lastPt : pTop, haveLast ? vLast : pvTop, pt, v);
        cx = x;
        top = bottom = pt;
        vTop = vBottom = v;
        haveColumn = true;
        haveLast = false;
    }
    return 1;
}

// Gives the distance in pixels from pt to the segment, or tolerance + 100 outside the segment's
// widened box. The formula measures to the endless line, and the box is what limits it to the
// segment.
int32_t CLine::CalculateDistance(Point pt, Point a, Point b, int32_t tolerance) {
    const int32_t left = std::min(a.x, b.x) - tolerance;
    const int32_t right = std::max(a.x, b.x) + tolerance;
    const int32_t top = std::min(a.y, b.y) - tolerance;
    const int32_t bottom = std::max(a.y, b.y) + tolerance;
    if (pt.x < left || pt.x >= right || pt.y < top || pt.y >= bottom) {
        return tolerance + 100;
    }
    if (a.x == b.x) {
        return 0;  // a vertical segment (or one point): inside its widened box is a hit
    }
    const float m = static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x);
    const float c = static_cast<float>(a.y) - static_cast<float>(a.x) * m;
    const float px = static_cast<float>(pt.x);
    const float py = static_cast<float>(pt.y);
    // Foot of the perpendicular from pt. For (0,0)-(40,30), m is 0.75, and the point (17,19) gives
    // xf = 31.25 / 1.5625 = 20 and yf = 15, which is a distance of 5.
    const float xf = (py * m + px - c * m) / (m * m + 1.0f);
    const float yf = xf * m + c;
    return chartpx::ToPixel(std::sqrt((px - xf) * (px - xf) + (py - yf) * (py - yf)));
}

// Finds the column under the click and tests the segment from the column before it. The scale is
// checked for zero first because the uniform case divides by it.
int32_t CLine::IsSelectedLine(const Rect& plot, Point pt, const int32_t* values, int32_t line) {
    CDrawObject* o = m_pDrawObject;
    const FillPlacement f(*o, plot, LogForm());
    if (!f.valid || values == nullptr || f.xs == 0.0) {
        return 0;
    }
    CDataCell* cell = f.cell;
    const bool equi = f.equiRight != nullptr;
    int32_t c = 0;
    if (equi) {
        bool found = false;
        const int32_t dx = pt.x - plot.left;
        for (int32_t p = f.S; p < f.S + f.count; ++p) {
            const int32_t index = f.Index(p);
            if (index < 0) {
                continue;
            }
            if (f.equiRight[index] >= dx) {
                found = true;
                break;
            }
            ++c;
        }
        if (!found) {
            return 0;
        }
    } else {
        // A click 5.2 columns into the plot gives c = 5, and the centres of columns 4 and 5, at
        // 4.5 and 5.5, lie on either side of it.
        c = chartpx::ToPixel((pt.x - plot.left) / f.xs);
    }
    const bool span = cell->GetDataKind() == 31 && (line == 3 || line == 4);
    const int32_t i = (f.first - f.S - c) + f.C - 1;
    // A leading span may be hit beyond the newest bar, where i is negative, so its bounds are left
    // to pointAt.
    if (!span && (c > f.count || i < 0 || i >= f.C)) {
        return 0;
    }
    const int32_t* ahead =
        !span ? nullptr : (line == 3 ? cell->GetSpanAhead1() : cell->GetSpanAhead2());
    const bool marker = cell->m_bUseNoValue != 0;
    // The point of position offset `offset` (index `index`), or nothing outside the series.
    auto pointAt = [&](int32_t offset, int32_t index, Point& out, bool& blank) -> bool {
        int32_t v = 0;
        const int32_t p = f.S + offset;
        if (span && p > f.newestPos) {
            const int32_t d = p - f.newestPos;
            if (ahead == nullptr || d > f.shift - 1 || f.shift - 1 - d >= cell->GetSpanAheadCnt()) {
                return false;
            }
            v = ahead[f.shift - 1 - d];
        } else {
            if (index < 0 || index >= f.C || f.Index(p) < 0) {
                return false;
            }
            v = values[index];
        }
        if (IsGap(v) || (marker && v == cell->m_lNoValue)) {
            // Blank is kept apart from a plain miss. A gap at either end means that no segment was
            // drawn there, so the click must not count, while a point outside the series still
            // allows the single point test.
            blank = true;
            return false;
        }
        const int32_t x = equi && index >= 0 && index < f.C
                              ? plot.left + f.equiRight[index]
                              : chartpx::ToPixel((offset + 0.5) * f.xs + plot.left);
        out = {x, f.Y(v)};
        return true;
    };
    bool blank = false;
    Point p1, p2;
    const bool have1 = pointAt(c, i, p1, blank);
    // The older neighbour is one position to the left and therefore one index higher.
    const bool have2 = pointAt(c - 1, i + 1, p2, blank);
    if (blank || (!have1 && !have2)) {
        return 0;
    }
    if (!have1 || !have2) {
        // At an end of the series there is no segment to measure, so a box reaching 7 pixels
        // around the one point is used.
        const Point only = have1 ? p1 : p2;
        return pt.x >= only.x - 7 && pt.x < only.x + 7 && pt.y >= only.y - 7 && pt.y < only.y + 7
                   ? 1
                   : 0;
    }
    return CalculateDistance(pt, p2, p1, 7) < 8 ? 1 : 0;
}

// Tests the lines that DrawLine would draw and stores the first hit as the selected part. When
// nothing is hit, the previous selection is left as it was.
int32_t CLine::IsSelectedLine(const Rect& plot, Point pt) {
    CDrawObject* o = m_pDrawObject;
    CDataCell* cell = o != nullptr ? o->GetDataCell() : nullptr;
    if (cell == nullptr) {
        return 0;
    }
    const int32_t kind = cell->GetDataKind();
    const int32_t n = cell->GetDataArrayCnt();
    int32_t* const* data = cell->GetData();
    if (kind == kKindWeave) {
        int32_t** weave = cell->GetWeave();
        for (int32_t i = 0; weave != nullptr && i < cell->m_nWeaveCnt; ++i) {
            if (IsSelectedLine(plot, pt, weave[i], i) != 0) {
                o->SetSelectedPart(i);
                return 1;
            }
        }
        return 0;
    }
    if (n <= 0 || data == nullptr) {
        return 0;
    }
    if (kind == kKindPrice || kind == kKindAverage) {
        const int32_t a = n == 4 ? 3 : (n == 3 ? 2 : 0);
        if (IsSelectedLine(plot, pt, data[a], a) != 0) {
            o->SetSelectedPart(0);
            return 1;
        }
        return 0;
    }
    std::vector<int32_t> order;
    if (kind == kKindIchimoku) {
        // The leading spans are tried first, so they win where they overlap another line.
        for (int32_t line : {3, 4, 0, 1, 2}) {
            if (line < n) {
                order.push_back(line);
            }
        }
    } else {
        for (int32_t line = 0; line < n; ++line) {
            order.push_back(line);
        }
    }
    for (int32_t line : order) {
        if (IsSelectedLine(plot, pt, data[line], line) != 0) {
            o->SetSelectedPart(line);
            return 1;
        }
    }
    return 0;
}

// Tests a click against the signal of the bar beneath it. The index, x and row are worked out
// again here, with the row passed twice as it is to DrawSignal.
int32_t CLine::IsSelectedLineSignal(const Rect& plot, Point pt) {
    CDrawObject* o = m_pDrawObject;
    const FillPlacement f(*o, plot, LogForm());
    if (!f.valid || f.xs == 0.0 || f.cell->GetDataKind() != kKindPrice || f.cell->m_bSignal == 0 ||
        f.cell->GetData() == nullptr) {
        return 0;
    }
    const int32_t n = f.cell->GetDataArrayCnt();
    const int32_t* values = f.cell->GetData()[n == 4 ? 3 : (n == 3 ? 2 : 0)];
    const auto c = chartpx::ToPixel((pt.x - plot.left) / f.xs);
    const int32_t i = (f.first - f.S - c) + f.C - 1;
    if (c > f.count || i < 0 || i >= f.C || IsGap(values[i])) {
        return 0;
    }
    const int32_t x = chartpx::ToPixel((c + 0.5) * f.xs + plot.left);
    const int32_t y = f.Y(values[i]);
    return CDrawObject::BeInJapanCellSignal(pt, o->GetSignal(i), y, y, x);
}

// Finds the array of the selected part and draws its handles. A part number that does not fit the
// data falls back to 0, and a weave number that is too high gives no values and so no handles.
void CLine::ActivateLine(DrawingContext* dc, const Rect& plot, int32_t /*unused*/) {
    CDrawObject* o = m_pDrawObject;
    CDataCell* cell = o != nullptr ? o->GetDataCell() : nullptr;
    if (cell == nullptr || dc == nullptr) {
        return;
    }
    const int32_t kind = cell->GetDataKind();
    const int32_t n = cell->GetDataArrayCnt();
    int32_t s = o->GetSelectedPart();
    if (s < 0 || (kind != kKindWeave && s >= n)) {
        s = 0;
    }
    const int32_t* values = nullptr;
    if (kind == kKindWeave) {
        int32_t** weave = cell->GetWeave();
        values = weave != nullptr && s < cell->m_nWeaveCnt ? weave[s] : nullptr;
    } else if (cell->GetData() != nullptr && n > 0) {
        if (kind == kKindPrice || kind == kKindAverage) {
            values = cell->GetData()[n == 4 ? 3 : (n == 3 ? 2 : 0)];
        } else {
            values = cell->GetData()[s];
        }
    }
    ActivateLine(dc, plot, values, s);
}

void CLine::ActivateLine(DrawingContext* dc, const Rect& plot, const int32_t* values,
                         int32_t /*line*/) {
    const FillPlacement f(*m_pDrawObject, plot, LogForm());
    // In XOR mode, drawing the same handles a second time removes them again, provided that the
    // placement has not changed in between.
    dc->setRasterOp(platform::ui::RasterOp::XorPen);
    if (f.valid && values != nullptr) {
        platform::ui::ScopedPen pen(*dc, Pen::solid(0xC8C8C8));
        platform::ui::ScopedBrush brush(*dc, platform::ui::Brush::solid(0xC8C8C8));
        // Spaces the handles a little over 30 pixels apart. Columns 10 wide give a step of 4,
        // which is a handle every 40 pixels. A zero scale would divide by zero, so it takes a
        // fixed step.
        const int32_t step = f.xs == 0.0 ? 10 : 1 + chartpx::ToPixel(30.0 / f.xs);
        const bool marker = f.cell->m_bUseNoValue != 0;
        // k advances in the loop header together with p, so k * step remains the column offset
        // even when a position is skipped by continue.
        for (int32_t p = f.S, k = 0; p <= f.S + f.count - 1; p += step, ++k) {
            const int32_t index = f.Index(p);
            if (index < 0) {
                continue;
            }
            const int32_t v = values[index];
            if (IsGap(v) || (marker && v == f.cell->m_lNoValue)) {
                continue;
            }
            int32_t x = plot.left + chartpx::ToPixel((k * step + 0.5) * f.xs);
            if (f.equiLeft != nullptr && f.equiRight != nullptr) {
                const int32_t L = f.equiLeft[index];
                const int32_t R = f.equiRight[index];
                x = plot.left + L + (R - L) / 2;
            }
            const int32_t y = f.Y(v);
            // Only handles that fit completely between the plot's top and bottom edges are drawn.
            if (plot.top < y - 3 && y + 3 < plot.bottom) {
                dc->rectangle({x - 3, y - 3, x + 3, y + 3});
            }
        }
    }
    // Outside the block above, so the normal drawing mode returns even when no handles were drawn.
    // An early return added earlier would leave the context in XOR mode.
    dc->setRasterOp(platform::ui::RasterOp::CopyPen);
}
