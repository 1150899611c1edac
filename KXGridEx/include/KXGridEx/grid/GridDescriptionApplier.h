#pragma once
// The description applier: turns a grid's description records (GridInfo.h) into the set-up of
// its cells, one step at a time, in the order the grid carries them out: counts, frozen rows and
// columns, row heights, column widths, hidden rows and columns, covered ranges and cell styles,
// plus the few steps only the widget can take (its header-row count, the bitmap-button images,
// column-width dragging).
//
// Rules of this layer
// - No Qt and no window. It reads the descriptions and never changes them, and it never touches
//   a grid: what it gives is plain data. ApplyGridSetupStep carries out the steps on cells; the
//   widget (CKXGrid) carries out the rest and holds repaints back while it applies.
// - Colours: every colour field is a colour index, turned into a colour by the grid's colour
//   function (the theme it shows) when the step is made.
// - Sizes: a record's pixel size times the grid's font rate, cut towards zero, within 0 to
//   kMaxCellExtent. A size the records cannot mean (negative, or past the largest window) never
//   reaches the grid as a wrapped number.
// - Counts: a description's counts say how many rows and columns the grid gets; its cell table
//   says which cells are described. Cells are read only inside the table, and loops run only over
//   the cells a table holds, whatever the counts claim. A count past the int range is 0.
// - Ranges (covered cells, colour blocks, rows from a first to a last) are worked out in 64 bits
//   and never run past the largest grid coordinate; a covered range never reaches above or left
//   of its own cell.
// It runs on the caller's thread and calls the colour function there (for CKXGrid, the UI
// thread); the descriptions must not change while an apply runs.
//
// Layer: model. Qt-free, built into KXGridEx-base and tested under the sanitizer build; it includes
// no Qt header and no header of the Qt layer.

#include <cstdint>
#include <functional>
#include <variant>

#include "KXGridEx/grid/GridInfo.h"
#include "platform/grid/GridCore.h"

#pragma GCC visibility push(default)

// The largest row height or column width the set-up gives, in pixels: no window is larger.
inline constexpr int32_t kMaxCellExtent = 32767;

// The user attributes the set-up writes into an edit cell (control 55001): the sub-row and the
// column of its record, so the editor finds the record without keeping its address.
inline constexpr int32_t kGridAttrInfoRow = 1;
inline constexpr int32_t kGridAttrInfoCol = 4;

// The steps of a set-up. Rows and columns are grid coordinates.
namespace gridsetup {
struct RowCount {
    int32_t count;
};
struct ColCount {
    int32_t count;
};
struct FrozenRows {
    int32_t rows;
};
struct FrozenCols {
    int32_t cols;
};
struct RowHeights {
    int32_t from, to, height;
};
struct ColWidths {
    int32_t from, to, width;
};
struct HideRows {
    int32_t from, to;
};
struct HideCols {
    int32_t from, to;
};
// Set fields of the style override those of every cell of the range.
struct Styles {
    platform::grid::GridRange range;
    platform::grid::CellStyle style;
};
// Set fields override those of the column-header style.
struct ColHeaderStyle {
    platform::grid::CellStyle style;
};
struct Cover {
    platform::grid::GridRange range;
};
// For the widget: the grid's header-row count from now on.
struct HeaderRows {
    int32_t rows;
};
// For the widget: the images of the bitmap-button cells (theme image indexes, -1 none); with
// whenNone only while no normal image is loaded yet.
struct ButtonImages {
    int normal, pressed, focus;
    bool whenNone;
};
// For the widget: the user may no longer drag column widths.
struct StopColWidthTracking {};
}  // namespace gridsetup

using GridSetupStep =
    std::variant<gridsetup::RowCount, gridsetup::ColCount, gridsetup::FrozenRows,
                 gridsetup::FrozenCols, gridsetup::RowHeights, gridsetup::ColWidths,
                 gridsetup::HideRows, gridsetup::HideCols, gridsetup::Styles,
                 gridsetup::ColHeaderStyle, gridsetup::Cover, gridsetup::HeaderRows,
                 gridsetup::ButtonImages, gridsetup::StopColWidthTracking>;

// Receives each step as it is made; the step lives only for the call.
using GridSetupSink = std::function<void(const GridSetupStep&)>;

// Colour index -> colour with the grid's theme.
using GridColorOf = std::function<platform::ui::ColorRef(int colorIndex)>;

// Whether an apply sets everything or only re-colours (after a theme change).
enum class GridApply { Everything, ColorsOnly };

// What the applier needs of the grid besides its descriptions.
struct GridSetupContext {
    int32_t rowCount = 0;  // the grid's row count before the set-up (GridCore::rowCount)
    double rate = 1.0;     // font rate; 1 with the fixed font
    GridColorOf color;
};

class GridDescriptionApplier {
public:
    // Both are read, never kept past the applier's life.
    GridDescriptionApplier(const GridDescriptions& descriptions, GridSetupContext context);

    // The header: the grid is emptied and rebuilt with the header's rows and columns (unless
    // colours only), then the header cells get their colours, borders, titles and covers.
    void Header(GridApply mode, const GridSetupSink& out) const;
    // Body rows firstRow to lastRow (body rows; -1: to the grid's last row): row heights,
    // colours and borders by colour block or by cell record, then (unless colours only) the
    // cells' controls, covers and wrapping. Colours only re-loads the bitmap-button images of
    // the first bitmap-button record that shows no flag.
    void Body(uint32_t firstRow, int32_t lastRow, GridApply mode, const GridSetupSink& out) const;
    // The table: counts, row heights and column widths (unless colours only), then every cell,
    // each in one step. The grid's header-row count becomes 1.
    void Table(GridApply mode, const GridSetupSink& out) const;
    // The style description: column-width dragging, frozen columns and the initial rows.
    void Style(const GridSetupSink& out) const;
    // The row heights and column widths again at the current rate (after a font change).
    void Sizes(const GridSetupSink& out) const;
    // The style a cell's control kind gives it (grid coordinates), and before it the images a
    // bitmap button needs.
    void ControlType(const tagGridBaseCellInfo& cell, int32_t row, int32_t col, int32_t headerRows,
                     const GridSetupSink& out) const;

private:
    // ControlType's style, returned instead of given as a step (the images before it are).
    platform::grid::CellStyle ControlStyle(const tagGridBaseCellInfo& cell, int32_t row,
                                           int32_t col, int32_t headerRows,
                                           const GridSetupSink& out) const;
    platform::grid::CellStyle Colors(int textIndex, int backIndex) const;
    platform::grid::Border BorderOf(int style, int colorIndex) const;
    int32_t Scaled(int size, int extra = 0) const;
    void BodyCells(int64_t from, int64_t endRow, const GridSetupSink& out) const;

    const GridDescriptions& desc_;
    GridSetupContext context_;
};

// A style of the colour indexes' colours and nothing else.
platform::grid::CellStyle GridColorStyle(const GridColorOf& color, int textIndex, int backIndex);

// Carries out a step on the grid's cells. False (and nothing done) for a step meant for the
// widget (HeaderRows, ButtonImages, StopColWidthTracking).
bool ApplyGridSetupStep(platform::grid::GridCore& core, const GridSetupStep& step);

#pragma GCC visibility pop
