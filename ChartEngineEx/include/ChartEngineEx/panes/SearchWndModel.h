#pragma once
// CSearchWndModel: the plain part of the chart window's two number windows (CSearchWnd): the
// data window, which lists the values of the bar under the pointer as label and value rows, and
// the data list, a table of five consecutive bars with one column per item.
//
// The producers (the time axis, the panes' series, a derived chart) append CSearchData records
// to Rows(); the model owns them until the next Clear. ShowRows turns the held records into the
// data window's items; MakeColumns turns them into the data list's columns and ShowBars fills the
// table from the records' arrays. The window shows Items(), Columns() and Table() as they stand.
//
// Rules:
// - The current index (-5 at first) is the bar the data window shows, or the first array
//   position of the data list's table; the list refills only when a position outside the five
//   rows shown is asked for, and rebuilding its columns resets it.
// - Values 99999999, 2147483647 and -2147483648 mean no value: the cell stays empty.
// - v mod 1000000 of a time row equal to 199900 or 999900 marks a market-close bar.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <vector>

#include "ChartEngineEx/seams/CSearchData.h"

#pragma GCC visibility push(default)

class CSearchWndModel {
public:
    struct Item {
        std::string label;
        std::string value;
    };
    struct Column {
        std::string title;
        int32_t width = 65;
    };
    static constexpr int32_t kListRows = 5;
    // The data window's two columns.
    static constexpr int32_t kLabelWidth = 60;
    static constexpr int32_t kValueWidth = 65;

    // Frees the held records and empties what the window shows.
    void Clear();
    CSearchDataList& Rows() { return m_Rows; }
    const CSearchDataList& Rows() const { return m_Rows; }

    // Data window: one item per record with a label, in order.
    void ShowRows();
    const std::vector<Item>& Items() const { return m_Items; }
    // The value text of a series record (empty for no value), and of a time record with its
    // shown label.
    static std::string SeriesValueText(const CSearchData& row);
    static std::string TimeValueText(const CSearchData& row, std::string* label);
    static bool IsNoValue(int32_t v) {
        return v == 99999999 || v == 2147483647 || v == -2147483647 - 1;
    }
    static bool IsMarketClose(int32_t hhmmss) { return hhmmss == 199900 || hhmmss == 999900; }

    // Data list: one right-aligned column per record, 65 pixels wide, a "日付" column 5 wider
    // than the column before it; resets the current index.
    void MakeColumns();
    const std::vector<Column>& Columns() const { return m_Columns; }
    // Fills up to five rows from array position s, listing only positions from f on; false
    // (nothing changed) while s lies in the rows shown now. The records' arrays are read here
    // and nowhere later: they are the series' own and move with them.
    bool ShowBars(int32_t s, int32_t f);
    // Whether array position s lies in the rows shown now.
    bool Shows(int32_t s) const { return m_nCurIndex <= s && s < m_nCurIndex + kListRows; }
    const std::vector<std::vector<std::string>>& Table() const { return m_Table; }
    // The array positions of the table's rows.
    const std::vector<int32_t>& TablePositions() const { return m_TablePositions; }

    int32_t m_nCurIndex = -5;
    int32_t m_bColumnsMade = 0;
    // The data window's colours: background, text (the chart options' data-window colours).
    uint32_t m_crBack = 0x00252525;
    uint32_t m_crText = 0x00FFFFFF;
    int32_t m_nFills = 0;  // how many times the rows or the table were refilled

private:
    // The date (and time) cells of one table row from the first records' arrays.
    void TimeCells(int32_t position, std::vector<std::string>& cells) const;

    CSearchDataList m_Rows;
    std::vector<Item> m_Items;
    std::vector<Column> m_Columns;
    std::vector<std::vector<std::string>> m_Table;
    std::vector<int32_t> m_TablePositions;
};

#pragma GCC visibility pop
