#include "KXGridEx/kit/ListGridFill.h"

#include "KXGridEx/grid/ScopedGridUpdateLock.h"

namespace {

void WriteLine(CKXGrid& grid, uint32_t row, const std::vector<std::string>* line) {
    grid.SetRowTexts(row, line);
}
void WriteLine(CKXGrid& grid, uint32_t row, const std::vector<std::string_view>* line) {
    grid.SetRowTexts(row, line != nullptr ? std::span<const std::string_view>(*line)
                                          : std::span<const std::string_view>());
}

// Both fills: the data-row count set once, every cell of the `count` records written (the
// record's text, or an empty one where its line or text is missing), the grid's rows beyond the
// records emptied. `recordAt(r)` gives record r's texts (ListGridRecordTexts or
// ListGridRecordViews).
template <typename RecordAt>
void Fill(CKXGrid& grid, std::size_t count, RecordAt recordAt) {
    ScopedGridUpdateLock lock(grid);
    // Every cell of every record row is written below, so the rows need not be emptied first.
    grid.SetDataCount(static_cast<uint32_t>(count), false, false);
    const uint32_t subRows = static_cast<uint32_t>(grid.GetGridBodySubRows());
    const uint32_t cols = static_cast<uint32_t>(grid.GetGridBodyInfo().nCols);
    const int32_t headerRows = grid.GetHeaderRows();
    const int32_t bodyRows = grid.core().rowCount() - headerRows + 1;
    if (bodyRows > 0)
        grid.HideRows(0, static_cast<uint32_t>(bodyRows - 1), false);
    static const std::string kNone;
    for (uint32_t r = 0; r < count; ++r) {
        const auto& record = recordAt(r);
        for (uint32_t k = 0; k < subRows; ++k)
            WriteLine(grid, r * subRows + k, k < record.size() ? &record[k] : nullptr);
    }
    // Rows the grid keeps beyond the records (its initial empty rows) lose what they showed.
    for (int32_t row = static_cast<int32_t>(count * subRows); row < bodyRows; ++row) {
        for (uint32_t c = 0; c < cols; ++c) {
            if (!grid.core().value(row + headerRows, static_cast<int32_t>(c) + 1).empty())
                grid.SetCellValue(static_cast<uint32_t>(row), c, kNone, false, true, true);
        }
    }
    grid.RedrawBlockColor();
}

}  // namespace

void FillListGrid(CKXGrid& grid, const std::vector<ListGridRecordTexts>& records) {
    Fill(grid, records.size(),
         [&records](std::size_t r) -> const ListGridRecordTexts& { return records[r]; });
}

void FillListGrid(CKXGrid& grid, std::size_t count, const ListGridRecordReader& read) {
    ListGridRecordTexts texts;
    Fill(grid, count, [&](std::size_t r) -> const ListGridRecordTexts& {
        read(r, texts);
        return texts;
    });
}

void FillListGrid(CKXGrid& grid, const ListRecordLayout& layout,
                  std::span<const kxl::RecordData* const> records) {
    FieldPlaces places = layout.Places();
    ListGridRecordViews views;
    Fill(grid, records.size(), [&](std::size_t r) -> const ListGridRecordViews& {
        layout.ViewInto(*records[r], views, places);
        return views;
    });
}
