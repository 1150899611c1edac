// The position panel against the simulated broker: valuation and average price, the position
// manager's paged reload after an execution, close after cancelling the working settle orders, the
// close of every position beside another working settle order, netting with and without its
// confirmation screen and as a list request, and the error code that is recorded without a
// message box.

#include <utility>

#include "KXBizManager/popup/COrderContractDlg.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "RatePanelFixture.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using namespace ratepaneltest;

constexpr const char* kOpenContracts = "reference/GetOpenContractList";
constexpr const char* kSettlePath = "order/close/CloseOrderSingle";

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
    positions.AppendPosition(Position("USD/JPY", "3", 2, "110.123", "B1"));
    positions.AppendPosition(Position("USD/JPY", "1", 1, "110.300", "S1"));
    positions.CalcPositionHyokaSoneki("USD/JPY", "110.150", "110.200", "110.1750");
    EXPECT_EQ("540", positions.CellText(4, 3));
    EXPECT_EQ("1000", positions.CellText(4, 1));
    // A bid of 0 leaves the buy side as it was; the ask still values the sells.
    positions.CalcPositionHyokaSoneki("USD/JPY", "0", "110.400", "110.2000");
    EXPECT_EQ("540", positions.CellText(4, 3));
    EXPECT_EQ("-1000", positions.CellText(4, 1));

    // 3 lots at 110.123 and 2 at 110.456 average 110.256 (truncated).
    positions.ClearPositionList();
    positions.AppendPosition(Position("USD/JPY", "3", 3, "110.123", "B1"));
    positions.AppendPosition(Position("USD/JPY", "3", 2, "110.456", "B2"));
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
    positions.AppendPosition(std::move(buy));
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

TEST_F(RatePanelTest, AnExecutionShowsThePositionManagersReloadInPagesAndOnlyThen) {
    Scr2006Form& panel = Open("USD/JPY");
    const std::size_t listsBefore = Requests(kOpenContracts).size();
    // 2,500 buy positions in pages of 1,000 for each of the position manager's two reloads after
    // a notice (at once and after its delay). The first page comes late, so the buttons are seen
    // off while the reload runs.
    std::string pages = R"({"replies": {"reference/GetOpenContractList": [)";
    for (int32_t series = 0; series < 2; ++series) {
        int32_t id = 0;
        for (int32_t page = 0; page < 3; ++page) {
            pages += series || page ? "," : "";
            pages += R"({"match": {"pageNo": ")" + std::to_string(page) + R"("},)";
            pages += series || page ? "" : R"( "delay_ms": 500,)";
            pages += R"( "body": {"pageNo": "{req:pageNo}", "pageSize": "1000",)"
                     R"( "totalCount": "2500", "openContractList": [)";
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
    }
    pages += "]}}";
    AdminLarge("script", pages);
    Notify("execution", "EXECUTION",
           R"({"orderId": "E1", "productId": "SPOT_USD/JPY", "buySellType": "3",)"
           R"( "compositeType": "0", "orderType": "2", "isCloseOrder": "false"})");
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return Requests(kOpenContracts).size() > listsBefore; }, 10000));
    EXPECT_FALSE(panel.IsOrderButtonsEnabled());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return panel.GetPositionForm()->CellText(2, 3) == "2500"; },
                                  20000));
    EXPECT_TRUE(panel.IsOrderButtonsEnabled());
    EXPECT_EQ(2500u, panel.GetPositionForm()->PositionSum().buyPositions.size());
    // Every list request was the manager's: the panel asks for no list of its own.
    EXPECT_TRUE(PanelListRequests(Requests(kOpenContracts)).empty());
    // The manager's second reload shows the same positions.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return Requests(kOpenContracts).size() >= listsBefore + 6; }, 10000));
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return !PositionManager()->PositionLoader().IsRequesting(); }, 10000));
    Settle();
    EXPECT_EQ(2500u, panel.GetPositionForm()->PositionSum().buyPositions.size());
    EXPECT_TRUE(panel.IsOrderButtonsEnabled());
}

// A working limit order that settles one lot of the pair's only buy position, placed at the
// broker; the order list loaded as at start-up.
void PlaceSettlingLimit(const CPositionData& held) {
    kxl::RefCountedPtr<kxl::MappedMessage> limit(new kxl::MappedMessage());
    limit->header().setMessageTypeId(kSettlePath);
    limit->header().setMessageKind(kxl::MESSAGE_REQUEST);
    limit->setFieldValue("productId", std::string("SPOT_USD/JPY"));
    limit->setFieldValue("buySellType", std::string("1"));
    limit->setFieldValue("orderType", std::string("0"));
    limit->setFieldValue("orderPrice", std::string("155.000"));
    limit->setFieldValue("expirationType", std::string("2"));
    kxl::RefCountedPtr<kxl::ListDataImpl> contracts(new kxl::ListDataImpl(1, "ContractList"));
    kxl::RefCountedPtr<kxl::MappedRecordData> contract(new kxl::MappedRecordData());
    contract->setFieldValue("contractId", held.cContractId);
    contract->setFieldValue("contractIdSubNo", held.cSubNo);
    contract->setFieldValue("version", held.version);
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
}

const CPositionData* OnlyPositionOf(const std::string& pair) {
    const CPositionData* found = nullptr;
    for (const CPositionData* p : PositionManager()->Positions()) {
        if (p->currencyPair == pair)
            found = p;
    }
    return found;
}

// The close waits for the cancel's reply and for its notice as the push channel delivers it
// (named "CANCEL_ORDER_REQUEST"), in either order; it once never went out against this broker.
TEST_F(RatePanelTest, CloseAfterCancelWaitsForTheCancelReplyAndItsNotice) {
    struct Case {
        const char* name;
        const char* cancelReply;  // the broker's answer to the cancel, as a gateway script entry
    };
    const Case cases[] = {
        {"the reply at once", R"({"simulate": true})"},
        {"the reply after the notice", R"({"simulate": true, "delay_ms": 800})"},
    };
    bool askedNo = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place("USD/JPY", "3", 3);
        const CPositionData* held = OnlyPositionOf("USD/JPY");
        ASSERT_NE(nullptr, held);
        ASSERT_NO_FATAL_FAILURE(PlaceSettlingLimit(*held));
        Admin("script",
              std::string(R"({"replies": {"order/cancel/CancelOrder": [)") + c.cancelReply + "]}}");
        Scr2006Form& panel = Open("USD/JPY");
        host_.show();
        CPositionForm& positions = *panel.GetPositionForm();
        ASSERT_EQ("3", positions.CellText(2, 3));
        const std::size_t closesBefore = Requests(kSettlePath).size();
        const std::size_t boxesBefore = boxes_.shown().size();

        if (!askedNo) {
            // No: nothing is sent.
            askedNo = true;
            boxes_.answerNext(platform::ui::kIdNo);
            Click(positions.Button(CPositionForm::IDC_CLOSE_BUY));
            ASSERT_EQ(boxesBefore + 1, boxes_.shown().size());
            EXPECT_EQ("注文中の指値注文を取り消して、決済注文を実行しますか？",
                      boxes_.shown().back().request.text);
            Settle();
            EXPECT_TRUE(Requests("order/cancel/CancelOrder").empty());
            EXPECT_TRUE(panel.IsOrderButtonsEnabled());
        }

        // Yes: the cancel goes out, then the close of all three lots.
        const std::size_t listsBefore = Requests(kOpenContracts).size();
        boxes_.answerNext(platform::ui::kIdYes);
        Click(positions.Button(CPositionForm::IDC_CLOSE_BUY));
        EXPECT_FALSE(panel.IsOrderButtonsEnabled());
        ASSERT_TRUE(WaitRequests(kSettlePath, closesBefore + 1, 15000));
        const std::string close = Requests(kSettlePath).back();
        EXPECT_EQ("2", kxtest::JsonText(close, "orderType"));
        EXPECT_EQ("30000", kxtest::JsonText(close, "orderAmount"));
        // The positions were read again (both sides, by the position manager) before the close.
        const std::vector<std::string> lists = Requests(kOpenContracts);
        ASSERT_GT(lists.size(), listsBefore);
        EXPECT_EQ("", kxtest::JsonText(lists.back(), "buySellType"));
        EXPECT_TRUE(PanelListRequests(lists).empty());
        EXPECT_FALSE(positions.IsWaitCancelAccepted());
        // The close's execution brings the buttons back with nothing left open.
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return panel.IsOrderButtonsEnabled() && positions.CellText(2, 3) == "-"; },
            10000));
        PositionManager()->RequestPositionInfo(false, "0");
        EXPECT_EQ(nullptr, OnlyPositionOf("USD/JPY"));
    }
}

// After either path nothing of the panel is left under the netting key: the confirmation reads
// it while it opens (the host here opens nothing, as when the screen fails to open), and without
// the confirmation no screen takes it (the record stayed there for the next screen that opened,
// which could read it after the panel had gone).
TEST_F(RatePanelTest, NettingConfirmationAndTheDirectRequest) {
    Place("USD/JPY", "3", 3);
    Place("USD/JPY", "1", 5);
    Scr2006Form& panel = Open("USD/JPY");
    CPositionForm& positions = *panel.GetPositionForm();
    ASSERT_EQ(1u, positions.PositionSum().buyPositions.size());
    ASSERT_EQ(1u, positions.PositionSum().sellPositions.size());
    const std::string buyId = positions.PositionSum().buyPositions[0]->cContractId;
    const std::string sellId = positions.PositionSum().sellPositions[0]->cContractId;
    // What a reader would find under the key now (the read takes it).
    const auto leftNetting = [&] {
        void* pointer = nullptr;
        panel.GetLinkDataItemPtr("LINK_POSITION_NETTING", pointer);
        return pointer;
    };

    LoginInfoManager()->SetOrderConfirmNotUse(false);
    positions.OnClickNetting();
    ASSERT_EQ(1u, dialogs_.size());
    EXPECT_EQ("2030", dialogs_[0]);
    EXPECT_EQ(nullptr, leftNetting()) << "after the confirmation's open";
    Settle();
    EXPECT_TRUE(Requests("order/close/ContractNettingOrder").empty());

    // Without the confirmation screen: the larger sell stays open, the buy nets its 3 lots.
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    positions.OnClickNetting();
    EXPECT_EQ(nullptr, leftNetting()) << "after the direct request";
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

// The panel's handling of a list reply ("[]"): a netting sent as one sub-request per buy
// position against the sell. All accepted: the netting receipt "2031" with its button kind "2".
// One refused: the order messages say so and the box shows the refusal (the last refused
// sub-reply's error, not the empty error of an accepted one after it).
TEST_F(RatePanelTest, ANettingListReplyOpensTheReceiptOrShowsTheRefusal) {
    struct Case {
        const char* name;
        const char* script;  // the broker's answers to the two sub-requests
        bool accepted;
    };
    const Case cases[] = {
        {"both accepted", R"([{"simulate": true}])", true},
        {"the first refused",
         R"([{"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "OR-0001012",
                                          "errorMessage": "refused"}]},
             {"simulate": true}])",
         false},
    };
    // The receipt's button kind, read as the receipt reads it while it opens (the host here
    // only records the dialog screens asked for).
    const auto buttonType = std::make_shared<std::string>();
    onOpenDialog_ = [this, buttonType] {
        if (dialogs_.back() == "2031")
            DataLinkManager()->GetLinkDataItem("ORDER_RECEPTYON_BTN_TYPE", *buttonType);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place("USD/JPY", "3", 1);
        Place("USD/JPY", "3", 1);
        Place("USD/JPY", "1", 2);
        Admin("script", std::string(R"({"replies": {"SubmitRegisterPositionNettingRequest": )") +
                            c.script + "}}");
        Scr2006Form& panel = Open("USD/JPY");
        CPositionForm& positions = *panel.GetPositionForm();
        ASSERT_EQ(2u, positions.PositionSum().buyPositions.size());
        LoginInfoManager()->SetOrderConfirmNotUse(false);
        dialogs_.clear();
        positions.OnClickNetting();
        ASSERT_EQ((std::vector<std::string>{"2030"}), dialogs_);
        const std::size_t boxesBefore = boxes_.shown().size();
        const std::size_t sentBefore = Requests("SubmitRegisterPositionNettingRequest").size();
        const OrderSubmitResult sent =
            SubmitRegisterPositionNettingRequest_Imp(&positions, &positions.Netting());
        ASSERT_TRUE(sent.sent) << sent.error;
        ASSERT_TRUE(WaitRequests("SubmitRegisterPositionNettingRequest", sentBefore + 2));
        if (c.accepted) {
            ASSERT_TRUE(kxtest::PumpUntil([&] { return dialogs_.size() == 2; }, 10000));
            EXPECT_EQ("2031", dialogs_[1]);
            // "2031" is the order receipt: it gets its button kind ("約定照会へ" and
            // "建玉一覧へ") and nothing of the netting, which would stay in the link store
            // with no reader; nor does the kind stay there once the receipt has opened.
            std::string origin, layout, kindLeft = "unread";
            void* netting = nullptr;
            EXPECT_EQ("2", *buttonType);
            panel.GetLinkDataItem("ORDER_RECEPTYON_BTN_TYPE", kindLeft);
            EXPECT_EQ("", kindLeft);
            panel.GetLinkDataItem("POSITIONNETTING_POSLIST_QUICK", origin);
            panel.GetLinkDataItem("POSITIONNETTING_REGISTER_ACCEPT", layout);
            panel.GetLinkDataItemPtr("LINK_POSITION_NETTING", netting);
            EXPECT_EQ("", origin);
            EXPECT_EQ("", layout);
            EXPECT_EQ(nullptr, netting);
            EXPECT_EQ(boxesBefore, boxes_.shown().size());
            continue;
        }
        ASSERT_TRUE(
            kxtest::PumpUntil([&] { return boxes_.shown().size() == boxesBefore + 1; }, 10000));
        EXPECT_EQ(MasterManager()->GetErrorMessage("0001012"), boxes_.shown().back().request.text);
        EXPECT_NE("", boxes_.shown().back().request.text);
        EXPECT_EQ(1u, dialogs_.size());
        const std::vector<std::string> messages = OrderMessages();
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(std::string::npos,
                  messages.front().find("USD/JPY 建玉整理登録の受付にエラーが発生しました。"))
            << messages.front();
        // The accepted second part nets at the broker, whose execution notices reload the
        // panel: the buttons come back once that reload is done.
        EXPECT_TRUE(kxtest::PumpUntil([&] { return panel.IsOrderButtonsEnabled(); }, 10000));
    }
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

// The contracts and lots of a recorded closing order, in its contract list's order.
std::vector<std::pair<std::string, std::string>> ClosedContracts(const std::string& line) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t at = line.find("\"contractId\""); at != std::string::npos;
         at = line.find("\"contractId\"", at + 1)) {
        const std::string row = line.substr(at);
        out.emplace_back(kxtest::JsonText(row, "contractId"), kxtest::JsonText(row, "orderAmount"));
    }
    return out;
}

// A close of every sell position while a market settle order of one lot of the 3-lot position is
// still working: each position gives up only what the orders naming it hold, so 5 + 2 + 2 lots
// close and the user hears that 1 lot stays with the working order. (Taking the other settle
// orders of the side off every position closed 4 + 2 + 1 of the 9 free lots and said nothing.)
TEST_F(RatePanelTest, CloseAllClosesEveryLotThatNoOtherSettleOrderHolds) {
    for (int32_t lots : {5, 3, 2})
        Place("USD/JPY", "1", lots);
    std::vector<std::pair<std::string, int32_t>> sells;
    for (const CPositionData* p : PositionManager()->Positions())
        sells.emplace_back(p->cContractId, p->noSettledAmount);
    ASSERT_EQ(3u, sells.size());
    const CPositionData* three = nullptr;
    for (const CPositionData* p : PositionManager()->Positions()) {
        if (p->noSettledAmount == 3)
            three = p;
    }
    ASSERT_NE(nullptr, three);
    const std::string heldId = three->cContractId;
    // The market settle order waits, working, until the broker lets market orders fill.
    Admin("hold-market", R"({"on": true})");
    kxl::RefCountedPtr<kxl::MappedMessage> settle(new kxl::MappedMessage());
    settle->header().setMessageTypeId(kSettlePath);
    settle->header().setMessageKind(kxl::MESSAGE_REQUEST);
    settle->setFieldValue("productId", std::string("SPOT_USD/JPY"));
    settle->setFieldValue("buySellType", std::string("3"));
    settle->setFieldValue("orderType", std::string("2"));
    kxl::RefCountedPtr<kxl::ListDataImpl> contracts(new kxl::ListDataImpl(1, "ContractList"));
    kxl::RefCountedPtr<kxl::MappedRecordData> contract(new kxl::MappedRecordData());
    contract->setFieldValue("contractId", three->cContractId);
    contract->setFieldValue("contractIdSubNo", three->cSubNo);
    contract->setFieldValue("version", three->version);
    contract->setFieldValue("orderAmount", std::string("10000"));
    contracts->addElement(contract.get());
    settle->setFieldValue("contractList", contracts);
    kxl::ErrorInfo error;
    ASSERT_TRUE(VodavoZeverWnd()->request(MessagePtr(settle.get()), &error, false, false))
        << error.toString();
    LoadLists();

    Scr2006Form& panel = Open("USD/JPY");
    host_.show();
    CPositionForm& positions = *panel.GetPositionForm();
    ASSERT_EQ("10", positions.CellText(2, 1));
    Click(positions.Button(CPositionForm::IDC_CLOSE_SELL));
    ASSERT_TRUE(WaitRequests(kSettlePath, 2));
    const std::string close = Requests(kSettlePath).back();
    EXPECT_EQ("3", kxtest::JsonText(close, "buySellType"));
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& [id, lots] : sells)
        expected.emplace_back(id, std::to_string((id == heldId ? lots - 1 : lots) * 10000));
    auto closed = ClosedContracts(close);
    std::sort(closed.begin(), closed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, closed);
    EXPECT_EQ("9", positions.CloseOrder().orderQty);
    ASSERT_EQ(1u, boxes_.shown().size());
    EXPECT_EQ("決済注文中の建玉1枚は決済されずに残ります。\n注文一覧をご確認ください。",
              boxes_.shown()[0].request.text);

    // Both orders fill: no sell position is left.
    Admin("hold-market", R"({"on": false})");
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return panel.IsOrderButtonsEnabled() && positions.CellText(2, 1) == "-"; }, 10000));
    PositionManager()->RequestPositionInfo(false, "0");
    EXPECT_EQ(nullptr, OnlyPositionOf("USD/JPY"));
}

}  // namespace

namespace {

using namespace ratepaneltest;

// A close or a netting from the position panel's buttons opens its receipt (2017, 2031) only
// when receipts are on; with them off the panel opened the receipt all the same.
TEST_F(RatePanelTest, ThePositionButtonsOpenAReceiptOnlyWhenReceiptsAreOn) {
    struct Case {
        const char* name;
        bool receiptsOff;
        std::vector<std::string> receipts;
    };
    const Case cases[] = {
        {"receipts on", false, {"2017", "2031"}},
        {"receipts off", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place("USD/JPY", "1", 2);
        Scr2006Form& panel = Open("USD/JPY");
        host_.show();
        CPositionForm& positions = *panel.GetPositionForm();
        ASSERT_NE("-", positions.CellText(2, 1));
        LoginInfoManager()->SetOrderConfirmNotUse(true);
        LoginInfoManager()->SetOrderAcceptNotUse(c.receiptsOff);
        dialogs_.clear();
        const std::size_t closes = Requests(kSettlePath).size();
        const std::size_t nettings = Requests("order/close/ContractNettingOrder").size();

        // The sells are closed; the execution brings the buttons back with nothing open.
        Click(positions.Button(CPositionForm::IDC_CLOSE_SELL));
        ASSERT_TRUE(WaitRequests(kSettlePath, closes + 1));
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return panel.IsOrderButtonsEnabled() && positions.CellText(2, 1) == "-"; },
            10000));

        // A buy of 3 lots nets against a sell of 5.
        Place("USD/JPY", "3", 3);
        Place("USD/JPY", "1", 5);
        // The orders' notices reload the panel, and its buttons stay off while it reloads.
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] {
                return panel.IsOrderButtonsEnabled() && positions.CellText(2, 3) == "3" &&
                       positions.CellText(2, 1) == "5";
            },
            10000));
        Click(positions.Button(CPositionForm::IDC_NETTING));
        ASSERT_TRUE(WaitRequests("order/close/ContractNettingOrder", nettings + 1));
        ASSERT_TRUE(kxtest::PumpUntil([&] { return positions.CellText(2, 3) == "-"; }, 10000));
        Settle();
        EXPECT_EQ(c.receipts, dialogs_);
        EXPECT_TRUE(boxes_.shown().empty()) << boxes_.shown().front().request.text;
        panel_.reset();
    }
    LoginInfoManager()->SetOrderAcceptNotUse(false);
    LoginInfoManager()->SetOrderConfirmNotUse(false);
}

}  // namespace

#include "KXCommonLib/controls/CKXButton.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/WindowInput.h"

namespace {

using namespace ratepaneltest;

// The panel's receipts run from the built library as its frame runs them: the close's receipt
// "2017" and the netting's "2031" are order receipts with "約定照会へ" and "建玉一覧へ", and the
// button clicked brings its list forward through the panel.
TEST_F(RatePanelTest, TheCloseAndNettingReceiptsLeadToTheirLists) {
    ASSERT_TRUE(kxtest::UseBuiltScreens(app_.path()));
    kxtest::DialogScreenFrame frame;
    frame.resize(300, 400);
    Place("USD/JPY", "1", 2);
    Scr2006Form& panel = Open("USD/JPY", true, &frame);
    frame.show();
    CPositionForm& positions = *panel.GetPositionForm();
    ASSERT_NE("-", positions.CellText(2, 1));
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    LoginInfoManager()->SetOrderAcceptNotUse(false);
    std::vector<std::vector<std::string>> captions;
    // Each receipt: its two list buttons' captions, then a click on the one given.
    const auto answer = [&](int32_t id) {
        return [&, id](CKXDialogWnd& dialog) {
            std::vector<std::string> shown;
            for (int32_t button : {12032, 12033})
                shown.push_back(kxtest::DialogControl<CKXButton>(dialog, button)->GetWindowText());
            captions.push_back(shown);
            QWidget* clicked = kxtest::DialogControl<QWidget>(dialog, id);
            kxtest::MouseClick(clicked, QPoint(clicked->width() / 2, clicked->height() / 2));
        };
    };
    frame.Then(answer(12032));
    Click(positions.Button(CPositionForm::IDC_CLOSE_SELL));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame.Opened().size() == 1; }, 10000));
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return panel.IsOrderButtonsEnabled() && positions.CellText(2, 1) == "-"; }, 10000));

    Place("USD/JPY", "3", 3);
    Place("USD/JPY", "1", 5);
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            return panel.IsOrderButtonsEnabled() && positions.CellText(2, 3) == "3" &&
                   positions.CellText(2, 1) == "5";
        },
        10000));
    frame.Then(answer(12033));
    Click(positions.Button(CPositionForm::IDC_NETTING));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame.Opened().size() == 2; }, 10000));
    EXPECT_EQ((std::vector<std::string>{"2017", "2031"}), frame.Opened());
    const std::vector<std::string> both = {"約定照会へ", "建玉一覧へ"};
    EXPECT_EQ((std::vector<std::vector<std::string>>{both, both}), captions);
    std::vector<std::string> activated;
    for (const auto& [message, screen] : screens_) {
        if (message == kActiveScreenMessage)
            activated.push_back(screen);
    }
    EXPECT_EQ((std::vector<std::string>{"3006", "3006", "3004", "3004"}), activated);
    EXPECT_TRUE(boxes_.shown().empty());
    panel_.reset();
}

}  // namespace
