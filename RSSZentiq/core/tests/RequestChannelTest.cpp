#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "BrokerStandIn.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "platform/core/ProcessMutex.h"

namespace {

using namespace std::chrono_literals;

struct RecordingEvents : rss::IChannelEvents {
    void OnReply(rss::PendingRequest& request, std::span<const unsigned char> reply) override {
        replies.push_back(request.sequence());
        statuses.emplace_back(reinterpret_cast<const char*>(reply.data()),
                              ::strnlen(reinterpret_cast<const char*>(reply.data()),
                                        std::min<std::size_t>(reply.size(), 3)));
        if (onReply) {
            onReply(request.sequence());
        }
    }
    void OnRequestExpired(const rss::PendingRequest& request) override {
        expired.push_back(request.sequence());
    }
    std::vector<uint32_t> replies;
    std::vector<std::string> statuses;  // the status ("OK", "NG") each reply held
    std::vector<uint32_t> expired;
    std::function<void(uint32_t)> onReply;
};

class RequestChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(process.channel(), nullptr) << process.error();
        broker = std::make_unique<rsstest::BrokerStandIn>(*process.channel(), "/");
    }
    std::unique_ptr<rss::CCommWnd> Connect(rss::ChannelLimits limits = {}) {
        auto window = std::make_unique<rss::CCommWnd>(*process.channel(), master, &events, limits);
        const platform::Result<void> opened = window->OpenChannel();
        EXPECT_TRUE(opened.ok()) << (opened ? "" : opened.error().message);
        return window;
    }
    static platform::Result<uint32_t> Send(rss::CCommWnd& window, uint32_t kind,
                                           uint64_t wParam = 0, int64_t lParam = 0) {
        rss::CCommWnd::Request request;
        request.kind = kind;
        request.wParam = wParam;
        request.lParam = lParam;
        return window.SendRequest(request);
    }
    // The connection's requests in their order: account, products, positions, orders, relay
    // orders, registration.
    static void SendConnectRequests(rss::CCommWnd& window) {
        for (const uint32_t kind : {RSS_REQ_ACCOUNT, RSS_REQ_PRODUCT_MASTER, RSS_REQ_POSITIONS,
                                    RSS_REQ_WORKING_ORDERS, RSS_REQ_RELAY_ORDERS}) {
            const auto sent = Send(window, kind);
            EXPECT_TRUE(sent.ok()) << kind << ": " << (sent ? "" : sent.error().message);
        }
        const auto registered = Send(window, RSS_REQ_REGISTER, 1, window.Handle());
        EXPECT_TRUE(registered.ok());
    }

    rsstest::ChannelTestProcess process;
    std::unique_ptr<rsstest::BrokerStandIn> broker;
    rss::CMasterManager master;
    RecordingEvents events;
};

// The connection fills every cache from the program's own rows, whether the answer is read
// from the reply the program sends while the request waits or, without it, from Rp afterwards.
TEST_F(RequestChannelTest, ConnectingFillsTheCachesFromTheProgramsAnswers) {
    broker->account.loginId = "demo001";
    broker->account.isFifo = "1";
    broker->AddProduct("USD/JPY", 3, "0.001");
    broker->AddProduct("EUR/USD", 5, "0.00001");
    broker->AddOrder("ORD1", "USD/JPY");
    broker->AddOrder("ORD2", "EUR/USD");
    broker->AddPosition("C1", "USD/JPY", "3", 2);
    broker->AddPosition("C2", "USD/JPY", "1", 5);
    broker->AddPosition("C3", "EUR/USD", "3", 1, "USD");
    broker->relays.push_back(std::make_unique<CRelayOrderInfo>());
    broker->relays.back()->searchRelayOrderId = "R1";
    broker->relays.back()->currencyPair = "USD/JPY";

    for (const bool replies : {true, false}) {
        SCOPED_TRACE(replies ? "with WM_RSS_REPLY" : "Rp only");
        broker->sendsReplies = replies;
        rss::CMasterManager fresh;
        auto window = std::make_unique<rss::CCommWnd>(*process.channel(), fresh, &events);
        ASSERT_TRUE(window->OpenChannel().ok());
        EXPECT_EQ(window->ProgramFolder(), "/");
        EXPECT_EQ(window->BrokerWindow(), broker->handle());
        SendConnectRequests(*window);

        EXPECT_EQ(window->LoginId(), "demo001");
        EXPECT_TRUE(window->IsAutoNetting());
        ASSERT_NE(fresh.GetCurrencyInfo("USD/JPY"), nullptr);
        const int32_t decimals = fresh.GetCurrencyInfo("USD/JPY")->priceDecimals;  // packed
        EXPECT_EQ(decimals, 3);
        EXPECT_EQ(fresh.GetPriceFormat("EUR/USD"), "%.5f");
        ASSERT_EQ(window->Orders().size(), 2u);
        EXPECT_EQ(GetRssText(window->Orders()[1].cOrderId), "ORD2");
        ASSERT_EQ(window->RelayOrders().size(), 1u);
        EXPECT_EQ(GetRssText(window->RelayOrders()[0].searchRelayOrderId), "R1");
        ASSERT_EQ(window->Positions().size(), 3u);
        EXPECT_EQ(GetRssText(window->Positions()[0].quoteCurrency), "");
        EXPECT_EQ(GetRssText(window->Positions()[2].quoteCurrency), "USD/JPY");
        const _tag_PositionSumInfo* sum = window->FindPositionSum("USD/JPY");
        ASSERT_NE(sum, nullptr);
        EXPECT_EQ(sum->buyTotal, 2);
        EXPECT_EQ(sum->otherTotal, 5);
        EXPECT_EQ(window->PositionSums().size(), 2u);
        // The registration was answered "OK" (with the reply) or stays for the later reply.
        EXPECT_EQ(window->Pending().size(), replies ? 0u : 1u);
    }
}

// A product-master answer that repeats a known pair replaces its record in place; a new pair is
// added behind.
TEST_F(RequestChannelTest, ARepeatedPairKeepsItsPlaceAndTakesTheNewBytes) {
    broker->AddProduct("USD/JPY", 3, "0.001");
    auto window = Connect();
    ASSERT_TRUE(Send(*window, RSS_REQ_PRODUCT_MASTER).ok());
    const tagRSS_MASTER_INFO* first = master.GetAllCurrencyInfo()[0].get();
    broker->products[0]->productName = "米ドル/円";
    broker->AddProduct("EUR/JPY", 3, "0.001");
    ASSERT_TRUE(Send(*window, RSS_REQ_PRODUCT_MASTER).ok());
    ASSERT_EQ(master.GetAllCurrencyInfo().size(), 2u);
    EXPECT_EQ(master.GetAllCurrencyInfo()[0].get(), first);
    EXPECT_EQ(GetRssText(first->productName), "米ドル/円");
    EXPECT_EQ(rss::SymbolOf(*master.GetAllCurrencyInfo()[1]), "EUR/JPY");
}

// The 10000th request carries 9999 and the counter wraps, but never onto a request still
// pending (the counter used to wrap onto it, and its reply then served the wrong request).
TEST_F(RequestChannelTest, SequenceWrapsAndSkipsNumbersStillPending) {
    auto window = Connect();
    const auto history = Send(*window, RSS_REQ_ORDER_HISTORY);  // answered later: stays pending
    ASSERT_TRUE(history.ok());
    EXPECT_EQ(*history, 0u);
    uint32_t last = 0;
    for (int i = 1; i < 10000; ++i) {
        const auto sent = Send(*window, RSS_REQ_ACCOUNT);
        ASSERT_TRUE(sent.ok()) << i;
        last = *sent;
    }
    EXPECT_EQ(last, 9999u);
    const auto wrapped = Send(*window, RSS_REQ_ACCOUNT);
    ASSERT_TRUE(wrapped.ok());
    EXPECT_EQ(*wrapped, 1u) << "0 is still pending";
    ASSERT_EQ(window->Pending().size(), 1u);
    EXPECT_EQ(window->Pending()[0]->sequence(), 0u);
}

// Every failed send says why and leaves nothing pending (failures used to return -1 without a
// cause, and a request to no program window pended for ever).
TEST_F(RequestChannelTest, AFailedSendSaysWhyAndLeavesNothingPending) {
    struct Case {
        const char* name;
        std::function<void(rss::CCommWnd&)> arrange;
        const char* cause;
    };
    const Case cases[] = {
        {"not connected", [](rss::CCommWnd& w) { w.CloseChannel(); }, "not open"},
        {"no program window",
         [&](rss::CCommWnd& w) {
             w.CloseChannel();
             WriteRssChannelHeader(&broker->request(), 0, "/");
             ASSERT_TRUE(w.OpenChannel().ok());
         },
         "names no program window"},
        {"program gone",
         [&](rss::CCommWnd& w) {
             w.CloseChannel();
             WriteRssChannelHeader(&broker->request(),
                                   platform::MakeProcessWindowHandle(0x7ffffff0, 1), "/");
             ASSERT_TRUE(w.OpenChannel().ok());
         },
         "not running"},
        {"areas missing on the program's side", [&](rss::CCommWnd&) { broker->result = -1; },
         "not serving"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRssChannelHeader(&broker->request(), broker->handle(), "/");
        broker->result = 0;
        auto window = Connect();
        c.arrange(*window);
        const auto sent = Send(*window, RSS_REQ_ORDER_HISTORY);
        ASSERT_FALSE(sent.ok());
        EXPECT_NE(sent.error().message.find(c.cause), std::string::npos) << sent.error().message;
        EXPECT_TRUE(window->Pending().empty());
    }
    // A payload larger than the request area holds.
    broker->result = 0;
    WriteRssChannelHeader(&broker->request(), broker->handle(), "/");
    auto window = Connect();
    std::vector<unsigned char> large(KX_RSS_PAYLOAD_ROOM + 1);
    rss::CCommWnd::Request request;
    request.kind = RSS_REQ_NEW_ORDER;
    request.part1 = large;
    const auto sent = window->SendRequest(request);
    ASSERT_FALSE(sent.ok());
    EXPECT_NE(sent.error().message.find("exceeds"), std::string::npos);
    EXPECT_TRUE(window->Pending().empty());
}

// Guards an order placed after "not sent": a request the program did not take in time is
// withdrawn, and while its message still waits at the program nothing else is written into the
// request area (that message would take it as its own). Once the program has read the message,
// or the wait's limit has passed, sends go out again.
TEST_F(RequestChannelTest, NothingIsWrittenOverAWithdrawnRequestUntilItsMessageIsRead) {
    rss::ChannelLimits limits;
    limits.withdrawnLimit = 300ms;
    auto window = Connect(limits);
    ASSERT_TRUE(Send(*window, RSS_REQ_ACCOUNT).ok());
    EXPECT_EQ(RssRequestState(broker->request()), kRssRequestTaken) << "written Ready, taken";
    EXPECT_EQ(broker->received.size(), 1u);

    // A request withdrawn after its send timed out: its message is still on its way.
    MarkRssRequestReady(broker->request());
    ASSERT_TRUE(WithdrawRssRequest(broker->request()));
    const auto refused = Send(*window, RSS_REQ_ORDER_HISTORY);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("withdrawn"), std::string::npos)
        << refused.error().message;
    EXPECT_EQ(RssRequestState(broker->request()), kRssRequestWithdrawn) << "nothing written";
    EXPECT_TRUE(window->Pending().empty());

    // The program reads the late message: it takes nothing, and sends go out again.
    const platform::IpcSendResult late = process.channel()->send(
        broker->handle(), WM_RSS_REQUEST, 0, 0, std::chrono::milliseconds(1000));
    ASSERT_EQ(late.status, platform::IpcSendStatus::Answered);
    EXPECT_EQ(broker->received.size(), 1u) << "the late message took a request";
    ASSERT_TRUE(Send(*window, RSS_REQ_ORDER_HISTORY).ok());
    EXPECT_EQ(broker->received.size(), 2u);

    // A program that never reads it: past the limit the area is written all the same.
    MarkRssRequestReady(broker->request());
    ASSERT_TRUE(WithdrawRssRequest(broker->request()));
    EXPECT_FALSE(Send(*window, RSS_REQ_ORDER_HISTORY).ok());
    std::this_thread::sleep_for(limits.withdrawnLimit + 50ms);
    EXPECT_TRUE(Send(*window, RSS_REQ_ORDER_HISTORY).ok());
    EXPECT_EQ(broker->received.size(), 3u);

    // A send whose message never reached the program leaves nothing to wait for.
    window->CloseChannel();
    WriteRssChannelHeader(&broker->request(), platform::MakeProcessWindowHandle(0x7ffffff0, 1),
                          "/");
    ASSERT_TRUE(window->OpenChannel().ok());
    EXPECT_FALSE(Send(*window, RSS_REQ_ORDER_HISTORY).ok());
    EXPECT_NE(RssRequestState(broker->request()), kRssRequestWithdrawn);
}

// Another add-in process that holds the request mutex makes a send fail after the mutex wait
// instead of blocking the spreadsheet for ever.
TEST_F(RequestChannelTest, AMutexHeldElsewhereFailsTheSendInBoundedTime) {
    rss::ChannelLimits limits;
    limits.mutexWait = 50ms;
    auto window = Connect(limits);
    std::promise<void> held;
    std::promise<void> release;
    std::thread other([&] {
        platform::IpcError error;
        auto mutex = platform::ProcessMutex::Open(KX_RSS_MUTEX, &error);
        ASSERT_TRUE(mutex);
        ASSERT_EQ(mutex->lock(5s), platform::LockResult::Acquired);
        held.set_value();
        release.get_future().wait();
        mutex->unlock();
    });
    held.get_future().wait();
    const auto sent = Send(*window, RSS_REQ_ACCOUNT);
    // A send with a shorter bound of its own waits only that long.
    rss::CCommWnd::Request bounded;
    bounded.kind = RSS_REQ_ACCOUNT;
    bounded.within = 20ms;
    const auto quick = window->SendRequest(bounded);
    release.set_value();
    other.join();
    ASSERT_FALSE(sent.ok());
    EXPECT_NE(sent.error().message.find("mutex stayed taken for 50 ms"), std::string::npos);
    ASSERT_FALSE(quick.ok());
    EXPECT_NE(quick.error().message.find("mutex stayed taken for 20 ms"), std::string::npos);
    EXPECT_TRUE(window->Pending().empty());
    EXPECT_TRUE(Send(*window, RSS_REQ_ACCOUNT).ok()) << "the next send takes the free mutex";
}

// A request the program never answers is dropped after its limit and its owner is told.
TEST_F(RequestChannelTest, AnUnansweredRequestExpiresAndItsOwnerIsTold) {
    rss::ChannelLimits limits;
    limits.pendingLimit = 100ms;
    auto window = Connect(limits);
    const auto sent = Send(*window, RSS_REQ_DAILY_BARS);
    ASSERT_TRUE(sent.ok());
    ASSERT_EQ(window->Pending().size(), 1u);
    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return window->Pending().empty(); }, 10s));
    EXPECT_EQ(events.expired, std::vector<uint32_t>{*sent});
}

// A registration is done on exactly "OK"; without an answer yet (the program logs in first), or
// with another answer, it stays pending and the answer goes to the reply handling.
TEST_F(RequestChannelTest, ARegistrationIsDoneOnlyOnExactlyOk) {
    auto window = Connect();
    broker->loggedIn = false;
    ASSERT_TRUE(Send(*window, RSS_REQ_REGISTER, 1, window->Handle()).ok());
    EXPECT_EQ(window->Pending().size(), 1u);
    broker->crafted = std::vector<unsigned char>{'O', 'K', 'X', 0};
    const auto again = Send(*window, RSS_REQ_REGISTER, 1, window->Handle());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(window->Pending().size(), 2u);
    EXPECT_TRUE(platform::RunEventLoopUntil([&] { return !events.replies.empty(); }, 5s));
    EXPECT_EQ(events.replies, std::vector<uint32_t>{*again});
    broker->crafted = std::vector<unsigned char>{'O', 'K', 0};
    ASSERT_TRUE(Send(*window, RSS_REQ_REGISTER, 1, window->Handle()).ok());
    EXPECT_EQ(window->Pending().size(), 2u);
}

// A latest-price request that is never answered is sent again after its time-out, each time
// under a new sequence number; only the newest stays pending.
TEST_F(RequestChannelTest, AnUnansweredLatestPriceIsSentAgain) {
    rss::ChannelLimits limits;
    limits.priceTimeout = 30ms;
    auto window = Connect(limits);
    RssPairCodeRequest pair{};
    PutRssText(pair.currencyPair, "USD/JPY");
    rss::CCommWnd::Request request;
    request.kind = RSS_REQ_LATEST_PRICE;
    request.part1 = std::span(reinterpret_cast<const unsigned char*>(&pair), sizeof pair);
    ASSERT_TRUE(window->SendRequest(request).ok());
    std::vector<uint32_t> sequences;
    ASSERT_TRUE(platform::RunEventLoopUntil(
        [&] {
            sequences.clear();
            for (const RssRequest& taken : broker->received) {
                if (taken.kind() == RSS_REQ_LATEST_PRICE) {
                    EXPECT_EQ(GetRssText(taken.payloadAs<RssPairCodeRequest>()->currencyPair),
                              "USD/JPY");
                    sequences.push_back(taken.sequence());
                }
            }
            return sequences.size() >= 3;
        },
        10s));
    EXPECT_NE(sequences[0], sequences[1]);
    EXPECT_NE(sequences[1], sequences[2]);
    ASSERT_EQ(window->Pending().size(), 1u);
    EXPECT_EQ(window->Pending()[0]->kind(), static_cast<uint32_t>(RSS_REQ_LATEST_PRICE));
}

// Real-time prices of a symbol run while either holder keeps them, whichever took them first and
// whichever lets go first; closing the channel stops every symbol's and keeps the entries for the
// next connection unless they are freed.
TEST_F(RequestChannelTest, PriceHoldersAndClosing) {
    auto window = Connect();
    EXPECT_FALSE(window->SubscribePrice("USD/JPY", rss::PriceHolder::Market)) << "no entry";
    window->AddPriceEntry("USD/JPY");
    window->AddPriceEntry("EUR/JPY");
    EXPECT_TRUE(window->SubscribePrice("USD/JPY", rss::PriceHolder::Market));
    EXPECT_TRUE(window->SubscribePrice("USD/JPY", rss::PriceHolder::Margin)) << "running: joins";
    window->UnsubscribePrice("USD/JPY", rss::PriceHolder::Market);  // the margin holds it
    EXPECT_EQ(broker->subscriptions, std::vector<std::string>{"start USD/JPY"});
    EXPECT_FALSE(window->FindPriceEntry("USD/JPY")->heldBy(rss::PriceHolder::Market));
    EXPECT_TRUE(window->FindPriceEntry("USD/JPY")->heldBy(rss::PriceHolder::Margin));
    // The margin first, the market values joining: the margin letting go leaves them running
    // (market cells would freeze otherwise) until the market values let go too.
    EXPECT_TRUE(window->SubscribePrice("EUR/JPY", rss::PriceHolder::Margin));
    EXPECT_TRUE(window->SubscribePrice("EUR/JPY", rss::PriceHolder::Market));
    window->UnsubscribePrice("EUR/JPY", rss::PriceHolder::Margin);
    EXPECT_EQ(broker->subscriptions, (std::vector<std::string>{"start USD/JPY", "start EUR/JPY"}));
    EXPECT_TRUE(window->FindPriceEntry("EUR/JPY")->heldBy(rss::PriceHolder::Market));
    window->UnsubscribePrice("EUR/JPY", rss::PriceHolder::Market);
    EXPECT_EQ(broker->subscriptions,
              (std::vector<std::string>{"start USD/JPY", "start EUR/JPY", "stop EUR/JPY"}));
    EXPECT_FALSE(window->FindPriceEntry("EUR/JPY")->heldBy(rss::PriceHolder::All));
    EXPECT_TRUE(window->Pending().empty());

    broker->subscriptions.clear();
    broker->received.clear();
    window->CloseChannel();
    // The program takes the unregistration, then the stop (a posted unregistration was read
    // from the request area after the stop had written its own request there: two stops).
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return broker->received.size() >= 2; }, 5s));
    EXPECT_EQ(broker->received[0].kind(), static_cast<uint32_t>(RSS_REQ_REGISTER));
    EXPECT_EQ(broker->received[1].kind(), static_cast<uint32_t>(RSS_REQ_REALTIME));
    EXPECT_EQ(broker->subscriptions, std::vector<std::string>{"stop USD/JPY"});
    EXPECT_EQ(window->PriceEntries().size(), 2u);
    EXPECT_FALSE(window->FindPriceEntry("USD/JPY")->heldBy(rss::PriceHolder::All));
    ASSERT_TRUE(window->OpenChannel().ok());
    window->CloseChannel(rss::CCommWnd::PriceCache::Free);
    EXPECT_TRUE(window->PriceEntries().empty());
}

// The program delivers an earlier request's reply before it takes the request that waits, and
// the reply handler sends a request of its own: the program still takes the waiting request
// first, and the handler's request after it (sent from inside the delivery, the handler's
// request had overwritten the waiting one in the request area, so the program served the
// handler's request twice and the waiting one never).
TEST_F(RequestChannelTest, ARequestSentFromAReplyHandlerDoesNotReplaceTheWaitingOne) {
    broker->AddOrder("ORD1", "USD/JPY");
    broker->account.loginId = "demo001";
    auto window = Connect();
    const auto history = Send(*window, RSS_REQ_ORDER_HISTORY);
    ASSERT_TRUE(history.ok());
    events.onReply = [&](uint32_t sequence) {
        if (sequence == *history) {
            window->RemoveRequest(sequence);
            EXPECT_TRUE(Send(*window, RSS_REQ_ACCOUNT).ok());
        }
    };
    broker->beforeTake = [&] { broker->DeliverReply(window->Handle(), *history); };
    ASSERT_TRUE(Send(*window, RSS_REQ_WORKING_ORDERS).ok());
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return broker->received.size() == 3; }, 5s));
    std::vector<uint32_t> kinds;
    for (const RssRequest& taken : broker->received) {
        kinds.push_back(taken.kind());
    }
    EXPECT_EQ(kinds, (std::vector<uint32_t>{RSS_REQ_ORDER_HISTORY, RSS_REQ_WORKING_ORDERS,
                                            RSS_REQ_ACCOUNT}));
    EXPECT_EQ(window->Orders().size(), 1u);
    EXPECT_EQ(window->LoginId(), "demo001");
    EXPECT_TRUE(window->Pending().empty());
}

// A reply is taken as the program delivers it and handled afterwards from the window's queue,
// with the bytes Rp held then: the program's send ends before the handling (which may wait on
// the spreadsheet for seconds, past the time the program gives a window to take a reply), and the
// program's next reply, written over Rp once this one was taken, does not change it. Replies are
// handled in the order they came.
TEST_F(RequestChannelTest, AReplyIsTakenAtOnceAndHandledLaterWithWhatRpHeld) {
    auto window = Connect();
    const auto first = Send(*window, RSS_REQ_ORDER_HISTORY);
    const auto second = Send(*window, RSS_REQ_EXECUTIONS);
    ASSERT_TRUE(first.ok() && second.ok());
    const auto deliver = [&](uint32_t sequence, const char* status) {
        std::memset(broker->reply().data(), 0, broker->reply().size());
        std::memcpy(broker->reply().data(), status, std::strlen(status));
        broker->DeliverReply(window->Handle(), sequence);
    };
    deliver(*first, "OK");
    EXPECT_TRUE(events.replies.empty()) << "handled inside the program's send";
    deliver(*second, "NG");
    std::memcpy(broker->reply().data(), "XX", 2);
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return events.replies.size() == 2; }, 5s));
    EXPECT_EQ(events.replies, (std::vector<uint32_t>{*first, *second}));
    EXPECT_EQ(events.statuses, (std::vector<std::string>{"OK", "NG"}));
}

}  // namespace
