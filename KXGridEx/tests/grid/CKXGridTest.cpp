// CKXGrid: highlights and their end, the sort cycle with the dash rule and excluded rows,
// highlights that follow sorted rows, record counts, hidden table rows, the font message, the
// context menus and the locale.

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <random>
#include <thread>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/GridCellFormat.h"
#include "QueuePump.h"
#include "kxtest/GridEnvironment.h"
#include "kxtest/PaintCounter.h"
#include "kxtest/TestApp.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Repaint.h"

namespace {

// Colour index n is the colour n; fonts are 12-pixel DejaVu; rate 1 (or 2 for entry 3).
GridEnvironment FakeEnvironment() {
    GridEnvironment env = kxtest::PlainGridEnvironment();
    env.fontRate = [](int entry) { return entry == 3 ? 2.0 : 1.0; };
    return env;
}

// A list grid of one header row and `cols` columns, sortable on every column.
std::unique_ptr<CKXGrid> ListGrid(int cols, int initRows = 0) {
    auto grid = std::make_unique<CKXGrid>(nullptr, FakeEnvironment());
    grid->Initialize(0, false, "");
    tagGridHeaderInfo& header = grid->SetGridHeaderInfo(1, cols);
    for (int c = 0; c < cols; ++c) {
        header.ppCells[0][c].szTitle = "C" + std::to_string(c);
        header.ppCells[0][c].bSort = true;
    }
    grid->ApplyGridHeaderInfo(false);
    grid->SetGridBodyInfo(1, cols);
    tagGridStyleInfo& style = grid->GetGridStyleInfo(true);
    style.bSort = true;
    style.nInitRows = initRows;
    grid->ApplyGridStyleInfo();
    grid->ApplyGridBodyInfo(0, -1, false);
    return grid;
}

std::string Column(CKXGrid& grid, int col, int records) {
    std::string out;
    for (int r = 0; r < records; ++r) {
        out += (r ? "," : "") + grid.GetCellValue(r, col);
    }
    return out;
}

TEST(CKXGridHighlight, RiseAndFallColoursThenTheNormalColoursAfter300Ms) {
    kxtest::TestApp();
    auto grid = ListGrid(2);
    grid->GetGridBodyInfo().ppCells[0][1].nColorKind = 3;
    grid->GetGridBodyInfo().ppCells[0][1].nUpColor = 201;
    grid->GetGridBodyInfo().ppCells[0][1].nDownColor = 202;
    grid->SetDataCount(2, true, false);
    const int h = grid->GetHeaderRows();
    grid->SetCellValue(1, 1, "1.5", true);  // from empty: the blink colour
    EXPECT_EQ(123u, grid->composeStyle(grid->core(), 1 + h, 2).textColor);
    grid->SetCellValue(1, 1, "1.6", true);
    EXPECT_EQ(201u, grid->composeStyle(grid->core(), 1 + h, 2).textColor);
    grid->SetCellValue(1, 1, "1.6000", true);  // the same number: fallen
    EXPECT_EQ(202u, grid->composeStyle(grid->core(), 1 + h, 2).textColor);
    EXPECT_EQ(1u, grid->HighlightCount());  // one timer per cell
    grid->SetCellValue(0, 0, "x", false);
    grid->SetCellValue(0, 9, "outside", true);  // a column outside the body: nothing
    EXPECT_EQ(1u, grid->HighlightCount());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpMessagesUntil([&] { return grid->HighlightCount() == 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(114u, grid->composeStyle(grid->core(), 1 + h, 2).textColor);  // record 1: odd block
}

// However many cells change, a grid runs one highlight timer: each change arming a timer of its
// own made every set and kill of the queue's timers walk all of them.
TEST(CKXGridHighlight, ManyChangedCellsShareOneTimerAndEachLasts300Ms) {
    kxtest::TestApp();
    auto grid = ListGrid(4, 20);
    grid->SetDataCount(20, true, false);
    const int h = grid->GetHeaderRows();
    const platform::MessageQueue& queue = platform::MessageQueue::ui();
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 4; ++c) {
            grid->SetCellValue(r, c, std::to_string(r * 10 + c), true);
        }
    }
    EXPECT_EQ(80u, grid->HighlightCount());
    EXPECT_EQ(1u, queue.timerCount(grid->handle()));
    // Later changes end later: a cell changed again 150 ms on still shows when the first end.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    grid->SetCellValue(0, 0, "again", true);
    EXPECT_EQ(1u, queue.timerCount(grid->handle()));
    ASSERT_TRUE(PumpMessagesUntil([&] { return grid->HighlightCount() == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(grid->IsHighlighted(h + 0, 1));
    ASSERT_TRUE(PumpMessagesUntil([&] { return grid->HighlightCount() == 0; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
    EXPECT_EQ(0u, queue.timerCount(grid->handle())) << "no highlight, no timer";
}

// A highlight's end may come up to a frame interval late: its timer is due then, with that much
// slack, so that a frame painted meanwhile takes it along. Two grids changed moments apart (the
// board's grid and another list with the same price) end their highlights in one pass of early
// timers (a frame's) once both ends have passed, and not before.
TEST(CKXGridHighlight, HighlightsOfGridsChangedMomentsApartEndInOnePassOfEarlyTimers) {
    kxtest::TestApp();
    auto first = ListGrid(4, 2);
    auto second = ListGrid(4, 2);
    first->SetDataCount(2, true, false);
    second->SetDataCount(2, true, false);
    platform::MessageQueue& queue = platform::MessageQueue::ui();
    const auto before = std::chrono::steady_clock::now();
    first->SetCellValue(0, 0, "1", true);
    second->SetCellValue(1, 2, "1", true);
    const auto after = std::chrono::steady_clock::now();
    const auto highlight = std::chrono::milliseconds(kHighlightMilliseconds);
    for (const CKXGrid* grid : {first.get(), second.get()}) {
        const auto schedule = queue.timerSchedule(grid->handle(), 0x10000);
        ASSERT_TRUE(schedule);
        EXPECT_EQ(schedule->earlyBy, platform::ui::kLiveDataEndSlack);
        EXPECT_GE(schedule->due, before + highlight + platform::ui::kLiveDataEndSlack);
        EXPECT_LE(schedule->due, after + highlight + platform::ui::kLiveDataEndSlack);
    }
    queue.dispatchEarlyTimers();
    // (Unless this thread was held back past the ends, the pass came before them.)
    if (std::chrono::steady_clock::now() < before + highlight) {
        EXPECT_EQ(first->HighlightCount(), 1u) << "ended before its time";
        EXPECT_EQ(second->HighlightCount(), 1u) << "ended before its time";
    }
    std::this_thread::sleep_until(after + highlight);
    queue.dispatchEarlyTimers();
    EXPECT_EQ(first->HighlightCount(), 0u);
    EXPECT_EQ(second->HighlightCount(), 0u) << "ended in the same pass";
}

TEST(CKXGridSort, HeaderClicksCycleAndDashSortsLastAndBottomRowsStay) {
    kxtest::TestApp();
    auto grid = ListGrid(2);
    grid->GetGridBodyInfo().ppCells[0][0].nInputKind = 1;
    grid->SetSortExcludeBottomRows(1);
    const char* values[] = {"10", "-", "9", "100", "TOTAL"};
    grid->SetDataCount(5, true, false);
    for (int r = 0; r < 5; ++r) {
        grid->SetCellValue(r, 0, values[r]);
        grid->SetCellValue(r, 1, std::to_string(r));
    }
    grid->SetCellValue(0, 1, "0b", true);  // a running highlight on the record "10"
    const int h = grid->GetHeaderRows();
    ASSERT_TRUE(grid->IsHighlighted(h + 0, 2));
    const auto cycle = [&](const char* column, const char* title, ESORT dir) {
        grid->Sort(0, 0, dir);
        EXPECT_EQ(column, Column(*grid, 0, 5));
        EXPECT_EQ(title, grid->GetHeaderText(0, 0));
    };
    cycle("9,10,100,-,TOTAL", "C0△", ESORT_ASC);
    EXPECT_TRUE(grid->IsHighlighted(h + 1, 2));  // followed its record
    EXPECT_FALSE(grid->IsHighlighted(h + 0, 2));
    cycle("-,100,10,9,TOTAL", "C0▽", ESORT_DESC);
    cycle("10,-,9,100,TOTAL", "C0", ESORT_NONE);
    EXPECT_TRUE(grid->IsHighlighted(h + 0, 2));
    // After a new record count the mark goes but the direction stays.
    grid->Sort(0, 0, ESORT_ASC);
    grid->SetDataCount(5, false, false);
    EXPECT_EQ("C0", grid->GetHeaderText(0, 0));
    EXPECT_EQ(ESORT_ASC, grid->GetLastSortDirection());
}

TEST(CKXGridRows, RecordCountsInsertAtTopAndHighlightsLeaveWithTheirRows) {
    kxtest::TestApp();
    auto grid = ListGrid(1, 3);
    const int h = grid->GetHeaderRows();
    EXPECT_EQ(3, grid->GetBodyRows());
    grid->SetDataCount(6, false, false);
    EXPECT_EQ(6, grid->GetBodyRows());
    grid->SetCellValue(5, 0, "a", true);
    grid->SetCellValue(1, 0, "b", true);
    grid->InsertTopRow();
    EXPECT_EQ("b", grid->GetCellValue(2, 0));
    EXPECT_TRUE(grid->IsHighlighted(h + 2, 1));
    EXPECT_TRUE(grid->IsHighlighted(h + 6, 1));
    grid->SetDataCount(4, false, false);  // row 6 goes, and its highlight with it
    EXPECT_EQ(1u, grid->HighlightCount());
    grid->SetDataCount(0, false, false);
    EXPECT_EQ(3, grid->GetBodyRows());
    EXPECT_EQ(0u, grid->HighlightCount());
    EXPECT_EQ(0, grid->GetDataCount(0));
}

// A write of the text a cell holds already repaints nothing (a live board writes the same price
// change and tick arrow again and again); a changed text repaints its cell, blinking or not, and
// so does a compared cell's blink, whose highlight starts even for the same text.
TEST(CKXGridWrites, TheTextACellHoldsAlreadyRepaintsNothing) {
    kxtest::TestApp();
    auto grid = ListGrid(2);
    grid->GetGridBodyInfo().ppCells[0][1].nCompareMode = 1;
    grid->SetDataCount(2, true, false);
    grid->resize(240, 120);
    grid->show();
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return grid->windowHandle() && grid->windowHandle()->isExposed(); }));
    QCoreApplication::processEvents();
    kxtest::PaintCounter counter(grid->viewport());
    const int h = grid->GetHeaderRows();
    struct Write {
        int col;
        const char* text;
        bool blink;
        bool repaints;
        bool highlights;
        const char* shown;
    };
    const Write writes[] = {
        {0, "1.5", false, true, false, "1.5"},    {0, "1.5", false, false, false, "1.5"},
        {0, " 1.5 ", false, false, false, "1.5"}, {0, "1.5", true, false, false, "1.5"},
        {0, "1.6", true, true, true, "1.6"},      {0, "", false, true, false, ""},
        {0, "", false, false, false, ""},         {1, "2", true, true, true, "2"},
        {1, "2", true, true, true, "2"},
    };
    for (const Write& w : writes) {
        const int before = counter.paints;
        grid->SetCellValue(0, w.col, w.text, w.blink);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.repaints, counter.paints > before)
            << "column " << w.col << " \"" << w.text << "\" blink " << w.blink;
        EXPECT_EQ(w.highlights, grid->IsHighlighted(h, w.col + 1)) << w.text;
        EXPECT_EQ(w.shown, grid->GetCellValue(0, w.col));
        // The highlight ends before the next write.
        ASSERT_TRUE(PumpMessagesUntil([&] { return grid->HighlightCount() == 0; }));
        QCoreApplication::processEvents();
    }
}

TEST(CKXGridFormat, ShownTextsFollowValuesFormatsAndMovedRecords) {
    // Values change, repeat, move with inserts and sorts, and the columns' number formats change
    // in place between compositions: every composed text is the value formatted afresh.
    kxtest::TestApp();
    constexpr int kCols = 3;
    constexpr int kRecords = 6;
    auto grid = ListGrid(kCols);
    tagGridBodyInfo& body = grid->GetGridBodyInfo();
    for (int c = 0; c < kCols; ++c) {
        body.ppCells[0][c].bFormat = true;
    }
    body.ppCells[0][0].nDecimals = 3;
    body.ppCells[0][1].bPlusSign = true;
    body.ppCells[0][1].bTrimDecimals = true;
    body.ppCells[0][1].nDecimals = 2;
    body.ppCells[0][2].bComma = true;
    grid->SetDataCount(kRecords, true, false);
    const int h = grid->GetHeaderRows();
    const char* values[] = {"150.1", "150.125", "-0.5", "1234567", "", "0", "1234567.891"};
    std::mt19937 random(87);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 400; ++step) {
        const int c = pick(kCols);
        tagGridBaseCellInfo& format = body.ppCells[0][c];
        switch (pick(8)) {
            case 0:
                format.nDecimals = pick(4);
                break;
            case 1:
                format.bComma = !format.bComma;
                break;
            case 2:
                format.bTrimDecimals = !format.bTrimDecimals;
                break;
            case 3:
                format.bPlusSign = !format.bPlusSign;
                break;
            case 4:
                format.szSuffix = pick(2) == 0 ? "" : (pick(2) == 0 ? "%" : "円");
                break;
            case 5:
                grid->InsertTopRow();
                grid->SetDataCount(kRecords, false, false);
                break;
            case 6:
                grid->Sort(0, static_cast<uint32_t>(c), pick(2) == 0 ? ESORT_ASC : ESORT_DESC);
                break;
            default:
                grid->SetCellValue(static_cast<uint32_t>(pick(kRecords)), static_cast<uint32_t>(c),
                                   values[pick(7)]);
                break;
        }
        for (int r = 0; r < kRecords; ++r) {
            for (int col = 0; col < kCols; ++col) {
                const std::string expected = FormatDisplayValue(
                    body.ppCells[0][col],
                    grid->GetCellValue(static_cast<uint32_t>(r), static_cast<uint32_t>(col)));
                ASSERT_EQ(expected, grid->composeStyle(grid->core(), h + r, col + 1).valueOr())
                    << "step " << step << ", record " << r << ", column " << col;
            }
        }
    }
}

TEST(CKXGridTable, HidingTheFirstRowsTwiceDoesNotGrowTheNextRow) {
    kxtest::TestApp();
    CKXGrid grid(nullptr, FakeEnvironment());
    grid.Initialize(1, false, "");
    grid.SetGridTableInfo(3, 2);
    grid.ApplyGridTableInfo(false);
    EXPECT_TRUE(grid.core().isRowHidden(0));
    const int before = grid.core().rowHeight(2);
    grid.HideRows(0, 0, true);
    grid.HideRows(0, 0, true);
    EXPECT_EQ(before + 1, grid.core().rowHeight(2));
    EXPECT_EQ(11u, grid.outsideColor());
}

TEST(CKXGridMessages, SetFontRedrawFlagAndContextMenusAndLocale) {
    kxtest::TestApp();
    auto grid = ListGrid(2);
    const int width = grid->core().colWidth(1);
    grid->HandleMessage(0x0030, 0, static_cast<platform::LParam>(3u << 16));  // store only
    EXPECT_EQ(3, grid->GetFontIndex());
    EXPECT_EQ(width, grid->core().colWidth(1));
    grid->HandleMessage(0x0030, 0, static_cast<platform::LParam>((3u << 16) | 1));
    EXPECT_EQ(width * 2, grid->core().colWidth(1));

    platform::ui::ScriptedPopupMenuRunner runner;
    platform::ui::ScopedPopupMenuRunner scoped(runner);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 30), QPointF(5, 30), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &press);
    EXPECT_TRUE(runner.shown().empty());  // neither DDE nor Excel use
    grid->SetDDEUse(true);
    grid->SetExcelUse(true);
    QCoreApplication::sendEvent(grid->viewport(), &press);
    ASSERT_EQ(2u, runner.shown().size());
    EXPECT_EQ((std::vector<std::string>{"Excel連動項目設定", "-", "Excel連動"}),
              runner.shown()[0].items);
    EXPECT_EQ((std::vector<std::string>{"Excelへエクスポート"}), runner.shown()[1].items);

    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(1, GXGridInit());
    EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
}

}  // namespace
