#include "KXGridEx/kit/ListGridFill.h"

#include "KXGridEx/ScopedGridUpdateLock.h"

void FillListGrid(CKXGrid& grid, const std::vector<ListGridRecordTexts>& records) {
    ScopedGridUpdateLock lock(grid);
    grid.SetDataCount(static_cast<uint32_t>(records.size()), false, true);
    const uint32_t subRows = static_cast<uint32_t>(grid.GetGridBodySubRows());
    for (uint32_t r = 0; r < records.size(); ++r) {
        const ListGridRecordTexts& record = records[r];
        for (uint32_t k = 0; k < subRows && k < record.size(); ++k) {
            const std::vector<std::string>& line = record[k];
            for (uint32_t c = 0; c < line.size(); ++c) {
                if (!line[c].empty())
                    grid.SetCellValue(r * subRows + k, c, line[c], false, true, true);
            }
        }
    }
    grid.RedrawBlockColor();
}
