/*
 * Draws the scales of a chart: two vertical ones, with labels right or left of their axis line,
 * and a horizontal one. Each measures a sample label, works out how many labels fit, rounds the
 * resulting step to 1, 2, 5 or 10 times a power of ten, then walks the multiples and maps them to
 * pixels. The vertical scales share the caller's gridDrawn flag, so the first one to collect grid
 * rows claims the grid and later ones leave it alone. The width functions measure with the fonts
 * used for drawing, so both must change together. Drawing state is saved and restored around each
 * call.
 */
#include "ChartEngineEx/panes/CIndex.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/text/ChartTexts.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/MulDiv.h"

namespace chartindex {

using platform::ui::DrawingContext;
using platform::ui::Pen;
using platform::ui::PenStyle;
using platform::ui::Point;
using platform::ui::Rect;

// The two ends of the int32 range mark a bound that has no value. The lower one is written as a
// subtraction because 2147483648 does not fit an int, so it cannot be written as a negated int
// literal.
constexpr int32_t kMissingHigh = 2147483647;
constexpr int32_t kMissingLow = -2147483647 - 1;

bool Missing(int32_t v) {
    return v == kMissingHigh || v == kMissingLow;
}

int32_t Pow10(int32_t e) {
    int32_t r = 1;
    for (int32_t i = 0; i < e; ++i) {
        r *= 10;
    }
    return r;
}

// The label font of the scales: the options' size in points on the fixed 96 dpi.
platform::ui::LogicalFont LabelFont(const CProperties& options, bool subScale) {
    platform::ui::LogicalFont font;
    // Points become pixels here: a size of 9 gives 9 * 96 / 72 = 12, stored as -12.
    font.height = -platform::ui::MulDiv(options.m_nFontSize, platform::ui::kScreenDpi, 72);
    font.face = "VIVadi";
    if (subScale) {
        font.weight = platform::ui::kWeightNormal;
        font.charSet = platform::ui::kCharSetAnsi;
        font.pitchAndFamily = platform::ui::kPitchFixed;
    } else {
        font.weight = 0;
        font.charSet = platform::ui::kCharSetDefault;
        font.pitchAndFamily = platform::ui::kFamilySwiss;
    }
    return font;
}

// How a vertical scale places a value: top-based rows for ticks, bottom-based rows for the tag.
// Bounds are 64-bit (a one-value range is widened past the int32 ends) and every row is held
// within reach of the surface (chartpx), however far off the scale a value lies.
struct RowMapper {
    Rect scale;
    float yScale = 0.0f;
    int64_t hi = 0;
    int64_t lo = 0;
    bool log = false;
    bool reverse = false;
    double k = 0.0;
    int64_t logHi = 0;
    int64_t logLo = 0;
    int64_t logRange = 0;

    RowMapper(const Rect& rect, float scale_, int64_t hi_, int64_t lo_, bool log_, bool rev)
        : scale(rect), yScale(scale_), hi(hi_), lo(lo_), log(log_), reverse(rev) {
        // Logarithms are scaled by k to whole steps so that the range spans about 400 of them,
        // whatever the values are. With hi 10000 and lo 100, k is about 86.9, the ends lie near
        // 800 and 400, and 1000 lands near 600, halfway up the scale. A bound of 0 is replaced by
        // 1, as 0 has no logarithm.
        if (log) {
            const double a = std::log(static_cast<double>(hi == 0 ? 1 : hi));
            const double b = std::log(static_cast<double>(lo == 0 ? 1 : lo));
            const float f = static_cast<float>(a - b);
            k = f == 0.0f ? (a - b) * 1000.0 : 400.0 / static_cast<double>(f);
            logHi = chartpx::ToInt32(k * a);
            logLo = chartpx::ToInt32(k * b);
            logRange = logHi - logLo;
            // With the sign turned, the formulas in Row and RowFromBottom run the other way, so
            // the low end lies at the top without a second set of formulas.
            if (reverse) {
                logRange = -logRange;
            }
        }
    }

    int64_t Step(int64_t v) const {
        return chartpx::ToInt32(k * std::log(static_cast<double>(v <= 0 ? 1 : v)));
    }
    int64_t Height() const { return scale.bottom - scale.top; }

    // Measures from the top, starting at hi, or at lo when reversed. A logarithmic range of zero
    // steps would divide by zero, so it puts everything on the top row.
    int32_t Row(int64_t v) const {
        if (log) {
            if (logRange == 0) {
                return scale.top;
            }
            const int64_t from = reverse ? logLo : logHi;
            return chartpx::PixelOf(scale.top + (from - Step(v)) * Height() / logRange);
        }
        const float d = reverse ? static_cast<float>(v - lo) : static_cast<float>(hi - v);
        return chartpx::PixelOf(int64_t{scale.top} + chartpx::ToPixel(d * yScale));
    }

    // Measures from lo instead of hi. The two methods part when yScale times the range is not the
    // full height: with height 100, range 30 and yScale 3, Row puts lo at top + 90 while this puts
    // it at the bottom. Tags and ticks must therefore each keep to their own method.
    int32_t RowFromBottom(int64_t v) const {
        if (log) {
            if (logRange == 0) {
                return reverse ? scale.top : scale.bottom;
            }
            const int64_t base = reverse ? scale.top : scale.bottom;
            return chartpx::PixelOf(base - (Step(v) - logLo) * Height() / logRange);
        }
        const int64_t d = chartpx::ToPixel(static_cast<float>(v - lo) * yScale);
        return chartpx::PixelOf(reverse ? scale.top + d : scale.bottom - d);
    }
};

// The bounds a scale shows: a one-value range is widened by 10 each way (in 64 bits: the ends
// of the int32 range have no room for it).
struct ScaleBounds {
    int64_t lo = 0;
    int64_t hi = 0;
    int64_t range = 0;
};
// A maximum and minimum of 500 give 490 to 510 and a range of 20, which keeps later divisions and
// the step search away from a zero range.
ScaleBounds BoundsOf(int32_t max, int32_t min) {
    ScaleBounds b{min, max, 0};
    if (b.lo == b.hi) {
        b.lo -= 10;
        b.hi += 10;
    }
    b.range = b.hi - b.lo;
    return b;
}

// The raw label step: how many units one label slot covers when fit labels share the range.
int32_t RawStep(int64_t range, int32_t fit) {
    if (fit == 0) {
        return 0;
    }
    if (range < fit) {
        return range > 0 ? 1 : 0;
    }
    return chartpx::ToInt32(static_cast<float>(range) / static_cast<float>(fit) + 0.8f);
}

// 10^-decimals as "%f" prints it (six decimals), read back.
double DecimalUnit(int32_t decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", std::pow(10.0, -static_cast<double>(decimals)));
    return std::strtod(text, nullptr);
}

}  // namespace chartindex

// Rounds by the first two digits: 37 has a leading 3 that the 7 lifts to 4, which goes to 5 and
// gives 50. 14 gives 10, 23 gives 20 and 65 gives 100. The result can thus be below the raw step,
// and callers cannot count on their label estimate being exact. Zero stays zero and means no step.
int32_t CIndex::GetRoundStep(int32_t rawStep, int32_t* exponent) {
    using namespace chartindex;
    if (rawStep == 0) {
        if (exponent != nullptr) {
            *exponent = 0;
        }
        return 0;
    }
    int32_t digits = 0;
    int32_t leading = rawStep;
    for (int32_t v = rawStep; v != 0; v /= 10) {
        ++digits;
        if (v / 10 == 0) {
            leading = v;
        }
    }
    const int32_t e = digits - 1;
    if (e >= 1) {
        const int32_t p = Pow10(e);
        // The second digit decides whether the leading one goes up. A leading 9 may become 10,
        // which the multiplier 10 below covers: 95 gives 100. One-digit steps have no second digit
        // and skip this.
        const int32_t second = (rawStep % p) / (p / 10);
        if (second >= 5) {
            ++leading;
        }
    }
    int32_t multiplier = 10;
    if (leading == 1) {
        multiplier = 1;
    } else if (leading == 2) {
        multiplier = 2;
    } else if (leading >= 3 && leading <= 5) {
        multiplier = 5;
    }
    // A multiplier of 10 moves the result up one power of ten, so the exponent follows: 65 becomes
    // 100 with exponent 2, while 37 becomes 50 with exponent 1.
    if (exponent != nullptr) {
        *exponent = multiplier == 10 ? digits : e;
    }
    // The largest steps (a raw step of more than 6 * 10^8) would not fit: they stay at 10^9.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{Pow10(e)} * multiplier, 1000000000));
}

// Uses the font of DrawIndex, so the reserved width matches what is drawn there. With a gap of 5
// and a label 40 pixels wide the result is 5 + 8 + 40 + 2 = 55.
int32_t CIndex::RightWidthFor(platform::ui::DrawingContext& dc, const CProperties& options,
                              const std::string& label) {
    using namespace chartindex;
    platform::ui::ScopedDrawingState keep(dc);
    dc.selectFont(LabelFont(options, false));
    // The tag reaches from gap + 4 to gap + 8 + width; two more pixels keep it off the frame.
    return options.m_nRightIndexGap + 8 + dc.textExtent(label).cx + 2;
}

// The counterpart for DrawSubIndex, measured in that method's fixed-pitch font; the same gap and
// label give 5 + 6 + 40 + 2 = 53.
int32_t CIndex::LeftWidthFor(platform::ui::DrawingContext& dc, const CProperties& options,
                             const std::string& label) {
    using namespace chartindex;
    platform::ui::ScopedDrawingState keep(dc);
    dc.selectFont(LabelFont(options, true));
    // Labels end 6 px left of the axis line; two more pixels keep them off the frame.
    return options.m_nLeftIndexGap + 6 + dc.textExtent(label).cx + 2;
}

// Format kinds 8 and 32 print through the fraction formatter and ignore decimals; the other kinds
// print by unit and decimals. The product is formed in 64 bits because an int multiplication could
// overflow, and is narrowed afterwards.
std::string CIndex::Label(int32_t value, uint32_t unit, int32_t decimals) const {
    if (m_nFormatKind == 8 || m_nFormatKind == 32) {
        return Gl_Format32String(static_cast<int32_t>(static_cast<int64_t>(m_nMultiplier) * value),
                                 m_nFormatKind, m_nFraction1, m_nFraction2, unit);
    }
    return Gl_GetMaskedString(value, "", unit, decimals);
}

// Works in stages: axis line, unit text, step, tick labels, price tag, grid, price line. The early
// returns leave what has been drawn so far, so a scale too low for labels still shows its axis.
// The rows for the grid are gathered while labelling and drawn later, which keeps both on the same
// rows.
void CIndex::DrawIndex(platform::ui::DrawingContext* dc, platform::ui::Rect scaleRect,
                       platform::ui::Rect plotRect, CProperties* options, float yScale, int32_t max,
                       int32_t min, int32_t logScale, COLORREF gridColor, COLORREF gridColor2,
                       uint32_t unit, std::string unitText, int32_t decimals, int32_t gridStyle,
                       const std::vector<uint32_t>* timeGridX, int32_t drawGrid, int32_t* gridDrawn,
                       int32_t mainScale, int32_t reverse) {
    using namespace chartindex;
    if (dc == nullptr || options == nullptr || Missing(max) || Missing(min)) {
        return;
    }
    const auto [lo, hi, range] = BoundsOf(max, min);
    const CProperties& o = *options;

    platform::ui::ScopedDrawingState keep(*dc);
    dc->selectFont(LabelFont(o, false));
    dc->setTextColor(o.m_crIndex);
    dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const int32_t h = dc->textExtent(Label(max, unit, 0)).cy;
    const Pen gridPen{gridStyle == 0 ? PenStyle::Dot : PenStyle::Solid, 1, gridColor};
    const int32_t axisX = scaleRect.left + o.m_nRightIndexGap;

    dc->selectPen(Pen::solid(o.m_crIndexFrame));
    dc->line({axisX, scaleRect.top - o.m_nTopMargin},
             {axisX, scaleRect.bottom + o.m_nBottomMargin});
    if (m_nDataKind == 0) {
        dc->selectPen(gridPen);
        dc->line({plotRect.left - o.m_nLeftIndexGap + 1, scaleRect.top - 1},
                 {axisX, scaleRect.top - 1});
    }
    // When one label is taller than the whole range in pixels, no label is drawn. The absolute
    // value lets the test work for a negative scale too.
    if (static_cast<float>(h) > std::fabs(yScale) * static_cast<float>(range)) {
        return;
    }

    int32_t labelLimit = scaleRect.bottom;
    if (!unitText.empty()) {
        const std::string text = "[" + unitText + "]";
        const int32_t t = dc->textExtent(unitText).cy;
        dc->textOut({axisX + 7, scaleRect.bottom - t + o.m_nBottomMargin}, text);
        // Tick labels must end above the unit text. The limit moves up by its height, less the
        // bottom margin into which the text may reach.
        labelLimit = scaleRect.bottom - t + o.m_nBottomMargin;
    }

    const int32_t height = scaleRect.bottom - scaleRect.top;
    // The spacing is 2 pixels in the dense style and an eleventh of the height otherwise. Height
    // 330 with labels 12 high gives a gap of 30 and 330 / 42 = 7 slots; a range of 1000 then has a
    // raw step a little above 143, rounded to 100.
    const int32_t gap = o.m_nIndicatorStyle[0] != 0 ? 2 : height / 11;
    const int32_t fit = gap + h > 0 ? height / (gap + h) : 0;
    int32_t step = GetRoundStep(RawStep(range, fit), nullptr);
    if (step == 0) {
        return;
    }
    if (m_nDataKind == 0 || m_nDataKind == 50) {
        // The smallest step the current price's unit and decimals allow. Until the first current
        // value there is none, and the rule stands aside.
        const double divisor = std::pow(10.0, static_cast<double>(o.m_CurValue[4] - 2));
        const int32_t least = divisor > 0.0 ? chartpx::ToInt32(o.m_CurValue[3] / divisor) : 0;
        // Moves the step up to the next multiple of the least one, so that labels fall on prices
        // the unit allows: with a least step of 15, a step of 20 becomes 30. Steps already at or
        // below the least one are left alone.
        if (least > 0 && step > least && step % least != 0) {
            step = chartpx::Int32Of((int64_t{step} / least + 1) * least);
        }
    }
    const int64_t n = std::max<int64_t>(range / step, 1);
    if (Gl_GetValidPoint(step, static_cast<int32_t>(unit)) != 0 && unit > 1) {
        // Keeps the step from falling below what the last printed decimal can show: unit 100 with
        // one decimal gives 10, so a step of 5 becomes 10. The pass count n was taken before this,
        // so it can only be too generous; leaving the scale ends the loop.
        step = std::max(step, chartpx::ToInt32(unit * DecimalUnit(decimals)));
    }

    const RowMapper rows(scaleRect, yScale, hi, lo, logScale == 1, reverse != 0);
    std::vector<int32_t> gridRows;
    std::string previous;
    bool hasPrevious = false;
    // The flag is checked for null here once. Rows are gathered only under this condition, which
    // is why the write through gridDrawn at the end needs no check of its own.
    const bool collect = drawGrid != 0 && gridDrawn != nullptr && *gridDrawn == 0;
    int64_t v = 0;
    // The walk starts at the top edge of the scale. With hi 1037 and step 100, kind 0 begins at
    // 1000 and other kinds one step higher at 1100. Reversed, with lo 963, kind 0 begins at 1000
    // and the others at 800, from where rows outside the scale are skipped.
    if (reverse == 0) {
        const int64_t rem = hi % step;
        v = m_nDataKind == 0 ? hi - rem : hi + step - rem;
    } else {
        const int64_t rem = lo % step;
        v = m_nDataKind == 0 ? lo + step - rem : lo - rem - step;
    }
    // Rows move downwards in both directions of the walk, so passing the bottom ends it while a
    // row above the top is merely skipped. The four extra passes cover the steps that begin
    // outside the range.
    for (int64_t i = 0; i < n + 4; ++i, v = reverse == 0 ? v - step : v + step) {
        const int32_t y = rows.Row(v);
        if (y > scaleRect.bottom + o.m_nBottomMargin) {
            break;
        }
        // The last condition drops values outside the int32 range. The widened bounds and the
        // extra steps can produce them, and Label takes an int32.
        if (y < scaleRect.top - o.m_nTopMargin || y - h / 2 <= plotRect.top ||
            v != chartpx::Int32Of(v)) {
            continue;
        }
        // A row too near the bottom loses its label but may still carry a grid line. A repeated
        // label drops the row altogether, grid line included.
        if (y + h / 2 < labelLimit) {
            const std::string text = Label(static_cast<int32_t>(v), unit, decimals);
            if (hasPrevious && text == previous) {
                continue;
            }
            const int32_t x =
                m_nDataKind == 7 ? scaleRect.left - dc->textExtent(text).cx : axisX + 6;
            dc->textOut({x, y - h / 2}, text);
            previous = text;
            hasPrevious = true;
        }
        if (collect && y + h / 2 < scaleRect.bottom + o.m_nBottomMargin) {
            gridRows.push_back(y);
        }
    }

    std::optional<int32_t> tagRow;
    // The price tag belongs to the main scale of kind 0. The first current value is used unless it
    // is 0 or 99999999, in which case the second stands in. A price outside the bounds gets no
    // tag, and then no price line either.
    if (mainScale != 0 && m_nDataKind == 0) {
        int32_t price = o.m_CurValue[0];
        if (price == 99999999 || price == 0) {
            price = o.m_CurValue[1];
        }
        if (lo <= price && price <= hi) {
            const std::string text =
                m_nFormatKind == 8 || m_nFormatKind == 32
                    ? Label(price, unit, decimals)
                    : Gl_GetMaskedString(price, "", static_cast<uint32_t>(o.m_CurValue[3]),
                                         o.m_CurValue[4]);
            const platform::ui::Size size = dc->textExtent(text);
            const int32_t y = rows.RowFromBottom(price);
            const int32_t state = o.m_CurValue[2];
            const COLORREF fill = state == 1 || state == 2   ? platform::ui::Rgb(255, 0, 0)
                                  : state == 4 || state == 5 ? platform::ui::Rgb(0, 0, 255)
                                                             : m_crCurPrice;
            dc->fillRect({axisX + 4, y - size.cy / 2, axisX + 8 + size.cx, y + 1 + size.cy / 2},
                         fill);
            // The earlier text colour comes back from the call and is put back after the tag is
            // written, so the white applies to the tag alone.
            const COLORREF label = dc->setTextColor(platform::ui::Rgb(255, 255, 255));
            dc->textOut({axisX + 6, y - size.cy / 2}, text);
            dc->setTextColor(label);
            tagRow = y;
        }
    }

    if (collect) {
        dc->selectPen(gridPen);
        if (o.m_nIndicatorStyle[2] != 0) {
            for (const int32_t y : gridRows) {
                dc->line({plotRect.left - o.m_nLeftIndexGap + 1, y},
                         {plotRect.right + o.m_nRightIndexGap - 1, y});
            }
        }
        if (o.m_nIndicatorStyle[3] != 0 && timeGridX != nullptr) {
            const int32_t top = plotRect.top - o.m_nTopMargin;
            const int32_t bottom = plotRect.bottom + o.m_nBottomMargin;
            // Style 0 draws one line for each time column. Style 2 skips the first column and
            // draws pairs, gridColor two pixels to the left of gridColor2, in two passes so that
            // the pen changes once. Other styles get no vertical lines.
            if (gridStyle == 0) {
                for (const uint32_t gx : *timeGridX) {
                    const int32_t x = static_cast<int32_t>(gx);
                    dc->line({x, bottom}, {x, top});
                }
            } else if (gridStyle == 2) {
                for (size_t i = 1; i < timeGridX->size(); ++i) {
                    const int32_t x = static_cast<int32_t>((*timeGridX)[i]);
                    dc->line({x - 2, bottom}, {x - 2, top});
                }
                dc->selectPen(Pen::solid(gridColor2));
                for (size_t i = 1; i < timeGridX->size(); ++i) {
                    const int32_t x = static_cast<int32_t>((*timeGridX)[i]);
                    dc->line({x, bottom}, {x, top});
                }
            }
        }
    }
    // Drawn after the grid so that the grid does not cross it, and regardless of whether this
    // scale was the one to draw the grid.
    if (tagRow && m_bCurPriceLine) {
        dc->selectPen(Pen::solid(m_crCurPrice));
        dc->line({plotRect.left - o.m_nLeftIndexGap + 1, *tagRow},
                 {plotRect.right + o.m_nRightIndexGap - 1, *tagRow});
    }
    if (!gridRows.empty()) {
        *gridDrawn = 1;
    }
}

// A plainer relative of DrawIndex with the axis line near the right edge and labels to its left.
// It has no price tag and no vertical grid, its horizontal grid is solid, and it walks upwards
// from the low end.
void CIndex::DrawSubIndex(platform::ui::DrawingContext* dc, platform::ui::Rect scaleRect,
                          platform::ui::Rect plotRect, CProperties* options, float yScale,
                          int32_t max, int32_t min, int32_t logScale, COLORREF gridColor,
                          COLORREF /*gridColor2*/, uint32_t unit, std::string unitText,
                          int32_t decimals, int32_t /*gridStyle*/,
                          const std::vector<uint32_t>* /*timeGridX*/, int32_t drawGrid,
                          int32_t* gridDrawn, int32_t /*mainScale*/, int32_t reverse) {
    using namespace chartindex;
    if (dc == nullptr || options == nullptr || Missing(max) || Missing(min)) {
        return;
    }
    const auto [lo, hi, range] = BoundsOf(max, min);
    const CProperties& o = *options;
    platform::ui::ScopedDrawingState keep(*dc);
    dc->selectFont(LabelFont(o, true));
    dc->setTextColor(o.m_crIndex);
    dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const int32_t h = dc->textExtent(Label(max, unit, 0)).cy;
    const int32_t axisX = scaleRect.right - o.m_nLeftIndexGap;
    dc->selectPen(Pen::solid(o.m_crIndexFrame));
    dc->line({axisX, scaleRect.top - o.m_nTopMargin},
             {axisX, scaleRect.bottom + o.m_nBottomMargin});
    if (static_cast<float>(h) > std::fabs(yScale) * static_cast<float>(range)) {
        return;
    }
    int32_t labelLimit = scaleRect.bottom;
    if (!unitText.empty()) {
        const platform::ui::Size size = dc->textExtent(unitText);
        dc->textOut({axisX - size.cx - 10, scaleRect.bottom - size.cy + o.m_nBottomMargin - 3},
                    "[" + unitText + "]");
        labelLimit = scaleRect.bottom - size.cy + o.m_nBottomMargin;
    }
    const int32_t height = scaleRect.bottom - scaleRect.top;
    // The spacing grows with the height in fixed classes. A height of 250 gives 11, so labels 12
    // high get 250 / 23 = 10 slots.
    int32_t gap = height < 80     ? 2
                  : height < 100  ? 5
                  : height < 130  ? 7
                  : height < 200  ? 9
                  : height < 500  ? 11
                  : height < 1000 ? 13
                                  : 15;
    if (o.m_nIndicatorStyle[0] != 0) {
        gap = 2;
    }
    const int32_t fit = gap + h > 0 ? height / (gap + h) : 0;
    const int32_t step = GetRoundStep(RawStep(range, fit), nullptr);
    if (step == 0) {
        return;
    }
    const int64_t n = std::max<int64_t>(range / step, 1);
    // The step may need more decimals than the caller asked for, and the larger number is used so
    // that neighbouring labels can be told apart.
    const int32_t labelDecimals =
        std::max(Gl_GetValidPoint(step, static_cast<int32_t>(unit)), decimals);
    // Thins out the labels outside the dense style by halving the count until it is at most 7, or
    // 3 for heights under 130. Twenty steps on a tall scale go to 10 and then 5, so every ends at
    // 3 and each third step is shown.
    int32_t every = 1;
    if (o.m_nIndicatorStyle[0] == 0) {
        int64_t m = n;
        const int32_t most = height >= 130 ? 7 : 3;
        while (m > most) {
            ++every;
            m = static_cast<int64_t>(static_cast<double>(m) * 0.5 + 0.5);
        }
    }
    const RowMapper rows(scaleRect, yScale, hi, lo, logScale == 1, reverse != 0);
    const bool collect = drawGrid != 0 && gridDrawn != nullptr && *gridDrawn == 0;
    std::vector<int32_t> gridRows;
    std::string previous;
    // Begins a step or more outside the low end for positive bounds, and counts the thinning from
    // there, so the first value inside the scale is not necessarily labelled.
    int64_t v = lo - lo % step - step;
    for (int64_t i = 0; i < n + 4; ++i, v += step) {
        const int32_t y = rows.Row(v);
        // Values rise along the walk, so rows go up normally and down when reversed. Leaving by
        // the far edge ends the loop, while rows outside the near edge are skipped until the walk
        // enters the scale.
        if (y < scaleRect.top - o.m_nTopMargin) {
            if (reverse == 0) {
                break;
            }
            continue;
        }
        if (y > scaleRect.bottom + o.m_nBottomMargin) {
            if (reverse != 0) {
                break;
            }
            continue;
        }
        if (i % every != 0 || y - h / 2 <= plotRect.top || v != chartpx::Int32Of(v)) {
            continue;
        }
        if (y + h / 2 < labelLimit) {
            // A label equal to the one before (values the decimals cannot tell apart) is left
            // out with its grid row: no scale shows one label twice.
            const std::string text = Label(static_cast<int32_t>(v), unit, labelDecimals);
            if (!previous.empty() && text == previous) {
                continue;
            }
            // Labels end 6 pixels left of the axis, so their own width is taken off; for kind 7
            // the given x is used as it is.
            const int32_t x = m_nDataKind == 7 ? axisX - 6 : axisX - 6 - dc->textExtent(text).cx;
            dc->textOut({x, y - h / 2}, text);
            previous = text;
        }
        if (collect && y + h / 2 < scaleRect.bottom + o.m_nBottomMargin) {
            gridRows.push_back(y);
        }
    }
    if (collect && o.m_nIndicatorStyle[2] != 0) {
        dc->selectPen(Pen::solid(gridColor));
        for (const int32_t y : gridRows) {
            dc->line({plotRect.left - o.m_nLeftIndexGap + 1, y},
                     {plotRect.right + o.m_nRightIndexGap - 1, y});
        }
    }
    if (!gridRows.empty()) {
        *gridDrawn = 1;
    }
}

// Labels the two ends first, then fits round values between them. Major ticks are 6 pixels long
// and the four minor ones between two majors are 3. The end labels have priority, so an inner
// label that would touch one of them is left out while its tick stays.
void CIndex::DrawHorzIndex(platform::ui::DrawingContext* dc, platform::ui::Rect scaleRect,
                           platform::ui::Rect plotRect, CProperties* options, float xScale,
                           int32_t max, int32_t min, COLORREF axisColor, COLORREF gridColor,
                           COLORREF gridColor2, uint32_t unit, std::string unitText,
                           int32_t /*unused*/, int32_t gridStyle, int32_t drawGrid) {
    using namespace chartindex;
    if (dc == nullptr || options == nullptr) {
        return;
    }
    const CProperties& o = *options;
    platform::ui::ScopedDrawingState keep(*dc);
    dc->selectFont(LabelFont(o, true));
    dc->setTextColor(axisColor);
    dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const int32_t w0 = dc->textExtent(Label(max, unit, 0)).cx;
    const int32_t half = w0 / 2;
    // The label for max serves as the width sample, with 10 pixels between labels. The added 10
    // also keeps the divisor above zero when the sample is empty.
    const int32_t fit = (scaleRect.right - scaleRect.left) / (w0 + 10);
    const PenStyle gridStyleOfPen = gridStyle == 0 ? PenStyle::Dot : PenStyle::Solid;
    const Pen penA{gridStyleOfPen, 1, gridColor};
    const Pen penB{gridStyleOfPen, 1, gridColor2};
    dc->selectPen(Pen::solid(axisColor));
    if (!unitText.empty()) {
        dc->textOut({scaleRect.right + 40, scaleRect.top + 9}, unitText);
    }
    const int64_t range = int64_t{max} - min;
    if (static_cast<float>(half) > static_cast<float>(range) * xScale) {
        return;
    }
    // The end labels are placed by the sample's half width, the others by their own.
    const auto labelAt = [&](int32_t x, int32_t value, bool end) {
        const std::string text = Label(value, unit, 0);
        const int32_t own = end ? half : dc->textExtent(text).cx / 2;
        dc->textOut({m_nDataKind == 7 ? x : x - own, scaleRect.top + 6}, text);
    };
    dc->line({scaleRect.left, scaleRect.top}, {scaleRect.left, scaleRect.top + 6});
    labelAt(scaleRect.left, min, true);
    // The right end is labelled only if it keeps clear of the left label; on a narrow scale the
    // minimum stands alone.
    if (scaleRect.right - half > scaleRect.left + half) {
        dc->line({scaleRect.right, scaleRect.top}, {scaleRect.right, scaleRect.top + 6});
        labelAt(scaleRect.right, max, true);
    }
    const int32_t bound = scaleRect.right;
    // The step is 0 when no label fits or when the range is smaller than the number of slots, for
    // example range 5 with 8 slots. The scale then keeps just its line and end labels.
    const int32_t step = fit == 0 ? 0 : GetRoundStep(chartpx::Int32Of(range / fit), nullptr);
    dc->line({scaleRect.left, scaleRect.top}, {scaleRect.right, scaleRect.top});
    if (step == 0) {
        return;
    }
    const int64_t ticks = range / step == 0 ? 3 : range / step + 2;
    const auto column = [&](int64_t value) {
        return chartpx::PixelOf(int64_t{scaleRect.left} +
                                chartpx::ToPixel(static_cast<float>(value - min) * xScale));
    };
    const float minor = static_cast<float>(step) * xScale / 5.0f;
    // Finds the first multiple of the step at or above min. Integer division cuts towards zero,
    // which already rounds a negative value up, so 1 is added for positive ones only: with step
    // 20, 37 starts at 40 and -37 at -20.
    int64_t v = min % step == 0 ? min : (int64_t{min} / step + (min > 0 ? 1 : 0)) * step;
    // The stretch between the left edge and the first major tick has no major tick before it, so
    // its minor ticks are counted backwards from that first one until the edge is reached.
    if (v != min) {
        const int32_t x = column(v);
        for (int32_t m = 1; m <= 4; ++m) {
            const int32_t mx = x - chartpx::ToPixel(minor * static_cast<float>(m));
            if (mx <= scaleRect.left || mx >= bound) {
                break;
            }
            dc->line({mx, scaleRect.top}, {mx, scaleRect.top + 3});
        }
    }
    int32_t lastEnd = scaleRect.left;
    std::string previous;
    for (int64_t i = 0; i < ticks; ++i, v += step) {
        const int32_t x = column(v);
        // These minor ticks come before the test that ends the loop, so a last step cut off by the
        // right edge still gets the ones that fit.
        if (i > 0) {
            const int32_t px = column(v - step);
            for (int32_t m = 1; m <= 4; ++m) {
                const int32_t mx = px + chartpx::ToPixel(minor * static_cast<float>(m));
                if (mx > bound) {
                    break;
                }
                dc->line({mx, scaleRect.top}, {mx, scaleRect.top + 3});
            }
        }
        if (x > bound) {
            break;
        }
        dc->line({x, scaleRect.top}, {x, scaleRect.top + 6});
        // A label equal to the one before (values the format cannot tell apart) is left out.
        const std::string text =
            v == chartpx::Int32Of(v) ? Label(static_cast<int32_t>(v), unit, 0) : std::string();
        // With half 20 and a scale from 0 to 400, labels are allowed from x = 42 to 358, clear of
        // both end labels. lastEnd keeps a further 10 pixels after the label before.
        if (x - half > scaleRect.left + half + 1 && x + half < bound - half - 1 &&
            x - half > lastEnd && !text.empty() && text != previous) {
            labelAt(x, static_cast<int32_t>(v), false);
            lastEnd = x + half + 10;
            previous = text;
        }
        if (drawGrid != 0 && (gridStyle == 0 || gridStyle == 2)) {
            dc->selectPen(penA);
            dc->line({x, plotRect.top}, {x, plotRect.bottom + o.m_nBottomMargin});
            if (gridStyle == 2) {
                dc->selectPen(penB);
                dc->line({x + 1, plotRect.top}, {x + 1, plotRect.bottom + o.m_nBottomMargin});
            }
            // The axis pen has to be selected again, or the next ticks would be drawn in the
            // grid's colour and style.
            dc->selectPen(Pen::solid(axisColor));
        }
    }
}
