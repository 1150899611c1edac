// The position panel against the simulated broker: valuation and average price, the paged
// reload after an execution, close after cancelling the working settle orders, netting with and
// without its confirmation screen, and the error code that is recorded without a message box.

#include "KXBizManager/COrderContractDlg.h"
#include "KXGridEx/CKXGrid.h"
#include "RatePanelFixture.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using namespace ratepaneltest;

constexpr const char* kOpenContracts = "reference/GetOpenContractList";

std::unique_ptr<CPositionData> Position(const std::string& pair, const std::string& side,
                                        int32_t lots, const std::string& price,
                                        const std::string& id) {
    auto p = std::make_unique<CPositionData>();
    p->cContractId = id;
    p->cSubNo = "1";
    p->currencyPair = pair;
    p->productId = "SPOT_" + pair;
    p->buySellType = side;
    p->noSettledAmount = lots;
    p->possibleOrderAmount = lots;
    p->executionPrice = price;
    if (pair.compare(pair.size() - 3, 3, "JPY") != 0)
        p->quoteCurrency = pair.substr(pair.size() - 3);
    return p;
}

// The panel's own open-contract requests (the manager's carry no sort key of the product).
std::vector<std::string> PanelListRequests(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (kxtest::JsonText(line, "sortItemSortKey") == "productId" &&
            !kxtest::JsonText(line, "productId").empty())
            out.push_back(line);
    }
    return out;
}

TEST_F(RatePanelTest, ValuationAndAveragePriceOfEachSide) {
    Scr2006Form& panel = Open("USD/JPY");
    CPositionForm& positions = *panel.GetPositionForm();
    positions.ClearPositionList();
    positions.DispPositionSum(true);
    for (int32_t row : {2, 3, 4, 6}) {
        EXPECT_EQ("-", positions.CellText(row, 1));
        EXPECT_EQ("-", positions.CellText(row, 3));
    }
    EXPECT_EQ("-", positions.CellText(5, 3));  // no closing execution today

    // 2 lots bought at 110.123 and 1 lot sold at 110.300; 3 decimals, 10,000 a lot.
    positions.AppendPosition(Position("USD/JPY", "3", 2, "110.123", "B1").release());
    positions.AppendPosition(Position("USD/JPY", "1", 1, "110.300", "S1").release());
    positions.CalcPositionHyokaSoneki("USD/JPY", "110.150", "110.200", "110.1750");
    EXPECT_EQ("540", positions.CellText(4, 3));
    EXPECT_EQ("1000", positions.CellText(4, 1));
    // A bid of 0 leaves the buy side as it was; the ask still values the sells.
    positions.CalcPositionHyokaSoneki("USD/JPY", "0", "110.400", "110.2000");
    EXPECT_EQ("540", positions.CellText(4, 3));
    EXPECT_EQ("-1000", positions.CellText(4, 1));

    // 3 lots at 110.123 and 2 at 110.456 average 110.256 (truncated).
    positions.ClearPositionList();
    positions.AppendPosition(Position("USD/JPY", "3", 3, "110.123", "B1").release());
    positions.AppendPosition(Position("USD/JPY", "3", 2, "110.456", "B2").release());
    positions.DispPositionSum(false);
    EXPECT_EQ("5", positions.CellText(2, 3));
    EXPECT_EQ("110.256", positions.CellText(3, 3));
    EXPECT_EQ("-", positions.CellText(3, 1));
}

TEST_F(RatePanelTest, APairQuotedInDollarsIsValuedThroughItsYenRate) {
    Place("EUR/USD", "3", 1);
    Scr2006Form& panel = Open("EUR/USD");
    CPositionForm& positions = *panel.GetPositionForm();
    positions.ClearPositionList();
    auto buy = Position("EUR/USD", "3", 1, "1.10000", "B1");
    buy->conversionPriceToBaseCurrency = "110.1234";
    positions.AppendPosition(buy.release());
    // Before the pair's own first price a yen-rate price changes nothing.
    positions.PositionSum().valuationRate = 0;
    positions.CalcPositionHyokaSoneki("USD/JPY", "110.000", "110.002", "110.0010");
    EXPECT_EQ("110.1234", positions.PositionSum().conversionPriceToBaseCurrency);
    // 5 dollars at 110.1234 (four digits for a pair of three decimals) is 550.617: 551 yen.
    positions.CalcPositionHyokaSoneki("EUR/USD", "1.10050", "1.10053", "1.100515");
    EXPECT_EQ("551", positions.CellText(4, 3));
    // The same yen rate again changes nothing; another one revalues.
    positions.CalcPositionHyokaSoneki("USD/JPY", "110.1234", "110.1234", "110.1234");
    EXPECT_EQ("551", positions.CellText(4, 3));
    positions.CalcPositionHyokaSoneki("USD/JPY", "120.000", "120.002", "120.0010");
    EXPECT_EQ("600", positions.CellText(4, 3));  // 5 x 120.001
}

TEST_F(RatePanelTest, AnExecutionReloadsThePairInPagesEvenWhenTheReplyRepeatsItsPageNumber) {
    Scr2006Form& panel = Open("USD/JPY");
    // 2,500 buy positions in pages of 1,000; every page claims to be page "0".
    std::string pages = R"({"replies": {"reference/GetOpenContractList": [)";
    int32_t id = 0;
    for (int32_t page = 0; page < 3; ++page) {
        pages += page ? "," : "";
        pages += R"({"body": {"pageNo": "0", "pageSize": "1000", "totalCount": "2500",)"
                 R"( "openContractList": [)";
        const int32_t rows = page < 2 ? 1000 : 500;
        for (int32_t r = 0; r < rows; ++r, ++id) {
            pages += r ? "," : "";
            pages += R"({"cContractId": "C)" + std::to_string(id) +
                     R"(", "cSubNo": "1", "version": "1", "productId": "SPOT_USD/JPY",)"
                     R"( "currencyPair": "USD/JPY", "buySellType": "3",)"
                     R"( "executionDateTime": "20261214100000", "noSettledAmount": "10000",)"
                     R"( "possibleOrderAmount": "10000", "executionPrice": "150.000",)"
                     R"( "baseSpotPl": "10", "baseSwapInterest": "1"})";
        }
        pages += "]}}";
    }
    pages += "]}}";
    AdminLarge("script", pages);
    panel.GetPositionForm()->onNoticeMessage(kxtest::NoticeMessage(
        "execution",
        {{"notificationType", "EXECUTION"}, {"productId", "SPOT_USD/JPY"}, {"buySellType", "3"}}));
    EXPECT_FALSE(panel.IsOrderButtonsEnabled());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return panel.GetPositionForm()->CellText(2, 3) == "2500"; },
                                  20000));
    const std::vector<std::string> asked = PanelListRequests(Requests(kOpenContracts));
    std::vector<std::string> numbers;
    for (const std::string& line : asked) {
        numbers.push_back(kxtest::JsonText(line, "pageNo"));
        EXPECT_EQ("3", kxtest::JsonText(line, "buySellType"));
    }
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), numbers);
    EXPECT_TRUE(panel.IsOrderButtonsEnabled());
    EXPECT_EQ(2500u, panel.GetPositionForm()->PositionSum().buyPositions.size());
    Settle();
    EXPECT_EQ(3u, PanelListRequests(Requests(kOpenContracts)).size());  // and no more
}

TEST_F(RatePanelTest, CloseAfterCancelWaitsForTheCancelReplyAndItsNotice) {
    Place("USD/JPY", "3", 3);
    const CPositionData* held = nullptr;
    for (const CPositionData* p : PositionManager()->Positions()) {
        if (p->currencyPair == "USD/JPY")
            held = p;
    }
    ASSERT_NE(nullptr, held);
    // A working limit order settles one lot of the position.
    kxl::RefCountedPtr<kxl::MappedMessage> limit(new kxl::MappedMessage());
    limit->header().setMessageTypeId("order/close/CloseOrderSingle");
    limit->header().setMessageKind(kxl::MESSAGE_REQUEST);
    limit->setFieldValue("productId", std::string("SPOT_USD/JPY"));
    limit->setFieldValue("buySellType", std::string("1"));
    limit->setFieldValue("orderType", std::string("0"));
    limit->setFieldValue("orderPrice", std::string("155.000"));
    limit->setFieldValue("expirationType", std::string("2"));
    kxl::RefCountedPtr<kxl::ListDataImpl> contracts(new kxl::ListDataImpl(1, "ContractList"));
    kxl::RefCountedPtr<kxl::MappedRecordData> contract(new kxl::MappedRecordData());
    contract->setFieldValue("contractId", held->cContractId);
    contract->setFieldValue("contractIdSubNo", held->cSubNo);
    contract->setFieldValue("version", held->version);
    contract->setFieldValue("orderAmount", std::string("10000"));
    contracts->addElement(contract.get());
    limit->setFieldValue("contractList", contracts);
    kxl::ErrorInfo error;
    const MessagePtr placed =
        VodavoZeverWnd()->request(MessagePtr(limit.get()), &error, false, false);
    ASSERT_TRUE(placed) << error.toString();
    std::string status, code, text;
    GetMessageStatusAndErrorInfoAndClientMessageId(placed, status, code, text, "");
    ASSERT_EQ("OK", status) << code << text;
    OrderInfoManager()->RequestOrderInfo(false, "0");
    Scr2006Form& panel = Open("USD/JPY");
    CPositionForm& positions = *panel.GetPositionForm();

    // No: nothing is sent.
    boxes_.answerNext(platform::ui::kIdNo);
    positions.OnClickCloseBuy();
    ASSERT_EQ(1u, boxes_.shown().size());
    EXPECT_EQ("注文中の指値注文を取り消して、決済注文を実行しますか？",
              boxes_.shown()[0].request.text);
    Settle();
    EXPECT_TRUE(Requests("order/cancel/CancelOrder").empty());
    EXPECT_TRUE(panel.IsOrderButtonsEnabled());

    // Yes: the cancel goes out; its notice overtakes its reply, and the close still follows.
    boxes_.answerNext(platform::ui::kIdYes);
    positions.OnClickCloseBuy();
    EXPECT_FALSE(panel.IsOrderButtonsEnabled());
    positions.onNoticeMessage(
        kxtest::NoticeMessage("order", {{"notificationType", "CANCEL_ORDER_ACCEPTED"},
                                        {"productId", "SPOT_USD/JPY"},
                                        {"buySellType", "1"}}));
    ASSERT_TRUE(WaitRequests("order/cancel/CancelOrder", 1));
    ASSERT_TRUE(WaitRequests("order/close/CloseOrderSingle", 2, 15000));
    const std::string close = Requests("order/close/CloseOrderSingle").back();
    EXPECT_EQ("2", kxtest::JsonText(close, "orderType"));
    EXPECT_EQ("30000", kxtest::JsonText(close, "orderAmount"));
    // The list was asked for both sides before the close.
    const std::vector<std::string> lists = PanelListRequests(Requests(kOpenContracts));
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ("", kxtest::JsonText(lists.back(), "buySellType"));
    EXPECT_FALSE(positions.IsWaitCancelAccepted());
}

TEST_F(RatePanelTest, NettingConfirmationAndTheDirectRequest) {
    Place("USD/JPY", "3", 3);
    Place("USD/JPY", "1", 5);
    Scr2006Form& panel = Open("USD/JPY");
    CPositionForm& positions = *panel.GetPositionForm();
    ASSERT_EQ(1u, positions.PositionSum().buyPositions.size());
    ASSERT_EQ(1u, positions.PositionSum().sellPositions.size());
    const std::string buyId = positions.PositionSum().buyPositions[0]->cContractId;
    const std::string sellId = positions.PositionSum().sellPositions[0]->cContractId;

    LoginInfoManager()->SetOrderConfirmNotUse(false);
    positions.OnClickNetting();
    ASSERT_EQ(1u, dialogs_.size());
    EXPECT_EQ("2030", dialogs_[0]);
    Settle();
    EXPECT_TRUE(Requests("order/close/ContractNettingOrder").empty());

    // Without the confirmation screen: the larger sell stays open, the buy nets its 3 lots.
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    positions.OnClickNetting();
    ASSERT_TRUE(WaitRequests("order/close/ContractNettingOrder", 1));
    const std::string sent = Requests("order/close/ContractNettingOrder").back();
    EXPECT_EQ(sellId, kxtest::JsonText(sent, "openContractId"));
    EXPECT_EQ(buyId, kxtest::JsonText(sent, "closeContractId"));
    EXPECT_EQ("30000", kxtest::JsonText(sent, "organizeAmount"));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialogs_.size() == 2; }, 10000));
    EXPECT_EQ("2031", dialogs_[1]);
}

TEST_F(RatePanelTest, NettingNeedsBothSides) {
    Place("USD/JPY", "3", 1);
    Scr2006Form& panel = Open("USD/JPY");
    panel.GetPositionForm()->OnClickNetting();
    ASSERT_EQ(1u, boxes_.shown().size());
    EXPECT_EQ(MasterManager()->GetErrorMessage("7088"), boxes_.shown()[0].request.text);
    panel.GetPositionForm()->ClearPositionList();
    panel.GetPositionForm()->OnClickNetting();
    ASSERT_EQ(2u, boxes_.shown().size());
    EXPECT_EQ(MasterManager()->GetErrorMessage("7091"), boxes_.shown()[1].request.text);
}

TEST_F(RatePanelTest, TheSilentErrorCodeIsRecordedWithoutAMessageBox) {
    Place("USD/JPY", "3", 1);
    Admin("script", R"({"replies": {"order/close/CloseOrderSingle": [
        {"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "BTM-00000007",
                                     "errorMessage": "silent"}]},
        {"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "OR-0001099",
                                     "errorMessage": "shown"}]}]}})");
    Scr2006Form& panel = Open("USD/JPY");
    CPositionForm& positions = *panel.GetPositionForm();
    positions.OnClickCloseBuy();
    ASSERT_TRUE(WaitRequests("order/close/CloseOrderSingle", 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return panel.IsOrderButtonsEnabled(); }, 10000));
    ASSERT_NE(nullptr, OrderContractDlg());  // the failure is in the order messages
    EXPECT_TRUE(boxes_.shown().empty());
    positions.OnClickCloseBuy();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !boxes_.shown().empty(); }, 10000));
    EXPECT_EQ(1u, boxes_.shown().size());
}

}  // namespace

namespace {

using namespace ratepaneltest;

// Kept as the close is specified: every position of the side gives up the quantity of all the
// other working settle orders of the side, not only of those that hold it.
TEST_F(RatePanelTest, AClosingOrderLeavesOutTheOtherSettleOrdersOfTheSide) {
    Scr2006Form& panel = Open("USD/JPY");
    // A market closing buy of 1 lot still working.
    kxl::RefCountedPtr<kxl::MappedMessage> orders(new kxl::MappedMessage());
    orders->header().setMessageKind(kxl::MESSAGE_REPLY);
    orders->setFieldValue("pageNo", std::string("0"));
    orders->setFieldValue("totalCount", std::string("1"));
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("orderList"));
    kxl::RefCountedPtr<kxl::MappedRecordData> order(new kxl::MappedRecordData());
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"cOrderId", "M1"},
                                                          {"version", "1"},
                                                          {"orderStatusType", "1"},
                                                          {"compositeType", "0"},
                                                          {"productId", "SPOT_USD/JPY"},
                                                          {"currencyPair", "USD/JPY"},
                                                          {"buySellType", "3"},
                                                          {"isCloseOrder", "1"},
                                                          {"orderType", "2"},
                                                          {"orderAmount", "10000"}})
        order->setFieldValue(name, value);
    list->addElement(order.get());
    orders->setFieldValue("orderList", list);
    OrderInfoManager()->onReplyOrderInfo(MessagePtr(orders.get()));

    CPositionForm& positions = *panel.GetPositionForm();
    positions.ClearPositionList();
    positions.AppendPosition(Position("USD/JPY", "1", 5, "150.000", "S1").release());
    positions.AppendPosition(Position("USD/JPY", "1", 3, "150.000", "S2").release());
    positions.AppendPosition(Position("USD/JPY", "1", 2, "150.000", "S3").release());
    positions.OnClickCloseSell();
    EXPECT_TRUE(boxes_.shown().empty() ||
                boxes_.shown()[0].request.text.find("取り消して") == std::string::npos);
    const CLinkRegisterOrderInfo& close = positions.CloseOrder();
    ASSERT_EQ(3u, close.closeConditions.size());
    EXPECT_EQ(4, close.closeConditions[0]->closeQty);
    EXPECT_EQ(2, close.closeConditions[1]->closeQty);
    EXPECT_EQ(1, close.closeConditions[2]->closeQty);
    EXPECT_EQ("7", close.orderQty);
    EXPECT_EQ("3", close.buySellType);
    ASSERT_TRUE(WaitRequests("order/close/CloseOrderSingle", 1));
}

}  // namespace
