/*
 * Collects rows of one label and its values, then writes them into a table description in the
 * order they were added. Build resets the table first, so whatever it held is lost, and the
 * builder itself stays unchanged and can build again.
 */
#include "KXGridEx/kit/LabelValueTable.h"

#include <algorithm>
#include <utility>

LabelValueTableBuilder::LabelValueTableBuilder(std::vector<int> widths)
    : m_widths(std::move(widths)) {
    // Guarantees a label column and at least one value column: a single width of 100 becomes 100
    // and 40.
    if (m_widths.size() < 2)
        m_widths.resize(2, 40);
}

LabelValueTableBuilder& LabelValueTableBuilder::Add(LabelValueRow row) {
    m_rows.push_back(std::move(row));
    return *this;
}

LabelValueTableBuilder& LabelValueTableBuilder::AddUnless(bool hidden, LabelValueRow row) {
    if (hidden)
        ++m_nHidden;
    else
        m_rows.push_back(std::move(row));
    return *this;
}

void LabelValueTableBuilder::Build(tagGridTableInfo& table) const {
    const uint32_t rows = Rows();
    const uint32_t cols = Columns();
    ResetGridTableInfo(table, rows, cols);
    const int valueCols = static_cast<int>(cols) - 1;
    for (uint32_t r = 0; r < rows; ++r) {
        const LabelValueRow& row = m_rows[r];
        std::vector<tagGridTableCellInfo>& cells = table.ppCells[r];
        for (uint32_t c = 0; c < cols; ++c)
            cells[c].nWidth = m_widths[c];
        cells[0].szText = row.label;
        if (row.heading) {
            for (uint32_t c = 1; c < cols; ++c) {
                const int width = cells[c].nWidth;
                // Gives the value cells the label column's colours, so the heading looks like one
                // label; the reset clears the width, hence the saved copy.
                cells[c].SetTableDefaults(true);
                cells[c].nWidth = width;
            }
            cells[0].bCover = valueCols > 0;
            cells[0].nCoverCols = valueCols;
            continue;
        }
        if (row.labelRows > 1) {
            // The cover stops at the table's last row: labelRows 3 at r = 3 of 5 rows covers 1
            // more row, not 2.
            const int more = std::min<int>(row.labelRows - 1, static_cast<int>(rows - r - 1));
            cells[0].bCover = more > 0;
            cells[0].nCoverRows = more;
        }
        const int given = std::min<int>(static_cast<int>(row.values.size()), valueCols);
        for (int i = 0; i < given; ++i) {
            tagGridTableCellInfo& cell = cells[static_cast<size_t>(i) + 1];
            // Bit i marks value i as a label: 5 marks values 0 and 2.
            if (row.labelValues & (1u << i)) {
                const int width = cell.nWidth;
                cell.SetTableDefaults(true);
                cell.nWidth = width;
            }
            cell.szText = row.values[static_cast<size_t>(i)];
            cell.nHorzAlign = row.valueAlign;
            // A missing colour or -1 keeps the default one.
            if (static_cast<size_t>(i) < row.valueTextColors.size() &&
                row.valueTextColors[static_cast<size_t>(i)] != -1)
                cell.nTextColor = row.valueTextColors[static_cast<size_t>(i)];
        }
        if (given > 0 && given < valueCols) {
            // Cell 0 is the label, so index `given` is the last value written; with 1 value in 3
            // columns it covers 2 more.
            tagGridTableCellInfo& last = cells[static_cast<size_t>(given)];
            last.bCover = true;
            last.nCoverCols = valueCols - given;
        }
    }
}
