/*
 * Draws a price series as candles in a chart pane's plot rectangle and does the hit testing and
 * point snapping for them. Each drawing, selection and snapping entry point first calls ReadFrame
 * for the slot range, scale and data, then uses CellAt to turn a bar into pixel edges, so drawing
 * and mouse handling share one geometry. LogForm and AvgForm switch that geometry to a logarithmic
 * scale or to averaged candles. Bars are stored newest first, so the data index falls as the slot
 * rises and d + 1 is the bar before d. CalAvgCandleOpenClose fills the averaged arrays that
 * DrawJapan later reads.
 */
#include "ChartEngineEx/styles/CJapan.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartEngineEx/text/ChartTexts.h"
#include "StyleCommon.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/MulDiv.h"

using chart_styles::kBaseLineColour;
using chart_styles::kPixelsPerInch;
using platform::ui::DrawingContext;
using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// A second "nothing here" value in the right series, beside 0; callers test for both before
// drawing or hitting a circle.
constexpr int32_t kNoMark = 2147483647;

// A rectangle with its edges put in order; a flat one grows to 1 pixel high.
Rect Normalised(Rect r) {
    // Two different prices can land on the same pixel row when the scale is coarse. Without the
    // extra row such a body would have no height and vanish.
    if (r.bottom == r.top) {
        r.bottom += 1;
    }
    if (r.left > r.right) {
        std::swap(r.left, r.right);
    }
    if (r.top > r.bottom) {
        std::swap(r.top, r.bottom);
    }
    return r;
}

}  // namespace

// These settings only affect text. PriceText and DrawBaseValue read them when the type is 32 or 8,
// and the multiplier is applied to the value before it is formatted.
void CJapan::SetScalInfo(int32_t type, int32_t p1, int32_t p2, int32_t multiplier, int32_t p3) {
    m_nScalType = type;
    m_nScalParam1 = p1;
    m_nScalParam2 = p2;
    m_lScalMultiplier = multiplier;
    m_nScalParam3 = p3;
}

// Linear price-to-pixel mapping. q brings a stored value to the units of min, and ys turns the
// distance from min into pixels above y0. With y0 = 400, min = 1000, q = 1 and ys = 0.5, a price
// of 1200 has offset 100 and lands at about row 300. The right edge is computed as the left edge
// of slot k + 1, so neighbouring cells meet without a gap.
CJapan::Cell CJapan::CalJapanCell(int32_t k, float xs, int32_t left, int32_t y0, int32_t min,
                                  float q, float ys, int32_t open, int32_t high, int32_t low,
                                  int32_t close) {
    Cell c;
    c.x0 = chartpx::ToPixel(static_cast<float>(k) * xs + static_cast<float>(left));
    c.x1 = chartpx::ToPixel(static_cast<float>(k + 1) * xs + static_cast<float>(left));
    auto y = [&](int32_t v) {
        const float offset = (static_cast<float>(v) * q - static_cast<float>(min)) * ys;
        const float fy = static_cast<float>(y0) - offset;
        return chartpx::ToPixel(static_cast<double>(fy) + 0.5);
    };
    c.yOpen = y(open);
    c.yHigh = y(high);
    c.yLow = y(low);
    c.yClose = y(close);
    return c;
}

// Collects all that the geometry needs in one pass. valid is set only on the two paths that reach
// the end of a form's setup; each early return leaves a frame that callers must not draw or hit,
// so they test valid before they use anything else.
CJapan::Frame CJapan::ReadFrame(const Rect& plot) const {
    Frame f;
    CDrawObject* o = m_pDrawObject;
    CDataCell* cell = o != nullptr ? o->GetDataCell() : nullptr;
    if (cell == nullptr || cell->GetData() == nullptr) {
        return f;
    }
    f.T = o->GetTimeDataCnt();
    f.F = o->GetFrontIndex();
    f.B = o->GetBackIndex();
    f.S = o->GetDrawStartP();
    f.n = o->GetDispCnt();
    f.C = o->GetDataCnt();
    // D0 and D1 are the first and last slots backed by data. With T = 120, F = 99 and B = 0 they
    // are 20 and 119; if C is 100, slot 20 maps to index 99, the oldest bar, and slot 119 to index
    // 0.
    f.D0 = f.T - f.F - 1;
    f.D1 = f.T - f.B - 1;
    f.min = o->GetMinDraw();
    f.xs = o->GetXScale();
    f.ys = o->GetYScale();
    const int32_t mask = o->GetMask();
    // A zero mask would divide by zero, so the factor falls back to 0.
    f.q = mask != 0 ? static_cast<float>(o->GetMinMaxMask()) / static_cast<float>(mask) : 0.0f;
    f.reverse = o->GetUpsideDown();
    // An upside-down pane measures from the top edge with a negated scale. With the top at 10 and
    // ys = -0.5, a price 200 above min gets offset -100 and lands at row 110, so higher prices go
    // further down. The rest of the code needs no separate formula.
    f.y0 = f.reverse != 0 ? plot.top : plot.bottom;
    if (f.reverse != 0) {
        f.ys = -f.ys;
    }
    f.data = cell->GetData();
    f.height = plot.bottom - plot.top;
    if (LogForm()) {
        // A limit of 0 is replaced by 1, whose logarithm is 0. A negative limit cannot be replaced
        // like that and ends the setup below.
        const int32_t hi = o->GetMaxDraw() == 0 ? 1 : o->GetMaxDraw();
        const int32_t lo = o->GetMinDraw() == 0 ? 1 : o->GetMinDraw();
        if (hi <= 0 || lo <= 0) {
            return f;  // no logarithm of the pane's limits: nothing to draw or hit
        }
        const double l1 = std::log(static_cast<double>(hi));
        const double l0 = std::log(static_cast<double>(lo));
        const auto diff = static_cast<float>(l1 - l0);
        // Logarithms are stretched so that the pane's range covers about 400 whole steps. For
        // limits 100 and 1000 the difference is 2.3026, logM is about 173.7, and the scaled limits
        // are about 800 and 1200. Equal limits give 0 here and are rejected just below, which
        // keeps logRange from being 0 when LogY divides by it.
        f.logM = diff == 0.0f ? 0.0f : 400.0f / diff;
        const auto l1m = chartpx::ToInt32(l1 * f.logM);
        f.logL0m = chartpx::ToInt32(l0 * f.logM);
        if (l1m == f.logL0m) {
            return f;
        }
        // The range turns negative in an upside-down pane, so that LogY, which subtracts from y0,
        // moves down from the top edge.
        f.logRange = f.reverse != 0 ? f.logL0m - l1m : l1m - f.logL0m;
        f.valid = true;
        return f;
    }
    const CProperties* props = cell->GetPropSavePlace();
    // Equivolume applies to the plain linear form only: the log form has already returned and the
    // averaged form is excluded here. equi is set before the layout is checked, so it says nothing
    // about equiLeft and equiRight unless valid is set too.
    if (props != nullptr && props->m_bEquiVolume != 0 && !AvgForm()) {
        f.equi = true;
        f.equiCandle = props->m_bEquiVolumeCandle != 0;
        const CTimeDataCell* axis = props->m_pMainTimeData;
        if (axis == nullptr || axis->GetEquiRight() == nullptr || axis->GetEquiLeft() == nullptr) {
            return f;  // equivolume without its layout: nothing to draw or hit
        }
        f.equiRight = axis->GetEquiRight();
        f.equiLeft = axis->GetEquiLeft();
    }
    f.valid = true;
    return f;
}

int32_t CJapan::LogY(const Frame& f, int32_t v) {
    const double scaled = static_cast<double>(v) * static_cast<double>(f.q);
    // Written as a negated comparison so that a NaN is caught as well as zero and negative values.
    if (!(scaled > 0.0)) {
        return f.y0;  // no logarithm: on the base edge
    }
    const auto lv = chartpx::ToInt32(std::log(scaled) * static_cast<double>(f.logM));
    // Scales the distance from the lower limit to the plot height. With lv = 1000, logL0m = 800, a
    // height of 300 and a range of 400, the row is 150 pixels above y0.
    return f.y0 - chartpx::ToPixel(static_cast<float>(lv - f.logL0m) *
                                   static_cast<float>(f.height) / static_cast<float>(f.logRange));
}

// Starts from the linear cell and then replaces only what the current form changes. The four data
// rows are open, high, low and close. The caller must have a valid frame and d within 0 to C - 1,
// as no index is checked here.
CJapan::Cell CJapan::CellAt(const Frame& f, const Rect& plot, int32_t k, int32_t d) const {
    Cell c = CalJapanCell(k, f.xs, plot.left, f.y0, f.min, f.q, f.ys, f.data[0][d], f.data[1][d],
                          f.data[2][d], f.data[3][d]);
    if (AvgForm()) {
        CDataCell* cell = m_pDrawObject->GetDataCell();
        const int32_t* avgOpen = cell->GetAvgOpen();
        const int32_t* avgClose = cell->GetAvgClose();
        // The oldest bar, d = C - 1, has no earlier bar to average and keeps its own open.
        int32_t open = f.data[0][d];
        if (d + 1 <= f.C - 1) {
            const int32_t pm =
                (f.data[0][d + 1] + f.data[1][d + 1] + f.data[2][d + 1] + f.data[3][d + 1]) / 4;
            // When the earlier bar has no stored average, its plain four-price mean serves as the
            // open; otherwise the open is the mean of that and the stored average open. An earlier
            // bar of 100, 110, 90, 100 with a stored open of 104 gives (100 + 104) / 2 = 102.
            const bool noPrevious =
                avgOpen == nullptr ||
                (avgOpen[d + 1] == kNoValue && avgClose != nullptr && avgClose[d + 1] == kNoValue);
            open = noPrevious ? pm : (pm + avgOpen[d + 1]) / 2;
        }
        const int32_t close = (f.data[0][d] + f.data[1][d] + f.data[2][d] + f.data[3][d]) / 4;
        const Cell a = CalJapanCell(k, f.xs, plot.left, f.y0, f.min, f.q, f.ys, open, f.data[1][d],
                                    f.data[2][d], close);
        // Only the body moves to averaged prices; the wick ends stay at the real high and low.
        c.yOpen = a.yOpen;
        c.yClose = a.yClose;
    }
    if (LogForm()) {
        c.yOpen = LogY(f, f.data[0][d]);
        c.yHigh = LogY(f, f.data[1][d]);
        c.yLow = LogY(f, f.data[2][d]);
        c.yClose = LogY(f, f.data[3][d]);
    }
    // In equivolume a bar's width is not the fixed slot width, so the edges come from the layout,
    // which holds offsets from the plot's left side.
    if (f.equi) {
        c.x0 = plot.left + f.equiLeft[d];
        c.x1 = plot.left + f.equiRight[d];
    }
    return c;
}

// Text for the high and low labels. The log and averaged forms take the masked text with the unit
// even when the scale type is 32 or 8.
std::string CJapan::PriceText(int32_t value) const {
    const CDataCell* cell = m_pDrawObject->GetDataCell();
    if ((m_nScalType == 32 || m_nScalType == 8) && !LogForm() && !AvgForm()) {
        return Gl_Format32String(m_lScalMultiplier * value, m_nScalType, m_nScalParam1,
                                 m_nScalParam2, static_cast<uint32_t>(cell->m_nMultiplier));
    }
    return Gl_GetMaskedString(value, cell->m_strUnit, static_cast<uint32_t>(cell->m_nMultiplier),
                              cell->m_nDecimal);
}

void CJapan::DrawBaseValue(DrawingContext* dc, const Rect& plot, const Frame& f) {
    const CDataCell* cell = m_pDrawObject->GetDataCell();
    const int32_t v = m_pDrawObject->GetBaseValue();
    const float offset = (static_cast<float>(v) * f.q - static_cast<float>(f.min)) * f.ys;
    const int32_t yb = f.y0 - chartpx::ToPixel(offset);
    platform::ui::ScopedPen pen(*dc, Pen::solid(kBaseLineColour));
    const uint32_t oldText = dc->setTextColor(kBaseLineColour);
    dc->line({plot.left, yb - 1}, {plot.right, yb - 1});
    std::string label;
    if (m_nScalType == 32 || m_nScalType == 8) {
        label = Gl_Format32String(m_lScalMultiplier * v, m_nScalType, m_nScalParam1, m_nScalParam2,
                                  static_cast<uint32_t>(cell->m_nMultiplier));
    } else {
        label =
            Gl_GetMaskedString(v, "", static_cast<uint32_t>(cell->m_nMultiplier), cell->m_nDecimal);
    }
    const CProperties* props = cell->GetPropSavePlace();
    const int32_t points = props != nullptr ? props->m_nFontSize : 9;
    platform::ui::LogicalFont font;
    // Converts points to pixels; the minus sign asks for a character height rather than a cell
    // height. Nine points at 96 pixels per inch give -12.
    font.height = -platform::ui::MulDiv(points, kPixelsPerInch, 72);
    font.weight = 400;
    font.charSet = platform::ui::kCharSetAnsi;
    font.pitchAndFamily = platform::ui::kPitchFixed;
    font.face = "Verdana";
    platform::ui::ScopedFont scopedFont(*dc, font);
    // Keeps the label inside an upright plot. A base value over the minimum has room under its
    // line; one at the minimum sits on the bottom edge, so its text starts 16 pixels higher.
    const bool above = static_cast<float>(f.min) < static_cast<float>(v) * f.q;
    dc->textOut({plot.left, above ? yb + 1 : yb - 16}, label);
    dc->setTextColor(oldText);
}

// Draws from the oldest visible slot to the newest. The order matters: a flat candle may take its
// colour from the one drawn before it, and in equivolume each bar starts where the previous one
// ended.
void CJapan::DrawJapan(const Rect& plot, DrawingContext* dc, int32_t rangeSwitch,
                       int32_t /*unused*/, uint32_t /*unusedColour*/, int32_t newsSwitch) {
    if (m_pDrawObject == nullptr || dc == nullptr) {
        return;
    }
    DALLPROP* all = m_pDrawObject->GetAllProp();
    // The helpers take their colours from these members, so they are refreshed on each draw,
    // before the first candle.
    m_crUp = all->m_JapanProp.m_crUp;
    m_crDown = all->m_JapanProp.m_crDown;
    const Frame f = ReadFrame(plot);
    if (!f.valid) {
        return;
    }
    CDataCell* cell = m_pDrawObject->GetDataCell();
    const int32_t mode = m_pDrawObject->m_nScaleMode;
    // Only scale modes 0 and 1 follow the caller's range switch. The result must match the prices
    // on screen, because the labels below are placed by exact comparison with these two values.
    const int32_t range = (mode == 0 || mode == 1) ? rangeSwitch : 1;
    const int32_t highest = m_pDrawObject->GetMax(range);
    const int32_t lowest = m_pDrawObject->GetMin(range);

    if (m_pDrawObject->GetBaseUseFlag() != 0 && !LogForm() && !AvgForm()) {
        DrawBaseValue(dc, plot, f);
    }

    const int32_t upFill = m_pDrawObject->GetUpFillFlag();
    const int32_t downFill = m_pDrawObject->GetDownFillFlag();
    const int32_t swap = LogForm() || AvgForm() ? 0 : all->m_LineProps.m_nColorSwap;
    const int32_t lastValid = m_pDrawObject->GetLastDataValid();
    const int32_t feedBlank = m_pDrawObject->GetCurFeedBlankCnt();
    int32_t* const* news = cell->GetNewsData();
    const CProperties* props = cell->GetPropSavePlace();
    const bool minMax = m_pDrawObject->m_nDispMinMaxOpt != 0;
    bool highDone = false;
    bool lowDone = false;
    int32_t w = -1;
    int32_t prevRight = plot.left;
    const int32_t L = f.S + f.n - 1;
    for (int32_t s = f.S; s <= L; ++s) {
        if (s < f.D0 || s > f.D1) {
            continue;
        }
        const int32_t k = s - f.S;
        const int32_t d = f.DataIndex(s);
        if (d < 0 || d >= f.C) {
            continue;
        }
        // The bar at the feed blank count is left out while the last data is flagged as not valid.
        if (lastValid == 0 && d == feedBlank) {
            continue;
        }
        // One missing price drops the whole bar, since the body and wicks need all four.
        if (f.data[0][d] == kNoValue || f.data[1][d] == kNoValue || f.data[2][d] == kNoValue ||
            f.data[3][d] == kNoValue) {
            continue;
        }
        Cell c = CellAt(f, plot, k, d);
        if (f.equi) {
            // The left edge is taken from the last bar drawn, not from the layout, so a skipped
            // bar leaves no hole: the next one widens to cover it.
            c.x0 = prevRight;
            c.x1 = plot.left + f.equiRight[d];
            prevRight = c.x1;
            // A width of 0 also switches off the news strip below, which needs w > 0.
            w = 0;
            if (f.equiCandle) {
                DrawOneDataPoint(dc, f.data[0], f.data[3], d, f.C, upFill, downFill, c, f.reverse,
                                 swap);
            } else {
                DrawOneDataVolPoint(dc, f.data[0], f.data[3], d, f.C, upFill, downFill, c,
                                    f.reverse, swap);
            }
        } else {
            // Remembered before w is set, because w < 0 is what marks the first drawable slot. The
            // width of that slot is then used for the rest; computing each width from its own
            // rounded edges would let candles differ by a pixel.
            const bool firstSlot = w < 0;
            if (w < 0) {
                w = c.x1 - c.x0;
            }
            c.x1 = c.x0 + w;
            if (AvgForm()) {
                // The oldest displayed bar has no bar before it to average: its place stays
                // empty when the chart starts at slot 0.
                if (firstSlot && f.S == 0) {
                    continue;
                }
                const int32_t* avgOpen = cell->GetAvgOpen();
                const int32_t* avgClose = cell->GetAvgClose();
                if (avgOpen == nullptr || avgClose == nullptr) {
                    continue;
                }
                DrawOneDataPoint(dc, avgOpen, avgClose, d, f.C, upFill, downFill, c, f.reverse,
                                 swap);
            } else {
                DrawOneDataPoint(dc, f.data[0], f.data[3], d, f.C, upFill, downFill, c, f.reverse,
                                 swap);
            }
        }
        if (newsSwitch != 0 && w > 0 && !LogForm() && !AvgForm()) {
            static constexpr uint32_t kNewsColours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF};
            // Marks take the middle half of the candle: with w = 12, h is 3 and a mark spans x0 +
            // 3 to x0 + 9. Below 4 pixels h is 0 and the mark has no width.
            const int32_t h = w / 4;
            // The strip lies under the plot's bottom margin.
            const int32_t margin = props != nullptr ? props->m_nBottomMargin : 3;
            const int32_t ym = plot.bottom - margin + 15;
            // Each news row has a fixed place, stacked upward in steps of 4 pixels. With a margin
            // of 3 the first starts 12 pixels under the plot's bottom and the fourth starts right
            // at it.
            for (int32_t i = 0; i < 4; ++i) {
                if (news[i] != nullptr && news[i][d] != kNoValue) {
                    dc->fillRect({c.x0 + h, ym - 4 * i, c.x0 + h + 2 * h, ym - 4 * i + 4},
                                 kNewsColours[i]);
                }
            }
        }
        if (minMax) {
            const CTimeDataCell* axis = cell->GetTimeDataCell();
            auto timeText = [&]() -> std::string {
                if (axis == nullptr || axis->GetTimeData() == nullptr) {
                    return {};
                }
                const int32_t t = axis->GetTimeData()[d];
                if (t == 199900 || t == 999900) {
                    return "MarketClose";
                }
                return GetDayString(t, axis->GetTimeKind());
            };
            // The first match from the left gets the label, and the flag stops later bars with the
            // same price from repeating it. A bar takes one label at most, the high being tried
            // first.
            if (!highDone && f.data[1][d] == highest) {
                highDone = true;
                if (cell->GetDataCnt() >= 1) {
                    // The side flips with the pane: a high is labelled above the candle, but below
                    // it when the pane is upside down.
                    DisplayMinMax(dc, plot, (c.x0 + c.x1) / 2, c.yHigh, PriceText(f.data[1][d]),
                                  timeText(), f.reverse != 0 ? 1 : 0, m_crUp);
                }
            } else if (!lowDone && f.data[2][d] == lowest) {
                lowDone = true;
                if (cell->GetDataCnt() >= 1) {
                    DisplayMinMax(dc, plot, (c.x0 + c.x1) / 2, c.yLow, PriceText(f.data[2][d]),
                                  timeText(), f.reverse != 0 ? 0 : 1, m_crDown);
                }
            }
        }
    }
}

// Direction comes from comparing the values passed in, not the pixel rows, so two prices on one
// row still get the right colour. The averaged form passes its own arrays, while the cell already
// holds matching rows from CellAt.
void CJapan::DrawOneDataPoint(DrawingContext* dc, const int32_t* open, const int32_t* close,
                              int32_t d, int32_t C, int32_t upFill, int32_t downFill,
                              const Cell& cell, int32_t reverse, int32_t swap) {
    uint32_t up = m_crUp;
    uint32_t down = m_crDown;
    if (reverse != 0 && swap != 0) {
        std::swap(up, down);
    }
    // Makes the width odd so that the wick has a true middle column. With edges 10 and 16, r is 1,
    // the right edge becomes 15 and xc is 12, leaving two columns on each side.
    const int32_t r = (cell.x1 - cell.x0 + 1) % 2;
    const int32_t x0 = cell.x0;
    const int32_t x1 = cell.x1 - r;
    const int32_t xc = (x0 + x1) / 2;
    const int32_t o = open[d];
    const int32_t c = close[d];
    // The pen starts as the down colour; the falling branch and a flat oldest bar use it as it is.
    platform::ui::ScopedPen pen(*dc, Pen::solid(down));
    if (o > c) {
        m_nLastDirection = -1;
        const Rect body =
            Normalised({x0, cell.yOpen, x1, reverse != 0 ? cell.yClose : cell.yClose + 1});
        if (downFill != 0) {
            dc->fillRect(body, down);
        } else {
            dc->frameRect(body, down);
        }
        // The wick is drawn in two pieces, from the open to the high and from the low to the
        // close, so that it does not cross an unfilled body.
        dc->line({xc, cell.yOpen}, {xc, cell.yHigh});
        dc->line({xc, cell.yLow}, {xc, cell.yClose});
    } else if (o < c) {
        m_nLastDirection = 1;
        dc->selectPen(Pen::solid(up));
        const Rect body =
            Normalised({x0, cell.yOpen, x1, reverse != 0 ? cell.yClose + 1 : cell.yClose});
        if (upFill != 0) {
            dc->fillRect(body, up);
        } else {
            dc->frameRect(body, up);
        }
        // On a rising candle the open is the lower price, so the wick pieces pair open with low
        // and high with close.
        dc->line({xc, cell.yOpen}, {xc, cell.yLow});
        dc->line({xc, cell.yHigh}, {xc, cell.yClose});
    } else {
        if (LogForm() || AvgForm()) {
            // No direction is kept: up only above the previous close.
            dc->selectPen(Pen::solid(d + 1 <= C - 1 && c > close[d + 1] ? up : down));
        } else if (d + 1 <= C - 1) {
            // A flat candle is coloured by its close against the previous close. If those are
            // equal too, it keeps the direction left by the candle drawn before: after a rise from
            // 100 to 105, a bar flat at 105 stays in the up colour.
            if (c > close[d + 1]) {
                m_nLastDirection = 1;
            } else if (c < close[d + 1]) {
                m_nLastDirection = -1;
            }
            dc->selectPen(Pen::solid(m_nLastDirection > 0 ? up : down));
        } else {
            m_nLastDirection = -1;
        }
        dc->line({x0, cell.yOpen}, {x1, cell.yOpen});
        dc->line({xc, cell.yHigh}, {xc, cell.yLow});
    }
    DrawMarks(dc, d, cell.yHigh, cell.yLow, xc, std::min(cell.yHigh, cell.yLow), xc);
}

// Shared by both candle kinds. The signal follows the high and low rows, while the caller picks
// where the right mark goes: the upper wick end at the centre for candles, the lower edge at the
// right side for volume boxes.
void CJapan::DrawMarks(DrawingContext* dc, int32_t d, int32_t yHigh, int32_t yLow, int32_t xc,
                       int32_t rightY, int32_t rightX) {
    const CDataCell* cell = m_pDrawObject->GetDataCell();
    if (cell->m_bSignal != 0) {
        m_pDrawObject->DrawSignal(dc, m_pDrawObject->GetSignal(d), yHigh, yLow, xc);
    }
    const int32_t right = RightValue(d);
    if (right != 0 && right != kNoMark) {
        m_pDrawObject->DrawRight(dc, right, rightY, rightX);
    }
}

// Reads the companion series at the same data index. It is checked against that series' own count,
// which may differ from the price count; a failed check gives 0, the same as no mark.
int32_t CJapan::RightValue(int32_t d) const {
    CDataCell* cell = m_pDrawObject->GetDataCell();
    CDataCell* right = cell->GetRightCell();
    if (cell->m_bRight == 0 || right == nullptr || right->GetData() == nullptr ||
        right->GetData()[0] == nullptr || d < 0 || d >= right->GetDataCnt()) {
        return 0;
    }
    return right->GetData()[0][d];
}

// The equivolume box runs from high to low and has no wicks; open and close only choose its
// colour. Unlike DrawOneDataPoint it neither reads nor changes m_nLastDirection, so a flat bar is
// up only when it closes above the previous bar.
void CJapan::DrawOneDataVolPoint(DrawingContext* dc, const int32_t* open, const int32_t* close,
                                 int32_t d, int32_t C, int32_t upFill, int32_t downFill,
                                 const Cell& cell, int32_t reverse, int32_t swap) {
    uint32_t up = m_crUp;
    uint32_t down = m_crDown;
    if (reverse != 0 && swap != 0) {
        std::swap(up, down);
    }
    const int32_t r = (cell.x1 - cell.x0 + 1) % 2;
    const int32_t x0 = cell.x0;
    const int32_t x1 = cell.x1 - r;
    const int32_t o = open[d];
    const int32_t c = close[d];
    if (o > c) {
        platform::ui::ScopedPen pen(*dc, Pen::solid(down));
        const Rect box = Normalised({x0, cell.yHigh, x1, reverse != 0 ? cell.yLow + 1 : cell.yLow});
        downFill != 0 ? dc->fillRect(box, down) : dc->frameRect(box, down);
    } else if (o < c) {
        platform::ui::ScopedPen pen(*dc, Pen::solid(up));
        const Rect box = Normalised({x0, cell.yHigh, x1, reverse != 0 ? cell.yLow : cell.yLow + 1});
        upFill != 0 ? dc->fillRect(box, up) : dc->frameRect(box, up);
    } else {
        const bool rising = d + 1 <= C - 1 && c > close[d + 1];
        platform::ui::ScopedPen pen(*dc, Pen::solid(rising ? up : down));
        dc->line({x0, cell.yHigh}, {x1, cell.yHigh});
    }
    DrawMarks(dc, d, cell.yHigh, cell.yLow, (x0 + x1) / 2, std::max(cell.yHigh, cell.yLow), x1);
}

void CJapan::DisplayMinMax(DrawingContext* dc, const Rect& plot, int32_t x, int32_t y,
                           const std::string& price, const std::string& time, int32_t below,
                           uint32_t colour) {
    platform::ui::LogicalFont font;
    font.height = -platform::ui::MulDiv(9, kPixelsPerInch, 72);
    font.weight = 400;
    font.charSet = platform::ui::kCharSetDefault;
    font.pitchAndFamily = platform::ui::kFamilySwiss;
    font.face = "VIVadi";
    platform::ui::ScopedFont scopedFont(*dc, font);
    const auto oldMode = dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const uint32_t oldText = dc->setTextColor(colour);
    std::string text = "←" + price + "(" + time + ")";
    const platform::ui::Size extent = dc->textExtent(text);
    int32_t ty = 0;
    if (below == 0) {
        ty = y - extent.cy;
        // Pulls the label back only when it just crosses the top edge. With the top at 20, a text
        // height of 12 and y = 25, ty is 13 and becomes 20. A label more than one text height
        // above the plot stays where it is.
        if (ty < plot.top && ty >= plot.top - extent.cy) {
            ty = plot.top;
        }
    } else {
        ty = y;
        if (plot.bottom - extent.cy <= y && y <= plot.bottom) {
            ty = plot.bottom - extent.cy;
        }
    }
    int32_t tx = x + 5;
    // A label that would pass the right edge moves to the left of the point and its arrow changes
    // ends. With x = 480, a width of 60 and the right edge at 500, it starts at 415 and ends 5
    // pixels before the point.
    if (x + extent.cx > plot.right) {
        text = price + "(" + time + ")" + "→";
        tx = x - extent.cx - 5;
    }
    dc->textOut({tx, ty}, text);
    dc->setTextColor(oldText);
    dc->setBackgroundMode(oldMode);
}

// Draws small square handles on the candles to show the selection. Because they are drawn in XOR
// mode, a second call with the same geometry removes them again.
void CJapan::ActivateJapan(DrawingContext* dc, const Rect& plot) {
    const Frame f = ReadFrame(plot);
    const auto oldOp = dc->setRasterOp(platform::ui::RasterOp::XorPen);
    if (f.valid) {
        platform::ui::ScopedPen pen(*dc, Pen::solid(0xC8C8C8));
        platform::ui::ScopedBrush brush(*dc, platform::ui::Brush::solid(0xC8C8C8));
        // Spaces the handles by a little over 30 pixels whatever the zoom: at 6 pixels per bar the
        // step is 1 + 5 = 6 bars, or 36 pixels. A zero scale would divide by zero and gets a fixed
        // step.
        const int32_t step = f.xs == 0.0f ? 10 : 1 + chartpx::ToPixel(30.0f / f.xs);
        const int32_t L = f.S + f.n - 1;
        for (int32_t s = f.S; s <= L; s += step) {
            if (s < f.D0 || s > f.D1) {
                continue;
            }
            const int32_t d = f.DataIndex(s);
            if (d < 0 || d >= f.C) {
                continue;
            }
            const Cell c = CellAt(f, plot, s - f.S, d);
            const int32_t xc = (c.x0 + c.x1) / 2;
            const int32_t yc = (c.yOpen + c.yClose) / 2;
            // A handle is drawn only if it fits whole between the plot's top and bottom.
            if (plot.top < yc - 3 && yc + 3 < plot.bottom) {
                dc->rectangle({xc - 3, yc - 3, xc + 3, yc + 3});
            }
        }
    }
    (void)oldOp;
    dc->setRasterOp(platform::ui::RasterOp::CopyPen);
}

// yA and yB are the two ends of the body in either order, since min and max sort them. The body is
// hit with 3 pixels of tolerance on each side; the wick is a band 3 pixels either way from the
// centre, beginning 2 pixels inside its upper end.
int32_t CJapan::BeInJapanCell(Point pt, int32_t x0, int32_t x1, int32_t yA, int32_t yHigh,
                              int32_t yLow, int32_t yB) {
    const Rect grown{std::min(x0, x1) - 3, std::min(yA, yB) - 3, std::max(x0, x1) + 3,
                     std::max(yA, yB) + 3};
    if (pt.x >= grown.left && pt.x < grown.right && pt.y >= grown.top && pt.y < grown.bottom) {
        return 1;
    }
    const int32_t xc = (x0 + x1) / 2;
    if (std::abs(pt.x - xc) <= 3 && std::min(yHigh, yLow) + 2 <= pt.y &&
        pt.y < std::max(yHigh, yLow)) {
        return 1;
    }
    return 0;
}

// Returns 1 for the candle, 2 for its right circle and 0 for neither. The candle is tested first,
// so it wins where the two overlap.
int32_t CJapan::IsSelectedJapan(const Rect& plot, Point pt) {
    const Frame f = ReadFrame(plot);
    if (!f.valid || f.xs == 0.0f) {
        return 0;
    }
    const int32_t dx = pt.x - plot.left;
    int32_t k = 0;
    // Equivolume bars differ in width, so a division by xs cannot find the slot; the layout is
    // walked to the first bar whose right edge reaches the point.
    if (f.equi) {
        bool found = false;
        int32_t d = f.C - 1 - (f.S - f.D0);
        for (int32_t s = f.S; s <= f.S + f.n - 1; ++s, --d) {
            if (s < f.D0 || s > f.D1 || d < 0 || d >= f.C) {
                continue;
            }
            if (f.equiRight[d] >= dx) {
                found = true;
                break;
            }
            ++k;
        }
        if (!found) {
            return 0;
        }
    } else {
        k = chartpx::ToPixel(static_cast<float>(dx) / f.xs);
    }
    if (k > f.n) {
        return 0;
    }
    // Turns the display offset into a data index. With C = 100, D0 = 5, S = 15 and k = 20 it is
    // 69. A point left of the data gives an index of C or more and one beyond the newest bar a
    // negative index; both are refused.
    const int32_t d = f.C - 1 + f.D0 - f.S - k;
    if (d < 0 || d >= f.C) {
        return 0;
    }
    const Cell c = CellAt(f, plot, k, d);
    // A volume box has no separate body, so its high and low stand in for the open and close.
    const bool box = f.equi && !f.equiCandle;
    if (BeInJapanCell(pt, c.x0, c.x1, box ? c.yLow : c.yOpen, c.yHigh, c.yLow,
                      box ? c.yHigh : c.yClose) != 0) {
        return 1;
    }
    // The log form's wick band reaches 3 pixels lower, both ends included.
    const int32_t xc = (c.x0 + c.x1) / 2;
    if ((LogForm() || AvgForm()) && std::abs(pt.x - xc) <= 3 &&
        std::min(c.yHigh, c.yLow) + 3 <= pt.y && pt.y <= std::max(c.yHigh, c.yLow) + 3) {
        return 1;
    }
    const int32_t right = RightValue(d);
    if (right != 0 && right != kNoMark &&
        CDrawObject::BeInRightCircle(pt, std::min(c.yHigh, c.yLow), (c.x0 + c.x1) / 2, right) !=
            0) {
        return 2;
    }
    return 0;
}

int32_t CJapan::IsSelectedSignal(const Rect& plot, Point pt) {
    const Frame f = ReadFrame(plot);
    // valid has to be tested first: ReadFrame also returns early for a null draw object, which the
    // last condition dereferences.
    if (!f.valid || f.xs == 0.0f || m_pDrawObject->GetDataCell()->m_bSignal == 0) {
        return 0;
    }
    const auto k = chartpx::ToPixel(static_cast<float>(pt.x - plot.left) / f.xs);
    const int32_t d = f.C - 1 + f.D0 - f.S - k;
    if (k > f.n || d < 0 || d >= f.C) {
        return 0;
    }
    const Cell c = CellAt(f, plot, k, d);
    return CDrawObject::BeInJapanCellSignal(pt, m_pDrawObject->GetSignal(d), c.yHigh, c.yLow,
                                            (c.x0 + c.x1) / 2);
}

// Picks the nearest of the four price rows on the candle's centre column, within 20 pixels. For a
// point at (103, 50), a centre of 100 and a row at 54, the distance is 5. On a tie the earlier row
// in the list stays. With none in reach the point comes back unchanged and distance is the largest
// int, which never beats another candidate.
Point CJapan::TrandPtNearJapanCell(Point pt, const Cell& cell, int32_t& distance) {
    const int32_t xc = (cell.x0 + cell.x1) / 2;
    int32_t best = 2147483647;
    int32_t bestY = 0;
    for (const int32_t y : {cell.yOpen, cell.yHigh, cell.yLow, cell.yClose}) {
        const double dx = pt.x - xc;
        const double dy = pt.y - y;
        const auto dist = chartpx::ToPixel(std::sqrt(dx * dx + dy * dy));
        if (dist <= 20 && dist < best) {
            best = dist;
            bestY = y;
        }
    }
    distance = best;
    return best == 2147483647 ? pt : Point{xc, bestY};
}

Point CJapan::TransJapanPoint(const Rect& plot, Point pt) {
    const Frame f = ReadFrame(plot);
    if (!f.valid || f.xs == 0.0f) {
        return pt;
    }
    const int32_t c = chartpx::ToPixel(static_cast<float>(pt.x - plot.left) / f.xs);
    // Turns the 20-pixel reach into a number of slots, plus one for the rounding of c. At 10
    // pixels per bar r is 3, so only slots c - 3 to c + 2 are examined, not the whole series.
    const int32_t r = chartpx::ToPixel(static_cast<double>(20.0f / f.xs) + 1.0);
    const int32_t from = std::max(c - r, 0);
    const int32_t to = std::min(c + r, f.n);
    int32_t best = 2147483647;
    Point result = pt;
    for (int32_t k = from; k < to; ++k) {
        // The slot, not the display offset, is what the data range bounds.
        const int32_t s = f.S + k;
        if (s < f.D0 || s > f.D1) {
            continue;
        }
        const int32_t d = f.C - 1 + f.D0 - f.S - k;
        if (d < 0 || d >= f.C) {
            continue;  // keeps a candle already found
        }
        int32_t dist = 0;
        const Point near = TrandPtNearJapanCell(pt, CellAt(f, plot, k, d), dist);
        // The strict comparison keeps the leftmost candle on a tie, and leaves the original point
        // when no candle was within reach.
        if (dist < best) {
            best = dist;
            result = near;
        }
    }
    return result;
}

// Moves pt itself onto a candle and returns the slot offset as computed from the mouse, before
// clamping. On the early returns pt is untouched, and an unusable frame gives 0, which is also the
// offset of the first slot.
int32_t CJapan::TransJapanPointEx(const Rect& plot, Point& pt) {
    const Frame f = ReadFrame(plot);
    if (!f.valid || f.xs == 0.0f) {
        return 0;
    }
    const int32_t k = chartpx::ToPixel(static_cast<float>(pt.x - plot.left) / f.xs);
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed.
    const int32_t kc = std::clamp(k, 0, std::max(f.n, 0));
    if (kc < f.D0 || kc > f.D1) {
        return k;
    }
    int32_t d = f.C - 1 + f.D0 - f.S - kc;
    if (d >= f.C) {
        return k;
    }
    // To the right of the newest bar there is no candle, so the main time axis supplies the index
    // to snap to.
    if (d < 0) {
        const CDataCell* cell = m_pDrawObject->GetDataCell();
        const CProperties* props = cell->GetPropSavePlace();
        if (props == nullptr || props->m_pMainTimeData == nullptr) {
            return k;
        }
        d = props->m_pMainTimeData->GetFeedBlankCnt();
        if (d < 0 || d >= f.C) {
            return k;
        }
    }
    const Cell c = CellAt(f, plot, kc, d);
    pt.x = (c.x0 + c.x1) / 2;
    pt.y = std::clamp(pt.y, std::min(c.yHigh, c.yClose), std::max(c.yHigh, c.yClose));
    return k;
}

int32_t CAvgCandle::RoundToDisplayUnit(double v) {
    // The series' own rounding, so a recalculation and a real-time update store the same value.
    return CDataCell::RoundAveraged(v);
}

// Fills the stored averages for the whole series. Each average open needs the one of the bar
// before it, so the loop must run from high indices to low; in the other direction it would read
// values not yet computed.
void CAvgCandle::CalAvgCandleOpenClose() {
    CDataCell* cell = m_pDrawObject != nullptr ? m_pDrawObject->GetDataCell() : nullptr;
    if (cell == nullptr || cell->GetData() == nullptr || cell->GetDataArrayCnt() < 4) {
        return;
    }
    int32_t* avgOpen = cell->GetAvgOpen();
    int32_t* avgClose = cell->GetAvgClose();
    int32_t* const* p = cell->GetData();
    const int32_t C = cell->GetDataCnt();
    if (avgOpen == nullptr || avgClose == nullptr || C < 2) {
        return;
    }
    auto priced = [&](int32_t d) {
        return p[0][d] != kNoValue && p[1][d] != kNoValue && p[2][d] != kNoValue &&
               p[3][d] != kNoValue;
    };
    auto sum = [&](int32_t d) {
        // The first term is a double, so the addition is done in double and four large prices
        // cannot overflow an int.
        return static_cast<double>(p[0][d]) + p[1][d] + p[2][d] + p[3][d];
    };
    // From the oldest bar up to the newest one; the feed blanks beyond it hold no price.
    const int32_t newest = std::clamp(cell->GetCurFeedBlankCnt(), 0, C - 1);
    // Clears the blank entries so that no averages from an earlier calculation remain there.
    for (int32_t d = 0; d < newest; ++d) {
        avgOpen[d] = kNoValue;
        avgClose[d] = kNoValue;
    }
    for (int32_t d = C - 2; d >= newest; --d) {
        // A gap costs two bars: the one without prices and the next newer one, which needs it. The
        // bar after that starts afresh from a plain mean.
        if (!priced(d) || !priced(d + 1)) {
            avgOpen[d] = kNoValue;
            avgClose[d] = kNoValue;
            continue;
        }
        // Bar C - 1 has no earlier bar and gets no average here, so C - 2 must not read its entry
        // and starts from the plain mean instead.
        if (d == C - 2 || avgOpen[d + 1] == kNoValue) {
            avgOpen[d] = RoundToDisplayUnit(sum(d + 1) * 0.25);
        } else {
            // For an earlier bar of 100, 110, 90, 104 the mean is 101; with its average open at 99
            // the new open is (101 + 99) / 2 = 100.
            avgOpen[d] = RoundToDisplayUnit((sum(d + 1) * 0.25 + avgOpen[d + 1]) * 0.5);
        }
        avgClose[d] = RoundToDisplayUnit(sum(d) * 0.25);
    }
}
