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
    // The style to draw the cell with, written over into (whose texts keep their storage); by
    // default the core's composed style.
    virtual void composeStyleInto(const GridCore& core, int32_t row, int32_t col, CellStyle& into) {
        core.composeStyleInto(row, col, into);
    }
    // composeStyleInto on a new style.
    CellStyle composeStyle(const GridCore& core, int32_t row, int32_t col) {
        CellStyle style;
        composeStyleInto(core, row, col, style);
        return style;
    }
    // Draws one cell (rect is the whole covered range for a covering cell). By default
    // DrawStaticCell.
    virtual void drawCell(platform::ui::DrawingContext& dc, int32_t row, int32_t col,
                          const Rect& rect, const CellStyle& style);

private:
    friend int32_t PaintGrid(platform::ui::DrawingContext&, const GridCore&, const GridGeometry&,
                             const Rect&, ColorRef, GridPaintHooks&);
    // What PaintGrid keeps from one paint to the next, so that a paint allocates nothing once
    // warm: the style of the cell being drawn and the rows and columns it visits.
    struct PaintScratch {
        CellStyle style;
        std::vector<int32_t> rows;
        std::vector<int32_t> cols;
        std::vector<GridRange> coveringDone;
    };
    PaintScratch paintScratch_;
};

// Background, text and borders of a static text cell.
void DrawStaticCell(platform::ui::DrawingContext& dc, const Rect& rect, const CellStyle& style);
// The borders alone.
void DrawCellBorders(platform::ui::DrawingContext& dc, const Rect& rect, const CellStyle& style);
// The font a style names (face, height, weight), with the standard fallbacks.
platform::ui::LogicalFont FontOfStyle(const CellStyle& style);
// FontOfStyle of the cell's composed style, read field by field (GridCore::composedField)
// without composing the rest.
platform::ui::LogicalFont ComposedFont(const GridCore& core, int32_t row, int32_t col);

// Draws every cell that meets area (viewport pixels). Returns the number of cells drawn.
int32_t PaintGrid(platform::ui::DrawingContext& dc, const GridCore& core,
                  const GridGeometry& geometry, const Rect& area, ColorRef outside,
                  GridPaintHooks& hooks);

}  // namespace platform::grid

#pragma GCC visibility pop
