// The execution history against the simulated broker: the request its controls make, the pages
// of long results, how rows show the reply's executions, a refused date range, searches that
// overlap, the export of the shown list, and the pair's double-click.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "ExecutionHistoryRows.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/workbook/WorkbookOpener.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3006Form.h"
#include "kxtest/BridgeTimeout.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"
#include "kxtest/WorkbookReadBack.h"
#include "platform/ui/Menu.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"

namespace {

constexpr const char* kExecutionHistoryPath = "reference/GetExecutionList";

class ExecutionHistoryTest : public kxtest::ScreenOnBrokerTest {
protected:
    void SetUp() override {
        kxtest::ScreenOnBrokerTest::SetUp();
        MasterManager()->LoadUserCurrency();  // the product combo's entries, as after a login
    }
    void TearDown() override {
        SetWorkbookOpener({});
        kxtest::ScreenOnBrokerTest::TearDown();
    }
    // Opens the screen and waits until its first search has been answered and shown.
    Scr3006Form& OpenAndWait() {
        Scr3006Form* form = Open<Scr3006Form>();
        frame_.resize(940, 420);
        form->resize(940, 420);
        frame_.show();
        EXPECT_TRUE(WaitForRequests(kExecutionHistoryPath, 1));
        Settle();
        return *form;
    }
    Scr3006Form& Form() const { return *static_cast<Scr3006Form*>(form_.get()); }
    void AddExecutions(int count, const char* product = "USD/JPY") {
        std::string failure;
        broker_->Admin("bulk",
                       std::string(R"({"loginId": "tr01", "kind": "executions", "count": )") +
                           std::to_string(count) + R"(, "product": ")" + product + R"("})",
                       &failure);
        ASSERT_EQ("", failure);
    }
    // Clicks the search button as a person does and waits for count more requests and their end.
    void ClickSearch(size_t more) {
        const size_t before = Count(kExecutionHistoryPath);
        kxtest::MouseClick(Form().SearchButton(), Form().SearchButton()->rect().center());
        ASSERT_TRUE(WaitForRequests(kExecutionHistoryPath, before + more));
        Settle(500);
    }
    // Picks the combo box entry with the keyboard, as a person does.
    static void Pick(QComboBox* combo, int index) {
        combo->setFocus();
        kxtest::KeyClick(combo, Qt::Key_Down);  // an unselected box takes its first entry
        for (int i = combo->count(); i > 0; --i)
            kxtest::KeyClick(combo, Qt::Key_Up);
        for (int i = 0; i < index; ++i)
            kxtest::KeyClick(combo, Qt::Key_Down);
        ASSERT_EQ(index, combo->currentIndex());
    }
    std::string Cell(uint32_t row, uint32_t col) const {
        return Form().ListGrid()->GetCellValue(row, col);
    }
    // Scripted answers to the next requests of the path, one per body, in order.
    void Answer(const std::vector<std::string>& bodies) {
        std::string replies;
        for (const std::string& body : bodies)
            replies += (replies.empty() ? "" : ",") + std::string(R"({"status":"OK","body":)") +
                       body + "}";
        Script(std::string(R"({"replies":{")") + kExecutionHistoryPath + R"(":[)" + replies +
               "]}}");
    }
    void Answer(const std::string& body) { Answer(std::vector<std::string>{body}); }
    // Picks the product combo's entry of the pair with the keyboard.
    void PickPair(const std::string& pair) {
        const int index = Form().ProductCombo()->findData(QString::fromStdString(pair));
        ASSERT_GT(index, 0) << pair;
        Pick(Form().ProductCombo(), index);
        ASSERT_EQ(pair, Form().SelectedPair());
    }
    // A filter field the request leaves out (the wire sends an absent field empty).
    static bool Unfiltered(const QJsonObject& body, const char* field) {
        return body[field].toString().isEmpty();
    }
};

TEST_F(ExecutionHistoryTest, BlankCombosSendNoFiltersAndChosenOnesSendTheirCodes) {
    Scr3006Form& form = OpenAndWait();
    std::vector<QJsonObject> sent = Bodies(kExecutionHistoryPath);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("0", sent[0]["pageNo"].toString().toStdString());
    EXPECT_EQ("1000", sent[0]["pageSize"].toString().toStdString());
    EXPECT_EQ(FrontDate(), sent[0]["fromExecutionYmdDate"].toString().toStdString());
    EXPECT_EQ(FrontDate(), sent[0]["toExecutionYmdDate"].toString().toStdString());
    for (const char* field : {"productId", "isCloseOrder", "buySellType"})
        EXPECT_TRUE(Unfiltered(sent[0], field)) << field;
    EXPECT_EQ(Scr3006Form::kInitialRows, form.ListGrid()->GetBodyRows())
        << "no executions: the grid's empty rows";
    EXPECT_EQ("0", form.TotalsGrid()->GetCellValue(0, 1));

    Pick(form.ProductCombo(), 1);
    Pick(form.NewSettleCombo(), 1);  // 決済
    Pick(form.SideCombo(), 1);       // 買
    ASSERT_NO_FATAL_FAILURE(ClickSearch(1));
    sent = Bodies(kExecutionHistoryPath);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("SPOT_" + form.SelectedPair(), sent[1]["productId"].toString().toStdString());
    EXPECT_FALSE(form.SelectedPair().empty());
    EXPECT_EQ("1", sent[1]["isCloseOrder"].toString().toStdString());
    EXPECT_EQ("3", sent[1]["buySellType"].toString().toStdString());

    Pick(form.ProductCombo(), 0);
    Pick(form.NewSettleCombo(), 0);
    Pick(form.SideCombo(), 0);
    ASSERT_NO_FATAL_FAILURE(ClickSearch(1));
    sent = Bodies(kExecutionHistoryPath);
    for (const char* field : {"productId", "isCloseOrder", "buySellType"})
        EXPECT_TRUE(Unfiltered(sent[2], field)) << field << " after the blank entry was picked";
}

TEST_F(ExecutionHistoryTest, AThousandExecutionsComeInOnePageAndOneMoreInTwo) {
    ASSERT_NO_FATAL_FAILURE(AddExecutions(1000));
    Scr3006Form& form = OpenAndWait();
    EXPECT_EQ(1u, Count(kExecutionHistoryPath));
    EXPECT_EQ(1000u, form.Records().size());
    EXPECT_EQ(1000, form.ListGrid()->GetDataCount(0));

    ASSERT_NO_FATAL_FAILURE(AddExecutions(1));
    ASSERT_NO_FATAL_FAILURE(ClickSearch(2));
    const std::vector<QJsonObject> sent = Bodies(kExecutionHistoryPath);
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ("0", sent[1]["pageNo"].toString().toStdString());
    EXPECT_EQ("1", sent[2]["pageNo"].toString().toStdString());
    EXPECT_EQ(1001u, form.Records().size());
    EXPECT_EQ(1001, form.ListGrid()->GetDataCount(0));
}

TEST_F(ExecutionHistoryTest, TheLastPagesTotalsAreShown) {
    Answer(std::vector<std::string>{
        R"({"pageSize":"2","pageNo":"0","totalCount":"3","settlePlSummary":"111",
                "swapPlSummary":"1","commissionAmountSummary":"1","executionList":[]})",
        R"({"pageSize":"2","pageNo":"1","totalCount":"3","settlePlSummary":"-2500",
                "swapPlSummary":"30","commissionAmountSummary":"0","executionList":[]})"});
    Scr3006Form& form = OpenAndWait();
    ASSERT_TRUE(WaitForRequests(kExecutionHistoryPath, 2));
    Settle();
    EXPECT_EQ("-2500", form.TotalsGrid()->GetCellValue(0, 1));
    EXPECT_EQ("30", form.TotalsGrid()->GetCellValue(0, 3));
    EXPECT_EQ("0", form.TotalsGrid()->GetCellValue(0, 5));
}

TEST_F(ExecutionHistoryTest, RowsShowCurrenciesProfitsAndConditionsAsTheRulesSay) {
    Answer(R"({"pageSize":"1000","pageNo":"0","totalCount":"4","settlePlSummary":"1235",
      "swapPlSummary":"0","commissionAmountSummary":"0","executionList":[
      {"cExecutionId":"E1","cExecutionIdSubNo":"1","executionDatetime":"20261215093000",
       "currencyPair":"EUR/USD","buySellType":"3","isCloseOrder":"0","executionAmount":"10000",
       "orderType":"2","specialExecutionType":"0","executionPrice":"1.10005",
       "contractPrice":"0","plConversionPrice":"155.1234","baseSettlePl":"0","baseSwapPl":"0",
       "commissionAmount":"0"},
      {"cExecutionId":"E2","cExecutionIdSubNo":"1","executionDatetime":"20261215093100",
       "currencyPair":"USD/JPY","buySellType":"1","isCloseOrder":"1","executionAmount":"10000",
       "orderType":"0","specialExecutionType":"0","executionPrice":"150.5",
       "contractPrice":"150.5","plConversionPrice":"0","baseSettlePl":"0","baseSwapPl":"0",
       "commissionAmount":"0"},
      {"cExecutionId":"E3","cExecutionIdSubNo":"1","executionDatetime":"20261215093200",
       "currencyPair":"USD/JPY","buySellType":"1","isCloseOrder":"1","executionAmount":"20000",
       "orderType":"2","specialExecutionType":"5","executionPrice":"150.6",
       "contractPrice":"150.5","plConversionPrice":"0","baseSettlePl":"1234.6","baseSwapPl":"-12",
       "commissionAmount":"0"}]})");
    OpenAndWait();
    // A pair quoted in another currency: its currency and the conversion rate; a new
    // execution's zero profit is "-".
    EXPECT_EQ("E1", Cell(0, 0));
    EXPECT_EQ("2026/12/15 09:30:00", Cell(0, 1));
    EXPECT_EQ("EUR/USD", Cell(0, 4));
    EXPECT_EQ("買", Cell(0, 5));
    EXPECT_EQ("新規", Cell(0, 6));
    EXPECT_EQ("1", Cell(0, 7));
    EXPECT_EQ("-", Cell(0, 10)) << "no contract price";
    EXPECT_EQ("USD[155.123]", Cell(0, 11));
    EXPECT_EQ("-", Cell(0, 12));
    EXPECT_EQ("-", Cell(0, 13));
    // A yen pair has no settlement currency; a settlement's zero profit is "0".
    EXPECT_EQ("-", Cell(1, 11));
    EXPECT_EQ("0", Cell(1, 12));
    EXPECT_EQ("150.500", Cell(1, 9));
    // A position tidy-up, its profit rounded to whole yen.
    EXPECT_EQ("建玉整理", Cell(2, 8));
    EXPECT_EQ("1235", Cell(2, 12));
    EXPECT_EQ("-12", Cell(2, 13));
    EXPECT_EQ("2", Cell(2, 7));
    EXPECT_EQ("", Cell(0, 2)) << "the hidden method column is never written";
}

TEST_F(ExecutionHistoryTest, AFromDateAfterToIsRefusedWithoutARequest) {
    Scr3006Form& form = OpenAndWait();
    form.FromPicker()->setFocus();
    kxtest::KeyClick(form.FromPicker(), Qt::Key_Up);  // the year: one year after "To"
    const size_t before = Count(kExecutionHistoryPath);
    kxtest::MouseClick(form.SearchButton(), form.SearchButton()->rect().center());
    Settle();
    EXPECT_EQ(before, Count(kExecutionHistoryPath));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(MasterManager()->GetErrorMessage("0016"), Boxes()[0]);
}

// Guards: the next page was once asked for with the fields the reply carried, which the gateway
// does not send back, so the second page of a one-pair search listed every pair.
TEST_F(ExecutionHistoryTest, TheNextPageAsksForWhatTheFirstAskedFor) {
    ASSERT_NO_FATAL_FAILURE(AddExecutions(1001, "USD/JPY"));
    ASSERT_NO_FATAL_FAILURE(AddExecutions(5, "EUR/JPY"));
    Scr3006Form& form = OpenAndWait();
    ASSERT_TRUE(WaitForRequests(kExecutionHistoryPath, 2));
    Settle(500);
    ASSERT_NO_FATAL_FAILURE(PickPair("USD/JPY"));
    Pick(form.SideCombo(), 1);
    ASSERT_NO_FATAL_FAILURE(ClickSearch(2));
    const std::vector<QJsonObject> sent = Bodies(kExecutionHistoryPath);
    ASSERT_EQ(4u, sent.size());
    for (const char* field : {"productId", "buySellType", "fromExecutionYmdDate"}) {
        EXPECT_EQ(sent[2][field], sent[3][field]) << field;
    }
    EXPECT_EQ("SPOT_USD/JPY", sent[3]["productId"].toString().toStdString());
    EXPECT_EQ("1", sent[3]["pageNo"].toString().toStdString());
    EXPECT_EQ(1001u, form.Records().size());
}

// Guards: a search that got no reply showed the error table's "サーバからの応答がありません。"
// instead of the list's own text, and a paging that made no progress (the broker's replies with
// "0" as every page number) asked for page 1 for ever.
TEST_F(ExecutionHistoryTest, NoReplyOrAPagingWithoutProgressEndsWithTheListsText) {
    ASSERT_NO_FATAL_FAILURE(AddExecutions(1001, "USD/JPY"));
    struct Case {
        const char* entry;  // the gateway script's entry for every execution-list request
        std::size_t requests;
        bool slow;
    };
    const Case cases[] = {
        {R"({"simulate": true, "edit": {"pageNo": "0"}})", 2, false},
        {R"({"simulate": true, "delay_ms": 4000})", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        if (c.slow) {
            // The agent gives up on a request after 60 units: 2.4 seconds at 40 ms a unit.
            ASSERT_TRUE(kxtest::SetBridgeTimeoutUnit(std::chrono::milliseconds(40)));
        }
        Script(std::string(R"({"replies":{")") + kExecutionHistoryPath + R"(":[)" + c.entry +
               "]}}");
        const std::size_t before = Count(kExecutionHistoryPath);
        const std::size_t boxes = Boxes().size();
        Scr3006Form* form = Open<Scr3006Form>();
        frame_.show();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return Boxes().size() > boxes; }, 15000))
            << "requests: " << Count(kExecutionHistoryPath) - before;
        Settle(1500);  // room for a request that should not go
        EXPECT_EQ(c.requests, Count(kExecutionHistoryPath) - before);
        ASSERT_EQ(boxes + 1, Boxes().size());
        EXPECT_EQ("最新の情報を取得できませんでした。", Boxes().back());
        EXPECT_TRUE(form->Records().empty());
        Close();
        frame_.hide();
    }
}

// Guards: a search started while an older one was still paging got the older one's pages mixed
// into its list.
TEST_F(ExecutionHistoryTest, ANewSearchDropsTheOlderOneStillPaging) {
    ASSERT_NO_FATAL_FAILURE(AddExecutions(2500, "USD/JPY"));
    ASSERT_NO_FATAL_FAILURE(AddExecutions(3, "EUR/JPY"));
    Scr3006Form& form = OpenAndWait();  // the opening search pages through 2,503
    ASSERT_NO_FATAL_FAILURE(PickPair("EUR/JPY"));
    kxtest::MouseClick(form.SearchButton(), form.SearchButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form.Records().size() == 3u; }, 15000));
    Settle(1500);
    ASSERT_EQ(3u, form.Records().size());
    for (const CYakuJyoHistoryInfo& record : form.Records())
        EXPECT_EQ("EUR/JPY", record.currencyPair);
    EXPECT_EQ(3, form.ListGrid()->GetDataCount(0));
}

// The export as a spreadsheet shows it: every column the list shows (the hidden, never filled
// 注文手法 is left out), each two-line header whole (wrapped, its row two lines tall), amounts
// and prices as numbers with the list's decimals, and the searched period beside the title.
TEST_F(ExecutionHistoryTest, TheExportHoldsTheShownListAsNumbersUnderWholeHeaders) {
    std::vector<std::string> opened;
    SetWorkbookOpener([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    Answer(R"({"pageSize":"1000","pageNo":"0","totalCount":"2","settlePlSummary":"0",
      "swapPlSummary":"0","commissionAmountSummary":"0","executionList":[
      {"cExecutionId":"0012","executionDatetime":"20261215093000","currencyPair":"USD/JPY",
       "buySellType":"1","isCloseOrder":"1","executionAmount":"1230000","orderType":"0",
       "specialExecutionType":"0","executionPrice":"150.500","contractPrice":"150.100",
       "plConversionPrice":"0","baseSettlePl":"-4000","baseSwapPl":"12","commissionAmount":"0"},
      {"cExecutionId":"0013","executionDatetime":"20261215093100","currencyPair":"USD/JPY",
       "buySellType":"3","isCloseOrder":"0","executionAmount":"10000","orderType":"2",
       "specialExecutionType":"0","executionPrice":"150.700","contractPrice":"0",
       "plConversionPrice":"0","baseSettlePl":"0","baseSwapPl":"0","commissionAmount":"0"}]})");
    Scr3006Form& form = OpenAndWait();
    const std::string from = form.FromPicker()->date().toString("yyyy/MM/dd").toStdString();
    const std::string to = form.ToPicker()->date().toString("yyyy/MM/dd").toStdString();
    kxtest::MouseClick(form.ExportButton(), form.ExportButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened.empty(); }, 10000));
    const std::string path = opened[0];
    EXPECT_EQ(0u, path.rfind(app_.path() + "/User/tr01/export/約定照会_", 0)) << path;
    const kxtest::ReadBackSheet sheet = kxtest::ReadWorkbookBack(path);
    ASSERT_EQ("", sheet.error);
    EXPECT_EQ("約定照会", sheet.at("A1").text);
    EXPECT_TRUE(sheet.at("A1").bold);
    EXPECT_EQ(std::vector<std::string>{"B1:C1"}, sheet.merged);
    EXPECT_EQ(from + "～" + to, sheet.at("B1").text);
    EXPECT_EQ(13, sheet.maxColumn);
    EXPECT_EQ(4, sheet.maxRow);
    const char* const headers[13] = {"約定成立\n番号", "約定成立\n日時", "商品",
                                     "売\n買",         "新規\n決済",     "約定\n数量",
                                     "執行\n条件",     "約定\n価格",     "決済相手\n約定価格",
                                     "決済通貨",       "為替\n差損益",   "ｽﾜｯﾌﾟ\nﾎﾟｲﾝﾄ",
                                     "手数料\n(税込)"};
    for (int c = 0; c < 13; ++c) {
        const std::string name = std::string(1, static_cast<char>('A' + c)) + "2";
        EXPECT_EQ(headers[c], sheet.at(name).text) << name;
        EXPECT_TRUE(sheet.at(name).bold) << name;
        EXPECT_TRUE(sheet.at(name).wrap) << name;
        EXPECT_EQ("center", sheet.at(name).align) << name;
        EXPECT_EQ("TBLR", sheet.at(name).border) << name;
    }
    ASSERT_EQ(1u, sheet.heights.count(2));
    EXPECT_GE(sheet.heights.at(2), 2 * 12.75) << "two lines of the default font";
    EXPECT_TRUE(sheet.hidden.empty());
    EXPECT_NEAR(16, sheet.widths.at("A"), 1);  // 90 / 5.6
    EXPECT_EQ("0012", sheet.at("A3").text) << "column A stays text";
    EXPECT_EQ("@", sheet.at("A3").format);
    EXPECT_EQ("@", sheet.at("B3").format);
    EXPECT_EQ("123", sheet.at("F3").text);
    EXPECT_TRUE(sheet.at("F3").number);
    EXPECT_EQ("#,##0", sheet.at("F3").format);
    EXPECT_EQ("-4000", sheet.at("K3").text);
    EXPECT_TRUE(sheet.at("K3").number);
    EXPECT_EQ("#,##0", sheet.at("K3").format);
    EXPECT_EQ("-", sheet.at("K4").text);
    EXPECT_EQ("center", sheet.at("C3").align);
    // The prices as the list shows them: numbers with the pair's three decimals.
    for (const char* name : {"H3", "I3", "H4"}) {
        EXPECT_TRUE(sheet.at(name).number) << name;
        EXPECT_EQ("#,##0.000", sheet.at(name).format) << name;
        EXPECT_EQ("right", sheet.at(name).align) << name;
    }
    EXPECT_EQ("150.5", sheet.at("H3").text);
    EXPECT_EQ("-", sheet.at("I4").text) << "no settled price stays the list's dash";

    // The grid's context-menu entry exports the same way.
    opened.clear();
    Settle(1100);  // a new second for a new file name
    platform::ui::ScriptedPopupMenuRunner menus;
    platform::ui::ScopedPopupMenuRunner useMenus(menus);
    menus.chooseNext(kGridMenuExcelUse);
    CKXGrid& grid = *form.ListGrid();
    const platform::grid::Rect cell = grid.cellRect(grid.GetHeaderRows(), 5);
    kxtest::MouseClick(grid.viewport(),
                       QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2),
                       Qt::RightButton);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened.empty(); }, 10000));
    ASSERT_EQ(1u, menus.shown().size());
    EXPECT_NE(menus.shown()[0].items.end(),
              std::find(menus.shown()[0].items.begin(), menus.shown()[0].items.end(),
                        "Excelへエクスポート"));
    EXPECT_NE(path, opened[0]);
}

// Every exported cell of the broker's executions holds what the grid shows in its row and
// column: a text as it stands, a number as the grid's figure without its separators.
TEST_F(ExecutionHistoryTest, EveryExportedCellHoldsTheGridsValue) {
    std::vector<std::string> opened;
    SetWorkbookOpener([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(AddExecutions(6, "USD/JPY"));
    ASSERT_NO_FATAL_FAILURE(AddExecutions(4, "EUR/USD"));
    Scr3006Form& form = OpenAndWait();
    CKXGrid& grid = *form.ListGrid();
    const int rows = grid.GetDataCount(0);
    ASSERT_EQ(10, rows);
    kxtest::MouseClick(form.ExportButton(), form.ExportButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened.empty(); }, 10000));
    // With KX_RENDER_DIR set, the workbook for a person to open in a spreadsheet program.
    if (const char* dir = std::getenv("KX_RENDER_DIR"))
        std::filesystem::copy_file(opened[0], std::string(dir) + "/export-3006.xlsx",
                                   std::filesystem::copy_options::overwrite_existing);
    const kxtest::ReadBackSheet sheet = kxtest::ReadWorkbookBack(opened[0]);
    ASSERT_EQ("", sheet.error);
    ASSERT_EQ(13, sheet.maxColumn);
    ASSERT_EQ(2 + rows, sheet.maxRow) << "the title, the headers, one line a record";
    const auto figure = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
        return std::strtod(text.c_str(), nullptr);
    };
    // The grid's columns in the sheet's order: all the list shows but the flag picture's.
    std::vector<uint32_t> columns;
    for (uint32_t c = 0; c < static_cast<uint32_t>(executionhistory::kColumns); ++c) {
        if (c != static_cast<uint32_t>(executionhistory::kColFlag) &&
            c != static_cast<uint32_t>(executionhistory::kColMethod))
            columns.push_back(c);
    }
    ASSERT_EQ(13u, columns.size());
    for (int r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string name =
                std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 3);
            const std::string shown = grid.GetCellValue(static_cast<uint32_t>(r), columns[c]);
            const kxtest::ReadBackCell& cell = sheet.at(name);
            if (cell.number)
                EXPECT_DOUBLE_EQ(figure(shown), figure(cell.text)) << name << " " << shown;
            else
                EXPECT_EQ(shown, cell.text) << name;
        }
    }
}

// Guards: the pair handed to the order screen was left in the link store after the open call.
TEST_F(ExecutionHistoryTest, DoubleClickingAPairOpensTheOrderScreenWithThePair) {
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(true, 2001);
    ASSERT_NO_FATAL_FAILURE(AddExecutions(1));
    Scr3006Form& form = OpenAndWait();
    CKXGrid& grid = *form.ListGrid();
    const int row = grid.GetHeaderRows();
    const platform::grid::Rect cell = grid.cellRect(row, 5);
    kxtest::MouseDoubleClick(grid.viewport(),
                             QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 5000));
    EXPECT_EQ("2001", opened_[0].screenNo);
    EXPECT_EQ("LINK_CURRENCY_INFO", opened_[0].parameter);
    EXPECT_TRUE(opened_[0].currencyItem);
    EXPECT_EQ("USD/JPY", opened_[0].pair);
    void* left = reinterpret_cast<void*>(1);
    DataLinkManager()->GetLinkDataItemPtr("LINK_CURRENCY_INFO", left);
    EXPECT_EQ(nullptr, left) << "nothing of the screen's stack is left in the link store";

    // Elsewhere, and with the setting off, nothing opens.
    const platform::grid::Rect other = grid.cellRect(row, 2);
    kxtest::MouseDoubleClick(
        grid.viewport(), QPoint((other.left + other.right) / 2, (other.top + other.bottom) / 2));
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(false, 2001);
    kxtest::MouseDoubleClick(grid.viewport(),
                             QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    Settle();
    EXPECT_EQ(1u, opened_.size());
}

}  // namespace

namespace {

TEST_F(ExecutionHistoryTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        Answer(R"({"pageSize":"1000","pageNo":"0","totalCount":"2","settlePlSummary":"-4000",
          "swapPlSummary":"12","commissionAmountSummary":"0","executionList":[
          {"cExecutionId":"0012","executionDatetime":"20261215093000","currencyPair":"USD/JPY",
           "buySellType":"1","isCloseOrder":"1","executionAmount":"10000","orderType":"0",
           "specialExecutionType":"0","executionPrice":"150.5","contractPrice":"150.1",
           "plConversionPrice":"0","baseSettlePl":"-4000","baseSwapPl":"12",
           "commissionAmount":"0"},
          {"cExecutionId":"0013","executionDatetime":"20261215093100","currencyPair":"EUR/USD",
           "buySellType":"3","isCloseOrder":"0","executionAmount":"10000","orderType":"2",
           "specialExecutionType":"0","executionPrice":"1.10005","contractPrice":"0",
           "plConversionPrice":"155.123","baseSettlePl":"0","baseSwapPl":"0",
           "commissionAmount":"0"}]})");
        Scr3006Form& form = OpenAndWait();
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        // A label cell of the totals in the label background of the theme.
        const QPoint label = form.TotalsGrid()->mapTo(&frame_, QPoint(10, 4));
        const platform::ui::ColorRef back = ThemeManager()->GetColor(142, theme);
        EXPECT_EQ(QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF).name(),
                  shot.pixelColor(label).name());
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/execution-history-theme%2.png").arg(dir).arg(theme));
        Close();
        frame_.hide();
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
