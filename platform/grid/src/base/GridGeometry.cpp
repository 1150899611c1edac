/*
 * Turns a grid's row heights and column widths into running pixel offsets, and answers from them
 * where cells stand in the viewport and which cells a pixel or an interval falls on. update() has
 * to run before the queries, since it fills both offset tables, limits the frozen counts and keeps
 * the first scrolling row and column in range. Frozen indexes stay put at the start of the
 * viewport; the others are shifted so that topRow_ or leftCol_ follows directly after them. Rows
 * and columns go through the same helpers, which take an offset table, the last frozen index and
 * the first scrolling one.
 */
#include "platform/grid/GridGeometry.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace platform::grid {

void GridGeometry::update(const GridCore& core) {
    frozenRows_ = std::min(core.frozenRows(), core.rowCount());
    frozenCols_ = std::min(core.frozenCols(), core.colCount());
    // The tables are kept while the core object, its layout version and its row count are the
    // same, so calling this ahead of every query costs little.
    if (core_ == &core && version_ == core.layoutVersion() &&
        rowTops_.size() == static_cast<size_t>(core.rowCount()) + 2) {
        return;
    }
    core_ = &core;
    version_ = core.layoutVersion();
    // Rows 0 to rowCount each get a start, and one more entry holds the end of the last row. With
    // rowCount 3 and heights 20, 10, 0, 30 the five entries are 0, 20, 30, 30, 60; the hidden row
    // 2 shares its start with row 3.
    rowTops_.resize(static_cast<size_t>(core.rowCount()) + 2);
    rowTops_[0] = 0;
    for (int32_t r = 0; r <= core.rowCount(); ++r) {
        rowTops_[static_cast<size_t>(r) + 1] =
            rowTops_[static_cast<size_t>(r)] + core.shownRowHeight(r);
    }
    colLefts_.resize(static_cast<size_t>(core.colCount()) + 2);
    colLefts_[0] = 0;
    for (int32_t c = 0; c <= core.colCount(); ++c) {
        colLefts_[static_cast<size_t>(c) + 1] =
            colLefts_[static_cast<size_t>(c)] + core.shownColWidth(c);
    }
    // The counts may have shrunk, so the old scroll position is clamped again before it is used as
    // an index into the new tables.
    setTopRow(core, topRow_);
    setLeftCol(core, leftCol_);
}

void GridGeometry::setTopRow(const GridCore& core, int32_t row) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With 3 rows, all frozen, topRow_ becomes 4: no such row, but still a valid entry,
    // the end offset.
    topRow_ = std::clamp(row, frozenRows_ + 1, std::max(frozenRows_ + 1, core.rowCount()));
}

void GridGeometry::setLeftCol(const GridCore& core, int32_t col) {
    leftCol_ = std::clamp(col, frozenCols_ + 1, std::max(frozenCols_ + 1, core.colCount()));
}

Rect GridGeometry::cellRect(int32_t row, int32_t col) const {
    if (row < 0 || col < 0 || static_cast<size_t>(row) + 1 >= rowTops_.size() ||
        static_cast<size_t>(col) + 1 >= colLefts_.size()) {
        return {};
    }
    // Scrolled out: past the frozen part but before the first scrolling index.
    if ((row > frozenRows_ && row < topRow_) || (col > frozenCols_ && col < leftCol_)) {
        return {};
    }
    const int32_t h = rowOffset(row + 1) - rowOffset(row);
    const int32_t w = colOffset(col + 1) - colOffset(col);
    if (h == 0 || w == 0) {
        return {};
    }
    const int32_t y = rowY(row);
    const int32_t x = colX(col);
    return {x, y, x + w, y + h};
}

Rect GridGeometry::rangeRect(const GridRange& range) const {
    // Scrolled-out parts of a range still count, so a covering range keeps its full size.
    if (rowTops_.empty() || colLefts_.empty()) {
        return {};
    }
    // The far edges are exclusive: the start of the last row or column plus its own size.
    const int32_t top = rowY(range.top);
    const int32_t bottom =
        rowY(range.bottom) + rowOffset(range.bottom + 1) - rowOffset(range.bottom);
    const int32_t left = colX(range.left);
    const int32_t right = colX(range.right) + colOffset(range.right + 1) - colOffset(range.right);
    return Rect{left, top, right, bottom}.isEmpty() ? Rect{} : Rect{left, top, right, bottom};
}

// Maps a viewport position to an index. With starts 0, 20, 30, 30, 60, frozenLast 0 and first 3,
// pos 25 lies 5 past the frozen extent of 20, so content is 30 + 5 = 35 and the result is index 3.
std::optional<int32_t> GridGeometry::findIndex(const std::vector<int32_t>& starts,
                                               int32_t frozenLast, int32_t first,
                                               int32_t pos) const {
    if (starts.size() < 2 || pos < 0) {
        return std::nullopt;
    }
    const int32_t frozenExtent = starts[static_cast<size_t>(frozenLast) + 1];
    int32_t content;
    // Frozen indexes do not scroll, so there the viewport position is already the content
    // position.
    if (pos < frozenExtent) {
        content = pos;
    } else {
        content = pos - frozenExtent + starts[static_cast<size_t>(first)];
    }
    if (content >= starts.back()) {
        return std::nullopt;
    }
    // The last index whose start is <= content and that has room (hidden ones are skipped).
    auto it = std::upper_bound(starts.begin(), starts.end() - 1, content);
    const int32_t index = static_cast<int32_t>(it - starts.begin()) - 1;
    if (pos >= frozenExtent && index < first) {
        return std::nullopt;
    }
    return index;
}

std::optional<int32_t> GridGeometry::rowAtY(int32_t y) const {
    return findIndex(rowTops_, frozenRows_, topRow_, y);
}

std::optional<int32_t> GridGeometry::colAtX(int32_t x) const {
    return findIndex(colLefts_, frozenCols_, leftCol_, x);
}

std::vector<int32_t> GridGeometry::rowsInView(int32_t height) const {
    std::vector<int32_t> rows;
    const int32_t last = static_cast<int32_t>(rowTops_.size()) - 2;
    // Frozen rows are listed whatever the height. Before the first update() the table is empty and
    // last is -2, so neither loop runs.
    for (int32_t r = 0; r <= std::min(frozenRows_, last); ++r) {
        rows.push_back(r);
    }
    for (int32_t r = topRow_; r <= last; ++r) {
        if (rowY(r) >= height) {
            break;
        }
        rows.push_back(r);
    }
    return rows;
}

std::vector<int32_t> GridGeometry::colsInView(int32_t width) const {
    std::vector<int32_t> cols;
    const int32_t last = static_cast<int32_t>(colLefts_.size()) - 2;
    for (int32_t c = 0; c <= std::min(frozenCols_, last); ++c) {
        cols.push_back(c);
    }
    for (int32_t c = leftCol_; c <= last; ++c) {
        if (colX(c) >= width) {
            break;
        }
        cols.push_back(c);
    }
    return cols;
}

int32_t GridGeometry::rowsThatFit(int32_t height) const {
    const int32_t room = height - frozenHeight();
    const int32_t last = static_cast<int32_t>(rowTops_.size()) - 2;
    int32_t n = 0;
    for (int32_t r = topRow_; r <= last; ++r) {
        // Only rows wholly inside the room below the frozen ones count: three rows of 10 in a room
        // of 25 give 2. The result is 0 when the top row alone is too tall, and hidden rows count
        // because they take no room.
        if (rowOffset(r + 1) - rowOffset(topRow_) > room) {
            break;
        }
        ++n;
    }
    return n;
}

namespace {

// The indexes i in [lo, hi] whose span [starts[i], starts[i + 1]) meets [begin, end) of the
// same coordinates; the starts do not decrease.
std::pair<int32_t, int32_t> IndexesMeeting(const std::vector<int32_t>& starts, int32_t lo,
                                           int32_t hi, int32_t begin, int32_t end) {
    // starts[i + 1] > begin from the first index whose start passes begin, less one;
    // starts[i] < end up to the last index whose start is before end.
    const auto after = static_cast<int32_t>(std::upper_bound(starts.begin(), starts.end(), begin) -
                                            starts.begin());
    const auto before =
        static_cast<int32_t>(std::lower_bound(starts.begin(), starts.end(), end) - starts.begin());
    // With starts 0, 20, 30, 30, 60 and the interval [25, 35), after is 2 and before is 4, giving
    // indexes 1 to 3, the hidden 2 among them. A first above the last means that nothing meets the
    // interval.
    return {std::max(lo, after - 1), std::min(hi, before - 1)};
}

}  // namespace

GridGeometry::ViewSpans GridGeometry::spansMeeting(const std::vector<int32_t>& starts,
                                                   int32_t frozenLast, int32_t first, int32_t begin,
                                                   int32_t end) {
    ViewSpans spans;
    if (starts.size() < 2 || begin >= end) {
        return spans;
    }
    const int32_t last = static_cast<int32_t>(starts.size()) - 2;
    std::tie(spans.frozenFirst, spans.frozenLast) =
        IndexesMeeting(starts, 0, std::min(frozenLast, last), begin, end);
    // Scrolling index i stands at frozenExtent + starts[i] - starts[first] in the viewport.
    const int32_t shift =
        starts[static_cast<size_t>(frozenLast) + 1] - starts[static_cast<size_t>(first)];
    // Subtracting shift turns the viewport interval into content offsets. An interval wholly
    // inside the frozen part ends before starts[first], so its last index falls below first and
    // the span is empty.
    std::tie(spans.scrollFirst, spans.scrollLast) =
        IndexesMeeting(starts, first, last, begin - shift, end - shift);
    return spans;
}

// The result can lie past extent, as the last index shown may be cut off by it. With starts 0, 20,
// 30, 30, 60, frozenLast 0, first 3 and extent 25, shift is -10, row 3 is the last one shown and
// the end is 50.
int32_t GridGeometry::shownEnd(const std::vector<int32_t>& starts, int32_t frozenLast,
                               int32_t first, int32_t extent) {
    if (starts.size() < 2) {
        return 0;
    }
    const int32_t last = static_cast<int32_t>(starts.size()) - 2;
    const int32_t frozenEnd = starts[static_cast<size_t>(std::min(frozenLast, last)) + 1];
    // The listed scrolling indexes are those that start before extent; the last of them ends
    // furthest, and past the frozen ones.
    const int32_t shift =
        starts[static_cast<size_t>(frozenLast) + 1] - starts[static_cast<size_t>(first)];
    const auto before = static_cast<int32_t>(
        std::lower_bound(starts.begin(), starts.end(), extent - shift) - starts.begin());
    const int32_t scrollLast = std::min(last, before - 1);
    if (scrollLast >= first) {
        return shift + starts[static_cast<size_t>(scrollLast) + 1];
    }
    return frozenEnd;
}

// begin and end are viewport pixels, end exclusive.
GridGeometry::ViewSpans GridGeometry::rowsMeeting(int32_t begin, int32_t end) const {
    return spansMeeting(rowTops_, frozenRows_, topRow_, begin, end);
}

GridGeometry::ViewSpans GridGeometry::colsMeeting(int32_t begin, int32_t end) const {
    return spansMeeting(colLefts_, frozenCols_, leftCol_, begin, end);
}

int32_t GridGeometry::shownBottom(int32_t height) const {
    return shownEnd(rowTops_, frozenRows_, topRow_, height);
}

int32_t GridGeometry::shownRight(int32_t width) const {
    return shownEnd(colLefts_, frozenCols_, leftCol_, width);
}

}  // namespace platform::grid
