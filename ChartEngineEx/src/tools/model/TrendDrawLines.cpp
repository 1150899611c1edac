// The drawing of stored tools, the per-kind dispatch and the line and shape kinds: line, trend
// line, horizontal and vertical lines, text, speed lines, pitchfork, regression line and
// channels, division lines, box, up arrow and symbol; and the value labels.

#include <algorithm>
#include <cstdio>
#include <string>

#include "ChartEngineEx/canvas/ChartLog.h"
#include "ChartEngineEx/canvas/RegionDrawing.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartEngineEx/text/ChartTexts.h"
#include "ChartEngineEx/tools/TrendPictures.h"
#include "TrendDrawSupport.h"
#include "platform/core/Text.h"
#include "platform/ui/PolygonRegion.h"

using platform::ui::Brush;
using platform::ui::DrawingContext;
using platform::ui::Pen;
using platform::ui::PenStyle;
using platform::ui::Point;
using platform::ui::RasterOp;
using platform::ui::Rect;
using platform::ui::ScopedBrush;
using platform::ui::ScopedPen;
using platform::ui::ScopedRasterOp;
using trenddraw::FigureStyle;

namespace {
// Both coordinates carry the no-bar value, and IsMissing tests for exactly that pair.
constexpr Point kLostPoint{kNoBarIndex, kNoBarIndex};

// Both coordinates must hold the marker; a point with only one of them set to it still counts as
// placed.
bool IsMissing(Point p) {
    return p.x == kNoBarIndex && p.y == kNoBarIndex;
}

// The rubber-band colour of the line kinds.
COLORREF RubberColourOf(int32_t kind, COLORREF colour, COLORREF back) {
    // Three kinds use the plain complement, which does not depend on the ground; the others use
    // the half blend of the tool colour and the ground.
    switch (kind) {
        case trendkind::kText:
        case trendkind::kCrossMarker:
        case trendkind::kFiboLevels:
            return trenddraw::Complement(colour);
        default:
            return trenddraw::BlendRubber(colour, back);
    }
}

// How many points of a kind get a value label. The default of three catches 7, 15, 16 and 27 among
// the kinds 1 to 28. DrawValueLabels deals with the horizontal and the date-only kinds before it
// looks at this count, so their entries do not decide their labels.
int32_t LabelCount(int32_t kind) {
    switch (kind) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 11:
        case 12:
        case 13:
        case 25:
        case 26:
        case 28:
            return 1;
        case 1:
        case 2:
        case 8:
        case 9:
        case 10:
        case 14:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
            return 2;
        default:
            return 3;
    }
}

// Copies the record's font into the platform's form, with the face name converted to UTF-8.
// Whatever is not assigned here keeps the LogicalFont default.
platform::ui::LogicalFont TextToolFont(const CHARTLOGFONT& font) {
    platform::ui::LogicalFont out;
    out.height = font.lfHeight;
    out.weight = font.lfWeight;
    out.italic = font.lfItalic != 0;
    out.underline = font.lfUnderline != 0;
    out.charSet = font.lfCharSet;
    out.pitchAndFamily = font.lfPitchAndFamily;
    out.face = ChartFontFaceUtf8(font);
    return out;
}
}  // namespace

// The rectangle the figures are laid out in. A canvas holder uses the stored rectangle; otherwise
// m_bTrendOnWindow chooses between the real region and the draw region.
Rect CTrend::TrendDrawRect() const {
    if (m_bCanvasHolder != 0)
        return m_rcTrendStored;
    return m_bTrendOnWindow != 0 ? GetRealRegionRect() : GetDrawRegionRect(1);
}

// The right-hand bound of the figures, to be read as exclusive by most of the drawing code: with
// right = 500 and a gap of 10 the limit is 510 and a cut segment ends at column 509. Without
// properties the gap is 10.
int32_t CTrend::TrendDrawLimit() const {
    const int32_t gap = m_pProperties != nullptr ? m_pProperties->m_nRightIndexGap : 10;
    return TrendDrawRect().right + gap;
}

// Walks the stored tools in list order, so later records are drawn over earlier ones. The result
// is 0 only for an empty list; it is 1 even when each record was skipped as not placed.
int32_t CTrend::DrawTrend(DrawingContext& dc, int32_t start, int32_t end, float xScale,
                          COLORREF back, DrawingContext* second) {
    // The ground colour must be stored before the figures are drawn, because the rubber, box and
    // label colours are computed from it. It is updated even when the list turns out to be empty.
    m_crTrendBack = back;
    m_nTrendStart = start;
    if (m_listTrend.empty())
        return 0;
    // A record dropped while drawing (its points no longer on bars) stays in the list with its
    // bar indexes cleared, as the stored tools expect; the walk never erases.
    for (const auto& record : m_listTrend) {
        CTrendInfo& info = *record;
        if (!IsPlacedTrend(info))
            continue;
        // Canvas-level kinds take the stored rectangle even when the holder is not a canvas, so
        // their points are placed in the same rectangle the vertical line is later drawn across.
        const Rect rect = trendkind::IsCanvasLevelKind(info.kind) || m_bCanvasHolder != 0
                              ? m_rcTrendStored
                              : TrendDrawRect();
        DrawTrendOne(dc, rect, info, start, end, xScale, second);
    }
    return 1;
}

// Draws one stored tool in four steps: turn its three anchors into pixels, give up the whole tool
// if a needed anchor has no bar, draw the figure with its labels, then draw the handles of a
// selected tool. The record is changed on the way: missing dates are filled in, bar indexes may be
// cleared and indexResolved is set.
void CTrend::DrawTrendOne(DrawingContext& dc, const Rect& rect, CTrendInfo& info, int32_t start,
                          int32_t end, float xScale, DrawingContext* second) {
    const CTimeDataCell* time = m_pProperties != nullptr ? m_pProperties->m_pMainTimeData : nullptr;
    // Stays -1 when there is no main time data, and that value is then stored in a record whose
    // dates are filled in below.
    const int32_t timeKind = time != nullptr ? time->GetTimeKind() : -1;
    Point p[3];
    for (size_t i = 0; i < 3; ++i) {
        const bool emptyText = info.dateTime[i].empty();
        // The bar index is used once it has been resolved, or when there is no date text to look
        // up; otherwise the point is found through its date and time.
        if (emptyText || info.indexResolved != 0) {
            p[i] = GetPointFromIndex(info.barIndex[i], info.price[i], info.valueMultiplier, rect,
                                     start, end, xScale);
            // A missing date is derived from the pixel column just computed. The third date is
            // filled only for the pitchfork, and the record's time kind changes only with the
            // first two.
            if (emptyText && (i < 2 || info.kind == trendkind::kPitchfork)) {
                info.dateTime[i] = GetDateTimeFromX(p[i].x, start, end, xScale, 0, &rect);
                if (i < 2)
                    info.timeKind = timeKind;
            }
        } else {
            p[i] = GetPointFromDateTime(static_cast<int32_t>(i), info, info.price[i], rect, start,
                                        end, xScale);
        }
    }
    // A horizontal line is drawn from its row alone, so it survives without valid bars; other
    // kinds need bars for points 1 and 2, and the pitchfork for point 3 as well.
    if (info.kind != trendkind::kHorizontal) {
        // Drops the tool as a whole, so that a figure is never drawn from a mix of valid and lost
        // anchors.
        auto lose = [&]() {
            p[0] = p[1] = p[2] = kLostPoint;
            info.barIndex = {kNoBarIndex, kNoBarIndex, kNoBarIndex};
        };
        if (IsMissing(p[0]) || info.barIndex[0] == kNoBarIndex || IsMissing(p[1]) ||
            info.barIndex[1] == kNoBarIndex) {
            lose();
        } else if (info.kind == trendkind::kPitchfork &&
                   (IsMissing(p[2]) || info.barIndex[2] == kNoBarIndex)) {
            lose();
        }
    }
    // Set for lost tools too: later passes then go by the bar indexes, cleared or not, instead of
    // looking up the dates again.
    info.indexResolved = 1;
    if (IsMissing(p[1]))
        return;  // a tool that cannot be placed is not drawn
    // The span kind also needs the distance between its points in bars, whichever comes first:
    // bars 66 and 40 give 26.
    const int32_t extra =
        info.kind == trendkind::kIchimokuSpan ? std::abs(info.barIndex[1] - info.barIndex[0]) : 0;
    DrawTrendByKind(dc, p[0], p[1], p[2], info.kind, 0, extra, &info, info.otherPane, second);
    // The handles must follow the figure, because drawing a text tool in mode 0 is what measures
    // the textWidth and textHeight used for its second handle.
    if (info.selected > 0) {
        if (info.kind == trendkind::kText) {
            DrawHandleMark(dc, p[1], 0);
            DrawHandleMark(dc, {p[1].x + info.textWidth, p[1].y + info.textHeight}, 0);
        } else {
            DrawTrendHandles(dc, p[0], p[1], p[2], info.kind);
        }
    }
}

// The value labels of a tool: price and date of its points in boxes under them.
static void DrawValueLabels(CTrend& holder, DrawingContext& dc, const Point* p, COLORREF blend,
                            const CTrendInfo& info, DrawingContext* second) {
    const int32_t count = LabelCount(info.kind);
    const int32_t points = holder.m_pProperties != nullptr ? holder.m_pProperties->m_nFontSize : 9;
    const Rect rect = holder.TrendDrawRect();
    const int32_t limit = holder.TrendDrawLimit();
    // A multiplier of zero or less becomes 1, so the price is never formatted with a zero or
    // wrapped-around divisor.
    const uint32_t divisor =
        static_cast<uint32_t>(info.valueMultiplier <= 0 ? 1 : info.valueMultiplier);
    const int32_t kind = info.kind;
    // The text's colour in the block: the blend colour XORed onto the ground came out pale (pink
    // on white, lavender on navy), so the block carries the colour that the XOR turns into a
    // readable one on the chart's ground: the tool's colour, or the ground's inverse where the
    // tool's colour would vanish into the ground. The copy stays an XOR, so a second drawing
    // still removes it.
    static_cast<void>(blend);
    const COLORREF ground = holder.m_crTrendBack & 0x00FFFFFFu;
    // The ink is the wanted colour XORed with the ground, so that the XOR copy cancels the ground
    // again. For a wanted 0x0000FF on white 0xFFFFFF the ink is 0xFFFF00, and 0xFFFF00 ^ 0xFFFFFF
    // gives 0x0000FF. The black part of the block leaves the chart as it is.
    const COLORREF ink =
        (regiondraw::TitleTextColor(info.attribute.colour & 0x00FFFFFFu, ground) ^ ground);
    // One label: the block of w + 6 by h + 4 at (x, y + 5) of its point, black with the text
    // centred in the ink colour, combined with the chart by XOR (a SRCINVERT copy), cut at the
    // drawing limit. Answers the block (empty when nothing was drawn).
    auto label = [&](DrawingContext& target, Point at, size_t which, bool withPrice,
                     bool withDate) -> Rect {
        std::string text;
        if (withPrice)
            text = Gl_GetMaskedString(info.price[which], "", divisor, info.valueFormat);
        // With a price the date follows in parentheses; on its own it stands bare.
        if (withDate) {
            const std::string date = GetTimeString(info.dateTime[which], info.timeKind);
            text += withPrice ? "(" + date + ")" : date;
        }
        if (text.empty())
            return {};
        platform::ui::ScopedFont font(target, trenddraw::LabelFont(points));
        const platform::ui::Size size = target.textExtent(text);
        int32_t x = at.x;
        int32_t y = at.y + 5;
        // This kind carries its label above the point. With y = 100 and a text height of 12 the
        // block runs from 78 to 94, which leaves 6 pixels to the point.
        if (kind == trendkind::kGannFanDown)
            y = at.y - 10 - size.cy;
        // The label stands to the left: x - 6 - cx plus the block width cx + 6 puts its right edge
        // exactly on the point's column.
        if (kind == trendkind::kFiboTimeZone)
            x = at.x - 6 - size.cx;
        Rect block{x, y, x + size.cx + 6, y + size.cy + 4};
        // The three date-only kinds are not shortened at the drawing limit.
        const bool cut = kind != trendkind::kVertical && kind != trendkind::kIchimokuTime &&
                         kind != trendkind::kFiboTimeZone;
        if (cut && block.right > limit)
            block.right = limit;
        if (block.right <= block.left)
            return {};
        // The text rectangle below keeps its full width even when the block was shortened, so a
        // cut label loses its right end instead of being centred again in the smaller block. The
        // clip is what holds it back.
        platform::ui::ScopedClip clip(target, block);
        const COLORREF old = target.setTextColor(ink);
        target.invertText(text, {x + 2, y + 1, x + size.cx + 4, y + size.cy + 1},
                          platform::ui::TextFormat::Center);
        target.setTextColor(old);
        return block;
    };
    auto draw = [&](DrawingContext& target) {
        if (kind == trendkind::kHorizontal) {
            // A horizontal line has no meaningful column, so its price stands midway between the
            // left edge and the limit, on the line's row.
            label(target, {(rect.left + limit) / 2, p[1].y}, 1, true, false);
            return;
        }
        if (kind == trendkind::kVertical || kind == trendkind::kIchimokuTime ||
            kind == trendkind::kFiboTimeZone) {
            label(target, p[1], 1, false, true);
            return;
        }
        if (count == 1) {
            // Kinds with a single label carry it at point 2, not at point 1.
            label(target, p[1], 1, true, true);
            return;
        }
        const Rect first = label(target, p[0], 0, true, true);
        // A line's second label is left out when its point lies in the first label.
        if (kind != trendkind::kLine || !first.contains(p[1]))
            label(target, p[1], 1, true, true);
        if (count == 3)
            label(target, p[2], 2, true, true);
    };
    // The same labels go to both contexts, each measured with the font selected in that context.
    draw(dc);
    if (second != nullptr)
        draw(*second);
}

namespace trenddraw {
// The per-kind drawings of the analysis tools (TrendDrawAnalysis.cpp).
void DrawAnalysisKind(CTrend& holder, DrawingContext& dc, Point p1, Point p2, Point p3,
                      int32_t kind, int32_t mode, int32_t extra, CTrendInfo* info,
                      CRegionCanvas* otherPane, DrawingContext* second, const FigureStyle& style);
// Passes the call on to DrawValueLabels, which is static and so cannot be called by name from
// another source file.
void DrawLabelsOf(CTrend& holder, DrawingContext& dc, const Point* p, COLORREF blend,
                  const CTrendInfo& info, DrawingContext* second) {
    DrawValueLabels(holder, dc, p, blend, info, second);
}
}  // namespace trenddraw

namespace {

// Draws a ray that starts at point 1, passes through point 2 and runs on to the edge of a band
// around the drawing rectangle. The line is handled as y = m * x + c, with the vertical case kept
// apart because it has no slope.
void DrawTrendLine(CTrend& holder, DrawingContext& dc, Point p1, Point p2, const FigureStyle& st) {
    const Rect rect = holder.TrendDrawRect();
    const float L = static_cast<float>(holder.TrendDrawLimit());
    const int32_t indexWidth =
        holder.m_pProperties != nullptr ? holder.m_pProperties->GetIndexWidth(1) : 80;
    const int32_t topMargin =
        holder.m_pProperties != nullptr ? holder.m_pProperties->m_nTopMargin : 20;
    // The band is wider than the rectangle: it takes in the index width on the left and the top
    // margin above.
    const float X0 = static_cast<float>(rect.left - indexWidth);
    const float T = static_cast<float>(rect.top - topMargin);
    const float B = static_cast<float>(rect.bottom);
    const float x1 = static_cast<float>(p1.x), y1 = static_cast<float>(p1.y);
    const float x2 = static_cast<float>(p2.x), y2 = static_cast<float>(p2.y);
    // A ray that starts outside the band and heads further away from it can never enter, so
    // nothing is drawn. One that starts outside but heads inward goes on.
    if ((y2 < y1 && y1 < T) || (y2 > y1 && y1 > B) || (x2 < x1 && x1 < X0) || (x2 > x1 && x1 > L)) {
        return;
    }
    // For (100, 200) and (200, 150) the slope m is -0.5 and c is 250. A vertical line gets m = 0
    // only to avoid the division.
    const float m = x1 == x2 ? 0.0f : (y1 - y2) / (x1 - x2);
    const float c = y1 - x1 * m;
    Point endPt;
    if (x1 == x2) {
        // A vertical trend line is a ray upward or downward.
        endPt.x = p2.x;
        // Equal rows count as upward, so two identical points also give a ray to the top of the
        // band.
        if (y2 <= y1) {
            endPt.y = trenddraw::Trunc(T);
        } else {
            // If point 2 is already at or below the bottom, the ray ends at ten times its row, for
            // example 6000 for 600, so it still reaches past point 2.
            endPt.y = y2 < B ? trenddraw::Trunc(B) : trenddraw::Trunc(10.0f * y2);
        }
    } else {
        // Point 2 decides the direction: a line drawn to the right ends at the limit, one drawn to
        // the left at the band's left edge.
        const float x = x2 > x1 ? L : X0;
        float y = static_cast<float>(trenddraw::Trunc(x * m + c));
        endPt = {trenddraw::Trunc(x), trenddraw::Trunc(y)};
        // A flat line (or one whose end row equals point 2's) has no crossing with the band's
        // top: its ray is drawn at its own row, without dividing by zero.
        if (y < T && y2 != y) {
            // Similar triangles from point 2 give the column where the ray meets the top. With the
            // line above, L = 510 and T = 0, the row at the limit is -5 and the column becomes 200
            // + 310 * 150 / 155 = 500. A ray leaving through the bottom is not shortened.
            endPt.x = p2.x - trenddraw::Trunc((x2 - x) * (y2 - T) / (y2 - y));
            endPt.y = trenddraw::Trunc(T);
        }
    }
    Point startPt = p1;
    if (x1 >= L)
        startPt = {trenddraw::Trunc(L - 1), trenddraw::Trunc((L - 1) * m + c)};
    // After the early return, a sloping or vertical line with its start above the band must be
    // coming down into it, so the start moves to the point where it enters.
    if (static_cast<float>(startPt.y) < T) {
        if (x1 == x2) {
            startPt = {p1.x, trenddraw::Trunc(T)};
        } else if (m == 0.0f) {
            // Flat: the start keeps its row (see the end point above).
        } else {
            // Solves T = m * x + c for x: a start at (100, -50) with point 2 at (200, 0) has m =
            // 0.5 and c = -100, and enters T = 0 at column 200.
            startPt = {trenddraw::Trunc((T - c) / m), trenddraw::Trunc(T)};
        }
    }
    ScopedPen pen(dc, st.pen);
    dc.line(startPt, endPt);
}

// Mode 2 marks the place with an X, mode 1 outlines the text's box, and mode 0 draws the text.
// Only mode 0 measures the box and stores its size in the record, so the outline and the handles
// show the size from the last time the text was drawn.
void DrawTextTool(CTrend& holder, DrawingContext& dc, Point p2, int32_t mode, CTrendInfo* info,
                  const FigureStyle& st) {
    const int32_t limit = holder.TrendDrawLimit();
    if (mode == 2) {
        ScopedPen pen(dc, st.pen);
        trenddraw::XMark(dc, p2);
        return;
    }
    if (info == nullptr)
        return;
    if (mode == 1) {
        ScopedPen pen(dc, st.pen);
        Point a = p2;
        // The outline stops one pixel before the limit, and its right side is left out when the
        // box goes on beyond it, so a cut box looks open.
        const int32_t right = std::min(p2.x + info->textWidth, limit - 1);
        const int32_t bottom = p2.y + info->textHeight;
        if (a.x >= limit)
            return;
        dc.line({right, a.y}, {a.x, a.y});
        dc.lineTo({a.x, bottom});
        dc.lineTo({right, bottom});
        if (p2.x + info->textWidth < limit)
            dc.lineTo({right, a.y});
        return;
    }
    platform::ui::ScopedFont font(dc, TextToolFont(info->attribute.font));
    const COLORREF oldColour = dc.setTextColor(info->attribute.colour);
    const auto oldMode = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    // The box: the widest line plus a tenth of its bytes and 2, by (line height + 2) per line.
    int32_t width = 0;
    int32_t lines = 0;
    // One height, measured on a sample letter, serves all lines, so empty lines take up the same
    // room as full ones.
    const int32_t lineHeight = dc.textExtent("X").cy;
    size_t from = 0;
    const std::string& text = info->text;
    // A final newline adds no line, because the loop ends once nothing follows it; empty lines in
    // the middle are counted.
    while (from < text.size()) {
        const size_t feed = text.find('\n', from);
        const std::string line =
            text.substr(from, feed == std::string::npos ? std::string::npos : feed - from);
        // The allowance goes by code page 932 bytes, where a Japanese character usually counts as
        // two. A line of 20 bytes that measures 120 pixels gives 0.1 * 20 + 2 + 120 = 124.
        const int32_t bytes = static_cast<int32_t>(platform::Utf8ToCp932Lossy(line).size());
        width = std::max(width, static_cast<int32_t>(0.1 * bytes + 2.0 + dc.textExtent(line).cx));
        ++lines;
        if (feed == std::string::npos)
            break;
        from = feed + 1;
    }
    int32_t height = (lineHeight + 2) * lines;
    // An empty text keeps a box of 10 by 10, so its outline and handles do not collapse into one
    // point.
    if (text.empty()) {
        width = 10;
        height = 10;
    }
    info->textWidth = width;
    info->textHeight = height;
    // The text starts 2 pixels inside the box and its rectangle ends at the limit; with no room
    // left nothing is drawn, but the size above is stored all the same.
    if (p2.x + 2 < limit && !text.empty()) {
        const Rect box{p2.x + 2, p2.y + 2, std::min(p2.x + width, limit), p2.y + height};
        dc.drawText(text, box, platform::ui::TextFormat::Left);
    }
    dc.setBackgroundMode(oldMode);
    dc.setTextColor(oldColour);
}

// Splits the height between two points into three or four equal bands with horizontal rows. The
// points may come in any order, since the edges are taken by minimum and maximum.
void DrawDivision(CTrend& holder, DrawingContext& dc, Point p1, Point p2, int32_t kind,
                  int32_t mode, const CTrendInfo* info, const FigureStyle& st) {
    const Rect rect = holder.TrendDrawRect();
    const int32_t limit = holder.TrendDrawLimit();
    int32_t left = std::min(p1.x, p2.x);
    int32_t right = std::max(p1.x, p2.x);
    const int32_t top = std::min(p1.y, p2.y);
    const int32_t bottom = std::max(p1.y, p2.y);
    if (kind == trendkind::kFourDivision && info != nullptr && mode != 2) {
        // For the four-part division this record field holds an extension code: 2 extends the rows
        // to the left edge, 3 to the limit, 4 to both. Mode 2 does not consult it.
        const int32_t code = info->gannPricePerBar;
        if (code == 2 || code == 4)
            left = rect.left;
        if (code == 3 || code == 4)
            right = limit;
    }
    if (st.rubber) {
        ScopedPen pen(dc, st.pen);
        dc.line({left, rect.top}, {left, rect.bottom});
        // The second upright is skipped when both fall on one column, because XORing the same line
        // twice would erase it.
        if (right != left && right < limit)
            dc.line({right, rect.top}, {right, rect.bottom});
    }
    if (left >= limit)
        return;
    const int32_t r = std::min(right, limit - 1);
    const Pen dotted{PenStyle::Dot, 1, st.colour};
    // Only a stored figure needs the separate dotted pen for its middle row; the rubber-band pen
    // is dotted already.
    auto row = [&](int32_t y, bool middle) {
        ScopedPen pen(dc, middle && !st.rubber ? dotted : st.pen);
        dc.line({left, y}, {r, y});
    };
    if (kind == trendkind::kThreeDivision) {
        // The lower inner row is measured from the bottom, so the rounding remainder falls into
        // the middle band: a height of 100 gives rows at 33 and 67, and bands of 33, 34 and 33.
        const int32_t t = (bottom - top) / 3;
        row(top, false);
        row(bottom, false);
        row(top + t, false);
        row(bottom - t, false);
        row(bottom - (bottom - top) / 2, true);
    } else {
        // Each multiple is truncated on its own, so errors do not add up: a height of 90 gives q =
        // 22.5 and rows at 22, 45 and 67.
        const float q = static_cast<float>(bottom - top) * 0.25f;
        row(top, false);
        row(top + static_cast<int32_t>(q), false);
        row(top + static_cast<int32_t>(q * 2), true);
        row(top + static_cast<int32_t>(q * 3), false);
        row(bottom, false);
    }
}

// Draws the base line from point 1 to point 2 and, except for the plain regression line, one
// parallel above and one below. Point 3 supplies only the distance.
void DrawChannel(CTrend& holder, DrawingContext& dc, Point p1, Point p2, Point p3, int32_t kind,
                 const FigureStyle& st) {
    if (p1.x == p2.x)
        return;  // a regression line or channel without width is not drawn
    const Rect rect = holder.TrendDrawRect();
    const int32_t limit = holder.TrendDrawLimit();
    ScopedPen pen(dc, st.pen);
    if (st.rubber) {
        if (p1.x < limit)
            dc.line({p1.x, rect.top}, {p1.x, rect.bottom});
        if (p2.x != p1.x && p2.x < limit)
            dc.line({p2.x, rect.top}, {p2.x, rect.bottom});
    }
    // The ends are fresh copies for each line, because CutAtLimit overwrites what it is given.
    auto segment = [&](int32_t dy) {
        Point a{p1.x, p1.y + dy};
        Point b{p2.x, p2.y + dy};
        if (trenddraw::CutAtLimit(a, b, limit))
            dc.line(a, b);
    };
    segment(0);
    if (kind != trendkind::kRegression) {
        // Only the size of the offset counts: rows 200 and 170 give 30, so the parallels start at
        // 170 and 230 whether point 3 lies above or below.
        const int32_t d = std::abs(p3.y - p1.y);
        segment(-d);
        segment(d);
    }
}

// Draws the rectangle spanned by two points given in any order. A stored box is filled, the rubber
// band is an outline only, and both are combined by XOR.
void DrawBox(CTrend& holder, DrawingContext& dc, Point p1, Point p2, const FigureStyle& st) {
    const int32_t limit = holder.TrendDrawLimit();
    const int32_t left = std::min(p1.x, p2.x);
    if (left >= limit)
        return;
    const int32_t right = std::max(p1.x, p2.x);
    const int32_t top = std::min(p1.y, p2.y);
    const int32_t bottom = std::max(p1.y, p2.y);
    const bool cut = right >= limit;
    const int32_t r = cut ? limit : right;
    ScopedRasterOp rop(dc, RasterOp::XorPen);
    if (!st.rubber) {
        // Over the background the box shows in the tool colour and inverts what it covers.
        ScopedBrush brush(dc, Brush::solid((st.colour ^ holder.m_crTrendBack) & 0x00FFFFFFu));
        ScopedPen pen(dc, st.pen);
        dc.rectangle({left, top, r, bottom});
        return;
    }
    // The rubber band uses its own colour here instead of the style's pen: the complement of the
    // tool colour, masked with the ground.
    ScopedPen pen(dc, Pen{PenStyle::Dot, 1, (~st.colour & holder.m_crTrendBack) & 0x00FFFFFFu});
    const int32_t rr = cut ? limit - 1 : right;
    // The outline is drawn as one path from the top right corner round to the bottom right, so a
    // box cut at the limit can simply stay open on that side.
    dc.line({rr, top}, {left, top});
    dc.lineTo({left, bottom});
    dc.lineTo({rr, bottom});
    if (!cut)
        dc.lineTo({rr, top});
}

void DrawArrowShape(CTrend& holder, DrawingContext& dc, Point p2, bool up, const FigureStyle& st,
                    COLORREF fill) {
    const int32_t limit = holder.TrendDrawLimit();
    const int32_t x = p2.x;
    const int32_t y = p2.y;
    if (x - 6 >= limit)
        return;
    // The sign mirrors the shape about the row of the point: upward the tip is at y - 7 and the
    // tail ends at y + 6, downward it is the reverse.
    const int32_t s = up ? 1 : -1;
    Point pts[8] = {{x - 2, y + 6 * s}, {x - 2, y}, {x - 6, y},         {x, y - 7 * s},
                    {x + 7, y},         {x + 3, y}, {x + 3, y + 6 * s}, {x - 3, y + 6 * s}};
    // Corners beyond the limit are pulled back to its last column, so an arrow near the edge is
    // squeezed flat there instead of running over.
    for (Point& p : pts)
        p.x = std::min(p.x, limit - 1);
    const platform::ui::PolygonRegion region =
        platform::ui::PolygonRegion::FromPolygon(pts, 8, dc.surface());
    if (!st.rubber) {
        dc.fillRegion(region, Brush::solid(fill));
        return;
    }
    // In the rubber modes only the frame is drawn, by XOR, so drawing it again removes it.
    ScopedRasterOp rop(dc, RasterOp::XorPen);
    dc.frameRegion(region, Brush::solid(trenddraw::Complement(fill)), 1, 1);
}

// Copies one cell of the symbol sheet so that it is centred on the point's column and ends at its
// row.
void DrawSymbol(CTrend& holder, DrawingContext& dc, Point p2, int32_t mode,
                const CTrendInfo* info) {
    const int32_t limit = holder.TrendDrawLimit();
    const int32_t left = p2.x - 8;
    if (left >= limit)
        return;
    // Near the limit only the left part of the cell is copied: x = 505 with a limit of 510 starts
    // at 497 and leaves 13 of the 16 pixels.
    const int32_t width = p2.x + 8 >= limit ? limit - left : 16;
    // A stored symbol has its own number, while the rubber modes show the pattern currently set in
    // the properties. A missing source gives -1, which the range check rejects.
    const int32_t id =
        mode == 0 ? (info != nullptr ? info->symbolId : -1)
                  : (holder.m_pProperties != nullptr ? holder.m_pProperties->m_nTrendPattern : -1);
    if (id < 0 || id > 24)
        return;
    // The sheet holds five cells of 16 by 14 per row: number 13 is column 3 of row 2, at (48, 28).
    const Point cell{16 * (id % 5), 14 * (id / 5)};
    const Rect dest{left, p2.y - 14, left + width, p2.y};
    // Pictures set on the holder take precedence over the shared ones.
    const platform::ui::Bitmap* glyphs =
        holder.m_pSymbolGlyphs != nullptr ? holder.m_pSymbolGlyphs : TrendSymbolGlyphs();
    const platform::ui::Bitmap* masks =
        holder.m_pSymbolMasks != nullptr ? holder.m_pSymbolMasks : TrendSymbolMasks();
    if (glyphs == nullptr || masks == nullptr) {
        // Without the glyph pictures the symbol is its box.
        ScopedRasterOp rop(dc, RasterOp::XorPen);
        ScopedPen pen(dc, Pen::solid(0x00FFFFFF));
        ScopedBrush brush(dc, Brush::none());
        dc.rectangle(dest);
        return;
    }
    if (mode == 0) {
        // The order matters: the mask first clears the ground by AND, then the glyph is added by
        // OR. The other way round the mask would act on the glyph as well.
        dc.bitBlt(dest, masks, cell, platform::ui::BlitOp::And);
        dc.bitBlt(dest, glyphs, cell, platform::ui::BlitOp::Or);
    } else {
        if (id < 14)
            dc.bitBlt(dest, masks, cell, platform::ui::BlitOp::Invert);
        dc.bitBlt(dest, glyphs, cell, platform::ui::BlitOp::Invert);
    }
}

// Draws three lines from the left point to the last column before the limit: one through the right
// point, and two with one third and two thirds of its rise.
void DrawSpeedLines(CTrend& holder, DrawingContext& dc, Point p1, Point p2, const FigureStyle& st) {
    const Point a = p1.x <= p2.x ? p1 : p2;
    const Point b = p1.x <= p2.x ? p2 : p1;
    if (a.x == b.x)
        return;
    const int32_t limit = holder.TrendDrawLimit();
    if (a.x >= limit)
        return;
    // The rise is extended to the limit: (100, 200) and (200, 170) with limit 510 give -30 * 409 /
    // 100, truncated to -122, so the lines end at rows 78, 160 and 119.
    const float rise = static_cast<float>(b.y - a.y) * static_cast<float>(limit - 1 - a.x) /
                       static_cast<float>(b.x - a.x);
    const int32_t d = static_cast<int32_t>(rise);
    ScopedPen pen(dc, st.pen);
    dc.line(a, {limit - 1, a.y + d});
    dc.line(a, {limit - 1, a.y + d / 3});
    dc.line(a, {limit - 1, a.y + 2 * d / 3});
}

}  // namespace

// Draws one figure in one of three modes: 0 the stored record, 1 the rubber band of a record, 2
// the figure being placed with the holder's own attributes. It returns 0 for a kind outside 1 to
// 28 and for mode 0 without a record, which has nothing to take its attributes from.
int32_t CTrend::DrawTrendByKind(DrawingContext& dc, Point p1, Point p2, Point p3, int32_t kind,
                                int32_t mode, int32_t extra, CTrendInfo* info,
                                CRegionCanvas* otherPane, DrawingContext* second) {
    if (kind < 1 || kind > 28)
        return 0;
    if (mode == 0 && info == nullptr)
        return 0;
    const CTrendAttribute& attribute =
        mode == 2 || info == nullptr ? m_ownAttribute : info->attribute;
    const COLORREF rubber = RubberColourOf(kind, attribute.colour, m_crTrendBack);
    const FigureStyle style = trenddraw::MakeStyle(attribute, mode, rubber);
    // Restores the context on each return path, so the raster operation set below does not leak
    // into later drawing.
    platform::ui::ScopedDrawingState state(dc);
    if (style.rubber)
        dc.setRasterOp(RasterOp::XorPen);
    const int32_t limit = TrendDrawLimit();
    const Rect rect = TrendDrawRect();
    bool labels = mode == 0 && info != nullptr && info->showInfo != 0;
    switch (kind) {
        case trendkind::kLine: {
            // Cutting works on copies, so the labels below still belong to the original points.
            Point a = p1, b = p2;
            ScopedPen pen(dc, style.pen);
            if (trenddraw::CutAtLimit(a, b, limit))
                dc.line(a, b);
            break;
        }
        case trendkind::kTrendLine:
            DrawTrendLine(*this, dc, p1, p2, style);
            break;
        case trendkind::kHorizontal: {
            ScopedPen pen(dc, style.pen);
            dc.line({rect.left, p2.y}, {limit, p2.y});
            break;
        }
        case trendkind::kVertical: {
            // The vertical line spans the stored rectangle, not the one from TrendDrawRect, and a
            // stored line is repeated in the second context over the same rows.
            const Rect& r = m_rcTrendStored;
            if (p2.x < r.right) {
                ScopedPen pen(dc, style.pen);
                dc.line({p2.x, r.top}, {p2.x, r.bottom});
                if (second != nullptr && mode == 0) {
                    ScopedPen pen2(*second, style.pen);
                    second->line({p2.x, r.top}, {p2.x, r.bottom});
                }
            }
            break;
        }
        case trendkind::kText:
            DrawTextTool(*this, dc, p2, mode, info, style);
            labels = false;
            break;
        case trendkind::kSpeedLines:
            DrawSpeedLines(*this, dc, p1, p2, style);
            break;
        case trendkind::kPitchfork: {
            ScopedPen pen(dc, style.pen);
            if (mode == 2) {
                // While a pitchfork is being placed, extra tells which of its points was just set,
                // and only that point is marked.
                const Point at = extra == 0 ? p1 : extra == 1 ? p2 : p3;
                trenddraw::XMark(dc, at);
                break;
            }
            for (const trenddraw::Tine& tine : trenddraw::PitchforkTines(p1, p2, p3, limit)) {
                if (tine.valid)
                    dc.line(tine.from, tine.to);
            }
            break;
        }
        case trendkind::kRegression:
        case trendkind::kRaffChannel:
        case trendkind::kStdDevChannel:
        case trendkind::kStdErrChannel:
            DrawChannel(*this, dc, p1, p2, p3, kind, style);
            break;
        case trendkind::kThreeDivision:
        case trendkind::kFourDivision:
            DrawDivision(*this, dc, p1, p2, kind, mode, info, style);
            break;
        case trendkind::kBox:
            DrawBox(*this, dc, p1, p2, style);
            labels = false;
            break;
        case trendkind::kUpArrow:
            DrawArrowShape(*this, dc, p2, true, style, m_crUpArrow);
            labels = false;
            break;
        case trendkind::kSymbol:
            DrawSymbol(*this, dc, p2, mode, info);
            labels = false;
            break;
        default:
            // These kinds return at once, so the label and handle steps below do not run for them.
            trenddraw::DrawAnalysisKind(*this, dc, p1, p2, p3, kind, mode, extra, info, otherPane,
                                        second, style);
            return 1;
    }
    if (labels) {
        const Point pts[3] = {p1, p2, p3};
        // No second context is passed, so the labels appear only in the main one, even for a
        // vertical line drawn in both.
        DrawValueLabels(*this, dc, pts, rubber, *info, nullptr);
    }
    if (mode != 0) {
        // The rubber band carries its handles (not while a pitchfork or span is being placed).
        if (mode == 2 && (kind == trendkind::kPitchfork || kind == trendkind::kIchimokuSpan)) {
            return 1;
        }
        if (kind == trendkind::kText) {
            DrawHandleMark(dc, p2, 0);
            // The second handle of a text in mode 1 sits on the far corner of the size stored when
            // the text was last drawn.
            if (mode == 1 && info != nullptr) {
                DrawHandleMark(dc, {p2.x + info->textWidth, p2.y + info->textHeight}, 0);
            } else {
                DrawHandleMark(dc, {-5, -1}, 0);
            }
        } else {
            DrawTrendHandles(dc, p1, p2, p3, kind);
        }
    }
    return 1;
}

namespace {
const platform::ui::Bitmap* g_symbolGlyphs = nullptr;
const platform::ui::Bitmap* g_symbolMasks = nullptr;
}  // namespace

// Only the pointers are kept, so both bitmaps must stay alive as long as symbols may be drawn. If
// either is null, DrawSymbol falls back to a plain box unless the holder has its own picture.
void SetTrendSymbolPictures(const platform::ui::Bitmap* glyphs, const platform::ui::Bitmap* masks) {
    g_symbolGlyphs = glyphs;
    g_symbolMasks = masks;
}
const platform::ui::Bitmap* TrendSymbolGlyphs() {
    return g_symbolGlyphs;
}
const platform::ui::Bitmap* TrendSymbolMasks() {
    return g_symbolMasks;
}
