#pragma once
// The saved trend-line manager's rules (TrendHandleDialog.h), apart from its widgets:
//   - which keys of the saved-trend map become rows, and the texts of a row;
//   - the order of two rows for a clicked column, with one sort direction shared by every column
//     and every manager of the process;
//   - the deletions the person asked for, kept until OK or a backup applies them.
//
// A key lists when it has at least 14 characters and its array holds at least one cell:
// characters 0-8 the product code, 9-10 the period index (0 "Tick", 1 "Minite", 2 "Day",
// 3 "Week", 4 "Month"), 11-13 the interval of a minute chart. The manager loads no outside name
// library, so a row's name is always empty.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <vector>

#include "ChartEngineEx/tools/TrendFile.h"

#pragma GCC visibility push(default)

namespace trendhandle {

inline constexpr size_t kMinKeyLength = 14;

// One row of the list.
struct TrendHandleRow {
    std::string code;        // the key's first 9 characters, untrimmed
    std::string name;        // empty: no name library is loaded
    std::string periodText;  // "Tick", "5Minite", "Day", ...
    std::string countText;   // the cell count, "%d"
    std::string key;         // the map key
    int32_t periodIndex = 0;
    int32_t interval = 0;
};

// The period text of a key's period index and interval: the period names, and for the minute
// period 0 "30ﾃﾊ", 999 "10ﾃﾊ", -1 with code kind 1 "10ﾃﾊ", else the interval followed by
// "Minite". An index outside 0 to 4 has no text.
std::string TrendPeriodText(int32_t periodIndex, int32_t interval, int32_t codeKind);

// The code column's text: the first 9 characters (without the first one for code kind 1),
// trimmed.
std::string TrendCodeText(const std::string& code, int32_t codeKind);

// The rows of the map in its order, one per listable key.
std::vector<TrendHandleRow> TrendHandleRows(const CTrendMap& map);

// The sort direction and column of the last header click, shared by the whole process: each
// click inverts the direction (it starts cleared) whatever the column.
struct TrendSortState {
    bool ascending = false;
    int32_t column = 0;
};
TrendSortState& SharedTrendSort();
// A header click: the direction inverted, the column remembered.
void ClickTrendColumn(int32_t column);

// The order of two rows (with their row numbers) under the shared state: below 0 when a comes
// first. Column 0 orders the row numbers against the direction and never calls two rows equal;
// 1 the codes' first 6 characters, 2 the names without their first character (20 characters),
// 3 the period texts (5 characters), 4 the count texts (3 characters, as text: "10" before
// "9"); any other column calls every pair equal.
int32_t CompareTrendRows(const TrendHandleRow& a, int64_t rowA, const TrendHandleRow& b,
                         int64_t rowB, const TrendSortState& state);

// The column widths in pixels for a list of the width (columns 0 to 4); the shares depend on the
// code kind.
std::vector<int32_t> TrendColumnWidths(int32_t listWidth, int32_t codeKind);

// Deletions asked for but not yet applied.
class TrendHandleDeletions {
public:
    void Delete(const std::string& key) { m_arrDeleted.push_back(key); }
    void DeleteAll() { m_bDeleteAll = true; }
    void Clear() {
        m_arrDeleted.clear();
        m_bDeleteAll = false;
    }
    bool deleteAll() const { return m_bDeleteAll; }
    const std::vector<std::string>& deleted() const { return m_arrDeleted; }
    // Applies them to the map (a delete-all empties it first) and forgets the keys; the
    // delete-all flag stays for the caller to clear.
    void Apply(CTrendMap* map);

private:
    bool m_bDeleteAll = false;
    std::vector<std::string> m_arrDeleted;
};

}  // namespace trendhandle

#pragma GCC visibility pop
