// Caller-cell tasks and the result tables they write: the lists, joining identical questions,
// the bounds, and the columns as value blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/CellQueue.h"
#include "RSSZentiq/core/DataDictionary.h"
#include "RSSZentiq/core/ListQueries.h"
#include "RSSZentiq/core/ResultTables.h"

namespace result_tables_test {

using namespace rss;

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

TableCall Call(const std::string& function, uint32_t kind, std::vector<std::string> arguments,
               const std::string& item, const std::string& caller,
               std::optional<std::string> display, const std::string& sheet = "[Book1]Sheet1") {
    return {function, kind, std::move(arguments), item, sheet, caller, std::move(display)};
}

std::unique_ptr<CApiRequestTask> Task(const TableCall& call) {
    return std::make_unique<CApiRequestTask>(call);
}

TEST(CallerTasks, ATaskTakesItsCallersIdentity) {
    const CApiRequestTask task(Call("FXORDERINFO", 22, {"USD/JPY", "", "", ""},
                                    "\xE3\x80\x80 注文\xE3\x80\x80番号 ", "$A$1",
                                    "[Book1]Other!$B$3"));
    EXPECT_EQ(task.bookName, "Book1");
    EXPECT_EQ(task.sheetName, "Sheet1");
    EXPECT_EQ(task.item, "注文番号");
    EXPECT_EQ(task.displayAddress, "$B$3");  // the sheet part dropped
    EXPECT_EQ(task.intervalMs, 60000u);
    for (const char* sheet : {"Sheet1", "[Book1]", "[Book1"}) {
        const CApiRequestTask odd(Call("FXORDERINFO", 22, {}, "", "$A$1", "$B$3", sheet));
        EXPECT_EQ(odd.bookName, "") << sheet;
        EXPECT_EQ(odd.sheetName, "") << sheet;
    }
    const CApiRequestTask none(Call("FXORDERINFO", 22, {}, "", "$A$1", std::nullopt));
    EXPECT_FALSE(none.displayIsReference);

    CApiRequestTask cell;
    cell.CopyIdentity(task);
    EXPECT_FALSE(cell.UpdateArguments(task.arguments, "注文番号"));
    EXPECT_TRUE(cell.UpdateArguments(task.arguments, "通貨ペア"));
    EXPECT_EQ(cell.item, "通貨ペア");
    EXPECT_TRUE(cell.UpdateArguments({"EUR/JPY", "", "", ""}, "通貨ペア"));
    EXPECT_TRUE(cell.UpdateArguments({"EUR/JPY"}, "通貨ペア"));
}

TEST(CallerTasks, IdenticalQuestionsShareOneRequest) {
    TaskLists lists;
    const std::vector<std::string> detail = {"0123456789", "0"};
    CApiRequestTask* pending = nullptr;
    auto first = Task(Call("FXORDERINFODETAIL", 31, detail, "注文番号", "$A$1", "$B$1"));
    ASSERT_EQ(lists.JoinPendingTask(first), nullptr);
    ASSERT_EQ(lists.AddRequestTask(std::move(first), &pending), TaskLists::Admission::Send);
    // While its request is being sent, an answer of another request (number 0) is not its.
    EXPECT_EQ(lists.FindTaskBySequence(0), nullptr);
    lists.Sent(*pending, 7);

    // Another cell with another item: a child, served by the same answer.
    auto second = Task(Call("fxorderinfodetail", 31, detail, "注文状況", "$A$2", "$C$1"));
    EXPECT_EQ(lists.JoinPendingTask(second), pending);
    EXPECT_EQ(second, nullptr);
    // The first cell recalculated while its answer is awaited: attached once (the pending
    // task's own item and caller are not compared), then dropped as a twin of that child.
    for (int i = 0; i < 2; ++i) {
        auto again = Task(Call("FXORDERINFODETAIL", 31, detail, "注文番号", "$A$1", "$B$1"));
        EXPECT_EQ(lists.JoinPendingTask(again), pending);
    }
    EXPECT_EQ(pending->children.size(), 2u);
    // Other arguments, or another sheet: a question of its own.
    auto other =
        Task(Call("FXORDERINFODETAIL", 31, {"0123456789", "1"}, "注文番号", "$A$3", "$D$1"));
    EXPECT_EQ(lists.JoinPendingTask(other), nullptr);
    auto elsewhere =
        Task(Call("FXORDERINFODETAIL", 31, detail, "注文番号", "$A$1", "$B$1", "[Book1]Sheet2"));
    EXPECT_EQ(lists.JoinPendingTask(elsewhere), nullptr);
    // A task being written takes no child: the call is dropped.
    pending->writing = true;
    auto late = Task(Call("FXORDERINFODETAIL", 31, detail, "約定日時", "$A$9", "$E$1"));
    EXPECT_EQ(lists.JoinPendingTask(late), pending);
    EXPECT_EQ(pending->children.size(), 2u);
    pending->writing = false;

    EXPECT_EQ(lists.FindTaskBySequence(7), pending);
    lists.RemoveTaskBySequence(7);
    EXPECT_EQ(lists.FindTaskBySequence(7), nullptr);
    lists.RemoveTaskBySequence(7);  // ignored
}

TEST(CallerTasks, RequestsInFlightAreBoundedAndATaskEndsWithItsRequest) {
    TaskLists lists({.inFlight = 24, .waiting = 3, .cells = 2});
    uint32_t sequence = 100;
    for (int i = 0; i < 24; ++i) {
        CApiRequestTask* added = nullptr;
        ASSERT_EQ(lists.AddRequestTask(
                      Task(Call("FXORDERINFODETAIL", 31, {std::to_string(1000000000 + i), "0"},
                                "注文番号", "$A$" + std::to_string(i + 1), "$B$1")),
                      &added),
                  TaskLists::Admission::Send);
        lists.Sent(*added, sequence++);
    }
    EXPECT_EQ(lists.InFlight(), 24u);
    // Further questions wait, and an identical one still joins a waiting task.
    std::vector<CApiRequestTask*> waiting;
    for (int i = 0; i < 3; ++i) {
        CApiRequestTask* added = nullptr;
        ASSERT_EQ(lists.AddRequestTask(
                      Task(Call("FXORDERINFODETAIL", 31, {"200000000" + std::to_string(i), "0"},
                                "注文番号", "$C$" + std::to_string(i + 1), "$D$1")),
                      &added),
                  TaskLists::Admission::Waiting);
        waiting.push_back(added);
    }
    EXPECT_EQ(lists.NextToSend(), nullptr);
    auto twin =
        Task(Call("FXORDERINFODETAIL", 31, {"2000000000", "0"}, "注文状況", "$C$9", "$E$1"));
    EXPECT_EQ(lists.JoinPendingTask(twin), waiting[0]);
    // Past the bound a task is dropped.
    EXPECT_EQ(lists.AddRequestTask(Task(Call("FXORDERINFODETAIL", 31, {"3000000000", "0"},
                                             "注文番号", "$F$1", "$G$1")),
                                   nullptr),
              TaskLists::Admission::Dropped);
    // The cell queue passes over the tasks whose requests wait for their turn.
    CellQueue queue(lists.MutableRequests());
    EXPECT_FALSE(queue.Process([](CApiRequestTask&) { FAIL(); }).wrote);

    // An answer, or the request's deadline, ends a task: the first waiting one goes out, and
    // the expired question is asked again by its next call instead of being joined.
    lists.RemoveTaskBySequence(100);
    EXPECT_EQ(lists.NextToSend(), waiting[0]);
    EXPECT_EQ(lists.NextToSend(), nullptr);
    lists.Sent(*waiting[0], 200);
    lists.RemoveTaskBySequence(101);  // its request expired unanswered
    auto asked =
        Task(Call("FXORDERINFODETAIL", 31, {"1000000001", "0"}, "注文番号", "$A$2", "$B$1"));
    EXPECT_EQ(lists.JoinPendingTask(asked), nullptr);
    // A request that could not be sent leaves nothing behind.
    CApiRequestTask* failed = lists.NextToSend();
    ASSERT_EQ(failed, waiting[1]);
    lists.SendFailed(*failed);
    EXPECT_EQ(lists.Requests().size(), 24u);

    // The cell list is bounded too; a dead task (no sheet) is swept by the next walk.
    bool changed = false;
    EXPECT_NE(
        lists.NoteCell(CApiRequestTask(Call("FXORDERINFO", 22, {}, "a", "$A$1", "$B$1")), &changed),
        nullptr);
    EXPECT_TRUE(changed);
    CApiRequestTask* second =
        lists.NoteCell(CApiRequestTask(Call("FXORDERINFO", 22, {}, "a", "$A$2", "$B$1")), nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(
        lists.NoteCell(CApiRequestTask(Call("FXORDERINFO", 22, {}, "a", "$A$3", "$B$1")), nullptr),
        nullptr);
    EXPECT_EQ(
        lists.NoteCell(CApiRequestTask(Call("FXORDERINFO", 22, {}, "a", "$A$1", "$C$1")), &changed),
        lists.Cells()[0].get());
    EXPECT_FALSE(changed);
    EXPECT_EQ(lists.Cells()[0]->displayAddress, "$C$1");
    second->sheetRef.clear();
    EXPECT_NE(
        lists.NoteCell(CApiRequestTask(Call("FXORDERINFO", 22, {}, "a", "$A$3", "$B$1")), nullptr),
        nullptr);
    EXPECT_EQ(lists.Cells().size(), 2u);
}

// The host's side of the column writes: sheets of cells by address, the active sheets, and a
// record of every block read and written.
class FakeSheets : public IColumnHost {
public:
    std::map<std::string, std::map<int, CellValue>> cells;  // "[book]sheet!B" -> row -> value
    std::vector<std::string> inactive;
    std::vector<std::string> writes;
    int reads = 0;

    static std::pair<std::string, int> Split(const std::string& address) {
        const std::size_t second = address.find('$', 1);
        return {address.substr(1, second - 1), std::stoi(address.substr(second + 1))};
    }
    std::optional<std::vector<CellValue>> ReadColumn(const std::string& sheetRef,
                                                     const std::string& address, std::size_t rows,
                                                     bool activeOnly) override {
        if (activeOnly && std::find(inactive.begin(), inactive.end(), sheetRef) != inactive.end()) {
            return std::nullopt;
        }
        ++reads;
        const auto [column, row] = Split(address);
        std::vector<CellValue> values;
        for (std::size_t i = 0; i < rows; ++i) {
            values.push_back(cells[sheetRef + "!" + column][row + static_cast<int>(i)]);
        }
        return values;
    }
    void WriteColumn(const std::string& sheetRef, const std::string& address,
                     std::vector<CellValue> values, std::size_t fromRow) override {
        writes.push_back(sheetRef + address);
        spans.push_back({fromRow, values.size()});
        const auto [column, row] = Split(address);
        for (std::size_t i = 0; i < values.size(); ++i) {
            cells[sheetRef + "!" + column][row + static_cast<int>(fromRow + i)] = values[i];
        }
    }
    // Each write's first row below the address and its number of rows.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::vector<std::string> Column(const std::string& at, int from, int to) {
        std::vector<std::string> texts;
        for (int row = from; row <= to; ++row) {
            const CellValue& value = cells[at][row];
            texts.push_back(value.kind == CellValue::Kind::Number ? "#" + value.asText()
                                                                  : value.asText());
        }
        return texts;
    }
};

class ResultTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        master.SetProgramFolder(KX_RESOURCES_DIR);
        master.ReloadMasterFiles();
        auto loaded = LoadDataDictionary(std::string(KX_RESOURCES_DIR) + "/RSS/DataDictionary.dat");
        ASSERT_TRUE(loaded);
        dictionary = *loaded;
    }
    static _tag_OrderInfo Order(const std::string& id, const std::string& pair,
                                const std::string& side, const std::string& newClose,
                                const std::string& fifo, const std::string& price) {
        _tag_OrderInfo row{};
        Put(row.cOrderId, id);
        Put(row.orderStatusType, "0");
        Put(row.compositeType, "0");
        Put(row.currencyPair, pair);
        Put(row.buySellType, side);
        Put(row.isCloseOrder, newClose);
        Put(row.isFifo, fifo);
        Put(row.orderPrice, price);
        Put(row.orderType, "0");
        return row;
    }
    static TableRows Rows(const std::vector<_tag_OrderInfo>& orders) {
        return {22,
                std::as_bytes(std::span(orders)).size() == 0
                    ? std::span<const unsigned char>()
                    : std::span(reinterpret_cast<const unsigned char*>(orders.data()),
                                orders.size() * sizeof(_tag_OrderInfo)),
                sizeof(_tag_OrderInfo)};
    }
    // One FXORDERINFO cell: its cell task noted and its request task written from the rows.
    std::size_t Show(const std::vector<_tag_OrderInfo>& orders, std::vector<std::string> args,
                     const std::string& item, const std::string& caller, const std::string& display,
                     bool activeOnly = true) {
        const TableCall call = Call("FXORDERINFO", 22, std::move(args), item, caller, display);
        lists.NoteCell(CApiRequestTask(call), nullptr);
        CApiRequestTask task(call);
        return WriteTable(sheets, task, lists, Rows(orders), dictionary, master, activeOnly);
    }

    CMasterManager master;
    DataDictionary dictionary;
    TaskLists lists;
    FakeSheets sheets;
};

TEST_F(ResultTablesTest, OrderColumnsFilterTerminateAndBlankTheOldRows) {
    const std::vector<_tag_OrderInfo> orders = {
        Order("1000000001", "USD/JPY", "3", "0", "0", "150.123"),
        Order("1000000002", "EUR/JPY", "1", "1", "0", "160.5"),
        Order("1000000003", "USD/JPY", "1", "1", "1",
              "149.9"),  // byte 277 '1': NewClose not applied
        Order("1000000004", "usd/jpy", "1", "0", "0", "150"),
    };
    const std::string col = "[Book1]Sheet1!B";
    // All rows; order numbers keep their leading digits as text (display type 3).
    EXPECT_EQ(Show(orders, {"", "", "", ""}, "OrderNum", "$A$1", "$B$2"), 1u);
    EXPECT_EQ(sheets.Column(col, 2, 6),
              (std::vector<std::string>{"1000000001", "1000000002", "1000000003", "1000000004",
                                        "***END***"}));
    // Symbol ignoring case, side; NewClose "0" only for rows whose byte 277 is '0'.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> ids;
    } cases[] = {
        {{"USD/JPY", "", "", ""}, {"1000000001", "1000000003", "1000000004"}},
        {{"", "", "", "1"}, {"1000000002", "1000000003", "1000000004"}},
        {{"", "", "0", ""}, {"1000000001", "1000000003", "1000000004"}},
        {{"", "1000000002", "", ""}, {"1000000002"}},
        {{"GBP/JPY", "", "", ""}, {}},
    };
    for (Case& c : cases) {
        std::vector<_tag_OrderInfo> kept;
        const TableRows rows = Rows(orders);
        std::vector<std::string> ids;
        const DataDictionaryItem* item = FindDictionaryItem(dictionary, "OrderNum", 22);
        ASSERT_NE(item, nullptr);
        for (const CellValue& value : BuildColumn(rows, c.args, *item, master, 0)) {
            ids.push_back(value.asText());
        }
        c.ids.push_back("***END***");
        EXPECT_EQ(ids, c.ids) << c.args[0] << c.args[1] << c.args[2] << c.args[3];
    }

    // Prices are numbers; a broker text starting with "=" stays a text, never a formula.
    Show(orders, {"", "", "", ""}, "OrderPrice", "$A$2", "$C$2");
    EXPECT_EQ(sheets.Column("[Book1]Sheet1!C", 2, 6),
              (std::vector<std::string>{"#150.123", "#160.5", "#149.9", "#150", "***END***"}));
    std::vector<_tag_OrderInfo> typed = orders;
    Put(typed[0].expiryText, "=HYPERLINK(\"x\")");
    Show(typed, {"", "", "", ""}, "Expiry", "$A$6", "$H$2");
    const CellValue& expiry = sheets.cells["[Book1]Sheet1!H"][2];
    EXPECT_EQ(expiry.kind, CellValue::Kind::Text);
    EXPECT_EQ(expiry.text, "=HYPERLINK(\"x\")");

    // The same cell with a shorter table: the rows below the new terminator are blanked.
    EXPECT_EQ(Show(orders, {"EUR/JPY", "", "", ""}, "OrderNum", "$A$1", "$B$2"), 1u);
    EXPECT_EQ(sheets.Column(col, 2, 7),
              (std::vector<std::string>{"1000000002", "***END***", "", "", "", ""}));
    // Unchanged data: read, nothing written.
    const std::size_t writes = sheets.writes.size();
    EXPECT_EQ(Show(orders, {"EUR/JPY", "", "", ""}, "OrderNum", "$A$1", "$B$2"), 0u);
    EXPECT_EQ(sheets.writes.size(), writes);
    // One order's price changed: only its row is written, the rows above and below stay.
    Show(orders, {"", "", "", ""}, "OrderPrice", "$A$7", "$J$2");
    std::vector<_tag_OrderInfo> moved = orders;
    Put(moved[2].orderPrice, "149.95");
    EXPECT_EQ(Show(moved, {"", "", "", ""}, "OrderPrice", "$A$7", "$J$2"), 1u);
    EXPECT_EQ(sheets.spans.back(), (std::pair<std::size_t, std::size_t>{2, 1}));
    EXPECT_EQ(sheets.Column("[Book1]Sheet1!J", 2, 6),
              (std::vector<std::string>{"#150.123", "#160.5", "#149.95", "#150", "***END***"}));
    // An empty list: "***END***" first.
    EXPECT_EQ(Show({}, {"", "", "", ""}, "OrderNum", "$A$3", "$D$2"), 1u);
    EXPECT_EQ(sheets.Column("[Book1]Sheet1!D", 2, 2), (std::vector<std::string>{"***END***"}));
    // A sheet that is not active gets nothing with the flag, everything without it.
    sheets.inactive = {"[Book1]Sheet1"};
    EXPECT_EQ(Show(orders, {"", "", "", ""}, "OrderNum", "$A$4", "$E$2"), 0u);
    EXPECT_EQ(Show(orders, {"", "", "", ""}, "OrderNum", "$A$4", "$E$2", false), 1u);
    // An item the dictionary does not have: nothing written, named.
    CApiRequestTask task(Call("FXORDERINFO", 22, {"", "", "", ""}, "NoSuchItem", "$A$5", "$F$2"));
    std::vector<std::string> unknown;
    EXPECT_EQ(WriteTable(sheets, task, lists, Rows(orders), dictionary, master, false, &unknown),
              0u);
    EXPECT_EQ(unknown, std::vector<std::string>{"FXORDERINFO NoSuchItem"});
}

TEST_F(ResultTablesTest, OneAnswerWritesTheTaskAndItsChildren) {
    const std::vector<_tag_OrderInfo> orders = {
        Order("1000000001", "USD/JPY", "3", "0", "0", "150.123")};
    const TableCall first = Call("FXORDERINFO", 22, {"", "", "", ""}, "OrderNum", "$A$1", "$B$1");
    const TableCall second = Call("FXORDERINFO", 22, {"", "", "", ""}, "Symbol", "$A$2", "$C$1");
    lists.NoteCell(CApiRequestTask(first), nullptr);
    lists.NoteCell(CApiRequestTask(second), nullptr);
    auto task = Task(first);
    ASSERT_TRUE(lists.AddCachedTask(std::move(task)));
    auto child = Task(second);
    CApiRequestTask* pending = lists.JoinPendingTask(child);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(WriteTable(sheets, *pending, lists, Rows(orders), dictionary, master, true), 2u);
    EXPECT_EQ(sheets.Column("[Book1]Sheet1!C", 1, 2),
              (std::vector<std::string>{"USD/JPY", "***END***"}));
    EXPECT_EQ(lists.Cells()[1]->rowsWritten, 2u);
}

TEST_F(ResultTablesTest, DisplayTypesAndSpecialItems) {
    // Display types 0 to 7 as values: (type, dash, field) -> cell.
    struct Case {
        int32_t type;
        int32_t dash;
        const char* name;
        const char* field;
        const char* cell;  // "#": a number
    } cases[] = {
        {0, 0, "x", "", ""},
        {0, 1, "x", "", "-"},
        {0, 0, "x", "01/02", "01/02"},
        {1, 1, "x", "0.000", "-"},
        {1, 0, "x", "0.000", "#0"},
        {2, 0, "x", "-1100", "#-1100"},
        {2, 0, "x", "1e5", "1e5"},  // not a plain decimal
        {3, 0, "x", "0012", "0012"},
        {4, 1, "x", "", "-"},
        {5, 0, "x", "12.5", "12.5"},
        {6, 0, "売買", "3", "買"},
        {6, 0, "決済相手売買", "1", "売"},
        {6, 0, "売買", "9", "-"},
        {7, 0, "x", "USD", "USD[JPY]"},
        {7, 1, "x", "", "-"},
        {8, 0, "x", "abc", ""},
    };
    for (const Case& c : cases) {
        // A row of two 8-byte fields: the item's, and the one behind it.
        unsigned char row[16] = {};
        std::memcpy(row, c.field, std::strlen(c.field));
        std::memcpy(row + 8, "JPY", 3);
        DataDictionaryItem item;
        item.kind = 23;
        item.name = c.name;
        item.displayType = c.type;
        item.dashWhenEmpty = c.dash;
        item.length = 8;
        const CellValue value = TableCellValue(FormatField(row, sizeof row, item, master), c.type);
        const std::string shown =
            value.kind == CellValue::Kind::Number ? "#" + value.asText() : value.asText();
        EXPECT_EQ(shown, c.cell) << c.type << " " << c.field;
        EXPECT_NE(value.kind, CellValue::Kind::Error);
    }

    // The order rows' special items.
    std::vector<_tag_OrderInfo> orders(5);
    for (auto& order : orders) {
        Put(order.orderStatusType, "0");
        Put(order.orderType, "0");
    }
    Put(orders[0].trailStatusType, "2");  // trailing
    Put(orders[1].orderStatusType, "2");
    Put(orders[1].cancelReasonType, "2");  // expired
    Put(orders[2].orderStatusType, "3");
    Put(orders[0].trailType, "1");
    Put(orders[1].specialExecutionOrderType, "1");
    Put(orders[2].specialExecutionOrderType, "2");
    Put(orders[3].compositeType, "3");
    Put(orders[3].orderType, "2");
    Put(orders[4].specialExecutionOrderType, "1");
    Put(orders[4].orderType, "2");
    const auto column = [&](const char* name) {
        std::vector<std::string> texts;
        const DataDictionaryItem* item = FindDictionaryItem(dictionary, name, 22);
        EXPECT_NE(item, nullptr) << name;
        for (const CellValue& value : BuildColumn(Rows(orders), {}, *item, master, 0)) {
            texts.push_back(value.asText());
        }
        return texts;
    };
    EXPECT_EQ(column("注文状況"), (std::vector<std::string>{"トレール中", "失効", "約定", "注文中",
                                                            "注文中", "***END***"}));
    EXPECT_EQ(column("注文手法"),
              (std::vector<std::string>{"トレール", "-", "建玉整理", "OCO", "-", "***END***"}));
    EXPECT_EQ(column("執行条件"),
              (std::vector<std::string>{"指値", "-", "-", "成行", "-", "***END***"}));
}

TEST_F(ResultTablesTest, SpecialItemsOfDetailAndRelayRows) {
    // Order detail rows of 181 bytes: status at 41, trail status 168, cancel reason 176, trail
    // 171, special execution 174, composite type 44; of 224 bytes: status 106, cancel reason 213.
    const auto put = [](std::vector<unsigned char>& rows, std::size_t row, std::size_t size,
                        std::size_t at, const char* text) {
        std::memcpy(rows.data() + row * size + at, text, std::strlen(text));
    };
    std::vector<unsigned char> detail(3 * 181);
    put(detail, 0, 181, 41, "0");
    put(detail, 0, 181, 168, "2");
    put(detail, 0, 181, 44, "1");
    put(detail, 1, 181, 41, "2");
    put(detail, 1, 181, 176, "3");
    put(detail, 1, 181, 174, "2");
    put(detail, 2, 181, 41, "3");
    put(detail, 2, 181, 171, "1");
    const TableRows details{31, detail, 181};
    std::vector<unsigned char> history(2 * 224);
    put(history, 0, 224, 106, "2");
    put(history, 0, 224, 213, "4");
    put(history, 1, 224, 106, "1");
    const TableRows histories{31, history, 224};
    std::vector<unsigned char> relay(2 * 351);
    put(relay, 0, 351, 294, "1");
    put(relay, 1, 351, 14, "3");
    const TableRows relays{30, relay, 351};
    const auto column = [&](const TableRows& rows, int32_t kind, const char* name) {
        std::vector<std::string> texts;
        const DataDictionaryItem* item = FindDictionaryItem(dictionary, name, kind);
        EXPECT_NE(item, nullptr) << name;
        for (const CellValue& value : BuildColumn(rows, {}, *item, master, 0)) {
            texts.push_back(value.asText());
        }
        return texts;
    };
    EXPECT_EQ(column(details, 31, "注文状況"),
              (std::vector<std::string>{"トレール中", "OCO約定", "約定", "***END***"}));
    EXPECT_EQ(column(details, 31, "注文手法"),
              (std::vector<std::string>{"IFD", "建玉整理", "トレール", "***END***"}));
    EXPECT_EQ(column(histories, 31, "注文状況3"),
              (std::vector<std::string>{"親注文取消", "待機中", "***END***"}));
    EXPECT_EQ(column(relays, 30, "注文手法"),
              (std::vector<std::string>{"トレール", "OCO", "***END***"}));
}

TEST_F(ResultTablesTest, ReplyRowsStayInsideTheArea) {
    // An order-history answer: the count behind the head, rows of 292 bytes behind it.
    std::vector<unsigned char> reply(KX_RSS_REPLY_ROWS_OFFSET + 3 * 292 + 10);
    std::memcpy(reply.data(), "OK", 3);
    std::memcpy(reply.data() + KX_RSS_REPLY_DATA_OFFSET, "0003", 4);
    for (int i = 0; i < 3; ++i) {
        RssOrderHistoryRow row{};
        Put(row.cOrderId, "H" + std::to_string(i));
        Put(row.isCloseOrder, i == 1 ? "1" : "0");
        Put(row.isFifo, i == 2 ? "1" : "0");  // byte 290: NewClose not applied to this row
        std::memcpy(reply.data() + KX_RSS_REPLY_ROWS_OFFSET + i * 292, &row, 292);
    }
    const std::optional<TableRows> rows = ReplyTableRows(reply, 24, 292);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->count(), 3u);
    EXPECT_EQ(CountKeptRows(*rows, {"", "", "0", "", "", ""}), 2u);  // H0, and H2 (byte 290)
    EXPECT_EQ(CountKeptRows(*rows, {"", "", "1", "", "", ""}), 2u);  // H1, H2

    for (const char* count : {"0004", "99x9", "9999"}) {
        std::memcpy(reply.data() + KX_RSS_REPLY_DATA_OFFSET, count, 4);
        EXPECT_FALSE(ReplyTableRows(reply, 24, 292)) << count;
    }
    std::memcpy(reply.data() + KX_RSS_REPLY_DATA_OFFSET, "0000", 4);
    ASSERT_TRUE(ReplyTableRows(reply, 24, 292));
    EXPECT_EQ(ReplyTableRows(reply, 24, 292)->count(), 0u);
    EXPECT_EQ(TableRowSize(31, "3"), 224u);
    EXPECT_FALSE(TableRowSize(31, "4"));
}

TEST_F(ResultTablesTest, AShortTextReadBackForAFieldWithItsNeighbourComparesAsItStands) {
    // The quote-currency item (display type 7) reads back "USD" where the user typed it: it is
    // compared as it stands and the column is written again.
    _tag_PositionInfo position{};
    Put(position.currencyPair, "EUR/USD");
    Put(position.quoteCurrency, "USD");
    Put(position.conversionPrice, "150.5");
    const TableRows rows{23, std::span(reinterpret_cast<const unsigned char*>(&position), 230),
                         230};
    const TableCall call = Call("FXPOSITIONINFO", 23, {"", ""}, "QuoteCurrency", "$A$1", "$B$1");
    sheets.cells["[Book1]Sheet1!B"][1] = CellValue::Text("USD");
    CApiRequestTask task(call);
    EXPECT_EQ(WriteTable(sheets, task, lists, rows, dictionary, master, true), 1u);
    EXPECT_EQ(sheets.Column("[Book1]Sheet1!B", 1, 2),
              (std::vector<std::string>{"USD[150.5]", "***END***"}));
}

}  // namespace result_tables_test

namespace result_tables_test {

// A price column read back as the numbers Calc keeps (110.5 where the table has 110.500 for a
// three-decimal pair) is the same column and is not written again; a price typed over as text
// is not, and the column is written.
TEST_F(ResultTablesTest, APriceReadBackAsItsNumberIsTheSamePrice) {
    const std::vector<_tag_OrderInfo> orders = {
        Order("1000000001", "USD/JPY", "3", "0", "0", "110.500")};
    const std::string col = "[Book1]Sheet1!C";
    sheets.cells[col][2] = CellValue::Number(110.5);
    sheets.cells[col][3] = CellValue::Text("***END***");
    EXPECT_EQ(Show(orders, {"", "", "", ""}, "OrderPrice", "$A$1", "$C$2"), 0u);
    sheets.cells[col][2] = CellValue::Text("110.500");
    EXPECT_EQ(Show(orders, {"", "", "", ""}, "OrderPrice", "$A$1", "$C$2"), 1u);
    EXPECT_EQ(sheets.Column(col, 2, 3), (std::vector<std::string>{"#110.5", "***END***"}));
}

}  // namespace result_tables_test
