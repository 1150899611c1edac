#pragma once
// The multi-column list view of the dialog templates ("report" view): columns with a title and a
// width in pixels, rows of texts with a 64-bit datum, an optional check box per row and a
// selected state per row that the caller sets and reads. Colours come from the palette (the
// caller's theme). UI thread only.

#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::ui {

enum class RowCheckBoxes : uint8_t { No, Yes };

class ListView : public QTreeWidget {
public:
    explicit ListView(QWidget* parent = nullptr, RowCheckBoxes checkBoxes = RowCheckBoxes::No);

    // Inserts a column before index (-1: at the end); returns its index.
    int32_t insertColumn(int32_t index, const std::string& title, int32_t widthPixels);
    int32_t columnWidthPixels(int32_t column) const { return columnWidth(column); }
    // Inserts a row before index (-1: at the end) with the first column's text; its index.
    int32_t insertRow(int32_t index, const std::string& text);
    bool setRowText(int32_t row, int32_t column, const std::string& text);
    std::string rowText(int32_t row, int32_t column) const;
    int32_t rowCount() const { return topLevelItemCount(); }
    bool deleteRow(int32_t row);

    bool setRowData(int32_t row, int64_t data);
    int64_t rowData(int32_t row) const;
    bool setRowChecked(int32_t row, bool checked);
    bool rowChecked(int32_t row) const;
    bool setRowSelected(int32_t row, bool selected);
    bool rowSelected(int32_t row) const;
    // Puts the rows in the order of their data: a row goes before another when before(its
    // datum, the other's) holds; rows neither goes before keep their order. Texts, data, check
    // and selected states move with their rows.
    void sortRows(const std::function<bool(int64_t, int64_t)>& before);

private:
    RowCheckBoxes checkBoxes_;
};

}  // namespace platform::ui
