#include "platform/grid/GridPainter.h"

#include <algorithm>

namespace platform::grid {

using namespace platform::ui;

namespace {

Pen PenOf(const Border& border) {
    PenStyle style = PenStyle::Solid;
    if (border.style == kBorderDash) {
        style = PenStyle::Dash;
    } else if (border.style == kBorderDot) {
        style = PenStyle::Dot;
    }
    return Pen{style, 1, border.color};
}

bool Drawn(const std::optional<Border>& border) {
    return border && border->style >= 0 && border->style != kBorderNone;
}

}  // namespace

LogicalFont FontOfStyle(const CellStyle& style) {
    LogicalFont font;
    font.face = style.fontFace.value_or("MS UI Gothic");
    font.height = style.fontHeight.value_or(-12);
    const int32_t weight = style.fontWeight.value_or(0);
    font.weight = weight == 0 ? kWeightNormal : weight;
    font.charSet = kCharSetShiftJis;
    return font;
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
    line(style.border(Side::Right), {rect.right - 1, rect.top}, {rect.right - 1, rect.bottom});
    line(style.border(Side::Bottom), {rect.left, rect.bottom - 1}, {rect.right, rect.bottom - 1});
}

void DrawStaticCell(DrawingContext& dc, const Rect& rect, const CellStyle& style) {
    dc.fillRect(rect, style.backColor.value_or(Rgb(255, 255, 255)));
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
        const ColorRef oldText = dc.setTextColor(style.textColor.value_or(0));
        const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
        Rect textRect = rect.deflatedBy(2, 1);
        if (style.wrapText.value_or(false) && v != kAlignTop) {
            // Wrapped lines stand as a block, centred or at the bottom of the cell.
            const int32_t used =
                dc.drawText(text, textRect, format | TextFormat::CalcRect).bounds.height();
            const int32_t room = textRect.height() - used;
            if (room > 0) {
                textRect.top += v == kAlignVCenter ? room / 2 : room;
            }
        }
        dc.drawText(text, textRect, format);
        dc.setBackgroundMode(oldMode);
        dc.setTextColor(oldText);
    }
    DrawCellBorders(dc, rect, style);
}

void GridPaintHooks::drawCell(DrawingContext& dc, int32_t, int32_t, const Rect& rect,
                              const CellStyle& style) {
    DrawStaticCell(dc, rect, style);
}

int32_t PaintGrid(DrawingContext& dc, const GridCore& core, const GridGeometry& geometry,
                  const Rect& area, ColorRef outside, GridPaintHooks& hooks) {
    const Rect clipArea = area.intersectedWith(dc.surface());
    if (clipArea.isEmpty()) {
        return 0;
    }
    ScopedClip clip(dc, clipArea);
    const std::vector<int32_t> rows = geometry.rowsInView(clipArea.bottom);
    const std::vector<int32_t> cols = geometry.colsInView(clipArea.right);
    int32_t drawn = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    std::vector<GridRange> coveringDone;
    for (int32_t row : rows) {
        for (int32_t col : cols) {
            Rect rect = geometry.cellRect(row, col);
            if (rect.isEmpty()) {
                continue;
            }
            right = std::max(right, rect.right);
            bottom = std::max(bottom, rect.bottom);
            int32_t styleRow = row;
            int32_t styleCol = col;
            if (const auto covering = core.coveredCells(row, col)) {
                if (std::find(coveringDone.begin(), coveringDone.end(), *covering) !=
                    coveringDone.end()) {
                    continue;
                }
                coveringDone.push_back(*covering);
                rect = geometry.rangeRect(*covering);
                styleRow = covering->top;
                styleCol = covering->left;
            }
            if (rect.intersectedWith(clipArea).isEmpty()) {
                continue;
            }
            const CellStyle style = hooks.composeStyle(core, styleRow, styleCol);
            {
                ScopedClip cellClip(dc, rect);
                hooks.drawCell(dc, styleRow, styleCol, rect, style);
            }
            ++drawn;
        }
    }
    if (right < clipArea.right) {
        dc.fillRect({right, clipArea.top, clipArea.right, clipArea.bottom}, outside);
    }
    if (bottom < clipArea.bottom) {
        dc.fillRect({clipArea.left, bottom, std::min(right, clipArea.right), clipArea.bottom},
                    outside);
    }
    return drawn;
}

}  // namespace platform::grid
