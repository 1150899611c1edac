#pragma once
// Where the cells of a GridCore stand on the screen: plain arithmetic, so hit tests and the
// cells a repaint touches are tested without a window.
//
// Rows 0..frozenRows() and columns 0..frozenCols() stay in place; the rest scroll by whole rows
// and columns: topRow() is the first scrolling row shown under the frozen ones, leftCol() the
// first scrolling column. Hidden rows and columns take no room. Rectangles are half-open, in
// viewport pixels with (0, 0) at the top-left of the grid.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/grid/GridCore.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

namespace platform::grid {

using platform::ui::Rect;

class GridGeometry {
public:
    // Reads the core's heights and widths again when its layout changed since the last call.
    void update(const GridCore& core);

    int32_t topRow() const { return topRow_; }
    int32_t leftCol() const { return leftCol_; }
    // Clamped to the first scrolling row (frozen rows + 1) and the last row.
    void setTopRow(const GridCore& core, int32_t row);
    void setLeftCol(const GridCore& core, int32_t col);

    // Sum of shown heights of rows 0..row-1 (content coordinates, no scrolling).
    int32_t rowOffset(int32_t row) const { return offsetIn(rowTops_, row); }
    int32_t colOffset(int32_t col) const { return offsetIn(colLefts_, col); }
    int32_t totalHeight() const { return rowTops_.empty() ? 0 : rowTops_.back(); }
    int32_t totalWidth() const { return colLefts_.empty() ? 0 : colLefts_.back(); }
    int32_t frozenHeight() const { return rowOffset(frozenRows_ + 1); }
    int32_t frozenWidth() const { return colOffset(frozenCols_ + 1); }

    // The cell's rectangle in the viewport; empty when the row or column is hidden or scrolled
    // out of view (a frozen cell is always in view).
    Rect cellRect(int32_t row, int32_t col) const;
    // The rectangle of a range: the union of its cells' rectangles.
    Rect rangeRect(const GridRange& range) const;
    // The row or column under a viewport position; nullopt past the last one.
    std::optional<int32_t> rowAtY(int32_t y) const;
    std::optional<int32_t> colAtX(int32_t x) const;
    // Rows and columns with some part inside a viewport of the given size, in drawing order.
    std::vector<int32_t> rowsInView(int32_t height) const;
    std::vector<int32_t> colsInView(int32_t width) const;
    // How many scrolling rows fit below the frozen rows from topRow() in the height.
    int32_t rowsThatFit(int32_t height) const;

    // A part of the rows (or columns) rowsInView lists: the frozen ones first..last of it, then
    // the scrolling ones; a part with first > last is empty.
    struct ViewSpans {
        int32_t frozenFirst = 0;
        int32_t frozenLast = -1;
        int32_t scrollFirst = 0;
        int32_t scrollLast = -1;
    };
    // The rows rowsInView(end) lists whose pixels meet the viewport's rows [begin, end) (columns
    // likewise), found by binary search over the offsets, so a small area of a large grid costs a
    // few steps however far from the first row it lies.
    ViewSpans rowsMeeting(int32_t begin, int32_t end) const;
    ViewSpans colsMeeting(int32_t begin, int32_t end) const;
    // The viewport bottom of the rows rowsInView(height) lists (right of the columns
    // colsInView(width) lists): the largest bottom among them, 0 when none has room.
    int32_t shownBottom(int32_t height) const;
    int32_t shownRight(int32_t width) const;

private:
    // The offset at index i of starts, i clamped to its entries; 0 when it has none.
    static int32_t offsetIn(const std::vector<int32_t>& starts, int32_t i) {
        if (starts.empty()) {
            return 0;
        }
        const auto last = static_cast<int32_t>(starts.size()) - 1;
        return starts[static_cast<size_t>(i < 0 ? 0 : (i > last ? last : i))];
    }
    // Viewport top of a row, before hiding checks.
    int32_t rowY(int32_t row) const {
        return row <= frozenRows_ ? rowOffset(row)
                                  : frozenHeight() + rowOffset(row) - rowOffset(topRow_);
    }
    int32_t colX(int32_t col) const {
        return col <= frozenCols_ ? colOffset(col)
                                  : frozenWidth() + colOffset(col) - colOffset(leftCol_);
    }
    std::optional<int32_t> findIndex(const std::vector<int32_t>& starts, int32_t frozenLast,
                                     int32_t first, int32_t pos) const;
    static ViewSpans spansMeeting(const std::vector<int32_t>& starts, int32_t frozenLast,
                                  int32_t first, int32_t begin, int32_t end);
    static int32_t shownEnd(const std::vector<int32_t>& starts, int32_t frozenLast, int32_t first,
                            int32_t extent);

    uint64_t version_ = ~uint64_t{0};
    const GridCore* core_ = nullptr;
    std::vector<int32_t>
        rowTops_;  // rowCount + 2 entries: row r spans [rowTops_[r], rowTops_[r+1])
    std::vector<int32_t> colLefts_;
    int32_t frozenRows_ = 0;
    int32_t frozenCols_ = 0;
    int32_t topRow_ = 1;
    int32_t leftCol_ = 1;
};

}  // namespace platform::grid

#pragma GCC visibility pop
