#pragma once
// Draws the cells of a GridCore that meet an area of the viewport into a drawing context. Data
// (GridCore) -> geometry (GridGeometry) -> painter: this file. Each cell is drawn once: a
// covered range is drawn as one cell at the rectangle of the whole range, with the style of its
// top-left cell. The area right of the last column and below the last row is filled with the
// outside colour.
//
// A cell is drawn in this order: background, text (its alignment, wrapping and font), then each
// border that is set and not kBorderNone (left and top on the cell's first pixel line, right and
// bottom on its last). The hooks compose each cell's style and may draw a cell themselves.

#include "platform/grid/GridCore.h"
#include "platform/grid/GridGeometry.h"
#include "platform/ui/DrawingContext.h"

#pragma GCC visibility push(default)

namespace platform::grid {

class GridPaintHooks {
public:
    virtual ~GridPaintHooks() = default;
    // The style to draw the cell with; by default the core's composed style.
    virtual CellStyle composeStyle(const GridCore& core, int32_t row, int32_t col) {
        return core.composedStyle(row, col);
    }
    // Draws one cell (rect is the whole covered range for a covering cell). By default
    // DrawStaticCell.
    virtual void drawCell(platform::ui::DrawingContext& dc, int32_t row, int32_t col,
                          const Rect& rect, const CellStyle& style);
};

// Background, text and borders of a static text cell.
void DrawStaticCell(platform::ui::DrawingContext& dc, const Rect& rect, const CellStyle& style);
// The borders alone.
void DrawCellBorders(platform::ui::DrawingContext& dc, const Rect& rect, const CellStyle& style);
// The font a style names (face, height, weight), with the standard fallbacks.
platform::ui::LogicalFont FontOfStyle(const CellStyle& style);

// Draws every cell that meets area (viewport pixels). Returns the number of cells drawn.
int32_t PaintGrid(platform::ui::DrawingContext& dc, const GridCore& core,
                  const GridGeometry& geometry, const Rect& area, ColorRef outside,
                  GridPaintHooks& hooks);

}  // namespace platform::grid

#pragma GCC visibility pop
