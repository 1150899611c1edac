// The position manager against the simulated broker: start-up loads, pages, notices that fold
// into one fresh download, refused refreshes, and a filled order seen in the positions, the
// closing executions and the margin the broker reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "kxtest/Messages.h"
#include "kxtest/PythonRunner.h"
#include "master/MasterDataBrokerFixture.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using MessagePtr = CPositionManager::MessagePtr;

class PositionBrokerTest : public masterdatatest::MasterDataBrokerTest {
protected:
    void SetUp() override {
        MasterDataBrokerTest::SetUp();
        if (HasFatalFailure())
            return;
        // A short second download after a notice keeps the tests quick.
        std::ofstream(app_.file("Config/System.ini"), std::ios::app)
            << "[REQUEST_DELAY]\nPOSITIONINFO_DELAY=300\n";
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
        for (const char* key : {kLinkPositionInfoReal, kLinkExecutionHisReal, kLinkReserveInfoReal})
            DataLinkManager()->SubscribeLinkItem(key, links_.handle());
    }

    void TearDown() override {
        DestroyPositionManager();
        DestroyOrderInfoManager();
        MasterDataBrokerTest::TearDown();
    }

    // The pageNo of each recorded gateway request of the path.
    std::vector<std::string> RequestedPages(const std::string& path) {
        return broker_->RequestedPages(path);
    }

    int Links(const std::string& key) const {
        return static_cast<int>(std::count(fired_.begin(), fired_.end(), key));
    }

    // An admin command of the broker; its JSON answer.
    std::string Admin(const std::string& command, const std::string& json) {
        std::string failure;
        const std::string answer = broker_->Admin(command, json, &failure);
        EXPECT_EQ("", failure);
        return answer;
    }

    MessagePtr Order(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& body,
                     const CPositionData* close = nullptr, int32_t closeLots = 0) {
        MessagePtr message = kxtest::RequestMessage(path, body);
        if (close != nullptr) {
            kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("contractList"));
            kxl::RefCountedPtr<kxl::MappedRecordData> row(new kxl::MappedRecordData());
            row->setFieldValue("contractId", close->cContractId);
            row->setFieldValue("contractIdSubNo", close->cSubNo);
            row->setFieldValue("orderAmount", std::to_string(closeLots * 10000));
            row->setFieldValue("version", close->version);
            list->addElement(row.get());
            static_cast<kxl::MappedMessage*>(message.get())->setFieldValue("contractList", list);
        }
        kxl::ErrorInfo error;
        MessagePtr reply = VodavoZeverWnd()->request(message, &error, false, false);
        EXPECT_TRUE(reply) << error.toString();
        EXPECT_EQ("OK", reply ? reply->header().getFieldValue("status")->toString() : "") << path;
        return reply;
    }

    // Cancels one order as the cancel screens send it (an order list of one).
    void Cancel(const COrderInfo& order) {
        MessagePtr cancel = kxtest::RequestMessage("order/cancel/CancelOrder");
        kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("orderList"));
        kxl::RefCountedPtr<kxl::MappedRecordData> row(new kxl::MappedRecordData());
        row->setFieldValue("orderId", order.cOrderId);
        row->setFieldValue("version", order.version);
        list->addElement(row.get());
        static_cast<kxl::MappedMessage*>(cancel.get())->setFieldValue("orderList", list);
        kxl::ErrorInfo error;
        MessagePtr reply = VodavoZeverWnd()->request(cancel, &error, false, false);
        ASSERT_TRUE(reply) << error.toString();
        EXPECT_EQ("OK", reply->header().getFieldValue("status")->toString());
    }

    std::vector<std::string> fired_;
    platform::MessageWindow links_{[this](platform::Message& m) {
        if (m.message == kLinkDataMessage)
            fired_.emplace_back(reinterpret_cast<const char*>(m.wParam));
        return platform::MessageResult(0);
    }};
};

// A gateway script that answers the position list with `total` rows in pages of 1000; with
// echoPageZero every page says it is page "0", as some peers do.
std::string PagedPositionsScript(int total, bool echoPageZero = false) {
    std::ostringstream script;
    script << "{\"replies\": {\"reference/GetOpenContractList\": [";
    for (int page = 0; page * 1000 < total; ++page) {
        script << (page ? "," : "") << "{\"body\": {\"pageSize\": \"1000\", \"pageNo\": \""
               << (echoPageZero ? 0 : page) << "\", \"totalCount\": \"" << total
               << "\", \"openContractList\": [";
        for (int i = page * 1000; i < std::min(total, page * 1000 + 1000); ++i)
            script << (i % 1000 ? "," : "") << "{\"cContractId\": \"C" << i
                   << "\", \"cSubNo\": \"1\", \"version\": \"1\", \"currencyPair\": \""
                   << (i % 2 ? "USD/JPY" : "EUR/JPY")
                   << "\", \"buySellType\": \"3\", \"noSettledAmount\": \"10000\", "
                      "\"possibleOrderAmount\": \"10000\", \"executionPrice\": \"150.000\", "
                      "\"executionDateTime\": \"20261214090000\"}";
        script << "]}}";
    }
    script << "]}}";
    return script.str();
}

class PositionPagesTest : public PositionBrokerTest {
protected:
    std::string GatewayScript() const override {
        const std::string path = app_.file("script.json");
        kxtest::WriteFile(path, PagedPositionsScript(2500));
        return path;
    }
};

TEST_F(PositionPagesTest, StartUpLoadsEveryPageAndAScreenRefreshFiresOnceWithItsHandler) {
    CPositionManager* manager = PositionManager();
    manager->RequestPositionInfo(false, "0");
    EXPECT_TRUE(manager->GetInitResultPositionInfo());
    EXPECT_FALSE(manager->PositionLoader().IsRequesting());
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), RequestedPages(kPathGetOpenContractList));
    ASSERT_EQ(2500u, manager->Positions().size());
    EXPECT_EQ("C2499", manager->Positions().back()->cContractId);
    ASSERT_EQ(2u, manager->PositionSums().size());
    EXPECT_EQ(1250, manager->PositionSums()[0]->buyAmount);
    kxtest::PumpUntil([&] { return Links(kLinkPositionInfoReal) == 1; }, 2000);
    EXPECT_EQ(1, Links(kLinkPositionInfoReal));

    // The script's pages repeat from the last one, so a refresh reads page "2" again: a page
    // that is not "0" adds to what is there. Here it only has to fire once, with the handler.
    void* data = nullptr;
    platform::MessageWindow screen([&](platform::Message& m) {
        if (m.message == kLinkDataMessage)
            data = reinterpret_cast<void*>(m.lParam);
        return platform::MessageResult(0);
    });
    DataLinkManager()->SubscribeLinkItem(kLinkPositionInfoReal, screen.handle());
    manager->UserRequestPositionInfo(VodavoZeverWnd());
    EXPECT_TRUE(manager->PositionLoader().IsRequesting());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Links(kLinkPositionInfoReal) == 2; }, 10000));
    EXPECT_EQ(static_cast<void*>(static_cast<kxl::AsyncReplyHandler*>(VodavoZeverWnd())), data);
    EXPECT_FALSE(manager->PositionLoader().IsRequesting());
}

class PositionEchoedPagesTest : public PositionBrokerTest {
protected:
    std::string GatewayScript() const override {
        const std::string path = app_.file("script.json");
        kxtest::WriteFile(path, PagedPositionsScript(2500, true));
        return path;
    }
};

TEST_F(PositionEchoedPagesTest, PagesFollowTheRequestWhenThePeerSaysPageZeroEachTime) {
    CPositionManager* manager = PositionManager();
    manager->RequestPositionInfo(true, "0");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return Links(kLinkPositionInfoReal) == 1; }, 10000))
        << "pages asked: " << RequestedPages(kPathGetOpenContractList).size();
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), RequestedPages(kPathGetOpenContractList));
    ASSERT_EQ(2500u, manager->Positions().size());
    EXPECT_EQ("C0", manager->Positions().front()->cContractId);
    EXPECT_EQ("C2499", manager->Positions().back()->cContractId);
}

// Guards: the day's settling executions followed the page number a reply names, so a peer that
// sends none was asked for page 1 for ever, and one that sends "0" on every page emptied the
// list at each page. The broker's own pages of 1,500 executions with the page number taken out
// or set to "0".
TEST_F(PositionBrokerTest, ExecutionPagesFollowThePageAskedForWhateverTheReplyNames) {
    Admin("bulk", R"({"loginId": "tr01", "kind": "executions", "count": 1500, "close": true})");
    CPositionManager* manager = PositionManager();
    for (const char* edit : {R"({"pageNo": null})", R"({"pageNo": "0"})"}) {
        SCOPED_TRACE(edit);
        Admin("script", std::string(R"({"replies": {"reference/GetExecutionList": [)") +
                            R"({"simulate": true, "edit": )" + edit + "}]}}");
        const std::size_t asked = RequestedPages(kPathGetExecutionList).size();
        const int links = Links(kLinkExecutionHisReal);
        manager->RequestExecutionHistoryData(true, "0");
        ASSERT_TRUE(kxtest::PumpUntil([&] { return Links(kLinkExecutionHisReal) > links; }, 15000))
            << "requests: " << RequestedPages(kPathGetExecutionList).size() - asked;
        kxtest::PumpUntil([] { return false; }, 1500);  // room for a request that should not go
        const std::vector<std::string> pages = RequestedPages(kPathGetExecutionList);
        EXPECT_EQ((std::vector<std::string>{"0", "1"}),
                  std::vector<std::string>(pages.begin() + static_cast<std::ptrdiff_t>(asked),
                                           pages.end()));
        EXPECT_EQ(1500u, manager->Executions().size());
    }
}

class PositionNoticeTest : public PositionBrokerTest {
protected:
    MessagePtr Notice(const std::string& topic, const std::string& type,
                      const std::vector<std::pair<std::string, std::string>>& body) {
        MessagePtr notice = kxtest::RequestMessage(topic, body);
        static_cast<kxl::MappedMessage*>(notice.get())
            ->header()
            .setFieldValue("notificationType", type);
        return notice;
    }
};

TEST_F(PositionNoticeTest, NoticesDuringADownloadFoldIntoOneFreshDownload) {
    CPositionManager* manager = PositionManager();
    manager->RequestPositionInfo(false, "0");
    manager->RequestExecutionHistoryData(false, "0");
    manager->RequestMarginInfoData(false);
    ASSERT_TRUE(manager->GetInitResultPositionInfo() && manager->GetInitResultExecutionHistory() &&
                manager->GetInitResultMarginInfoData());
    kxtest::PumpUntil([&] { return Links(kLinkReserveInfoReal) == 1; }, 2000);
    fired_.clear();

    // Filtered notices start nothing.
    manager->onNoticeMessage(Notice("order", "ORDER_CREATED", {{"compositeType", "4"}}));
    manager->onNoticeMessage(Notice("price", "EXECUTION", {}));
    manager->onNoticeMessage(Notice("order", "ORDER_CHANGED", {}));
    EXPECT_FALSE(manager->PositionLoader().IsRequesting());
    EXPECT_FALSE(manager->MarginLoader().IsRequesting());

    // An execution refreshes all three; two more arrive while the downloads are out.
    manager->onNoticeMessage(Notice("execution", "EXECUTION", {{"isCloseOrder", "false"}}));
    EXPECT_TRUE(manager->PositionLoader().IsRequesting());
    EXPECT_TRUE(manager->ExecutionLoader().IsRequesting());
    EXPECT_TRUE(manager->MarginLoader().IsRequesting());
    manager->onNoticeMessage(Notice("execution", "EXECUTION", {}));
    manager->onNoticeMessage(Notice("order", "ORDER_CREATED", {{"isCloseOrder", "true"}}));
    EXPECT_TRUE(manager->PositionLoader().IsReRequest());

    // Restart, then the delayed second position download. The restarted download's event may
    // wait for the margin's restarted one and fold into the second download's (the two lists'
    // events fire together), so the positions fire once or twice, the last time after the
    // second download.
    const auto settled = [&] {
        return RequestedPages(kPathGetOpenContractList).size() == 4 &&
               !manager->PositionLoader().IsRequesting() &&
               !manager->MarginLoader().IsRequesting() &&
               !manager->PositionLoader().IsSecondSeriesDue() && Links(kLinkReserveInfoReal) == 1 &&
               Links(kLinkExecutionHisReal) == 1 && Links(kLinkPositionInfoReal) >= 1;
    };
    ASSERT_TRUE(kxtest::PumpUntil(settled, 10000)) << ::testing::PrintToString(fired_);
    EXPECT_EQ((std::vector<std::string>{"0", "0", "0", "0"}),
              RequestedPages(kPathGetOpenContractList));
    EXPECT_EQ(3u, RequestedPages(kPathGetExecutionList).size());
    EXPECT_EQ(3u, RequestedPages(kPathGetAccountMargin).size());
    kxtest::PumpUntil([] { return false; }, 700);
    EXPECT_EQ(1, Links(kLinkReserveInfoReal)) << ::testing::PrintToString(fired_);
    EXPECT_GE(Links(kLinkPositionInfoReal), 1);
    EXPECT_LE(Links(kLinkPositionInfoReal), 2);
    EXPECT_EQ(4u, RequestedPages(kPathGetOpenContractList).size());
}

// The positions and the margin are shown together: the download of one that completes while the
// other is out holds its link event, and both fire, positions first, once neither is out; a
// download that fails lets the other's event go. (A position list showed a netting's positions
// with their swap while the margin status still showed the swap from before it.)
TEST_F(PositionNoticeTest, PositionsAndMarginFireTogetherOnceBothAreIn) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scoped(boxes);
    CPositionManager* manager = PositionManager();
    manager->RequestPositionInfo(false, "0");
    manager->RequestMarginInfoData(false);
    ASSERT_TRUE(manager->GetInitResultPositionInfo() && manager->GetInitResultMarginInfoData());
    kxtest::PumpUntil([] { return false; }, 700);  // the start-up's events, and past the pacing

    // Later than the positions' second download, which the pacing lets out 600 ms after the
    // first.
    const std::string late = R"({"simulate": true, "delay_ms": 1000})";
    const std::string refused =
        R"({"status": "NG", "delay_ms": 1000, "errors": [{"errorLevelType": "2", )"
        R"("errorCode": "BTM-00000001", "errorMessage": "busy"}]})";
    struct Case {
        const char* what;
        const char* path;  // the list answered late
        std::string entry;
        // The events once both are in: the positions' delayed second download comes after the
        // late positions, and fires alone.
        std::vector<std::string> fired;
    } cases[] = {
        {"margin late", kPathGetAccountMargin, late, {kLinkPositionInfoReal, kLinkReserveInfoReal}},
        {"positions late",
         kPathGetOpenContractList,
         late,
         {kLinkPositionInfoReal, kLinkReserveInfoReal, kLinkPositionInfoReal}},
        {"margin refused late", kPathGetAccountMargin, refused, {kLinkPositionInfoReal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Admin("script", std::string(R"({"replies": {")") + c.path + R"(": [)" + c.entry + "]}}");
        const PagedListLoader& slow = c.path == std::string(kPathGetAccountMargin)
                                          ? manager->MarginLoader()
                                          : manager->PositionLoader();
        const PagedListLoader& quick =
            &slow == &manager->MarginLoader() ? manager->PositionLoader() : manager->MarginLoader();
        fired_.clear();
        // What a netting's good reply asks for.
        manager->OnPositionsChanged();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return !quick.IsRequesting(); }, 5000));
        kxtest::PumpUntil([] { return false; }, 300);
        ASSERT_TRUE(slow.IsRequesting());
        EXPECT_EQ(std::vector<std::string>{}, fired_) << "fired while the other list was out";

        ASSERT_TRUE(kxtest::PumpUntil(
            [&] {
                return !slow.IsRequesting() && !quick.IsRequesting() &&
                       !manager->PositionLoader().IsSecondSeriesDue() &&
                       fired_.size() >= c.fired.size();
            },
            10000))
            << ::testing::PrintToString(fired_);
        kxtest::PumpUntil([] { return false; }, 300);
        EXPECT_EQ(c.fired, fired_);
        Admin("script", std::string(R"({"replies": {")") + c.path + R"(": [{"simulate": true}]}})");
        kxtest::PumpUntil([] { return false; }, 700);  // past the pacing of the last requests
    }
}

class PositionRefusedTest : public PositionBrokerTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"reference/GetOpenContractList": [{"simulate": true},
            {"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "BTM-00000001",
             "errorMessage": "busy"}]}, {"simulate": true}]}})";
    }
};

TEST_F(PositionRefusedTest, ARefusedRefreshIsShownOnceAndTheNextNoticeLoadsAgain) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scoped(boxes);
    CPositionManager* manager = PositionManager();
    manager->RequestPositionInfo(false, "0");
    ASSERT_TRUE(manager->GetInitResultPositionInfo());

    manager->RequestPositionInfo(true, "0");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !manager->PositionLoader().IsRequesting(); }, 5000));
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("busy", boxes.shown()[0].request.text);
    EXPECT_FALSE(manager->GetInitResultPositionInfo());
    EXPECT_EQ(2u, RequestedPages(kPathGetOpenContractList).size());  // not retried

    manager->onNoticeMessage([&] {
        MessagePtr notice = kxtest::RequestMessage("execution");
        static_cast<kxl::MappedMessage*>(notice.get())
            ->header()
            .setFieldValue("notificationType", std::string("EXECUTION"));
        return notice;
    }());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return manager->GetInitResultPositionInfo(); }, 5000));
    EXPECT_EQ(1u, boxes.shown().size());
}

TEST_F(PositionBrokerTest, AFilledOrderShowsInPositionsExecutionsAndMargin) {
    CPositionManager* manager = PositionManager();
    manager->RequestPositionInfo(false, "0");
    manager->RequestExecutionHistoryData(false, "0");
    manager->RequestMarginInfoData(false);
    ASSERT_TRUE(manager->GetInitResultPositionInfo() && manager->GetInitResultExecutionHistory() &&
                manager->GetInitResultMarginInfoData());
    EXPECT_TRUE(manager->Positions().empty());
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            return broker_->PushSubscribed({"order", "execution"});
        },
        10000));

    Admin("price", R"({"product": "USD/JPY", "bid": "150.000"})");
    Order("order/neworder/NewOrderSingle", {{"productId", "SPOT_USD/JPY"},
                                            {"buySellType", "3"},
                                            {"orderType", "2"},
                                            {"orderAmount", "30000"}});
    // The push channel's notices bring the position in.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return manager->Positions().size() == 1; }, 10000));
    const CPositionData open = *manager->Positions()[0];
    EXPECT_EQ(3, open.noSettledAmount);
    EXPECT_EQ("3", open.buySellType);
    const PositionSet copies = manager->GetPositionData("USD/JPY");
    ASSERT_EQ(1u, copies.sums.size());
    EXPECT_EQ(3, copies.sums[0]->buyAmount);
    const std::string state = Admin("state", R"({"loginId": "tr01"})");
    EXPECT_NE(std::string::npos, state.find("\"price\": \"" + open.executionPrice + "\""))
        << open.executionPrice << " " << state;

    // Close one lot higher: a closing execution with a profit.
    Admin("price", R"({"product": "USD/JPY", "bid": "151.000"})");
    Order("order/close/CloseOrderSingle",
          {{"productId", "SPOT_USD/JPY"}, {"buySellType", "1"}, {"orderType", "2"}}, &open, 1);
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            CYakuJyoHistorySumInfo totals;
            manager->GetYakuJyoHistorySum("USD/JPY", totals);
            return totals.sellCount == 1 && manager->Positions().size() == 1 &&
                   manager->Positions()[0]->noSettledAmount == 2 &&
                   !manager->MarginLoader().IsRequesting();
        },
        10000));
    CYakuJyoHistorySumInfo totals;
    manager->GetYakuJyoHistorySum("USD/JPY", totals);
    EXPECT_GT(totals.sellSettlePl, 0);
    EXPECT_EQ(0, totals.buyCount);
    ASSERT_EQ(1u, manager->Executions().size());

    // The margin the broker reports now.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !manager->MarginLoader().IsRequesting(); }, 5000));
    const std::string after = Admin("state", R"({"loginId": "tr01"})");
    const CShokokinJyokyoData& margin = *manager->GetShokokinJyokyoData();
    EXPECT_NE(std::string::npos,
              after.find("\"position_required\": " + margin.positionRequiredMargin))
        << margin.positionRequiredMargin << " " << after;
    EXPECT_NE("0", margin.positionRequiredMargin);
    EXPECT_TRUE(manager->IsExistPositionDataInMarginProduct());
}

// Guards a position left at 決済可能 0 after its settling leg was cancelled (by 全注文取消): a
// cancel or change of an order that holds lots reloads the positions by itself, without a
// screen's refresh.
TEST_F(PositionBrokerTest, CancelsAndChangesOfHoldingOrdersReloadThePositions) {
    const std::vector<std::pair<std::string, std::string>> ifd = {
        {"productId", "SPOT_USD/JPY"}, {"buySellType1", "3"},     {"buySellType2", "1"},
        {"orderType1", "2"},           {"orderType2", "0"},       {"orderPrice2", "155.000"},
        {"orderAmount1", "20000"},     {"orderAmount2", "20000"}, {"expirationType1", "0"},
        {"expirationType2", "2"}};
    const std::vector<std::pair<std::string, std::string>> ifdoco = {
        {"productId", "SPOT_USD/JPY"},   {"orderAmount1", "20000"},
        {"orderAmount2", "20000"},       {"buySellType", "3"},
        {"buySellTypeOco", "1"},         {"orderType", "2"},
        {"expirationType1", "0"},        {"orderPriceOco1", "155.000"},
        {"triggerPriceOco2", "145.000"}, {"expirationType2", "2"}};
    // (case, order, the leg acted on, its action: "cancel" or a new amount; the position's
    // settleable lots after it)
    const struct {
        const char* name;
        const std::vector<std::pair<std::string, std::string>>* order;
        const char* leg;
        const char* action;
        int32_t possible;
    } cases[] = {
        {"If-Done: the settling leg cancelled", &ifd, "2", "cancel", 2},
        {"If-Done-OCO: one leg cancelled, its partner with it", &ifdoco, "7", "cancel", 2},
        {"If-Done: the settling leg changed to one lot", &ifd, "2", "10000", 1},
    };
    CPositionManager* positions = PositionManager();
    positions->RequestPositionInfo(false, "0");
    positions->RequestMarginInfoData(false);
    COrderInfoManager* orders = OrderInfoManager();
    orders->RequestOrderInfo(false, "0");
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            return broker_->PushSubscribed({"order", "execution"});
        },
        10000));
    Admin("price", R"({"product": "USD/JPY", "bid": "150.000"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = positions->Positions().size();
        const size_t loaded = RequestedPages(kPathGetOpenContractList).size();
        Order(c.order == &ifd ? "order/neworder/NewOrderIfd" : "order/neworder/NewOrderIfdOco",
              *c.order);
        // The first leg fills at once; its settling legs hold the new position. The fill's
        // notice loads the positions twice (at once and after the delay): both are done before
        // the user acts.
        const CPositionData* held = nullptr;
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] {
                if (RequestedPages(kPathGetOpenContractList).size() < loaded + 2 ||
                    positions->PositionLoader().IsRequesting() ||
                    positions->Positions().size() != before + 1)
                    return false;
                held = positions->Positions().back();
                return true;
            },
            10000));
        ASSERT_EQ(0, held->possibleOrderAmount);
        const std::string contract = held->cContractId;
        // The order list as the order manager holds it when the user acts on it.
        orders->RequestOrderInfo(false, "0");
        const COrderInfo* leg = nullptr;
        for (const auto& o : orders->Orders())
            if (o->compositeType == c.leg && o->orderStatusType == "0")
                leg = o;
        ASSERT_NE(nullptr, leg);
        const std::string loads = std::to_string(RequestedPages(kPathGetOpenContractList).size());
        if (std::string(c.action) == "cancel") {
            Cancel(*leg);
        } else {
            Order(
                "order/change/ChangeOrder",
                {{"orderId", leg->cOrderId}, {"version", leg->version}, {"orderAmount", c.action}});
        }
        // The push channel's notice alone brings the freed lots in.
        EXPECT_TRUE(kxtest::PumpUntil(
            [&] {
                for (const auto& p : positions->Positions())
                    if (p->cContractId == contract)
                        return p->possibleOrderAmount == c.possible;
                return false;
            },
            10000))
            << "position loads before the action: " << loads
            << ", after: " << RequestedPages(kPathGetOpenContractList).size();
    }
}

}  // namespace
