// What the list and dialog screens ask of the grid beside its descriptions: a cell's screen
// point after a scroll, header captions set later, nested update locks, and the locked fill of
// two-row records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "KXGridEx/kit/ListGridFill.h"
#include "KXGridEx/kit/ListRecordLayout.h"
#include "kxtest/GridEnvironment.h"
#include "kxtest/TestApp.h"
#include "tradeagent-api/MappedRecordData.h"

namespace gridkittest {

GridEnvironment PlainEnvironment() {
    return kxtest::PlainGridEnvironment();
}

// A list grid of one header row, records of subRows rows, sortable on every column.
std::unique_ptr<CKXGrid> ListGrid(int cols, int subRows, int initRows = 0) {
    auto grid = std::make_unique<CKXGrid>(nullptr, PlainEnvironment());
    grid->Initialize(0, false, "");
    tagGridHeaderInfo& header = grid->SetGridHeaderInfo(1, cols);
    for (int c = 0; c < cols; ++c) {
        header.ppCells[0][c].szTitle = "C" + std::to_string(c);
        header.ppCells[0][c].bSort = true;
    }
    grid->ApplyGridHeaderInfo(false);
    grid->SetGridBodyInfo(subRows, cols);
    tagGridStyleInfo& style = grid->GetGridStyleInfo(true);
    style.bSort = true;
    style.nInitRows = initRows;
    grid->ApplyGridStyleInfo();
    grid->ApplyGridBodyInfo(0, -1, false);
    return grid;
}

// Guards: a detail dialog placed where the clicked cell was before the list scrolled.
TEST(GridKit, ACellsScreenPointFollowsAScrollAtOnce) {
    kxtest::TestApp();
    auto grid = ListGrid(3, 1);
    grid->resize(300, 200);
    grid->move(40, 30);
    grid->show();
    grid->SetDataCount(100, true, false);
    for (uint32_t r = 0; r < 100; ++r)
        grid->SetCellValue(r, 1, std::to_string(r));
    const int h = grid->GetHeaderRows();

    grid->setTopRow(h + 50);
    const std::optional<QPoint> point = grid->CellScreenPoint(55, 2);
    ASSERT_TRUE(point.has_value());
    const QPoint local = grid->viewport()->mapFromGlobal(*point);
    const platform::grid::CellHit hit = grid->hitTest(local);
    EXPECT_EQ(h + 55, hit.row);
    EXPECT_EQ(3, hit.col);
    const platform::grid::Rect cell = grid->cellRect(h + 55, 3);
    EXPECT_EQ(cell.left, local.x());
    EXPECT_EQ(cell.top + cell.height() / 2, local.y());
    EXPECT_FALSE(grid->CellScreenPoint(10, 2).has_value()) << "scrolled out of view";
}

// Guards: a caption set later lost again when a sort mark comes and goes.
TEST(GridKit, AHeaderCaptionSetLaterKeepsItsSortMarkAndSurvivesTheReset) {
    kxtest::TestApp();
    auto grid = ListGrid(2, 1);
    grid->SetDataCount(2, true, false);
    grid->SetCellValue(0, 1, "b");
    grid->SetCellValue(1, 1, "a");
    grid->Sort(0, 1, ESORT_ASC);
    EXPECT_EQ("C1△", grid->GetHeaderText(0, 1));
    grid->SetHeaderText(0, 1, "価格");
    EXPECT_EQ("価格△", grid->GetHeaderText(0, 1));
    grid->Sort(0, 1, ESORT_NONE);
    EXPECT_EQ("価格", grid->GetHeaderText(0, 1));
    grid->SetHeaderText(0, 0, "注文");
    grid->Sort(0, 1, ESORT_DESC);
    EXPECT_EQ("注文", grid->GetHeaderText(0, 0));
    EXPECT_EQ("価格▽", grid->GetHeaderText(0, 1));
}

// Guards: an inner lock that repaints (and unlocks) in the middle of an outer fill.
TEST(GridKit, NestedUpdateLocksReleaseOnlyWithTheOutermost) {
    kxtest::TestApp();
    auto grid = ListGrid(2, 1);
    {
        ScopedGridUpdateLock outer(*grid);
        {
            ScopedGridUpdateLock inner(*grid);
            EXPECT_TRUE(grid->isUpdateLocked());
        }
        EXPECT_TRUE(grid->isUpdateLocked());
    }
    EXPECT_FALSE(grid->isUpdateLocked());
}

// A row written at once, from texts or from views, holds what its cells written one by one hold:
// texts trimmed, a short or missing line's other cells emptied, a merged cell written at its top,
// rows past the end left.
TEST(GridKit, ARowWrittenAtOnceMatchesItsCellsWrittenOneByOne) {
    kxtest::TestApp();
    const std::vector<std::string> full{" 150.125 ", "USD/JPY", "", "\t10000"};
    const std::vector<std::string> shorter{"a", "b"};
    const std::vector<const std::vector<std::string>*> lines{&full,    &shorter, nullptr, &full,
                                                             &shorter, &full,    &full};
    auto byRow = ListGrid(4, 2);
    auto byViews = ListGrid(4, 2);
    auto byCell = ListGrid(4, 2);
    for (CKXGrid* grid : {byRow.get(), byViews.get(), byCell.get()}) {
        grid->SetDataCount(3, true, false);
        const int32_t h = grid->GetHeaderRows();
        grid->core().setCoveredCells({h + 2, 3, h + 3, 3});  // record 1's third column
        for (uint32_t r = 0; r < 6; ++r)
            for (uint32_t c = 0; c < 4; ++c)
                grid->SetCellValue(r, c, "old");
    }
    for (uint32_t r = 0; r < lines.size(); ++r) {
        byRow->SetRowTexts(r, lines[r]);
        std::vector<std::string_view> views;
        if (lines[r] != nullptr)
            views.assign(lines[r]->begin(), lines[r]->end());
        byViews->SetRowTexts(r, views);
        for (uint32_t c = 0; c < 4; ++c) {
            const bool has = lines[r] && c < lines[r]->size();
            byCell->SetCellValue(r, c, has ? (*lines[r])[c] : std::string(), false, true, true);
        }
    }
    const int32_t rows = byCell->core().rowCount();
    ASSERT_EQ(rows, byRow->core().rowCount());
    ASSERT_EQ(rows, byViews->core().rowCount());
    for (int32_t r = 1; r <= rows; ++r) {
        for (int32_t c = 1; c <= 4; ++c) {
            EXPECT_EQ(byCell->core().value(r, c), byRow->core().value(r, c)) << r << "," << c;
            EXPECT_EQ(byCell->core().value(r, c), byViews->core().value(r, c)) << r << "," << c;
        }
    }
    EXPECT_EQ("150.125", byRow->GetCellValue(0, 0));
    EXPECT_EQ("", byRow->GetCellValue(1, 3));
}

TEST(GridKit, TheFillWritesEachRecordOverItsTwoRowsAndShrinksForFewerRecords) {
    kxtest::TestApp();
    auto grid = ListGrid(26, 2);
    std::vector<ListGridRecordTexts> records;
    for (int r = 0; r < 3; ++r) {
        ListGridRecordTexts record(2, std::vector<std::string>(26));
        for (int c = 0; c < 26; ++c) {
            record[0][c] = "r" + std::to_string(r) + "c" + std::to_string(c);
            record[1][c] = "s" + std::to_string(r) + "c" + std::to_string(c);
        }
        records.push_back(record);
    }
    FillListGrid(*grid, records);
    EXPECT_FALSE(grid->isUpdateLocked());
    EXPECT_EQ("r0c0", grid->GetCellValue(0, 0));
    EXPECT_EQ("s0c25", grid->GetCellValue(1, 25));
    EXPECT_EQ("r2c7", grid->GetCellValue(4, 7));
    EXPECT_EQ("s2c7", grid->GetCellValue(5, 7));
    EXPECT_EQ(3, grid->GetDataCount(0));

    records.resize(1);
    records[0][1][3].clear();
    FillListGrid(*grid, records);
    EXPECT_EQ(1, grid->GetDataCount(0));
    EXPECT_EQ("", grid->GetCellValue(1, 3)) << "an empty text clears what the cell held";
}

// Guards: the grid's initial empty rows keeping the texts of a longer fill before.
TEST(GridKit, RowsBeyondTheRecordsOfAShorterFillAreEmptied) {
    kxtest::TestApp();
    auto grid = ListGrid(3, 2, 10);
    std::vector<ListGridRecordTexts> records(4, ListGridRecordTexts{{"a", "b", "c"}, {"d"}});
    FillListGrid(*grid, records);
    EXPECT_EQ(4, grid->GetDataCount(0));
    grid->HideRows(2, 3);
    records.resize(1);
    FillListGrid(*grid, records);
    EXPECT_EQ(1, grid->GetDataCount(0));
    EXPECT_EQ("d", grid->GetCellValue(1, 0));
    EXPECT_EQ("", grid->GetCellValue(1, 1));
    for (uint32_t row = 2; row < 8; ++row)
        EXPECT_EQ("", grid->GetCellValue(row, 0) + grid->GetCellValue(row, 2)) << row;
    EXPECT_FALSE(grid->core().isRowHidden(grid->GetHeaderRows() + 2));
}

// Guards: the fill that reads its records one at a time into one buffer leaving a text of the
// record before, or a cell keeping the longer text of the fill before.
TEST(GridKit, TheReadFillShowsEachRecordAsTheListFillDoes) {
    kxtest::TestApp();
    const std::vector<ListGridRecordTexts> records{
        {{"a long first text of row zero", "b", "c"}, {"d", "e", "f"}},
        {{"g"}, {"h", "i", "j"}},  // short line: the rest of its row is empty
        {{"k", "l", "m"}},         // no second line: that row is empty
    };
    const auto read = [&records](std::size_t index, ListGridRecordTexts& texts) {
        texts = records[index];
    };
    auto byList = ListGrid(3, 2, 10);
    auto byRead = ListGrid(3, 2, 10);
    // A longer fill first, so that every cell holds a text the second fill writes over.
    const std::vector<ListGridRecordTexts> longer(
        4, ListGridRecordTexts(2, std::vector<std::string>(3, "an earlier, longer text")));
    FillListGrid(*byList, longer);
    FillListGrid(*byRead, longer.size(), [&longer](std::size_t index, ListGridRecordTexts& texts) {
        texts = longer[index];
    });
    FillListGrid(*byList, records);
    FillListGrid(*byRead, records.size(), read);
    EXPECT_FALSE(byRead->isUpdateLocked());
    EXPECT_EQ(3, byRead->GetDataCount(0));
    for (uint32_t row = 0; row < 10; ++row) {
        for (uint32_t col = 0; col < 3; ++col)
            EXPECT_EQ(byList->GetCellValue(row, col), byRead->GetCellValue(row, col))
                << row << "," << col;
    }
    EXPECT_EQ("a long first text of row zero", byRead->GetCellValue(0, 0));
    EXPECT_EQ("", byRead->GetCellValue(2, 1));
    EXPECT_EQ("", byRead->GetCellValue(5, 0));
    EXPECT_EQ("", byRead->GetCellValue(6, 2));
}

// Guards: the fill straight from a reply's records through a layout showing another text than
// the layout reads (a field's place, the missing text, a record of other names), or leaving a
// text of the fill before.
TEST(GridKit, TheLayoutFillShowsEachRecordAsTheLayoutReads) {
    kxtest::TestApp();
    using Record = kxl::RefCountedPtr<kxl::MappedRecordData>;
    const auto record = [](const std::vector<std::pair<std::string, std::string>>& fields) {
        Record r(new kxl::MappedRecordData());
        for (const auto& [name, value] : fields)
            r->setFieldValue(name, value);
        return r;
    };
    const std::vector<Record> first{
        record({{"price", "an earlier, longer price"}, {"pair", "USD/JPY"}, {"side", "3"}}),
        record({{"price", "x"}, {"pair", "y"}, {"side", "z"}}),
        record({{"price", "x"}, {"pair", "y"}, {"side", "z"}})};
    const std::vector<Record> second{
        record({{"price", "150.125"}, {"pair", "EUR/JPY"}, {"side", " 1 "}}),
        record({{"pair", "GBP/JPY"}}),  // no price or side: the missing text
        record({{"amount", "5"}, {"price", "1.08"}, {"rate", "2"}, {"side", "3"}})};
    ListRecordLayout layout(2, 3, "-");
    layout.Place("price", 0, 0).Place("pair", 0, 1).Place("side", 1, 2).Place("pair", 1, 0);
    const auto pointers = [](const std::vector<Record>& records) {
        std::vector<const kxl::RecordData*> out;
        for (const Record& r : records)
            out.push_back(r.get());
        return out;
    };
    auto byLayout = ListGrid(3, 2, 8);
    auto byRead = ListGrid(3, 2, 8);
    for (const std::vector<Record>* records : {&first, &second}) {
        FillListGrid(*byLayout, layout, pointers(*records));
        FillListGrid(*byRead, records->size(), [&](std::size_t index, ListGridRecordTexts& texts) {
            texts = layout.Texts(*(*records)[index]);
        });
    }
    EXPECT_FALSE(byLayout->isUpdateLocked());
    EXPECT_EQ(3, byLayout->GetDataCount(0));
    for (uint32_t row = 0; row < 8; ++row) {
        for (uint32_t col = 0; col < 3; ++col)
            EXPECT_EQ(byRead->GetCellValue(row, col), byLayout->GetCellValue(row, col))
                << row << "," << col;
    }
    EXPECT_EQ("150.125", byLayout->GetCellValue(0, 0));
    EXPECT_EQ("1", byLayout->GetCellValue(1, 2));
    EXPECT_EQ("-", byLayout->GetCellValue(2, 0));
    EXPECT_EQ("-", byLayout->GetCellValue(5, 0)) << "a record of other names";
}

}  // namespace gridkittest
