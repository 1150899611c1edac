/*
 * Supplies the rows, texts, sorting, column widths and deletions for a list of stored trend lines.
 * TrendHandleRows() cuts each map key into code, period and interval, and the text functions turn
 * such parts into what is shown. Sorting works on a single shared state that ClickTrendColumn()
 * changes and CompareTrendRows() is given. Deletions are collected as keys and reach the map only
 * in Apply().
 */
#include "ChartEngineEx/dialogs/TrendHandleModel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace trendhandle {

namespace {

const char* const kPeriodNames[] = {"Tick", "Minite", "Day", "Week", "Month"};

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The number in characters [at, at + length) of the key, as atoi reads it.
int32_t NumberAt(const std::string& key, size_t at, size_t length) {
    // Text without a leading number gives 0. substr throws when at lies past the end, so the key's
    // length must be checked first.
    return static_cast<int32_t>(std::atoi(key.substr(at, length).c_str()));
}

// strncmp over at most n bytes of the texts from their character `from` on.
int32_t ComparePrefix(const std::string& a, const std::string& b, size_t from, size_t n) {
    const std::string left = a.size() > from ? a.substr(from) : std::string();
    const std::string right = b.size() > from ? b.substr(from) : std::string();
    const int r = std::strncmp(left.c_str(), right.c_str(), n);
    // Reduced to -1, 0 or 1 so that the caller can reverse the order by negating it.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace

// Only period 1 uses the interval: 5 gives "5Minite", while 0 and 999 have fixed texts, as has -1
// for code kind 1. An index outside 0 to 4 gives an empty text.
std::string TrendPeriodText(int32_t periodIndex, int32_t interval, int32_t codeKind) {
    if (periodIndex < 0 || periodIndex > 4) {
        return "";
    }
    if (periodIndex != 1) {
        return kPeriodNames[periodIndex];
    }
    if (interval == 0) {
        return "30ﾃﾊ";
    }
    if (interval == 999 || (interval == -1 && codeKind == 1)) {
        return "10ﾃﾊ";
    }
    return std::to_string(interval) + kPeriodNames[1];
}

std::string TrendCodeText(const std::string& code, int32_t codeKind) {
    std::string text = code.substr(0, 9);
    if (codeKind == 1 && !text.empty()) {
        // The first character goes before trimming, so it is the code's own first position that is
        // dropped, blank or not.
        text.erase(0, 1);
    }
    return Trimmed(text);
}

std::vector<TrendHandleRow> TrendHandleRows(const CTrendMap& map) {
    std::vector<TrendHandleRow> rows;
    for (const auto& [key, cells] : map) {
        if (!cells || key.size() < kMinKeyLength || cells->empty()) {
            continue;
        }
        TrendHandleRow row;
        // A key is nine characters of code, two of period and three of interval: "ABCDEF   01005"
        // gives period 1 and interval 5. The whole key is kept untrimmed in the row, since the map
        // is addressed by it. The name and period text that columns 2 and 3 sort by are not filled
        // here.
        row.code = key.substr(0, 9);
        row.key = key;
        row.periodIndex = NumberAt(key, 9, 2);
        row.interval = NumberAt(key, 11, 3);
        row.countText = std::to_string(cells->size());
        rows.push_back(std::move(row));
    }
    return rows;
}

TrendSortState& SharedTrendSort() {
    static TrendSortState state;
    return state;
}

void ClickTrendColumn(int32_t column) {
    TrendSortState& state = SharedTrendSort();
    // Each click reverses the direction, also when it lands on a different column.
    state.ascending = !state.ascending;
    state.column = column;
}

int32_t CompareTrendRows(const TrendHandleRow& a, int64_t rowA, const TrendHandleRow& b,
                         int64_t rowB, const TrendSortState& state) {
    int32_t r = 0;
    switch (state.column) {
        case 0:
            // Row numbers run against the direction and are never equal.
            if (state.ascending) {
                return rowA > rowB ? -1 : 1;
            }
            return rowA < rowB ? -1 : 1;
        case 1:
            r = ComparePrefix(a.code, b.code, 0, 6);
            break;
        case 2:
            r = ComparePrefix(a.name, b.name, 1, 20);
            break;
        case 3:
            r = ComparePrefix(a.periodText, b.periodText, 0, 5);
            break;
        case 4:
            r = ComparePrefix(a.countText, b.countText, 0, 3);
            break;
        default:
            return 0;
    }
    return state.ascending ? r : -r;
}

std::vector<int32_t> TrendColumnWidths(int32_t listWidth, int32_t codeKind) {
    const int32_t total = std::max(0, listWidth - 2);
    const int32_t codeShare = codeKind == 0 ? 12 : codeKind == 1 ? 7 : 14;
    const int32_t nameShare = codeKind == 0 ? 20 : codeKind == 1 ? 25 : 18;
    std::vector<int32_t> widths = {total * 5 / 60, total * codeShare / 60, total * nameShare / 60,
                                   total * 10 / 60};
    int32_t used = 0;
    for (int32_t w : widths) {
        used += w;
    }
    // The last column takes the rest less 18. A list width of 602 with code kind 0 gives 50, 120,
    // 200 and 100, then 600 - 470 - 18 = 112.
    widths.push_back(std::max(0, total - used - 18));
    return widths;
}

void TrendHandleDeletions::Apply(CTrendMap* map) {
    if (map == nullptr) {
        return;
    }
    if (m_bDeleteAll) {
        DeleteTrendMap(map);
    }
    for (const std::string& key : m_arrDeleted) {
        map->erase(key);  // the array and its cells go with the key
    }
    // Cleared so that a second call does not erase the same keys again; m_bDeleteAll is left as it
    // is.
    m_arrDeleted.clear();
}

}  // namespace trendhandle
