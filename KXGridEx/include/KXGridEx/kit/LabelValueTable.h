#pragma once
// The label/value table of a confirmation or receipt: one table-mode grid whose first column
// holds the labels (theme colours 141 text, 142 background, 143-146 borders) and whose other
// columns hold the values (147, 148, 149-152), row r of the table in grid row r+1.
//
// A screen adds its rows in order and leaves out the ones its case hides (AddUnless); the
// builder counts them, so the screen takes their band out of the form (FormBandCollapse.h).
// Spans: a row with fewer values than value columns stretches its last value over the rest; a
// heading row's text covers the whole row in the label colours; a label may cover the label
// cells of the rows after it (labelRows). A value may be drawn as a label (a second label column
// of a table, the leg headings of a chained order), and a value may take a text colour of its
// own (the buy/sell side, a changed value). Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXGridEx-base and tested under the sanitizer build; it includes
// no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <vector>

#include "KXGridEx/grid/GridInfo.h"

#pragma GCC visibility push(default)

struct LabelValueRow {
    std::string label;
    std::vector<std::string> values;  // one per value column; fewer: the last spans the rest
    int valueAlign = 0;               // 0 left, 1 centred, 2 right
    bool heading = false;             // the label covers the whole row
    int labelRows = 1;                // rows whose label cell this label covers (from its own)
    uint32_t labelValues = 0;         // bit i set: value i is drawn in the label colours
    std::vector<int> valueTextColors = {};  // per value: its text colour index; -1 or none: default
};

class LabelValueTableBuilder {
public:
    // The width of each column, the label column first (at least one value column).
    explicit LabelValueTableBuilder(std::vector<int> widths);

    LabelValueTableBuilder& Add(LabelValueRow row);
    // Adds the row unless hidden; a hidden row is only counted.
    LabelValueTableBuilder& AddUnless(bool hidden, LabelValueRow row);

    uint32_t Rows() const { return static_cast<uint32_t>(m_rows.size()); }
    int HiddenRows() const { return m_nHidden; }
    uint32_t Columns() const { return static_cast<uint32_t>(m_widths.size()); }

    // Writes the description: the table defaults for Rows() x Columns(), then each row's texts,
    // widths, alignments and covered cells. A label covering rows past the last is cut there.
    void Build(tagGridTableInfo& table) const;

private:
    std::vector<int> m_widths;
    std::vector<LabelValueRow> m_rows;
    int m_nHidden = 0;
};

#pragma GCC visibility pop
