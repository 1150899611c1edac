// The program's rate server: its items, the price load of the first conversation, live values
// from price notices advised to clients, and the command-line client kxdde against it.

#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/master/CMasterManager.h"
#include "MainFrameTestSupport.h"
#include "dde/CKXDDEServer.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/Messages.h"
#include "kxtest/RecordingAgents.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/TestVodavoZever.h"
#include "platform/core/QtMessagePump.h"
#include "platform/dde/DdeClient.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/VodavoZeverContainer.h"

namespace {

using namespace std::chrono_literals;
using platform::dde::DdeClient;
using platform::dde::DdeResult;
using Fields = std::vector<std::pair<std::string, std::string>>;
constexpr auto kWait = 10s;

// A "price/GetLatestPrice" reply with one record per product.
kxl::RefCountedPtr<kxl::VodavoZeverMessage> LatestPriceReply(const std::string& status,
                                                             const std::vector<Fields>& rows) {
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageTypeId("price/GetLatestPrice");
    reply->header().setFieldValue("status", status);
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("priceList"));
    for (const Fields& row : rows) {
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        for (const auto& [name, value] : row) {
            record->setFieldValue(name, value);
        }
        list->addElement(record.get());
    }
    reply->setFieldValue("priceList", list);
    return reply;
}

class DdeRateServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::UseShellInstall();
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        // The master manager reads Data/DDEItemInfo.dat; the fake then stands for its products.
        MasterManager()->LoadDDEItemInfo();
        master_ = std::make_unique<kxtest::FakeMasterData>();
        master_->Add("USD/JPY", 3, 10000).swapPoint = "12";
        master_->Add("CNY/JPY", 3, 10000);
        master_->Add("EUR/JPY", 3, 10000);
        ASSERT_TRUE(server_.Start()) << server_.GetLastError();
    }
    void TearDown() override {
        server_.Stop();
        master_.reset();
        MasterManager()->LoadDDEItemInfo();
    }

    // A notice as the client agent delivers it: to the process's price feed, from which the
    // server takes its ticks.
    void Notify(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) {
        AttachPriceFeed(*agent_);
        agent_->fireNoticeMessage(notice->header().getMessageTypeId(), "USD/JPY", notice);
    }

    // Runs body on a client thread while this thread serves.
    void OnClientThread(const std::function<void()>& body) {
        std::atomic<bool> done{false};
        std::thread client([&] {
            body();
            done = true;
        });
        const bool finished = kxtest::PumpUntil([&] { return done.load(); }, 20000);
        client.join();
        ASSERT_TRUE(finished);
    }

    void AnswerPriceLoad(const std::string& status, const std::vector<Fields>& rows) {
        server_.onReply(LatestPriceReply(status, rows), MakeGetLatestPriceRequest(""), nullptr);
    }

    kxtest::TempDir runtime_;
    std::unique_ptr<kxtest::FakeMasterData> master_;
    CKXDDEServer server_;
    kxl::RefCountedPtr<kxtest::TestVodavoZever> agent_{new kxtest::TestVodavoZever()};
};

TEST_F(DdeRateServerTest, ItemsArePairsTimesDefinitionsWithoutTheExcludedPairs) {
    EXPECT_FALSE(server_.IsItemsBuilt());
    server_.BuildItems();
    ASSERT_TRUE(server_.IsItemsBuilt());
    const std::size_t defs = MasterManager()->GetDDEItemInfo()->size();
    ASSERT_GT(defs, 0u);
    EXPECT_EQ(server_.GetItemCount(), 2 * defs);
    EXPECT_TRUE(server_.HasItem("USD/JPY.bidPrice"));
    EXPECT_TRUE(server_.HasItem("EUR/JPY.volume"));
    EXPECT_FALSE(server_.HasItem("CNY/JPY.bidPrice"));
    EXPECT_EQ(server_.GetValue("USD/JPY.bidPrice"), "");
}

TEST_F(DdeRateServerTest, FirstConversationLoadsPricesAndTheLastUnsubscribes) {
    OnClientThread([&] {
        DdeClient first;
        ASSERT_TRUE(first.connect("VarendaDDESvr", "Rate", kWait).ok());
        // Before the price load answered, an item has the empty text.
        EXPECT_EQ(first.request("USD/JPY.bidPrice", kWait).data, "");
        EXPECT_EQ(first.request("CNY/JPY.bidPrice", kWait).kind, DdeResult::Kind::Refused);
        DdeClient second;
        ASSERT_TRUE(second.connect("VarendaDDESvr", "Rate", kWait).ok());
        EXPECT_EQ(second.execute("[Quit]", kWait).kind, DdeResult::Kind::NotProcessed);
        EXPECT_EQ(server_.GetPriceLoadCount(), 1) << "only the first conversation loads";
        DdeClient wrong;
        EXPECT_EQ(wrong.connect("VarendaDDESvr", "Price", kWait).kind, DdeResult::Kind::Refused);
    });
    ASSERT_TRUE(kxtest::PumpUntil([&] { return server_.GetConversationCount() == 0; }, 20000));
    EXPECT_TRUE(server_.GetSubscribedPairs().empty()) << "the last disconnect unsubscribes";

    OnClientThread([&] {
        DdeClient client;
        ASSERT_TRUE(client.connect("VarendaDDESvr", "Rate", kWait).ok());
        ASSERT_TRUE(client.request("USD/JPY.bidPrice", kWait).ok());  // the load has started
    });
    // A conversation that ended already unsubscribed; run the load by hand to see its list.
    server_.PriceLoad();
    EXPECT_EQ(server_.GetSubscribedPairs(), (std::vector<std::string>{"USD/JPY", "EUR/JPY"}));
    AnswerPriceLoad(
        "OK",
        {{{"productId", "SPOT_USD/JPY"}, {"bidStreamingPrice", "150.123"}, {"tradeVolum", "1200"}},
         {{"productId", "SPOT_CNY/JPY"}, {"bidStreamingPrice", "20.000"}},
         {{"productId", "SPOT_XXX/JPY"}, {"bidStreamingPrice", "1.000"}}});
    EXPECT_EQ(server_.GetValue("USD/JPY.bidPrice"), "150.123");
    EXPECT_EQ(server_.GetValue("USD/JPY.volume"), "1200");
    EXPECT_EQ(server_.GetValue("USD/JPY.askPrice"), "") << "a missing reply field is empty";
    // An error reply keeps the values.
    AnswerPriceLoad("NG", {{{"productId", "SPOT_USD/JPY"}, {"bidStreamingPrice", "1.000"}}});
    EXPECT_EQ(server_.GetValue("USD/JPY.bidPrice"), "150.123");
}

// Clients that connect, read and leave one after another each start a price load, but only one
// all-products request is in flight at a time: the paced price path is not filled ahead of the
// screens' own requests.
TEST_F(DdeRateServerTest, PollingClientsShareOneLatestPriceRequestInFlight) {
    platform::QtMessagePump pump;  // runs the bridge's pacing ticks
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    kxl::RefCountedPtr<kxl::VodavoZever> previous(container->getVodavoZever());
    kxl::RefCountedPtr<kxtest::BridgeAgent> agent(new kxtest::BridgeAgent());
    container->setVodavoZever(agent.get());
    const auto latestPriceRequests = [&] {
        const auto paths = agent->sentPaths();
        return std::count(paths.begin(), paths.end(), "price/GetLatestPrice");
    };
    const auto pollOnce = [&] {
        OnClientThread([&] {
            DdeClient client;
            ASSERT_TRUE(client.connect("VarendaDDESvr", "Rate", kWait).ok());
            ASSERT_TRUE(client.request("USD/JPY.bidPrice", kWait).ok());
        });
        ASSERT_TRUE(kxtest::PumpUntil([&] { return server_.GetConversationCount() == 0; }, 20000));
    };
    for (int i = 0; i < 5; ++i) {
        pollOnce();
    }
    EXPECT_EQ(server_.GetPriceLoadCount(), 5) << "each client was the first conversation";
    kxtest::PumpUntil([] { return false; }, 1500);  // a paced queue would let more out by now
    EXPECT_EQ(latestPriceRequests(), 1);
    EXPECT_TRUE(server_.IsPriceRequestInFlight());

    // Once answered, the next first conversation loads again.
    ASSERT_FALSE(agent->sent.empty());
    agent->reply(0);
    EXPECT_FALSE(server_.IsPriceRequestInFlight());
    pollOnce();
    EXPECT_TRUE(kxtest::PumpUntil([&] { return latestPriceRequests() == 2; }, 5000));
    agent->reply(agent->sent.size() - 1);
    EXPECT_FALSE(server_.IsPriceRequestInFlight());

    server_.UnsubscribeAll();
    CVodavoZeverWnd::DestroyVodavoZeverWnd();
    container->setVodavoZever(previous.get());
}

TEST_F(DdeRateServerTest, SwapPointItemTakesTheProductMastersValue) {
    auto* defs = MasterManager()->GetDDEItemInfo();
    auto swap = std::make_unique<CDDELinkInfo>();
    swap->displayName = "前日スワップ";
    swap->priceKey = CKXDDEServer::kSwapPointField;
    swap->ddeItemName = "swap";
    defs->push_back(std::move(swap));
    server_.BuildItems();
    AnswerPriceLoad("OK", {{{"productId", "SPOT_USD/JPY"}}, {{"productId", "SPOT_EUR/JPY"}}});
    EXPECT_EQ(server_.GetValue("USD/JPY.swap"), "12");
    EXPECT_EQ(server_.GetValue("EUR/JPY.swap"), "-");
}

TEST_F(DdeRateServerTest, NoticesUpdateValuesAndAdviseOnlyChanges) {
    server_.BuildItems();
    const auto price = [](const std::string& bid) {
        return kxtest::NoticeMessage("price", {{"productId", "SPOT_USD/JPY"},
                                               {"symbolCode", "USD/JPY"},
                                               {"bidPrice", " " + bid + " "},
                                               {"askPrice", "150.130"}});
    };
    // What fan-out writes for a notice: one frame per changed item.
    std::string expected;
    platform::dde::AppendDdeAdviseFrame(expected, "Rate", "USD/JPY.symbolCode", "USD/JPY");
    platform::dde::AppendDdeAdviseFrame(expected, "Rate", "USD/JPY.bidPrice", "150.120");
    platform::dde::AppendDdeAdviseFrame(expected, "Rate", "USD/JPY.askPrice", "150.130");
    EXPECT_EQ(server_.AdviseBytesForNotice(*price("150.120")), expected);

    std::atomic<bool> advising{false};
    std::atomic<bool> sent{false};
    std::vector<std::string> seen;
    std::atomic<bool> done{false};
    std::thread client([&] {
        DdeClient c;
        if (c.connect("VarendaDDESvr", "Rate", kWait).ok() &&
            c.adviseStart("USD/JPY.bidPrice", kWait).ok() &&
            c.adviseStart("USD/JPY.lastPrice", kWait).ok() &&
            c.adviseStart("CNY/JPY.bidPrice", kWait).kind == DdeResult::Kind::Refused) {
            advising = true;
            while (!sent) {
                std::this_thread::sleep_for(1ms);
            }
            // Everything sent before "sent" is already on its way; a short wait after the last
            // expected advise shows nothing more comes.
            while (auto advise = c.nextAdvise(seen.size() < 3 ? kWait : 300ms)) {
                seen.push_back(advise->item + "=" + advise->value);
            }
        }
        done = true;
    });
    const bool ready = kxtest::PumpUntil([&] { return advising.load() || done.load(); }, 20000);
    Notify(price("150.120"));
    Notify(price("150.120"));  // unchanged: nobody is advised
    Notify(kxtest::NoticeMessage("tradeprice", {{"symbolCode", "USD/JPY"},
                                                {"lastPrice", "150.125"},
                                                {"volume", "0"}}));  // volume 0: ignored
    Notify(kxtest::NoticeMessage(
        "tradeprice", {{"symbolCode", "USD/JPY"}, {"lastPrice", "150.126"}, {"volume", "3.00"}}));
    Notify(kxtest::NoticeMessage("order", {{"symbolCode", "USD/JPY"}, {"bidPrice", "1"}}));
    Notify(price("150.121"));
    sent = true;
    EXPECT_TRUE(kxtest::PumpUntil([&] { return done.load(); }, 20000));
    client.join();
    ASSERT_TRUE(ready && advising);
    // The writer keeps only the newest value of an item a client has not been sent yet, in the
    // place of the first: the first bid may give way to the second. Nothing unchanged or ignored
    // is advised.
    const std::vector<std::string> each{"USD/JPY.bidPrice=150.120", "USD/JPY.lastPrice=150.126",
                                        "USD/JPY.bidPrice=150.121"};
    const std::vector<std::string> merged{"USD/JPY.bidPrice=150.121", "USD/JPY.lastPrice=150.126"};
    EXPECT_TRUE(seen == each || seen == merged) << ::testing::PrintToString(seen);
    EXPECT_EQ(server_.GetValue("USD/JPY.askPrice"), "150.130");
    EXPECT_EQ(server_.GetValue("USD/JPY.volume"), "3.00");
}

// A poke stores nothing: the item's own value is advised again; a hook that declines it gets
// "not processed".
TEST_F(DdeRateServerTest, PokeReadvisesTheStoredValueAndChangesNothing) {
    server_.BuildItems();
    Notify(kxtest::NoticeMessage("price", {{"symbolCode", "USD/JPY"}, {"bidPrice", "150.1"}}));
    OnClientThread([&] {
        DdeClient client;
        ASSERT_TRUE(client.connect("VarendaDDESvr", "Rate", kWait).ok());
        ASSERT_TRUE(client.adviseStart("USD/JPY.bidPrice", kWait).ok());
        EXPECT_TRUE(client.poke("USD/JPY.bidPrice", "999", kWait).ok());
        const auto advise = client.nextAdvise(kWait);
        ASSERT_TRUE(advise);
        EXPECT_EQ(advise->value, "150.1");
    });
    EXPECT_EQ(server_.GetValue("USD/JPY.bidPrice"), "150.1");

    server_.Stop();
    struct Declining : CKXDDEServer {
        bool OnPoke(uint16_t, std::string_view, std::string_view, std::string_view) override {
            return false;
        }
    } declining;
    ASSERT_TRUE(declining.Start()) << declining.GetLastError();
    OnClientThread([&] {
        DdeClient client;
        ASSERT_TRUE(client.connect("VarendaDDESvr", "Rate", kWait).ok());
        EXPECT_EQ(client.poke("USD/JPY.bidPrice", "1", kWait).kind, DdeResult::Kind::NotProcessed);
    });
}

TEST_F(DdeRateServerTest, ValuesAreCutAtTheLimitOnACharacterBoundary) {
    server_.BuildItems();
    std::string longText = "1" + std::string(200, 'x');
    for (int i = 0; i < 30; ++i) {
        longText += "円";
    }
    Notify(kxtest::NoticeMessage("price", {{"symbolCode", "USD/JPY"}, {"bidPrice", longText}}));
    const std::string stored = server_.GetValue("USD/JPY.bidPrice");
    EXPECT_LE(stored.size(), CKXDDEServer::kMaxValueLength);
    EXPECT_EQ(stored, longText.substr(0, stored.size()));
    EXPECT_EQ((stored.size() - 201) % 3, 0u) << "no character is split";
}

// The shipped command-line client against the running server.
TEST_F(DdeRateServerTest, CommandLineClientRequestsAndAdvises) {
    server_.BuildItems();
    Notify(kxtest::NoticeMessage("price", {{"symbolCode", "USD/JPY"}, {"bidPrice", "150.100"}}));
    const auto run = [](const QStringList& args, QProcess& process) {
        process.start(QString(KX_DIST_DIR) + "/kxdde", args);
        return process.waitForStarted(10000);
    };
    QProcess request;
    ASSERT_TRUE(run({"request", "VarendaDDESvr", "Rate", "USD/JPY.bidPrice"}, request));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return request.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(request.exitCode(), 0) << request.readAllStandardError().toStdString();
    EXPECT_EQ(request.readAllStandardOutput().toStdString(), "150.100\n");

    QProcess refused;
    ASSERT_TRUE(run({"request", "VarendaDDESvr", "Rate", "CNY/JPY.bidPrice"}, refused));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return refused.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(refused.exitCode(), 1);

    QProcess advise;
    ASSERT_TRUE(
        run({"advise", "VarendaDDESvr", "Rate", "USD/JPY.bidPrice", "--count", "1"}, advise));
    // The current value comes first; then one advise ends the client.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return server_.Server().adviseCount("USD/JPY.bidPrice") == 1; }, 20000));
    Notify(kxtest::NoticeMessage("price", {{"symbolCode", "USD/JPY"}, {"bidPrice", "150.200"}}));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return advise.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(advise.exitCode(), 0) << advise.readAllStandardError().toStdString();
    const std::string out = advise.readAllStandardOutput().toStdString();
    EXPECT_NE(out.find("USD/JPY.bidPrice\t150.200\n"), std::string::npos) << out;
}

}  // namespace
