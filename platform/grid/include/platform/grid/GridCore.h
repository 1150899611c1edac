#pragma once
// The grid's cells without a screen: row and column counts, per-cell styles, row heights and
// column widths, hidden rows and columns, frozen rows and columns, covered (merged) ranges, the
// selection and a stable row sort. The view (GridView.h) draws it; the grid wrapper describes it.
//
// Coordinates
// - Row 0 is the column-header row and column 0 the row-header column. rowCount() and colCount()
//   count the rows and columns after them, so the grid holds rows 0..rowCount() and columns
//   0..colCount() (a new grid holds the single cell (0, 0)).
// - A range is inclusive on every side: (top, left)-(bottom, right).
//
// Styles
// - Every cell has a CellStyle whose fields are each either set or "inherit". The composed style
//   of a cell is the standard style, then the column-header style for row 0, then the cell's
//   own style, each set field overriding the ones before.
// - StyleMode::Override replaces the set fields of the stored style with those of the given one;
//   StyleMode::Replace stores the given style as it is.
//
// Rows moved or removed carry their cells, heights, hidden flags and covered ranges with them.
// Operations on coordinates outside the grid are ignored (reads give an empty style). Not
// thread-safe: the UI thread owns a grid.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"

#pragma GCC visibility push(default)

namespace platform::grid {

using platform::ui::ColorRef;

struct GridRange {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;

    static constexpr GridRange cell(int32_t row, int32_t col) { return {row, col, row, col}; }
    constexpr bool contains(int32_t row, int32_t col) const {
        return row >= top && row <= bottom && col >= left && col <= right;
    }
    constexpr bool intersects(const GridRange& o) const {
        return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
    }
    friend constexpr bool operator==(const GridRange&, const GridRange&) = default;
};

// Pen styles of a cell border: the kit's numbering (0 solid, 1 dash, 2 dot, 5 none).
inline constexpr int32_t kBorderSolid = 0;
inline constexpr int32_t kBorderDash = 1;
inline constexpr int32_t kBorderDot = 2;
inline constexpr int32_t kBorderNone = 5;

struct Border {
    int32_t style = kBorderSolid;
    ColorRef color = 0;
    friend bool operator==(const Border&, const Border&) = default;
};

enum class Side : uint8_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// Horizontal alignment values: 0 left, 1 centre, 2 right. Vertical: 0 top, 4 centre, 8 bottom.
inline constexpr int32_t kAlignLeft = 0;
inline constexpr int32_t kAlignCenter = 1;
inline constexpr int32_t kAlignRight = 2;
inline constexpr int32_t kAlignTop = 0;
inline constexpr int32_t kAlignVCenter = 4;
inline constexpr int32_t kAlignBottom = 8;

// Control ids a cell can name; the view draws static text for every id it does not know.
inline constexpr uint16_t kControlStatic = 52513;
inline constexpr uint16_t kControlPushButton = 52514;
inline constexpr uint16_t kControlHeader = 52520;

struct CellStyle {
    std::optional<std::string> value;
    std::optional<ColorRef> textColor;
    std::optional<ColorRef> backColor;
    std::array<std::optional<Border>, 4> borders;  // indexed by Side
    std::optional<uint16_t> control;
    std::optional<int32_t> horzAlign;
    std::optional<int32_t> vertAlign;
    std::optional<bool> readOnly;
    std::optional<bool> wrapText;
    std::optional<bool> extraFlag;  // a second per-cell switch the cell's control may read
    std::optional<std::string> choiceList;
    std::optional<int32_t> maxLength;
    // Font: face, height (logical, negative = em pixels) and weight (0 = the font's normal one).
    std::optional<std::string> fontFace;
    std::optional<int32_t> fontHeight;
    std::optional<int32_t> fontWeight;
    // Set user attributes as (id, text), in the order they were first set.
    std::vector<std::pair<int32_t, std::string>> userAttributes;

    const std::string& valueOr() const;  // the value, or an empty text
    // The text of a user attribute; empty when it is not set.
    std::string_view userAttribute(int32_t id) const;
    // Sets the attribute, in place when it is set already.
    CellStyle& setUserAttribute(int32_t id, std::string_view text);
    CellStyle& setBorder(Side side, Border border) {
        borders[static_cast<size_t>(side)] = border;
        return *this;
    }
    const std::optional<Border>& border(Side side) const {
        return borders[static_cast<size_t>(side)];
    }
    // Copies every field set in other over this style.
    void overrideWith(const CellStyle& other);
    // True when no field is set.
    bool isEmpty() const;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// Writes `text` over a cell's value (`text` may be a view of the value itself). A text no longer
// than the one held (a list written anew holds texts of the same length) is copied in place,
// inline: the string's general replace, which weighs growth and the overlap of every part, costs
// several times the copy.
void AssignLongerCellText(std::optional<std::string>& value, std::string_view text);
// Copies `count` bytes, sizeof(Word) <= count <= 2 * sizeof(Word), as two words that may
// overlap: both are read before either is written.
template <typename Word>
inline void MoveHeadAndTail(char* to, const char* from, std::size_t count) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof(Word));
    std::memcpy(&tail, from + count - sizeof(Word), sizeof(Word));
    std::memcpy(to, &head, sizeof(Word));
    std::memcpy(to + count - sizeof(Word), &tail, sizeof(Word));
}
// Copies `count` bytes as memmove does (the two may overlap). A cell's text is mostly short: up
// to 16 bytes are copied inline, every byte read before any is written, instead of by a call.
inline void MoveCellText(char* to, const char* from, std::size_t count) {
    if (count >= 8 && count <= 16) {
        MoveHeadAndTail<uint64_t>(to, from, count);
    } else if (count >= 4 && count < 8) {
        MoveHeadAndTail<uint32_t>(to, from, count);
    } else if (count > 0 && count < 4) {
        const char first = from[0];
        const char middle = from[count / 2];
        const char last = from[count - 1];
        to[0] = first;
        to[count / 2] = middle;
        to[count - 1] = last;
    } else if (count > 16) {
        std::memmove(to, from, count);
    }
}
inline void AssignCellText(std::optional<std::string>& value, std::string_view text) {
    if (value && text.size() <= value->size()) {
        MoveCellText(value->data(), text.data(), text.size());
        value->erase(text.size());
    } else {
        AssignLongerCellText(value, text);
    }
}

enum class StyleMode : uint8_t { Override, Replace };
enum class SortOrder : uint8_t { Ascending, Descending };

class GridCore {
public:
    GridCore();

    // --- Counts.
    int32_t rowCount() const { return static_cast<int32_t>(rows_.size()) - 1; }
    int32_t colCount() const { return colCount_; }
    // Grows or shrinks at the end; new rows take the default height, new cells are empty.
    void setRowCount(int32_t count);
    void setColCount(int32_t count);
    // Inserts count empty rows before row at (at = rowCount() + 1 appends). at < 1 is ignored.
    void insertRows(int32_t at, int32_t count);
    // Removes rows from..to (clamped to 1..rowCount()).
    void removeRows(int32_t from, int32_t to);
    void insertCols(int32_t at, int32_t count);

    // --- Styles.
    const CellStyle& style(int32_t row, int32_t col) const;
    void storeStyle(int32_t row, int32_t col, const CellStyle& style,
                    StyleMode mode = StyleMode::Override);
    void storeStyleRange(const GridRange& range, const CellStyle& style,
                         StyleMode mode = StyleMode::Override);
    // The cell's own style, to change in place (a change of a field or two without building a
    // style to store); null outside the grid.
    CellStyle* editStyle(int32_t row, int32_t col);
    // The cells of one row, columns 0..colCount(), to change in place (a row written at once is
    // looked up once); empty outside the grid.
    std::span<CellStyle> editRow(int32_t row);
    // The cell's value alone (empty when none).
    const std::string& value(int32_t row, int32_t col) const;
    void setValue(int32_t row, int32_t col, std::string value);
    // setValue with a copy of the text, written over the cell's present value so that its
    // storage serves again (a list filled anew allocates nothing for texts that fit).
    void assignValue(int32_t row, int32_t col, std::string_view value);
    // Clears value and every other field of the cells in the range.
    void clearCells(const GridRange& range);
    CellStyle& standardStyle() { return standard_; }
    const CellStyle& standardStyle() const { return standard_; }
    CellStyle& colHeaderStyle() { return colHeader_; }
    const CellStyle& colHeaderStyle() const { return colHeader_; }
    // Standard, then column header (row 0), then the cell.
    CellStyle composedStyle(int32_t row, int32_t col) const;
    // composedStyle written over into: the texts into holds keep their storage, so a caller that
    // composes cell after cell into one style allocates nothing once it is warm.
    void composeStyleInto(int32_t row, int32_t col, CellStyle& into) const;
    // One field of the composed style, read without composing the others: the cell's own when it
    // is set, else the column header's (row 0), else the standard style's.
    template <typename T>
    const std::optional<T>& composedField(int32_t row, int32_t col,
                                          std::optional<T> CellStyle::*field) const {
        const std::optional<T>& own = style(row, col).*field;
        if (own) {
            return own;
        }
        if (row == 0 && colHeader_.*field) {
            return colHeader_.*field;
        }
        return standard_.*field;
    }
    // The composed style's value; empty when none.
    const std::string& composedValue(int32_t row, int32_t col) const;

    // --- Geometry.
    int32_t defaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int32_t height) { defaultRowHeight_ = height < 0 ? 0 : height; }
    int32_t defaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int32_t width) { defaultColWidth_ = width < 0 ? 0 : width; }
    // The stored height of a row (hidden rows keep theirs); 0 outside the grid.
    int32_t rowHeight(int32_t row) const;
    void setRowHeight(int32_t from, int32_t to, int32_t height);
    int32_t colWidth(int32_t col) const;
    void setColWidth(int32_t from, int32_t to, int32_t width);
    void hideRows(int32_t from, int32_t to, bool hide);
    bool isRowHidden(int32_t row) const;
    void hideCols(int32_t from, int32_t to, bool hide);
    bool isColHidden(int32_t col) const;
    // Height or width as drawn: 0 for a hidden row or column.
    int32_t shownRowHeight(int32_t row) const;
    int32_t shownColWidth(int32_t col) const;
    int32_t frozenRows() const { return frozenRows_; }
    int32_t frozenCols() const { return frozenCols_; }
    void setFrozenRows(int32_t rows) { frozenRows_ = rows < 0 ? 0 : rows; }
    void setFrozenCols(int32_t cols) { frozenCols_ = cols < 0 ? 0 : cols; }

    // --- Covered ranges. A new range replaces every range it overlaps; a one-cell range only
    // removes. The covering range of a cell, when it lies in one. Both look only at the ranges
    // over the rows concerned (an index by row), so a list of thousands of two-row records,
    // each with covered cells, costs the same per call as a short one.
    void setCoveredCells(const GridRange& range);
    std::optional<GridRange> coveredCells(int32_t row, int32_t col) const;
    const std::vector<GridRange>& coveredRanges() const {
        compactCovered();
        return covered_;
    }

    // --- Selection: a list of ranges.
    void addSelection(const GridRange& range) { selection_.push_back(range); }
    void clearSelection() { selection_.clear(); }
    const std::vector<GridRange>& selection() const { return selection_; }
    bool isSelected(int32_t row, int32_t col) const;

    // --- Sorting. Reorders the whole rows from..to by the value in keyCol, stably. Two values
    // that both read entirely as decimal numbers compare as numbers; otherwise numbers come
    // before other texts and texts compare byte by byte. Returns the new order: element i is
    // the row (counted from from) that now stands at from + i.
    std::vector<int32_t> sortRows(int32_t from, int32_t to, int32_t keyCol, SortOrder order);

    // Incremented by every change of counts, heights, widths or hidden flags, so geometry caches
    // can tell they are stale.
    uint64_t layoutVersion() const { return layoutVersion_; }

private:
    struct Row {
        std::vector<CellStyle> cells;  // colCount_ + 1
        int32_t height = -1;           // -1: the default height
        bool hidden = false;
    };
    bool validCell(int32_t row, int32_t col) const {
        return row >= 0 && col >= 0 && row <= rowCount() && col <= colCount_;
    }
    Row makeRow() const;
    void shiftCoveredRows(int32_t at, int32_t delta);
    // Drops the ranges setCoveredCells removed (kept as blanks meanwhile, so their neighbours keep
    // their places in the row index); the index is built again when next needed if any went.
    // Reading the ranges compacts them and keeps an index that is still right, so a paint that
    // reads them leaves the next lookup its index.
    void compactCovered() const;
    // Every change of the ranges other than setCoveredCells starts with it: compacts them and
    // leaves the index to be rebuilt.
    void startCoveredChange();
    // Builds the row index when the ranges or the row count changed since it was built.
    void indexCovered() const;
    void indexRange(uint32_t at) const;

    std::vector<Row> rows_;
    int32_t colCount_ = 0;
    std::vector<int32_t> colWidths_;  // colCount_ + 1, -1 = default
    std::vector<bool> colHidden_;
    CellStyle standard_;
    CellStyle colHeader_;
    int32_t defaultRowHeight_ = 20;
    int32_t defaultColWidth_ = 64;
    int32_t frozenRows_ = 0;
    int32_t frozenCols_ = 0;
    // The covered ranges in the order they were set; a removed one is blank (all -1) until the
    // next compaction.
    mutable std::vector<GridRange> covered_;
    mutable std::size_t coveredBlanks_ = 0;
    // For each row, the places in covered_ of the ranges over it (ascending); rows past the row
    // count at indexing time are not indexed.
    mutable std::vector<std::vector<uint32_t>> coveredByRow_;
    mutable bool coveredIndexed_ = false;
    mutable int32_t coveredIndexRows_ = -1;
    std::vector<GridRange> selection_;
    uint64_t layoutVersion_ = 0;
};

// Reads the text as a decimal number when the whole of it (blanks around allowed) is one: an
// optional sign, digits with an optional point and fraction, an optional exponent.
std::optional<double> ParseGridNumber(std::string_view text);

}  // namespace platform::grid

#pragma GCC visibility pop
