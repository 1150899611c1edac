#pragma once
// GridCellComposer: what a cell of CKXGrid shows — its composed style, its colours, its text —
// from the cell's stored style and the record of the grid's descriptions that describes it.
//
// Rules of this layer
// - It reads and never writes: not a cell, not a description, not the widget. The grid stores
//   the styles it returns (highlight, own and normal colours) and draws the styles Compose
//   returns. Its own state is the block-colour epoch and a cache of the block numbering.
// - Stored values are never changed: number formatting changes only the composed value.
// - A cell's record comes from the descriptions' mapping (GridDescriptions::CellInfo); a value
//   read from another cell (reference, condition) is read at the top row of a covered range.
// - Colours are colour indexes turned into colours by the grid's colour function (its theme);
//   the bold rule uses the grid font the grid gives. No Qt: composing is plain data.
// - User attributes 2 and 3 of a cell hold "1" while a change highlight colours its text or
//   background; while either does, neither selection nor value colours cover the highlight.
//
// Block colours (a list grid with bBlockColor): the text and background of a body cell in the
// body's columns are worked out from the cell's row when the cell is composed, never stored per
// row, so a record inserted at the top re-colours every record below it at no cost. Records are
// numbered in blocks of S x nBlockRows rows from the first body row; a block whose first row is
// hidden does not count, so the visible blocks alternate: even blocks take evenBlock, odd ones
// oddBlock. A cell keeps colours of its own (a highlight, SetCellTextColor/SetCellBackColor)
// over its block's until the blocks are coloured again (RecolourBlocks: a top insert, a sort
// from the header, the body description applied again): the own colours are stamped with the
// block epoch they were stored in, and a new epoch makes every older stamp stale at once.
// UI thread, as the grid.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "KXGridEx/grid/GridCellFormat.h"
#include "KXGridEx/grid/GridDescriptionApplier.h"
#include "KXGridEx/grid/GridInfo.h"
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
    // Compose written over style, whose texts keep their storage (a paint composes cell after
    // cell into one style).
    void ComposeInto(const platform::grid::GridCore& core, int32_t row, int32_t col,
                     platform::grid::CellStyle& style) const;
    // Gives a cell's own style (GridCore::editStyle) the colours it takes while its change
    // highlight runs (-1 colours are left alone); set colours are the cell's own until the blocks
    // are coloured again. Only the fields the highlight sets change.
    void SetHighlight(platform::grid::CellStyle& own, const HighlightColors& colors) const;
    // Gives a cell's own style the colours it goes back to when its highlight ends: its table
    // record's, its colour block's (no own colours left), or its body record's.
    void SetNormalColors(platform::grid::CellStyle& own, int32_t row, int32_t col) const;
    platform::grid::CellStyle Colors(int textIndex, int backIndex) const;
    // Stamps the colours set in style as the cell's own, over its block colours, until the blocks
    // are coloured again.
    void MarkOwnColors(platform::grid::CellStyle& style) const;
    // A style that, stored over a cell, gives it back its block colours (its own colours go).
    static platform::grid::CellStyle NoOwnColors();
    // Whether the stored style holds own colours (current or stale).
    static bool HasOwnColorStamp(const platform::grid::CellStyle& style);
    // Every body cell shows its block colours again: the own colours stored so far go stale.
    // Constant time, whatever the number of rows.
    void RecolourBlocks();
    // Told when body rows of the grid may be hidden: from then on the blocks are numbered over
    // the visible ones (worked out once per layout change of the grid).
    void NoteHiddenBodyRows() { hiddenBodyRows_ = true; }
    // The colour set of the block that holds grid row (a body row of a list grid).
    const tagGridBlockColors& BlockColors(const platform::grid::GridCore& core, int32_t row) const;
    // Whether a conditional control (bCondition) of a list grid's body cell is hidden because
    // its reference cell does not hold the condition text (compared without regard to case).
    bool HidesControl(const platform::grid::GridCore& core, int32_t row, int32_t col,
                      uint16_t control) const;

    // The value of a cell; a covered cell is read at the covering range's top row.
    static std::string ValueAt(const platform::grid::GridCore& core, int32_t row, int32_t col);

private:
    // The block number of grid row counting only visible blocks, or by position when no body row
    // was ever hidden.
    int64_t VisibleBlockOf(const platform::grid::GridCore& core, int32_t row) const;
    // The shown text of a formatted cell: formatted once, then kept while the stored value and
    // the record's format fields stay the same (a repaint mostly redraws unchanged cells).
    const std::string& FormattedValue(int32_t row, int32_t col, const tagGridBaseCellInfo& cell,
                                      const std::string& value) const;

    const GridDescriptions& desc_;
    GridColorOf color_;
    GridFontOf gridFont_;
    // Own colours stamped with another epoch are stale; stamps start at 1, "0" is never current.
    uint64_t blockEpoch_ = 1;
    std::string blockEpochText_ = "1";
    bool hiddenBodyRows_ = false;
    // The visible-block numbers per block by position, for layout version numberedVersion_.
    mutable std::vector<int64_t> visibleBlocks_;
    mutable uint64_t numberedVersion_ = 0;
    mutable bool numbered_ = false;
    // FormattedValue's texts per cell (row << 32 | col), with everything they were made from.
    struct FormattedText {
        std::string value;
        std::string suffix;
        int decimals = 0;
        bool comma = false;
        bool trimDecimals = false;
        bool plusSign = false;
        std::string shown;
    };
    mutable std::unordered_map<uint64_t, FormattedText> formatted_;
};
