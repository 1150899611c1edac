/*
 * Stores a grid's cells as styles of optional fields; row 0 and column 0 are stored like the rest,
 * so row and column numbers index the storage directly. Reading a composed style layers the
 * standard style, the column-header style for row 0 and the cell's own style, the last set field
 * winning. Covered ranges sit in a list with a per-row index of positions, built on demand; code
 * that edits ranges in place calls startCoveredChange first. Changes to the number, size, hiding
 * or order of rows and columns raise layoutVersion_; writes of text or style do not. Cell writes
 * outside the grid are clipped or ignored.
 */
#include "platform/grid/GridCore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <numeric>

namespace platform::grid {

namespace {

// Accessors return references to these when there is nothing stored, so they must outlive every
// call and stay unmodified.
const std::string kEmpty;
const CellStyle kEmptyStyle;

// An unset field in from means "no opinion" and leaves into as it was; this is what makes styles
// stack.
template <typename T>
void Take(std::optional<T>& into, const std::optional<T>& from) {
    if (from) {
        into = from;
    }
}

}  // namespace

const std::string& CellStyle::valueOr() const {
    return value ? *value : kEmpty;
}

// The view points into the stored text, so it lasts only until that attribute changes. An empty
// result means either an unknown id or an attribute stored with empty text.
std::string_view CellStyle::userAttribute(int32_t id) const {
    for (const auto& [key, text] : userAttributes) {
        if (key == id) {
            return text;
        }
    }
    return {};
}

// Ids stay unique because an existing entry is rewritten in place, which also keeps its position
// and its string's storage.
CellStyle& CellStyle::setUserAttribute(int32_t id, std::string_view text) {
    for (auto& [key, stored] : userAttributes) {
        if (key == id) {
            stored.assign(text);
            return *this;
        }
    }
    userAttributes.emplace_back(id, std::string(text));
    return *this;
}

void CellStyle::overrideWith(const CellStyle& o) {
    Take(value, o.value);
    Take(textColor, o.textColor);
    Take(backColor, o.backColor);
    for (size_t i = 0; i < borders.size(); ++i) {
        Take(borders[i], o.borders[i]);
    }
    Take(control, o.control);
    Take(horzAlign, o.horzAlign);
    Take(vertAlign, o.vertAlign);
    Take(readOnly, o.readOnly);
    Take(wrapText, o.wrapText);
    Take(extraFlag, o.extraFlag);
    Take(choiceList, o.choiceList);
    Take(maxLength, o.maxLength);
    Take(fontFace, o.fontFace);
    Take(fontHeight, o.fontHeight);
    Take(fontWeight, o.fontWeight);
    if (userAttributes.empty()) {
        // Composing over a style without attributes: copied in their order, into the storage
        // this style kept.
        userAttributes = o.userAttributes;
        return;
    }
    // Attributes merge by id: {1:a, 2:b} overridden with {2:c, 3:d} gives {1:a, 2:c, 3:d}.
    for (const auto& [id, text] : o.userAttributes) {
        setUserAttribute(id, text);
    }
}

// Tests whether fields are set, not what they hold: a value set to an empty string makes the style
// non-empty.
bool CellStyle::isEmpty() const {
    return !value && !textColor && !backColor &&
           std::none_of(borders.begin(), borders.end(),
                        [](const auto& b) { return b.has_value(); }) &&
           !control && !horzAlign && !vertAlign && !readOnly && !wrapText && !extraFlag &&
           !choiceList && !maxLength && !fontFace && !fontHeight && !fontWeight &&
           userAttributes.empty();
}

// Assigning into a present string lets it reuse its buffer; an absent one has to be constructed
// first.
void AssignLongerCellText(std::optional<std::string>& value, std::string_view text) {
    if (value) {
        value->assign(text);
    } else {
        value.emplace(text);
    }
}

// Starts with row 0 and column 0 alone. A width of -1 stands for the default width, which colWidth
// looks up on each read, so a later change of the default reaches such columns.
GridCore::GridCore() {
    rows_.push_back(makeRow());
    colWidths_.assign(1, -1);
    colHidden_.assign(1, false);
}

// The extra cell is column 0, so a cell's index equals its column number.
GridCore::Row GridCore::makeRow() const {
    Row row;
    row.cells.resize(static_cast<size_t>(colCount_) + 1);
    return row;
}

// Row 0 is not counted. Going from 5 to 3 removes rows 4 to 5; going from 3 to 5 inserts two rows
// at 4.
void GridCore::setRowCount(int32_t count) {
    count = std::max(count, 0);
    if (count == rowCount()) {
        return;
    }
    if (count < rowCount()) {
        removeRows(count + 1, rowCount());
        return;
    }
    insertRows(rowCount() + 1, count - rowCount());
}

void GridCore::setColCount(int32_t count) {
    count = std::max(count, 0);
    if (count == colCount_) {
        return;
    }
    colCount_ = count;
    for (Row& row : rows_) {
        row.cells.resize(static_cast<size_t>(count) + 1);
    }
    colWidths_.resize(static_cast<size_t>(count) + 1, -1);
    colHidden_.resize(static_cast<size_t>(count) + 1, false);
    startCoveredChange();
    // A covered range that reaches past the new last column is dropped whole, not trimmed, while a
    // selection goes only when it starts past it.
    std::erase_if(covered_, [count](const GridRange& r) { return r.right > count; });
    std::erase_if(selection_, [count](const GridRange& r) { return r.left > count; });
    ++layoutVersion_;
}

// Row rowCount() + 1 is accepted and appends; row 0 is refused, so the header row keeps its place.
void GridCore::insertRows(int32_t at, int32_t count) {
    if (at < 1 || at > rowCount() + 1 || count <= 0) {
        return;
    }
    rows_.insert(rows_.begin() + at, static_cast<size_t>(count), makeRow());
    shiftCoveredRows(at, count);
    ++layoutVersion_;
}

// Row 0 cannot be removed, since from is raised to 1. The rows are erased first, so rowCount()
// below is already the new count.
void GridCore::removeRows(int32_t from, int32_t to) {
    from = std::max(from, 1);
    to = std::min(to, rowCount());
    if (from > to) {
        return;
    }
    rows_.erase(rows_.begin() + from, rows_.begin() + to + 1);
    startCoveredChange();
    // Ranges that touch the removed rows go with them; the ones below move up.
    std::erase_if(covered_, [&](const GridRange& r) { return r.bottom >= from && r.top <= to; });
    // Removing rows 3 to 5 shifts by -3 from row 6, so a range over rows 7 to 8 ends at 4 to 5.
    // Ranges touching the removed rows must already be gone, as shiftCoveredRows does not shrink a
    // range that straddles them.
    shiftCoveredRows(to + 1, -(to - from + 1));
    std::erase_if(selection_, [&](const GridRange& r) { return r.top > rowCount(); });
    ++layoutVersion_;
}

void GridCore::insertCols(int32_t at, int32_t count) {
    if (at < 1 || at > colCount_ + 1 || count <= 0) {
        return;
    }
    colCount_ += count;
    for (Row& row : rows_) {
        row.cells.insert(row.cells.begin() + at, static_cast<size_t>(count), CellStyle{});
    }
    colWidths_.insert(colWidths_.begin() + at, static_cast<size_t>(count), -1);
    colHidden_.insert(colHidden_.begin() + at, static_cast<size_t>(count), false);
    startCoveredChange();
    // Inserting two columns at 3 moves a range over columns 3 to 4 to 5 to 6, and widens one over
    // 2 to 4 to 2 to 6.
    for (GridRange& r : covered_) {
        if (r.left >= at) {
            r.left += count;
            r.right += count;
        } else if (r.right >= at) {
            r.right += count;
        }
    }
    ++layoutVersion_;
}

void GridCore::shiftCoveredRows(int32_t at, int32_t delta) {
    startCoveredChange();
    for (GridRange& r : covered_) {
        if (r.top >= at) {
            r.top += delta;
            r.bottom += delta;
        } else if (r.bottom >= at && delta > 0) {
            r.bottom += delta;  // rows inserted inside a range widen it
        }
    }
}

// For a cell outside the grid this is the shared empty style, so callers need no check. The
// reference points into the grid and must not be kept across changes to its rows or columns.
const CellStyle& GridCore::style(int32_t row, int32_t col) const {
    if (!validCell(row, col)) {
        return kEmptyStyle;
    }
    return rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(col)];
}

// Replace also clears the fields that style leaves unset; the other mode changes only the fields
// it sets.
void GridCore::storeStyle(int32_t row, int32_t col, const CellStyle& style, StyleMode mode) {
    if (!validCell(row, col)) {
        return;
    }
    CellStyle& cell = rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(col)];
    if (mode == StyleMode::Replace) {
        cell = style;
    } else {
        cell.overrideWith(style);
    }
}

// Null for a cell outside the grid. The pointer can dangle once the row is removed or the column
// count changes.
CellStyle* GridCore::editStyle(int32_t row, int32_t col) {
    if (!validCell(row, col)) {
        return nullptr;
    }
    return &rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(col)];
}

// The span begins at column 0, so its index is the column number; it is empty for a row outside
// the grid.
std::span<CellStyle> GridCore::editRow(int32_t row) {
    if (row < 0 || row > rowCount()) {
        return {};
    }
    return rows_[static_cast<size_t>(row)].cells;
}

void GridCore::storeStyleRange(const GridRange& range, const CellStyle& style, StyleMode mode) {
    const int32_t top = std::max(range.top, 0);
    const int32_t bottom = std::min(range.bottom, rowCount());
    const int32_t left = std::max(range.left, 0);
    const int32_t right = std::min(range.right, colCount_);
    for (int32_t r = top; r <= bottom; ++r) {
        for (int32_t c = left; c <= right; ++c) {
            storeStyle(r, c, style, mode);
        }
    }
}

const std::string& GridCore::value(int32_t row, int32_t col) const {
    return style(row, col).valueOr();
}

void GridCore::setValue(int32_t row, int32_t col, std::string value) {
    if (!validCell(row, col)) {
        return;
    }
    rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(col)].value = std::move(value);
}

void GridCore::assignValue(int32_t row, int32_t col, std::string_view value) {
    if (!validCell(row, col)) {
        return;
    }
    AssignCellText(rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(col)].value, value);
}

void GridCore::clearCells(const GridRange& range) {
    storeStyleRange(range, CellStyle{}, StyleMode::Replace);
}

CellStyle GridCore::composedStyle(int32_t row, int32_t col) const {
    CellStyle composed;
    composeStyleInto(row, col, composed);
    return composed;
}

// The first assignment overwrites into completely, so nothing of the previous cell remains in it,
// and into must not be the cell's own stored style. In row 0, a text colour the cell leaves unset
// comes from the header style, or from the standard style when that has none either.
void GridCore::composeStyleInto(int32_t row, int32_t col, CellStyle& into) const {
    into = standard_;
    if (row == 0) {
        into.overrideWith(colHeader_);
    }
    into.overrideWith(style(row, col));
}

// Gives the composed text without building a whole style; value() by contrast reads only what the
// cell itself stores.
const std::string& GridCore::composedValue(int32_t row, int32_t col) const {
    const std::optional<std::string>& value = composedField(row, col, &CellStyle::value);
    return value ? *value : kEmpty;
}

int32_t GridCore::rowHeight(int32_t row) const {
    if (row < 0 || row > rowCount()) {
        return 0;
    }
    const int32_t h = rows_[static_cast<size_t>(row)].height;
    // A negative stored height means the default. A hidden row still reports its height here;
    // shownRowHeight gives 0 for it.
    return h < 0 ? defaultRowHeight_ : h;
}

void GridCore::setRowHeight(int32_t from, int32_t to, int32_t height) {
    from = std::max(from, 0);
    to = std::min(to, rowCount());
    for (int32_t r = from; r <= to; ++r) {
        // Negative input becomes 0, not the marker for the default height.
        rows_[static_cast<size_t>(r)].height = std::max(height, 0);
    }
    ++layoutVersion_;
}

int32_t GridCore::colWidth(int32_t col) const {
    if (col < 0 || col > colCount_) {
        return 0;
    }
    const int32_t w = colWidths_[static_cast<size_t>(col)];
    return w < 0 ? defaultColWidth_ : w;
}

void GridCore::setColWidth(int32_t from, int32_t to, int32_t width) {
    from = std::max(from, 0);
    to = std::min(to, colCount_);
    for (int32_t c = from; c <= to; ++c) {
        colWidths_[static_cast<size_t>(c)] = std::max(width, 0);
    }
    ++layoutVersion_;
}

// Hiding keeps the stored height, so showing the row again restores it. Row 0 may be hidden too.
void GridCore::hideRows(int32_t from, int32_t to, bool hide) {
    from = std::max(from, 0);
    to = std::min(to, rowCount());
    for (int32_t r = from; r <= to; ++r) {
        rows_[static_cast<size_t>(r)].hidden = hide;
    }
    ++layoutVersion_;
}

bool GridCore::isRowHidden(int32_t row) const {
    return row >= 0 && row <= rowCount() && rows_[static_cast<size_t>(row)].hidden;
}

void GridCore::hideCols(int32_t from, int32_t to, bool hide) {
    from = std::max(from, 0);
    to = std::min(to, colCount_);
    for (int32_t c = from; c <= to; ++c) {
        colHidden_[static_cast<size_t>(c)] = hide;
    }
    ++layoutVersion_;
}

bool GridCore::isColHidden(int32_t col) const {
    return col >= 0 && col <= colCount_ && colHidden_[static_cast<size_t>(col)];
}

int32_t GridCore::shownRowHeight(int32_t row) const {
    return isRowHidden(row) ? 0 : rowHeight(row);
}

int32_t GridCore::shownColWidth(int32_t col) const {
    return isColHidden(col) ? 0 : colWidth(col);
}

namespace {
// Marks a deleted entry of covered_. setCoveredCells stores no range with a negative top or left,
// so a real range cannot equal it.
constexpr GridRange kBlankRange{-1, -1, -1, -1};
}  // namespace

void GridCore::compactCovered() const {
    if (coveredBlanks_ != 0) {
        // The ranges after a blank move to other places: the index is built again when next
        // needed. With no blank the ranges stay where the index has them.
        std::erase(covered_, kBlankRange);
        coveredBlanks_ = 0;
        coveredIndexed_ = false;
    }
}

// Call before changing covered_ in place: it drops the blanks, so the edit sees real ranges alone,
// and makes the next lookup rebuild the index.
void GridCore::startCoveredChange() {
    compactCovered();
    coveredIndexed_ = false;
}

// Enters the position of one range under each row it spans, up to the last indexed row. Rows
// beyond the end of coveredByRow_ have no ranges, so the table grows only as far as needed.
void GridCore::indexRange(uint32_t at) const {
    const GridRange& r = covered_[at];
    const int32_t last = std::min(r.bottom, coveredIndexRows_);
    if (r.top < 0 || last < r.top) {
        return;
    }
    if (coveredByRow_.size() <= static_cast<size_t>(last)) {
        coveredByRow_.resize(static_cast<size_t>(last) + 1);
    }
    for (int32_t row = r.top; row <= last; ++row) {
        coveredByRow_[static_cast<size_t>(row)].push_back(at);
    }
}

// Blanks must go before the positions are recorded, since erasing them moves later ranges. Being
// const, it still writes the cached index, so even lookups belong on one thread.
void GridCore::indexCovered() const {
    if (coveredIndexed_ && coveredIndexRows_ == rowCount()) {
        return;
    }
    if (coveredBlanks_ != 0) {
        std::erase(covered_, kBlankRange);
        coveredBlanks_ = 0;
    }
    coveredByRow_.clear();
    coveredIndexRows_ = rowCount();
    for (uint32_t i = 0; i < covered_.size(); ++i) {
        indexRange(i);
    }
    coveredIndexed_ = true;
}

// Replaces the covered ranges that overlap the new one instead of trimming them. Overlapped
// entries are blanked rather than erased, so positions in the index stay valid and many calls in a
// row need no rebuild.
void GridCore::setCoveredCells(const GridRange& range) {
    indexCovered();
    // The ranges it overlaps lie over its rows: the indexed ones, and any that reach past the
    // indexed rows (only ranges below the row count, which nobody asks about).
    const auto blank = [&](uint32_t at) {
        GridRange& r = covered_[at];
        // A range spanning several rows is met once per row; this check counts its blank once.
        if (r != kBlankRange && r.intersects(range)) {
            r = kBlankRange;
            ++coveredBlanks_;
        }
    };
    const int32_t first = std::max(range.top, 0);
    const int32_t last = std::min(range.bottom, coveredIndexRows_);
    for (int32_t row = first; row <= last && static_cast<size_t>(row) < coveredByRow_.size();
         ++row) {
        for (uint32_t at : coveredByRow_[static_cast<size_t>(row)]) {
            blank(at);
        }
    }
    if (range.bottom > coveredIndexRows_) {
        for (uint32_t at = 0; at < covered_.size(); ++at) {
            if (covered_[at].bottom > coveredIndexRows_) {
                blank(at);
            }
        }
    }
    // A single cell covers nothing, so passing one just uncovers whatever lay over it.
    const bool oneCell = range.top == range.bottom && range.left == range.right;
    if (!oneCell && range.top <= range.bottom && range.left <= range.right && range.top >= 0 &&
        range.left >= 0) {
        covered_.push_back(range);
        indexRange(static_cast<uint32_t>(covered_.size() - 1));
    }
    // Blanks stay while they are few, so the places in the index stay right.
    if (coveredBlanks_ > 256 && coveredBlanks_ * 2 > covered_.size()) {
        // With 600 entries this happens at 301 blanks, not at 300. The rebuild it causes is thus
        // spread over many calls.
        compactCovered();
    }
}

std::optional<GridRange> GridCore::coveredCells(int32_t row, int32_t col) const {
    // Most grids cover no cells: a fill asks for each cell it writes, so that answer is quick.
    if (covered_.empty()) {
        return std::nullopt;
    }
    if (row >= 0 && row <= rowCount()) {
        indexCovered();
        if (static_cast<size_t>(row) >= coveredByRow_.size()) {
            return std::nullopt;
        }
        // The index may still list blanked positions, so they are skipped here.
        for (uint32_t at : coveredByRow_[static_cast<size_t>(row)]) {
            const GridRange& r = covered_[at];
            if (r != kBlankRange && r.contains(row, col)) {
                return r;
            }
        }
        return std::nullopt;
    }
    // Rows outside the grid are not in the index, so the list is searched directly.
    for (const GridRange& r : covered_) {
        if (r != kBlankRange && r.contains(row, col)) {
            return r;
        }
    }
    return std::nullopt;
}

bool GridCore::isSelected(int32_t row, int32_t col) const {
    return std::any_of(selection_.begin(), selection_.end(),
                       [&](const GridRange& r) { return r.contains(row, col); });
}

// Accepts an optional sign, digits with an optional point, and an optional exponent, with blanks
// around: "-12.5e3" gives -12500, and ".5" and "5." pass. Text such as ".", "1e", "1,200" or
// "0x10" is no number. Since "nan" is refused too, the results can always be ordered.
std::optional<double> ParseGridNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 64) {
        return std::nullopt;
    }
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i, ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i, ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        const size_t start = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
        }
        if (j == start) {
            return std::nullopt;
        }
        i = j;
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    // strtod needs a terminated string, which a view does not promise.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

// Sorts whole rows, so heights and hidden flags travel with the cells. Entry i of the result is
// the old offset from the clipped from of the row now at from + i; it is empty when there was
// nothing to sort.
std::vector<int32_t> GridCore::sortRows(int32_t from, int32_t to, int32_t keyCol, SortOrder order) {
    from = std::max(from, 1);
    to = std::min(to, rowCount());
    if (from > to || keyCol < 0 || keyCol > colCount_) {
        return {};
    }
    const size_t n = static_cast<size_t>(to - from + 1);
    struct Key {
        std::optional<double> number;
        // Points into the cells, so keys may be used only until the rows are moved.
        const std::string* text;
    };
    std::vector<Key> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string& v = value(from + static_cast<int32_t>(i), keyCol);
        keys[i] = Key{ParseGridNumber(v), &v};
    }
    // -1, 0, 1 for a before, equal to, after b in ascending order.
    auto compare = [](const Key& a, const Key& b) {
        if (a.number && b.number) {
            return *a.number < *b.number ? -1 : (*b.number < *a.number ? 1 : 0);
        }
        // At most one side has a number here, so the optionals differ exactly when one does. Empty
        // cells count as texts and follow the numbers in ascending order.
        if (a.number != b.number) {
            return a.number ? -1 : 1;  // numbers before texts
        }
        const int c = a.text->compare(*b.text);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    std::vector<int32_t> orderOut(n);
    std::iota(orderOut.begin(), orderOut.end(), 0);
    std::stable_sort(orderOut.begin(), orderOut.end(), [&](int32_t a, int32_t b) {
        const int c = compare(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
        // Descending tests c > 0 instead of reversing the result, so the stable sort keeps equal
        // rows in their old order either way.
        return order == SortOrder::Ascending ? c < 0 : c > 0;
    });
    // Rows go through a second vector because moving them within rows_ would overwrite rows not
    // yet read.
    std::vector<Row> moved;
    moved.reserve(n);
    for (int32_t i : orderOut) {
        moved.push_back(std::move(rows_[static_cast<size_t>(from + i)]));
    }
    std::move(moved.begin(), moved.end(), rows_.begin() + from);
    // Covered ranges that lie wholly inside one row move with it; others stay.
    startCoveredChange();
    std::vector<int32_t> newIndexOf(n);
    for (size_t i = 0; i < n; ++i) {
        // Inverts the order. Keys "10", "b", "9" from row 2 give the order {2, 0, 1} and the
        // inverse {1, 2, 0}, so a range in row 2 moves to row 3.
        newIndexOf[static_cast<size_t>(orderOut[i])] = static_cast<int32_t>(i);
    }
    for (GridRange& r : covered_) {
        if (r.top == r.bottom && r.top >= from && r.top <= to) {
            r.top = r.bottom = from + newIndexOf[static_cast<size_t>(r.top - from)];
        }
    }
    ++layoutVersion_;
    return orderOut;
}

}  // namespace platform::grid
