// The plain part of the data window and the data list: record texts, columns and table rows.
#include "ChartEngineEx/panes/SearchWndModel.h"

#include <cstdio>

#include "ChartEngineEx/text/ChartTexts.h"

namespace {
// Takes three numbers whatever the format uses; surplus ones are ignored, so callers pass 0 for
// them. Text beyond 63 characters is cut off.
std::string Printf(const char* format, int32_t a, int32_t b, int32_t c) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// hh:mm:ss of a packed time; a value with more than six digits shows its first three pairs.
std::string ClockText(int32_t v) {
    const int32_t a = v / 10000;
    const int32_t b = (v % 10000) / 100;
    const int32_t c = v % 100;
    // 93005 gives a 9 and the text 09:30:05. 12345678 gives a 1234 and b 56, hence 12:34:56, and
    // the last two digits are dropped.
    if (a > 99) {
        return Printf("%02d:%02d:%02d", a / 100, a % 100, b);
    }
    return Printf("%02d:%02d:%02d", a, b, c);
}
}  // namespace

// Empties the records and the item list. Columns and table rows stay until MakeColumns or ShowBars
// rebuilds them.
void CSearchWndModel::Clear() {
    m_Rows.clear();
    m_Items.clear();
}

std::string CSearchWndModel::SeriesValueText(const CSearchData& row) {
    if (IsNoValue(row.value)) {
        return {};
    }
    // A record without a unit counts as unit 1. Format kinds 8 and 32 scale the value by the
    // multiplier and use the fraction parameters, while the other kinds use the suffix and
    // decimals.
    const int32_t unit = row.unit == 0 ? 1 : row.unit;
    if (row.formatKind == 8 || row.formatKind == 32) {
        return Gl_Format32String(row.value * row.multiplier, row.formatKind, row.fractionParam1,
                                 row.fractionParam2, static_cast<uint32_t>(unit));
    }
    return Gl_GetMaskedString(row.value, row.suffix, static_cast<uint32_t>(unit), row.decimals);
}

// Splits a packed value into a part above one million and six digits below it. For kind 1,
// 1225093000 gives h 1225 and v 93000, shown as 12/25 09:30:00. For kind 2, 20240315 leaves v
// 240315, shown as 24/03/15. The label is changed for kinds 0 and 1 and kept for the others.
std::string CSearchWndModel::TimeValueText(const CSearchData& row, std::string* label) {
    const int32_t h = row.value / 1000000;
    const int32_t v = row.value % 1000000;
    const int32_t a = v / 10000;
    const int32_t b = (v % 10000) / 100;
    const int32_t c = v % 100;
    const bool close = IsMarketClose(v);
    const int32_t kind = row.timeKind;
    if (kind == 1) {
        *label = h == 0 ? "時間" : "日付(時間)";
    } else if (kind == 0) {
        *label = "時間";
    }
    // Tested after the label is set, so a blank slot still gets the heading that fits its kind.
    if (IsNoValue(row.value)) {
        return {};  // an empty slot (a feed blank) has no date
    }
    std::string text;
    if (kind == 0 || (kind == 1 && h == 0)) {
        text = close ? "MarketClose" : Printf("%02d:%02d:%02d", a, b, c);
    } else if (kind == 1) {
        text = close ? Printf("%d/%02d MarketClose", h / 100, h % 100, 0)
                     : Printf("%d/%02d ", h / 100, h % 100, 0) + Printf("%02d:%02d:%02d", a, b, c);
    } else if (kind == 2 || kind == 3) {
        text = Printf("%02d/%02d/%02d", a, b, c);
    } else {
        text = Printf("%02d/%02d月", a, b, 0);
    }
    // In a time record unit is a number shown behind the text, such as +3, and 0 adds nothing. In
    // SeriesValueText the same field belongs to the number format.
    if (row.unit != 0) {
        text += Printf("+%d", row.unit, 0, 0);
    }
    return text;
}

void CSearchWndModel::ShowRows() {
    m_Items.clear();
    ++m_nFills;
    for (const auto& row : m_Rows) {
        if (row == nullptr || row->label.empty()) {
            continue;
        }
        Item item{row->label, {}};
        // The label decides how a record is read: one that contains this word goes through
        // TimeValueText, which may also rename the item. The record itself keeps its label.
        if (row->label.find("日付") != std::string::npos) {
            item.value = TimeValueText(*row, &item.label);
        } else {
            item.value = SeriesValueText(*row);
        }
        m_Items.push_back(std::move(item));
    }
}

void CSearchWndModel::MakeColumns() {
    m_Columns.clear();
    m_Table.clear();
    m_TablePositions.clear();
    int32_t previous = 65;
    for (const auto& row : m_Rows) {
        Column column{row->label, 65};
        // A date column is five pixels wider than the column before it. As the first column it
        // gets 65 + 5 = 70.
        if (row->label == "日付") {
            column.width = previous + 5;
        }
        previous = column.width;
        m_Columns.push_back(std::move(column));
    }
    m_bColumnsMade = 1;
    // The table is empty now, so the index of the last shown bar must not survive; ShowBars sets
    // it again with its next fill.
    m_nCurIndex = -5;
}

// Writes the leading cells of one table row: one, or two when a separate time record follows the
// date. ShowBars relies on that number for seriesFrom, so the dates condition must be the same in
// both. The caller makes sure that m_Rows has a first record with values and that position lies
// inside it.
void CSearchWndModel::TimeCells(int32_t position, std::vector<std::string>& cells) const {
    const CSearchData& first = *m_Rows.front();
    const int32_t kind = first.timeKind;
    const bool dates = kind == 1 && first.unit != 0 && m_Rows.size() > 1;
    const int32_t v = first.values[position];
    std::string date;
    if (v != 99999999) {
        // A date shows its last six digits (yy/mm/dd), so it fits its 70-pixel column.
        const int32_t d = v % 1000000;
        const int32_t a = d / 10000;
        const int32_t b = (d % 10000) / 100;
        const int32_t c = d % 100;
        if (kind == 0 || (kind == 1 && !dates)) {
            date = ClockText(v);
        } else if (kind == 1 || kind == 2 || kind == 3) {
            date = Printf("%02d/%02d/%02d", a, b, c);
        } else if (kind == 4) {
            date = Printf("%02d/%02d月", a, b, 0);
        }
    }
    // An empty slot still gets its cell, otherwise the series cells after it would move one column
    // to the left.
    cells.push_back(std::move(date));
    if (dates) {
        const CSearchData& second = *m_Rows[1];
        const int32_t t = position < second.valueCount ? second.values[position] : 99999999;
        cells.push_back(t == 99999999 ? std::string() : ClockText(t));
    }
}

// Fills the table from position s on and leaves out positions below f. Returns false when s is
// already shown and nothing was touched, and true when the table was rebuilt, even if it came out
// empty.
bool CSearchWndModel::ShowBars(int32_t s, int32_t f) {
    if (Shows(s)) {
        return false;
    }
    m_Table.clear();
    m_TablePositions.clear();
    m_nCurIndex = s;
    ++m_nFills;
    if (m_Rows.empty() || m_Rows.front()->values == nullptr) {
        return true;
    }
    const CSearchData& first = *m_Rows.front();
    const int32_t count = first.valueCount;
    const bool dates = first.timeKind == 1 && first.unit != 0 && m_Rows.size() > 1;
    const size_t seriesFrom = dates ? 2 : 1;
    // Near the end of the data just the rest is listed: 100 values from s 97 give 3 rows. An s
    // beyond the count makes rows negative and the loop does not run.
    const int32_t rows = count <= s + kListRows ? count - s : kListRows;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t position = s + r;
        if (position < f || position < 0) {
            continue;
        }
        std::vector<std::string> cells;
        TimeCells(position, cells);
        for (size_t i = seriesFrom; i < m_Rows.size(); ++i) {
            const CSearchData& column = *m_Rows[i];
            // A series shorter than the time record gets an empty cell, so the row keeps its full
            // width.
            if (column.values == nullptr || position >= column.valueCount) {
                cells.emplace_back();
                continue;
            }
            // Works on a copy, because the record's own value is what the data window shows and
            // must not change.
            CSearchData cell = column;
            cell.value = column.values[position];
            cells.push_back(SeriesValueText(cell));
        }
        m_Table.push_back(std::move(cells));
        // Skipped positions make the row number differ from r, so each table row's array position
        // is stored beside it.
        m_TablePositions.push_back(position);
    }
    return true;
}
