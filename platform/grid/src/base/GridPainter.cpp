/*
 * Paints one rectangle of a grid: it works out which rows and columns meet the area, draws each
 * visible cell or covered range once, and fills what lies beyond the cells with the outside
 * colour. Positions come from GridGeometry, which must be up to date with the same core, while
 * styles and the drawing of a cell go through GridPaintHooks, so a view can replace either step.
 * The default drawing lays down background, text and borders in that order. The hooks object also
 * lends the working lists and the style that PaintGrid reuses from call to call.
 */
#include "platform/grid/GridPainter.h"

#include <algorithm>

namespace platform::grid {

using namespace platform::ui;

namespace {

Pen PenOf(const Border& border) {
    // Styles other than dash and dot fall through to a solid line.
    PenStyle style = PenStyle::Solid;
    if (border.style == kBorderDash) {
        style = PenStyle::Dash;
    } else if (border.style == kBorderDot) {
        style = PenStyle::Dot;
    }
    return Pen{style, 1, border.color};
}

bool Drawn(const std::optional<Border>& border) {
    // An unset border, a negative style and kBorderNone all mean that no line is drawn.
    return border && border->style >= 0 && border->style != kBorderNone;
}

}  // namespace

namespace {

LogicalFont FontOf(const std::optional<std::string>& face, const std::optional<int32_t>& height,
                   const std::optional<int32_t>& weight) {
    LogicalFont font;
    if (face) {
        font.face = *face;
    } else {
        font.face = "MS UI Gothic";
    }
    font.height = height.value_or(-12);
    // An unset weight and an explicit 0 both end up as normal weight.
    const int32_t w = weight.value_or(0);
    font.weight = w == 0 ? kWeightNormal : w;
    font.charSet = kCharSetShiftJis;
    return font;
}

}  // namespace

LogicalFont FontOfStyle(const CellStyle& style) {
    return FontOf(style.fontFace, style.fontHeight, style.fontWeight);
}

// Asks the core for the three font fields alone, so the font of a cell can be had without
// composing its whole style.
LogicalFont ComposedFont(const GridCore& core, int32_t row, int32_t col) {
    return FontOf(core.composedField(row, col, &CellStyle::fontFace),
                  core.composedField(row, col, &CellStyle::fontHeight),
                  core.composedField(row, col, &CellStyle::fontWeight));
}

void DrawCellBorders(DrawingContext& dc, const Rect& rect, const CellStyle& style) {
    const auto line = [&](const std::optional<Border>& border, Point from, Point to) {
        if (Drawn(border)) {
            ScopedPen pen(dc, PenOf(*border));
            dc.moveTo(from);
            dc.lineTo(to);
        }
    };
    line(style.border(Side::Left), {rect.left, rect.top}, {rect.left, rect.bottom});
    line(style.border(Side::Top), {rect.left, rect.top}, {rect.right, rect.top});
    // right and bottom are exclusive, so the lines stand one pixel inside: a cell from 0 to 50 has
    // its right border at x 49, and the neighbour starting at 50 does not paint over it.
    line(style.border(Side::Right), {rect.right - 1, rect.top}, {rect.right - 1, rect.bottom});
    line(style.border(Side::Bottom), {rect.left, rect.bottom - 1}, {rect.right, rect.bottom - 1});
}

void DrawStaticCell(DrawingContext& dc, const Rect& rect, const CellStyle& style) {
    const ColorRef back = style.backColor.value_or(Rgb(255, 255, 255));
    dc.fillRect(rect, back);
    const std::string& text = style.valueOr();
    if (!text.empty()) {
        TextFormat format = TextFormat::NoPrefix;
        const int32_t h = style.horzAlign.value_or(kAlignLeft);
        if (h == kAlignCenter) {
            format = format | TextFormat::Center;
        } else if (h == kAlignRight) {
            format = format | TextFormat::Right;
        }
        const int32_t v = style.vertAlign.value_or(kAlignTop);
        // The vertical flags go with single-line text only; wrapped text gets its vertical place
        // from the measuring step further down.
        if (style.wrapText.value_or(false)) {
            format = format | TextFormat::WordBreak;
        } else {
            format = format | TextFormat::SingleLine;
            if (v == kAlignVCenter) {
                format = format | TextFormat::VCenter;
            } else if (v == kAlignBottom) {
                format = format | TextFormat::Bottom;
            }
        }
        ScopedFont font(dc, FontOfStyle(style));
        // The previous colour and mode are kept so that they can be put back after the text,
        // leaving the context as it was for the next cell.
        const ColorRef oldText = dc.setTextColor(style.textColor.value_or(0));
        const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
        Rect textRect = rect.deflatedBy(2, 1);
        if (style.wrapText.value_or(false) && v != kAlignTop) {
            // Wrapped lines stand as a block, centred or at the bottom of the cell.
            const int32_t used =
                dc.drawText(text, textRect, format | TextFormat::CalcRect).bounds.height();
            const int32_t room = textRect.height() - used;
            if (room > 0) {
                // Only the top edge moves. With 38 pixels for the text and 24 used, room is 14:
                // centred text starts 7 lower, bottom text 14 lower. Text taller than the cell
                // stays at the top, so its first lines remain visible.
                textRect.top += v == kAlignVCenter ? room / 2 : room;
            }
        }
        dc.drawTextOnGround(text, textRect, format, back, rect);
        dc.setBackgroundMode(oldMode);
        dc.setTextColor(oldText);
    }
    // Borders come last, so neither the background nor the text covers them.
    DrawCellBorders(dc, rect, style);
}

// The default ignores which cell it draws; an override receives the first row and column of a
// covered range, not the cell at which the walk met it.
void GridPaintHooks::drawCell(DrawingContext& dc, int32_t, int32_t, const Rect& rect,
                              const CellStyle& style) {
    DrawStaticCell(dc, rect, style);
}

namespace {

// Widens a span of view indexes so it holds the indexes [from, to] that fall within its part
// [lo, hi] of the view.
void Widen(int32_t& first, int32_t& last, int32_t lo, int32_t hi, int32_t from, int32_t to) {
    // With the part [4, 8], a range of 2 to 9 is cut to 4 to 8; a range outside the part leaves
    // the span alone.
    from = std::max(from, lo);
    to = std::min(to, hi);
    if (from > to) {
        return;
    }
    // An empty span is replaced, not merged, because its bounds are no real indexes and would
    // stretch the union.
    if (first > last) {
        first = from;
        last = to;
    } else {
        first = std::min(first, from);
        last = std::max(last, to);
    }
}

// The view's indexes of both parts of spans, in drawing order.
void ListSpans(const GridGeometry::ViewSpans& spans, std::vector<int32_t>& out) {
    // Clearing keeps the vector's storage, so repeated paints need not allocate again.
    out.clear();
    for (int32_t i = spans.frozenFirst; i <= spans.frozenLast; ++i) {
        out.push_back(i);
    }
    for (int32_t i = spans.scrollFirst; i <= spans.scrollLast; ++i) {
        out.push_back(i);
    }
}

}  // namespace

// Returns how many cells were drawn, a covered range counting as one.
int32_t PaintGrid(DrawingContext& dc, const GridCore& core, const GridGeometry& geometry,
                  const Rect& area, ColorRef outside, GridPaintHooks& hooks) {
    const Rect clipArea = area.intersectedWith(dc.surface());
    if (clipArea.isEmpty()) {
        return 0;
    }
    ScopedClip clip(dc, clipArea);
    // Only the rows and columns whose cells meet the area are visited, in the order of the whole
    // view. A covered range is drawn at its first cell in view; when its rectangle meets the area,
    // all its rows and columns in view are visited too, so it is drawn at the same place in that
    // order as a walk over every cell would draw it.
    GridGeometry::ViewSpans rowSpans = geometry.rowsMeeting(clipArea.top, clipArea.bottom);
    GridGeometry::ViewSpans colSpans = geometry.colsMeeting(clipArea.left, clipArea.right);
    const std::vector<GridRange>& ranges = core.coveredRanges();
    if (!ranges.empty()) {
        // The parts of the view: rows rowsInView(clipArea.bottom) lists, columns likewise.
        const GridGeometry::ViewSpans allRows = geometry.rowsMeeting(0, clipArea.bottom);
        const GridGeometry::ViewSpans allCols = geometry.colsMeeting(0, clipArea.right);
        const int32_t frozenRowsEnd = std::min(core.frozenRows(), core.rowCount());
        const int32_t frozenColsEnd = std::min(core.frozenCols(), core.colCount());
        for (const GridRange& range : ranges) {
            // A range that misses the area must not widen the walk.
            if (range.top < 0 || geometry.rangeRect(range).intersectedWith(clipArea).isEmpty()) {
                continue;
            }
            Widen(rowSpans.frozenFirst, rowSpans.frozenLast, 0, frozenRowsEnd, range.top,
                  range.bottom);
            // When no scrolling row is in view the upper limit is topRow() - 1, below the lower
            // one, and Widen changes nothing.
            Widen(rowSpans.scrollFirst, rowSpans.scrollLast, geometry.topRow(),
                  std::max(allRows.scrollLast, geometry.topRow() - 1), range.top, range.bottom);
            Widen(colSpans.frozenFirst, colSpans.frozenLast, 0, frozenColsEnd, range.left,
                  range.right);
            Widen(colSpans.scrollFirst, colSpans.scrollLast, geometry.leftCol(),
                  std::max(allCols.scrollLast, geometry.leftCol() - 1), range.left, range.right);
        }
    }
    // The lists below belong to the hooks object and are in use for the whole walk, so a drawCell
    // override must not start another PaintGrid with the same hooks.
    GridPaintHooks::PaintScratch& scratch = hooks.paintScratch_;
    std::vector<int32_t>& rows = scratch.rows;
    std::vector<int32_t>& cols = scratch.cols;
    ListSpans(rowSpans, rows);
    ListSpans(colSpans, cols);
    int32_t drawn = 0;
    std::vector<GridRange>& coveringDone = scratch.coveringDone;
    coveringDone.clear();
    for (int32_t row : rows) {
        for (int32_t col : cols) {
            Rect rect = geometry.cellRect(row, col);
            // Hidden rows and columns can be inside the spans; their cells have an empty
            // rectangle.
            if (rect.isEmpty()) {
                continue;
            }
            int32_t styleRow = row;
            int32_t styleCol = col;
            if (const auto covering = core.coveredCells(row, col)) {
                if (std::find(coveringDone.begin(), coveringDone.end(), *covering) !=
                    coveringDone.end()) {
                    continue;
                }
                // Noted at the first cell met, so the range's other cells are skipped by the
                // search above.
                coveringDone.push_back(*covering);
                // The whole range is drawn, scrolled-out parts included, with the style of its top
                // left cell even when that cell is out of view.
                rect = geometry.rangeRect(*covering);
                styleRow = covering->top;
                styleCol = covering->left;
            }
            // Widening for a range adds whole rows and columns, so the walk also reaches plain
            // cells that lie outside the area.
            if (rect.intersectedWith(clipArea).isEmpty()) {
                continue;
            }
            CellStyle& style = scratch.style;
            hooks.composeStyleInto(core, styleRow, styleCol, style);
            {
                ScopedClip cellClip(dc, rect);
                hooks.drawCell(dc, styleRow, styleCol, rect, style);
            }
            ++drawn;
        }
    }
    // The cells end at the last row and column in view that has room (nothing has room when
    // every row or every column in view is hidden).
    const int32_t bottom = geometry.shownBottom(clipArea.bottom);
    // If either direction has no room, both ends become 0 and the whole area is filled as outside.
    const int32_t right = bottom > 0 ? geometry.shownRight(clipArea.right) : 0;
    const int32_t cellsBottom = right > 0 ? bottom : 0;
    // The right strip takes the full height and the bottom strip stops at its left edge, so they
    // do not overlap. For an area of 300 by 200 with cells ending at 250 and 180, the strips are x
    // 250 to 300 over the full height, and y 180 to 200 from x 0 to 250.
    if (right < clipArea.right) {
        dc.fillRect({right, clipArea.top, clipArea.right, clipArea.bottom}, outside);
    }
    if (cellsBottom < clipArea.bottom) {
        dc.fillRect({clipArea.left, cellsBottom, std::min(right, clipArea.right), clipArea.bottom},
                    outside);
    }
    return drawn;
}

}  // namespace platform::grid
