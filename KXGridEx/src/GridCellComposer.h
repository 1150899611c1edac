#pragma once
// GridCellComposer: what a cell of CKXGrid shows — its composed style, its colours, its text —
// from the cell's stored style and the record of the grid's descriptions that describes it.
//
// Rules of this layer
// - It reads and never writes: not a cell, not a description, not the widget. The grid stores
//   the styles it returns (highlight and normal colours) and draws the styles Compose returns.
// - Stored values are never changed: number formatting changes only the composed value.
// - A cell's record comes from the descriptions' mapping (GridDescriptions::CellInfo); a value
//   read from another cell (reference, condition) is read at the top row of a covered range.
// - Colours are colour indexes turned into colours by the grid's colour function (its theme);
//   the bold rule uses the grid font the grid gives. No Qt: composing is plain data.
// - User attributes 2 and 3 of a cell hold "1" while a change highlight colours its text or
//   background; while either does, neither selection nor value colours cover the highlight.
// UI thread, as the grid.

#include <cstdint>
#include <functional>
#include <string>

#include "KXGridEx/GridCellFormat.h"
#include "KXGridEx/GridDescriptionApplier.h"
#include "KXGridEx/GridInfo.h"
#include "platform/grid/GridCore.h"
#include "platform/ui/LogicalFont.h"

class GridCellComposer {
public:
    using GridFontOf = std::function<platform::ui::LogicalFont()>;

    // descriptions is the grid's own and must outlive the composer.
    GridCellComposer(const GridDescriptions& descriptions, GridColorOf color, GridFontOf gridFont);

    // The style a grid cell is drawn with: the stored style, then selection colours, number
    // formatting, value colours and the bold rule of its record.
    platform::grid::CellStyle Compose(const platform::grid::GridCore& core, int32_t row,
                                      int32_t col) const;
    // The style a cell takes while its change highlight runs (-1 colours are left alone).
    platform::grid::CellStyle HighlightStyle(const HighlightColors& colors) const;
    // The colours a cell goes back to when its highlight ends: its table record's, its colour
    // block's, or its body record's.
    platform::grid::CellStyle NormalColors(int32_t row, int32_t col) const;
    platform::grid::CellStyle Colors(int textIndex, int backIndex) const;
    // Whether a conditional control (bCondition) of a list grid's body cell is hidden because
    // its reference cell does not hold the condition text (compared without regard to case).
    bool HidesControl(const platform::grid::GridCore& core, int32_t row, int32_t col,
                      uint16_t control) const;

    // The value of a cell; a covered cell is read at the covering range's top row.
    static std::string ValueAt(const platform::grid::GridCore& core, int32_t row, int32_t col);

private:
    const GridDescriptions& desc_;
    GridColorOf color_;
    GridFontOf gridFont_;
};
