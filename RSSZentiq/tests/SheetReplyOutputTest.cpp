// The reply handling's host side in the headless engine: result columns as value blocks, the
// calculation held around an answer's writes, and the cells' function test.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/DataDictionary.h"
#include "RSSZentiq/core/ResultTables.h"
#include "RSSZentiq/core/RtdTopicTable.h"
#include "app/SheetReplyOutput.h"
#include "kxtest/QtLoop.h"
#include "platform/sheet/HeadlessEngine.h"

namespace rss {
namespace {

using platform::sheet::CalculationMode;
using platform::sheet::CellRef;
using platform::sheet::CellValue;
using platform::sheet::HeadlessEngine;

// The result of ParseA1 is dereferenced unchecked, so the address must be valid A1 text; both "B2"
// and "$A$1" forms are used here. The sheet is filled in afterwards, Sheet1 unless the caller
// names another.
CellRef At(const char* address, const char* sheet = "Sheet1") {
    CellRef cell = *platform::sheet::ParseA1(address);
    cell.sheet = sheet;
    return cell;
}

// The row is zeroed first because Show hands over its raw bytes: fields not set here read as
// empty, not as leftover memory. Each text must fit its field together with the terminating null.
_tag_OrderInfo Order(const char* id, const char* pair, const char* price) {
    _tag_OrderInfo row{};
    std::strcpy(row.cOrderId, id);
    std::strcpy(row.currencyPair, pair);
    std::strcpy(row.orderPrice, price);
    std::strcpy(row.isFifo, "0");
    return row;
}

// One engine and one TaskLists serve all Show calls within a test, so a later call meets the cells
// and the noted tasks left by earlier ones. GoogleTest builds a new fixture for each test, so
// nothing carries over between tests.
class SheetReplyOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = LoadDataDictionary(std::string(KX_RESOURCES_DIR) + "/RSS/DataDictionary.dat");
        // A fatal failure here ends SetUp before the dereference below, and the test body is then
        // skipped.
        ASSERT_TRUE(loaded);
        dictionary = *loaded;
        engine.registerFunction(
            {"FXORDERINFO", {}, platform::sheet::Volatility::Stable},
            [](const platform::sheet::CallContext&) { return CellValue::Text("FXORDERINFO()"); });
    }
    // Plays one answer for a formula in the caller cell, with its column starting at display, and
    // returns the count from WriteTable. The cell is noted in lists before the write.
    std::size_t Show(const std::vector<_tag_OrderInfo>& orders, const char* item,
                     const char* caller, const char* display, const char* sheet = "Sheet1") {
        const std::string sheetRef = SheetRefOf(At(caller, sheet));
        const TableCall call{"FXORDERINFO", 22, {"", "", "", ""}, item, sheetRef, caller, display};
        lists.NoteCell(CApiRequestTask(call), nullptr);
        CApiRequestTask task(call);
        // This is a view of the vector's own memory, cut into records by the struct size, so
        // orders must stay alive until WriteTable returns.
        const TableRows rows{22,
                             std::span(reinterpret_cast<const unsigned char*>(orders.data()),
                                       orders.size() * sizeof(_tag_OrderInfo)),
                             sizeof(_tag_OrderInfo)};
        return WriteTable(output, task, lists, rows, dictionary, master, true);
    }

    kxtest::QtLoop loop;
    HeadlessEngine engine{"Book1", {"Sheet1", "Sheet2"}};
    DataDictionary dictionary;
    // Takes the dictionary's address while it is still empty; SetUp later assigns into that same
    // object, so the pointer stays good. The dictionary must therefore be declared first.
    RtdTopicTable topics{&dictionary};
    SheetReplyOutput output{engine, topics, nullptr};
    CMasterManager master;
    TaskLists lists;
};

TEST_F(SheetReplyOutputTest, ColumnsAreValueBlocksWrittenOnlyWhenChanged) {
    std::vector<_tag_OrderInfo> orders = {Order("0000000001", "USD/JPY", "150.123"),
                                          Order("0000000002", "EUR/JPY", "150")};
    std::strcpy(orders[1].expiryText, "=1+1");
    // The count is of blocks, not cells: two orders and the end marker fill B2 to B4, yet the
    // result is 1.
    EXPECT_EQ(Show(orders, "OrderNum", "$A$1", "$B$2"), 1u);
    EXPECT_EQ(Show(orders, "Symbol", "$A$2", "$C$2"), 1u);
    EXPECT_EQ(Show(orders, "Expiry", "$A$3", "$D$2"), 1u);
    EXPECT_EQ(engine.value(At("B2")), CellValue::Text("0000000001"));  // kept as text
    EXPECT_EQ(engine.value(At("B4")), CellValue::Text("***END***"));
    EXPECT_EQ(engine.value(At("C3")), CellValue::Text("EUR/JPY"));
    // A broker text starting with "=" is a value, never a formula.
    EXPECT_EQ(engine.value(At("D3")), CellValue::Text("=1+1"));
    // Had the text been entered as a formula, the cell would hold 2 and keep a formula text.
    EXPECT_EQ(engine.readCell(At("D3"))->formula, "");
    // Unchanged: nothing written.
    EXPECT_EQ(Show(orders, "OrderNum", "$A$1", "$B$2"), 0u);
    // A shorter table blanks the old rows.
    EXPECT_EQ(Show({orders[1]}, "OrderNum", "$A$1", "$B$2"), 1u);
    // The second order moves up to B2 and the marker to B3, which leaves B4 from the former
    // three-cell block to be cleared.
    EXPECT_EQ(engine.value(At("B2")), CellValue::Text("0000000002"));
    EXPECT_EQ(engine.value(At("B3")), CellValue::Text("***END***"));
    EXPECT_EQ(engine.value(At("B4")), CellValue::Empty());
    // A sheet that is not the active one gets nothing.
    EXPECT_EQ(Show(orders, "OrderNum", "$A$1", "$B$2", "Sheet2"), 0u);
    EXPECT_EQ(engine.value(At("B2", "Sheet2")), CellValue::Empty());
}

TEST_F(SheetReplyOutputTest, CalculationIsRestoredOnEveryPathAndCellsAreAsked) {
    engine.setCalculationMode(CalculationMode::Automatic);
    CalculationMode during = CalculationMode::Automatic;
    // The mode is sampled inside the callback, since by the time the call returns it is Automatic
    // again.
    output.WithCalculationHeld([&] { during = engine.calculationMode(); });
    EXPECT_EQ(during, CalculationMode::Manual);
    EXPECT_EQ(engine.calculationMode(), CalculationMode::Automatic);
    // The exception has to reach the caller, and the mode has to be restored on the way out.
    EXPECT_THROW(output.WithCalculationHeld([] { throw std::runtime_error("refused"); }),
                 std::runtime_error);
    EXPECT_EQ(engine.calculationMode(), CalculationMode::Automatic);

    ASSERT_TRUE(engine.enter(At("A1"), "=FXORDERINFO()"));
    const TableCall call{"FXORDERINFO", 22, {}, "OrderNum", SheetRefOf(At("A1")), "$A$1", "$B$1"};
    const CApiRequestTask task(call);
    EXPECT_TRUE(output.CellHoldsFunction(task));
    // The task is unchanged and only A1 differs, so the answer has to follow the cell's present
    // content.
    ASSERT_TRUE(engine.enter(At("A1"), "12"));
    EXPECT_FALSE(output.CellHoldsFunction(task));
}

}  // namespace
}  // namespace rss
