// The order information manager and order submission against the simulated broker: a start-up
// list of 2,500 orders in three pages, an order that fills at the simulated price and the
// notices that refresh the lists, and a netting list request answered once.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "kxtest/Messages.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/SimBroker.h"
#include "master/MasterDataBrokerFixture.h"
#include "tradeagent-api/ListData.h"

namespace {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

// A screen that sends orders and keeps their outcomes.
class RecordingRequester : public CVodavoZeverWnd {
public:
    // The window is a member, so it exists by the time the constructor body runs, although it is
    // declared last.
    RecordingRequester() { SetRequesterWindow(window.handle()); }
    platform::WindowHandle GetOwnWindowHandle() const override { return window.handle(); }
    // Replies are kept in order of arrival, which is the index Status takes. With several requests
    // under way this need not be the order of sending.
    void onReply(const MessagePtr& reply, const MessagePtr&, void*) override {
        replies.push_back(reply);
    }
    // Timeouts and errors share one list, so a single check for emptiness covers both.
    void onTimeout(const MessagePtr&, void*) override { failures.push_back("timeout"); }
    void onError(const MessagePtr&, const kxl::ErrorInfo& error, void*) override {
        failures.push_back(error.toString());
    }
    // Gives "OK" alone for a success without a code, otherwise the status followed by code and
    // text, so that a failed comparison shows the broker's reason. An index without a reply
    // throws.
    std::string Status(std::size_t i) const {
        std::string status, code, text;
        GetMessageStatusAndErrorInfoAndClientMessageId(replies.at(i), status, code, text, "");
        return status + (code.empty() ? "" : " " + code + " " + text);
    }
    std::vector<MessagePtr> replies;
    std::vector<std::string> failures;
    platform::MessageWindow window{[](platform::Message&) { return platform::MessageResult(0); }};
};

class OrderInfoBrokerTest : public masterdatatest::MasterDataBrokerTest {
protected:
    void SetUp() override {
        MasterDataBrokerTest::SetUp();
        // A fatal failure in the base set-up only leaves that function, so it has to be tested
        // here before the managers are used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
        // Products must be there before any order or position is read: amounts are turned into
        // lots with the pair's trade unit, and Positions() uses the USD/JPY record directly.
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
        // Both order links report to one window, which records the key of each message in fired_.
        for (const char* key : {kLinkOrderInfoReal, kLinkRelayOrderInfoReal})
            DataLinkManager()->SubscribeLinkItem(key, links_.handle());
    }
    // Undone in reverse: the links go first, then the order manager, and the base environment
    // last, since the manager was created on top of it.
    void TearDown() override {
        for (const char* key : {kLinkOrderInfoReal, kLinkRelayOrderInfoReal})
            DataLinkManager()->UnsubscribeLinkItem(key, links_.handle());
        DestroyOrderInfoManager();
        MasterDataBrokerTest::TearDown();
    }

    // The pageNo of each recorded gateway request of the path.
    std::vector<std::string> RequestedPages(const std::string& path) {
        return broker_->RequestedPages(path);
    }
    // Counts from the start of the test and is not reset. A test that waits for a further message
    // has to note the count beforehand and wait for more.
    int Links(const std::string& key) const {
        return static_cast<int>(std::count(fired_.begin(), fired_.end(), key));
    }

    // An admin command of the broker; its JSON answer.
    std::string Admin(const std::string& command, const std::string& json) {
        // A failed command marks the test as failed but does not stop it; the answer is returned
        // either way.
        std::string failure;
        const std::string answer = broker_->Admin(command, json, &failure);
        EXPECT_EQ("", failure);
        return answer;
    }

    // The open positions: (side, contract id, sub number, lots, price).
    struct Position {
        std::string side, contractId, subNo, price;
        int32_t lots = 0;
    };
    // Asks the broker directly, apart from the order manager, so the result is an independent
    // check of what was filled. One page of up to 1,000 contracts is read, and no reply gives an
    // empty list.
    std::vector<Position> Positions() {
        kxl::ErrorInfo error;
        const MessagePtr reply = VodavoZeverWnd()->request(
            kxtest::RequestMessage("reference/GetOpenContractList",
                                   {{"pageSize", "1000"}, {"pageNo", "0"}}),
            &error, false, false);
        std::vector<Position> out;
        if (!reply)
            return out;
        const auto list = reply->getFieldValue("openContractList");
        // Amounts are divided by the trade unit of USD/JPY, the one pair these tests trade: with a
        // unit of 10,000 an amount of 20,000 is 2 lots.
        const int64_t unit = MasterDataLookup().FindCurrencyInfo("USD/JPY")->tradeUnitValue;
        for (int32_t i = 0; list && i < list->asList().getCount(); ++i) {
            const kxl::RecordData& r = list->asList().getElement(i)->asRecord();
            out.push_back({GetStringValue(r, "buySellType"), GetStringValue(r, "cContractId"),
                           GetStringValue(r, "cSubNo"), GetStringValue(r, "executionPrice"),
                           static_cast<int32_t>(
                               std::stoll(GetStringValue(r, "possibleOrderAmount")) / unit)});
        }
        return out;
    }

    // The push channel has taken the fixed topics, so order notices reach the agent.
    bool PushReady() {
        // Polls the push log until a fixed topic shows up in it, for 15 seconds at most. False
        // means the time ran out, so callers assert on it before they send an order whose notices
        // they wait for.
        return kxtest::PumpUntil(
            [&] {
                return kxtest::ReadFile(app_.file("push.jsonl")).find("reloadContract") !=
                       std::string::npos;
            },
            15000);
    }

    static void MarketOrder(CLinkRegisterOrderInfo& o, const char* side, const char* lots) {
        // Clearing first lets a test use one record for several orders without values left over
        // from the one before.
        o.ClearAll();
        o.currencyPair = "USD/JPY";
        o.compositeType = "0";
        o.orderType = "2";
        o.buySellType = side;
        o.orderQty = lots;
        o.isCloseOrder = "0";
    }

    // Declared before the window whose handler appends to it, so it is still alive while the
    // window is being destroyed.
    std::vector<std::string> fired_;
    platform::MessageWindow links_{[this](platform::Message& m) {
        // The message carries a pointer to the key text; the text is copied into a string here, so
        // nothing depends on the pointer afterwards.
        if (m.message == kLinkDataMessage)
            fired_.emplace_back(reinterpret_cast<const char*>(m.wParam));
        return platform::MessageResult(0);
    }};
};

// 2,500 working orders served as the gateway pages them.
class OrderInfoPagedBrokerTest : public OrderInfoBrokerTest {
protected:
    // Writes one scripted reply per page. The stream is local and closes on return, so the file is
    // complete when the caller gets its path.
    std::string GatewayScript() const override {
        const std::string path = app_.file("orders-script.json");
        std::ofstream out(path);
        out << R"({"replies": {"reference/GetOrderList": [)";
        for (int page = 0; page < 3; ++page) {
            out << (page ? "," : "") << R"({"body": {"pageSize": "1000", "totalCount": "2500", )"
                << R"("pageNo": ")" << page << R"(", "orderList": [)";
            // Page 2 runs from 2000 to 2499, because the upper end is cut at 2500. The first order
            // of each page has i % 1000 equal to 0 and so gets no comma.
            for (int i = page * 1000; i < std::min(2500, page * 1000 + 1000); ++i)
                out << (i % 1000 ? "," : "") << R"({"cOrderId": "O)" << i
                    << R"(", "currencyPair": "USD/JPY", "orderAmount": "30000"})";
            out << "]}}";
        }
        out << "]}}";
        return path;
    }
};

TEST_F(OrderInfoPagedBrokerTest, StartupLoadsTwoThousandFiveHundredOrdersInThreePages) {
    COrderInfoManager* manager = OrderInfoManager();
    // With false the whole load is finished on return, so the result and the pages can be checked
    // without pumping messages.
    manager->RequestOrderInfo(false, "0");
    EXPECT_TRUE(manager->GetInitResultOrderInfo());
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), RequestedPages(kPathGetOrderList));
    ASSERT_EQ(2500u, manager->Orders().size());
    EXPECT_EQ("O2499", manager->Orders().back()->cOrderId);
    // 30,000 divided by the trade unit of 10,000.
    EXPECT_EQ("3", manager->Orders().back()->orderAmount) << "lots of the pair's trade unit";
    // Runs the message loop for a moment so that posted link messages arrive. One message is
    // expected for the whole load, not one per page.
    kxtest::PumpUntil([] { return false; }, 50);
    EXPECT_EQ(1, Links(kLinkOrderInfoReal));
}

// Guards: the manager followed the page number a reply names, so a peer that sends none asked
// for page 1 for ever, and one that sends "0" on every page also emptied the list at each page.
// The broker's own pages of 1,500 orders with the page number taken out or set to "0".
TEST_F(OrderInfoBrokerTest, ThePageAskedForDecidesWhateverPageTheReplyNames) {
    std::string failure;
    broker_->Admin("bulk", R"({"loginId": "tr01", "kind": "orders", "count": 1500})", &failure);
    ASSERT_EQ("", failure);
    COrderInfoManager* manager = OrderInfoManager();
    for (const char* edit : {R"({"pageNo": null})", R"({"pageNo": "0"})"}) {
        SCOPED_TRACE(edit);
        // The broker answers from its own simulated orders and then applies the edit to the reply.
        Admin("script", std::string(R"({"replies": {"reference/GetOrderList": [)") +
                            R"({"simulate": true, "edit": )" + edit + "}]}}");
        // Requests and link messages of the earlier round are still recorded, so both counts are
        // noted and just what follows them is judged.
        const std::size_t asked = RequestedPages(kPathGetOrderList).size();
        const int links = Links(kLinkOrderInfoReal);
        // With true the call returns before the pages have arrived; the link message tells when
        // the list is complete.
        manager->RequestOrderInfo(true, "0");
        ASSERT_TRUE(kxtest::PumpUntil([&] { return Links(kLinkOrderInfoReal) > links; }, 15000))
            << "requests: " << RequestedPages(kPathGetOrderList).size() - asked;
        kxtest::PumpUntil([] { return false; }, 1500);  // room for a request that should not go
        const std::vector<std::string> pages = RequestedPages(kPathGetOrderList);
        EXPECT_EQ((std::vector<std::string>{"0", "1"}),
                  std::vector<std::string>(pages.begin() + static_cast<std::ptrdiff_t>(asked),
                                           pages.end()));
        // The first page's orders must still be there: had the second page emptied the list, fewer
        // than 1,500 would remain.
        EXPECT_EQ(1500u, manager->Orders().size());
    }
}

TEST_F(OrderInfoBrokerTest, OrderFillsAtTheSimulatedPriceAndItsNoticesRefreshTheLists) {
    COrderInfoManager* manager = OrderInfoManager();
    manager->RequestOrderInfo(false, "0");
    manager->RequestRelayOrderInfo(false, "0");
    ASSERT_TRUE(manager->GetInitResultOrderInfo() && manager->GetInitResultRelayOrderInfo());
    // The push channel has to be ready before the order goes out, because the reloads waited for
    // below are set off by its notices.
    ASSERT_TRUE(PushReady());
    // Only the bid is set. The ask comes back in the broker's answer and is the price the buy is
    // compared with later.
    const std::string quote = Admin("price", R"({"product": "USD/JPY", "bid": "150.200"})");
    const std::string ask = kxtest::JsonText(quote, "ask");
    ASSERT_NE("", ask) << quote;

    RecordingRequester sender;
    CLinkRegisterOrderInfo order;
    MarketOrder(order, "3", "2");
    const OrderSubmitResult result =
        SubmitRegisterOrderRequest_Imp(&sender, &order, nullptr, std::string());
    // Here sent says that the request went out; whether the broker accepted it is known from the
    // reply that follows.
    ASSERT_TRUE(result.sent) << result.error;
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !sender.replies.empty(); }, 15000));
    EXPECT_EQ("OK", sender.Status(0));

    // The order and execution notices load both lists again, at once and after the delay.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            // Three requests for each list: the start-up load, the reload at once and the one
            // after the delay. The loaders must also be idle, or the test would go on in the
            // middle of a load.
            return RequestedPages(kPathGetOrderList).size() >= 3 &&
                   RequestedPages(kPathGetRelayOrderList).size() >= 3 &&
                   !manager->OrderLoader().IsRequesting() && !manager->RelayLoader().IsRequesting();
        },
        20000))
        << RequestedPages(kPathGetOrderList).size();
    kxtest::PumpUntil([] { return false; }, 50);
    EXPECT_GE(Links(kLinkOrderInfoReal), 2);

    const std::vector<Position> positions = Positions();
    ASSERT_EQ(1u, positions.size());
    EXPECT_EQ("3", positions[0].side);
    EXPECT_EQ(ask, positions[0].price) << "a buy fills at the simulated ask";
    EXPECT_EQ(2, positions[0].lots);
}

// Guards the second legs listed as new orders until the first one filled: the If-Done and
// If-Done-OCO order records the forms write come back as a new first order and settling legs.
TEST_F(OrderInfoBrokerTest, SecondLegsAreListedAsTheSettleOrdersTheRequestMade) {
    COrderInfoManager* manager = OrderInfoManager();
    manager->RequestOrderInfo(false, "0");
    manager->RequestRelayOrderInfo(false, "0");
    ASSERT_TRUE(PushReady());
    // At a bid of 150.000 the buy limit of 149.000 is not reached, so the first orders keep
    // working and their second legs are listed while still waiting.
    Admin("price", R"({"product": "USD/JPY", "bid": "150.000"})");
    // The two order records as the If-Done and If-Done-OCO forms write them.
    CLinkRegisterOrderInfo ifd, ifdoco;
    // Both records share the first order and the first settling leg, whose fields end in 2. They
    // differ in the composite type and in the stop leg, whose price field ends in 3.
    for (CLinkRegisterOrderInfo* o : {&ifd, &ifdoco}) {
        o->ClearAll();
        o->currencyPair = "USD/JPY";
        o->isCloseOrder = "0";
        o->buySellType = "3";
        o->orderType = "0";
        o->orderPrice = "149.000";
        o->orderQty = "1";
        o->expirationType = "2";
        o->buySellType2 = "1";
        o->orderPrice2 = "151.000";  // If-Done-OCO: the limit leg
        o->orderQty2 = "1";
        o->expirationType2 = "2";
    }
    ifd.compositeType = "1";
    ifd.orderType2 = "0";
    ifdoco.compositeType = "5";
    ifdoco.triggerPrice3 = "148.000";  // the stop leg
    RecordingRequester sender;
    for (CLinkRegisterOrderInfo* order : {&ifd, &ifdoco}) {
        const OrderSubmitResult result =
            SubmitRegisterOrderRequest_Imp(&sender, order, nullptr, std::string());
        ASSERT_TRUE(result.sent) << result.error;
    }
    ASSERT_TRUE(kxtest::PumpUntil([&] { return sender.replies.size() == 2; }, 15000));
    EXPECT_EQ("OK", sender.Status(0));
    EXPECT_EQ("OK", sender.Status(1));

    // The first orders' notices load both lists again.
    const auto newSettle = [](const auto& list) {
        std::map<std::string, std::string> byType;
        for (const auto* o : list)
            byType[o->compositeType] = o->isCloseOrder;
        return byType;
    };
    // The If-Done gives types 1 and 2, the If-Done-OCO gives 5, 6 and 7. The first orders are new
    // ("0") and the three legs settle ("1").
    const std::map<std::string, std::string> expected = {
        {"1", "0"}, {"2", "1"}, {"5", "0"}, {"6", "1"}, {"7", "1"}};
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            return manager->Orders().size() == 5 && manager->RelayOrders().size() == 5 &&
                   !manager->OrderLoader().IsRequesting() && !manager->RelayLoader().IsRequesting();
        },
        20000));
    EXPECT_EQ(expected, newSettle(manager->Orders()));
    EXPECT_EQ(expected, newSettle(manager->RelayOrders()));
}

TEST_F(OrderInfoBrokerTest, NettingListRequestIsSentPairByPairAndAnsweredOnce) {
    RecordingRequester sender;
    CLinkRegisterOrderInfo order;
    // Two buys of one lot and a sell of two lots, so the sell has to be split over two nettings
    // later.
    for (const auto& [side, lots] : {std::pair{"3", "1"}, {"3", "1"}, {"1", "2"}}) {
        MarketOrder(order, side, lots);
        ASSERT_TRUE(SubmitNewOrderSingleRequest_Imp(&sender, &order, nullptr, "").sent);
    }
    ASSERT_TRUE(kxtest::PumpUntil([&] { return sender.replies.size() == 3; }, 20000));
    std::vector<Position> positions = Positions();
    // A new order on the opposite side opens its own position instead of closing one, which leaves
    // three to net.
    ASSERT_EQ(3u, positions.size());

    CPositionNetting netting;
    for (const Position& p : positions) {
        auto unit = std::make_unique<CPositionNettingUnit>();
        unit->cContractId = p.contractId;
        unit->cSubNo = p.subNo;
        unit->possibleOrderAmount = p.lots;
        (p.side == "3" ? netting.buyUnits : netting.sellUnits).push_back(std::move(unit));
    }
    LoginInfoManager()->GetAccountInfo()->KokyakuCD = "C-tr01";
    // The first buy is netted against one lot of the sell and the second buy against the other,
    // which makes two requests from one call.
    const OrderSubmitResult result = SubmitRegisterPositionNettingRequest_Imp(&sender, &netting);
    ASSERT_TRUE(result.sent) << result.error;
    // Replies 0 to 2 belong to the three orders, so the netting reply is the fourth. It is a
    // single list message with one sub-message for each pair.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return sender.replies.size() == 4; }, 20000))
        << sender.failures.size();
    const MessagePtr& list = sender.replies[3];
    EXPECT_EQ("[]", list->header().getMessageTypeId());
    EXPECT_EQ("OK", sender.Status(3));
    EXPECT_EQ(2, list->getSubMessageCount());
    EXPECT_EQ(2u, RequestedPages(kTypePositionNetting).size()) << "one request per pair";
    EXPECT_TRUE(Positions().empty()) << "both buys netted against the sell";
    EXPECT_TRUE(sender.failures.empty());
}

}  // namespace
