/*
 * Drives the dispatch broker through a fake port that records what the broker asks of it. Requests
 * enter through handleRequest; answers come back through handleReply, handleFailure or
 * handleChartDelivery and are matched to their pending request by the token the port was given.
 * The broker writes each reply into the shared reply area and then calls deliverReply, so the
 * tests find the sequence numbers in the port and the text in the area. The area holds one reply
 * at a time, so its text must be checked before the next request or answer overwrites it.
 */
#include "KXBizManager/addin/AddinDispatchBroker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kxtest/TempDir.h"
#include "tradeagent-api/ChartHistoricalDataRecImpl.h"

namespace {

// The broker window's side, recorded.
class FakePort : public IRssBrokerPort {
public:
    // The path and token of a message sent to the gateway. A test hands both back to the broker to
    // play the gateway's answer.
    struct Sent {
        std::string path;
        uint64_t token;
    };
    // The message is recorded even when gatewayUp is false, so sent also holds tokens whose
    // request has already been answered with a failure.
    bool sendGateway(const RssMessageRef& request, uint64_t token, bool) override {
        sent.push_back({request->header().getMessageTypeId(), token});
        return gatewayUp;
    }
    // Keeps the sequence number and window alone; the reply's text stays in the shared area.
    void deliverReply(platform::ProcessWindowHandle window, uint32_t sequence) override {
        delivered.push_back(sequence);
        windows.push_back(window);
    }
    void subscribePrices(const std::string& pair, bool on) override {
        subscriptions.push_back((on ? "+" : "-") + pair);
    }
    // Writes an empty list at the very start of the area, over the bytes where other replies have
    // their status.
    void writeImmediate(const RssRequest&, RssReplyArea& area) override {
        RssListWriter(area, 0, 4).finish();
    }
    // Like sendGateway, this records the token before it reports a refusal.
    bool submitOrders(const RssRequest&, uint64_t token) override {
        submitted.push_back(token);
        return submissionUp;
    }
    bool fetchChart(const RssRequest&, uint64_t token, const std::string& span) override {
        fetches.push_back(span);
        chartToken = token;
        return true;
    }
    void credentials(std::string& id, std::string& password) override {
        id = "user1";
        password = "pw";
    }
    RssGatewayInputs gatewayInputs() override { return {"20261214", "1"}; }
    void startKeepAlive() override { ++keepAlives; }
    // Plays a paged answer: while pagesLeft is above zero it hands back a request for a further
    // page, then reports the data as complete. It writes nothing to the reply area, so tests of
    // paging check the requests sent and the replies delivered, not the rows.
    DataOutcome writeData(RssReplyRoute, RssPendingRequest& pending, const kxl::VodavoZeverMessage&,
                          RssReplyArea&, RssMessageRef& next) override {
        if (pagesLeft > 0) {
            --pagesLeft;
            next = MakeRssPageRequest(pending.request, "1");
            return DataOutcome::NextRequest;
        }
        return DataOutcome::Answered;
    }

    // The two flags are what the send and submit calls return, so a test can refuse either path on
    // its own.
    bool gatewayUp = true;
    bool submissionUp = true;
    int pagesLeft = 0;
    int keepAlives = 0;
    std::vector<Sent> sent;
    std::vector<uint32_t> delivered;
    std::vector<platform::ProcessWindowHandle> windows;
    std::vector<std::string> subscriptions;
    std::vector<uint64_t> submitted;
    std::vector<std::string> fetches;
    uint64_t chartToken = 0;
};

class AddinDispatchBrokerTest : public ::testing::Test {
protected:
    // The order matters: the folder must be set before the areas are created in it, and the broker
    // is built last because it works on the port, the reply area and the window list.
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        areas = RssSharedAreas::Create();
        ASSERT_NE(areas->reply(), nullptr);
        area = std::make_unique<RssReplyArea>(*areas->reply());
        broker = std::make_unique<RssDispatchBroker>(port, *area, windows);
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // Builds a request directly, without passing through the shared area. Each sequence number
    // gets its own window (sequence 1 gives 0x501), so requests made here do not add up towards
    // the limit per window.
    RssRequest request(uint32_t kind, uint32_t sequence, const void* payload = nullptr,
                       std::size_t size = 0) {
        RssRequest taken;
        taken.record.kind = kind;
        taken.record.seqNo = sequence;
        taken.record.hWnd = 0x500 + sequence;
        const auto* bytes = static_cast<const unsigned char*>(payload);
        // With no payload both pointers are null and the size is 0, which leaves the payload
        // empty.
        taken.payload.assign(bytes, bytes + size);
        return taken;
    }
    std::string status() const {
        return GetRssText(reinterpret_cast<const char*>(areas->reply()->data()), 12);
    }
    // The head is laid out as 12 bytes of status, 13 of error code from byte 12 and 4097 of
    // message from byte 25; the data follows at 25 + 4097 = 4122.
    std::string text(std::size_t offset, std::size_t size) const {
        return GetRssText(reinterpret_cast<const char*>(areas->reply()->data()) + offset, size);
    }
    kxl::MappedMessage reply(const char* orderId = nullptr) {
        kxl::MappedMessage message;
        if (orderId != nullptr) {
            message.setFieldValue("cOrderId", std::string(orderId));
        }
        return message;
    }

    // Members are destroyed in reverse order, so the broker goes before the port, the windows and
    // the areas it uses, and the folder goes last.
    kxtest::TempDir folder;
    std::unique_ptr<RssSharedAreas> areas;
    std::unique_ptr<RssReplyArea> area;
    RssNoticeWindows windows{nullptr};
    FakePort port;
    std::unique_ptr<RssDispatchBroker> broker;
};

TEST_F(AddinDispatchBrokerTest, TheBrokerLogsInOnceForAllWindows) {
    // The second argument is 1 to register and 0 to unregister, and the third is the window that
    // wants notices. It differs from the window in the record, which receives the reply.
    broker->handleRequest(request(RSS_REQ_REGISTER, 1), 1, 0x71);
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].path, "login/Login");
    EXPECT_TRUE(port.delivered.empty()) << "the first window waits for the log-in";
    // A second window and the same window again during the log-in: "OK" at once, kept once.
    broker->handleRequest(request(RSS_REQ_REGISTER, 2), 1, 0x72);
    broker->handleRequest(request(RSS_REQ_REGISTER, 3), 1, 0x72);
    EXPECT_EQ(port.delivered, (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(port.sent.size(), 1u);
    // Three registrations leave two windows, since 0x72 was given twice.
    EXPECT_EQ(windows.windows().size(), 2u);

    // The answer to the log-in releases the first registration, which is therefore delivered after
    // 2 and 3, and starts the keep-alive.
    broker->handleReply(port.sent[0].token, "login/Login", reply(), MakeRssHead("OK", "", ""));
    EXPECT_EQ(port.delivered.back(), 1u);
    EXPECT_EQ(status(), "OK");
    EXPECT_TRUE(broker->loggedIn());
    EXPECT_EQ(port.keepAlives, 1);

    broker->handleRequest(request(RSS_REQ_REGISTER, 4), 0, 0x71);  // unregister: no reply
    EXPECT_EQ(port.delivered.size(), 3u);
    EXPECT_EQ(windows.windows(), (std::vector<platform::ProcessWindowHandle>{0x72}));
}

TEST_F(AddinDispatchBrokerTest, AFailedLogInIsAnsweredAndTriedAgainLater) {
    broker->handleRequest(request(RSS_REQ_REGISTER, 1), 1, 0x71);
    broker->handleFailure(port.sent[0].token, "login/Login");
    EXPECT_EQ(port.delivered, (std::vector<uint32_t>{1}));
    EXPECT_EQ(status(), "NG");
    // The failure has to clear this state, or the next registration would be treated as joining a
    // log-in that is no longer running.
    EXPECT_FALSE(broker->loginUnderWay());
    broker->handleRequest(request(RSS_REQ_REGISTER, 2), 1, 0x71);
    EXPECT_EQ(port.sent.size(), 2u) << "the next registration logs in again";
    broker->handleReply(port.sent[1].token, "login/Login", reply(),
                        MakeRssHead("NG", "LG-001", "ログインできません"));
    // A log-in the gateway refuses passes the gateway's own error code on to the window.
    EXPECT_EQ(text(12, 13), "LG-001");
    EXPECT_FALSE(broker->loggedIn());
}

TEST_F(AddinDispatchBrokerTest, EveryRequestGetsOneReply) {
    RssPairCodeRequest pair{};
    std::memcpy(pair.currencyPair, "USD/JPY", 7);
    // Time-out, late reply after it, send failure, refused submission, unknown kind, a path the
    // broker did not send, and requests still pending at closing.
    broker->handleRequest(request(RSS_REQ_MARGIN_STATUS, 10), 0, 0);
    const uint64_t timedOut = port.sent.back().token;
    broker->handleFailure(timedOut, "reference/GetAccountMargin");
    // The time-out has already answered request 10, so its token is no longer pending and this
    // reply must add nothing.
    broker->handleReply(timedOut, "reference/GetAccountMargin", reply(), MakeRssHead("OK", "", ""));
    port.gatewayUp = false;
    // With the gateway down the request is answered at once instead of staying pending.
    broker->handleRequest(request(RSS_REQ_LATEST_PRICE, 11, &pair, sizeof pair), 0, 0);
    port.gatewayUp = true;
    port.submissionUp = false;
    tagRSS_ORDER_REQUEST order{};
    broker->handleRequest(request(RSS_REQ_NEW_ORDER, 12, &order, sizeof order), 0, 0);
    RssRequest unknown = request(40, 13);
    unknown.invalidReason = "unknown request kind 40";
    broker->handleRequest(unknown, 0, 0);
    broker->handleRequest(request(RSS_REQ_SETTLE_ALL, 14), 0, 0);
    // The token is right but the path is not the one sent for it. The request is still answered,
    // as an error, so the window does not wait for ever.
    broker->handleReply(port.sent.back().token, "order/Other", reply(), MakeRssHead("OK", "", ""));
    broker->handleRequest(request(RSS_REQ_SETTLE_ALL, 15), 0, 0);
    broker->handleRequest(request(RSS_REQ_ACCOUNT, 16), 0, 0);
    // A real-time request subscribes the pair and gets no reply, which is why 17 is missing from
    // the deliveries below.
    broker->handleRequest(request(RSS_REQ_REALTIME, 17, &pair, sizeof pair), 1, 0);
    EXPECT_EQ(port.subscriptions, (std::vector<std::string>{"+USD/JPY"}));
    broker->close();
    // 15 comes after 16 because it was still pending until close() answered it, while 16 was
    // answered immediately.
    EXPECT_EQ(port.delivered, (std::vector<uint32_t>{10, 11, 12, 13, 14, 16, 15}));
    EXPECT_EQ(status(), "NG");
    EXPECT_EQ(broker->pending().size(), 0u);
}

// Fuzzed requests taken from the area: each that expects a reply is answered at once or pending,
// never both, never neither, and closing answers every one still pending.
TEST_F(AddinDispatchBrokerTest, FuzzedRequestsAreEachAnsweredExactlyOnce) {
    const uint32_t kinds[] = {0,  1,  2,  3,  4,  5,  6,  7,  20, 21, 22, 23, 24,
                              25, 26, 27, 28, 29, 30, 31, 33, 98, 99, 8,  34, 0xffffffffu};
    // The fixed seed makes every run draw the same requests, so a failure can be repeated.
    std::mt19937 random(1214);
    unsigned char* bytes = areas->request()->data();
    std::size_t expected = 0;
    for (uint32_t round = 0; round < 3000; ++round) {
        _tag_Shared_Data_Info record{};
        record.kind = kinds[random() % std::size(kinds)];
        // Half of the lengths are drawn from the whole 32-bit range, nearly all far past the area;
        // the others stay below the 600 bytes filled in here.
        record.dataLength = random() % 2 == 0 ? random() : random() % 600;
        record.seqNo = round;
        std::memcpy(bytes + KX_RSS_RECORD_OFFSET, &record, sizeof record);
        for (std::size_t i = 0; i < 600; ++i) {
            const uint32_t r = random();
            // About a quarter of the bytes are digits, so that text counts and numbers sometimes
            // parse and the code behind those checks is reached too.
            bytes[KX_RSS_PAYLOAD_OFFSET + i] = (r & 3) == 0
                                                   ? static_cast<unsigned char>('0' + r % 10)
                                                   : static_cast<unsigned char>(r >> 8);
        }
        port.gatewayUp = random() % 4 != 0;
        port.submissionUp = random() % 4 != 0;
        const RssRequest taken = TakeRssRequest(*areas->request());
        const uint64_t wParam = random() % 3;
        // Whether a reply is due depends on wParam as well as the kind: registering gets one,
        // unregistering does not.
        const bool replies = PlanRssRequest(taken, wParam).replies();
        // A reply adds to delivered and a waiting request adds to pending, so the sum must grow by
        // exactly one when a reply is due. Growth of two would mean answered and still pending,
        // and none would mean forgotten.
        const std::size_t before = port.delivered.size() + broker->pending().size();
        broker->handleRequest(taken, wParam, static_cast<int64_t>(random() % 8));
        const std::size_t after = port.delivered.size() + broker->pending().size();
        ASSERT_EQ(after - before, replies ? 1u : 0u) << "kind " << taken.kind();
        expected += replies ? 1 : 0;
        // Now and then the gateway answers or fails the oldest pending request.
        if (!port.sent.empty() && random() % 3 == 0) {
            // The pick is any earlier message, often one answered long ago, so this also checks
            // that used tokens are ignored.
            const auto& sent = port.sent[random() % port.sent.size()];
            if (random() % 2 == 0) {
                broker->handleFailure(sent.token, sent.path);
            } else {
                broker->handleReply(sent.token, sent.path, reply("X1"),
                                    MakeRssHead(random() % 2 ? "OK" : "NG", "", ""));
            }
        }
    }
    broker->close();
    EXPECT_EQ(broker->pending().size(), 0u);
    std::vector<uint32_t> answered = port.delivered;
    std::sort(answered.begin(), answered.end());
    // Each round uses its own number as sequence, so equal neighbours in the sorted list would be
    // two replies to one request. Together with the count below, this proves one reply for each
    // request that expects one.
    EXPECT_EQ(std::adjacent_find(answered.begin(), answered.end()), answered.end())
        << "a request was answered twice";
    EXPECT_EQ(answered.size(), expected);
}

TEST_F(AddinDispatchBrokerTest, OrderRepliesCarryTheOrderNumberOrTheGatewaysError) {
    tagRSS_ORDER_REQUEST order{};
    std::memcpy(order.orderQty, "1", 1);  // an order the checks let through
    broker->handleRequest(request(RSS_REQ_NEW_ORDER, 20, &order, sizeof order), 0, 0);
    ASSERT_EQ(port.submitted.size(), 1u);
    // The token comes from submitted and not from sent, because orders leave through submitOrders.
    broker->handleReply(port.submitted[0], "order/neworder/NewOrderSingle", reply("ORD123"),
                        MakeRssHead("OK", "", ""));
    EXPECT_EQ(status(), "OK");
    EXPECT_EQ(text(KX_RSS_REPLY_DATA_OFFSET, 21), "ORD123");

    broker->handleRequest(request(RSS_REQ_QUICK_ORDER, 21, &order, sizeof order), 0, 0);
    broker->handleReply(port.submitted[1], "order/neworder/NewOrderSingle", reply("ORD124"),
                        MakeRssHead("NG", "CG-02001", "余力不足"));
    EXPECT_EQ(status(), "NG");
    EXPECT_EQ(text(12, 13), "CG-02001");
    EXPECT_EQ(text(25, 4097), "余力不足");
    // The area held ORD123 from the reply before and this message carries ORD124; an "NG" reply
    // must show neither, or the add-in could take the order for placed.
    EXPECT_EQ(text(KX_RSS_REPLY_DATA_OFFSET, 21), "") << "no order number of an earlier reply";
    EXPECT_EQ(port.delivered, (std::vector<uint32_t>{20, 21}));
}

// Guards a refused order answered only 「最新の情報を取得できませんでした。」, which did not say
// that no order was placed: an order, cancel or settle-all refused by order submission or as one
// too many says so; one whose answer was lost says its outcome is unknown; a table request keeps
// its own text.
TEST_F(AddinDispatchBrokerTest, ARefusedOrderSaysNoOrderWasPlaced) {
    tagRSS_ORDER_REQUEST order{};
    std::memcpy(order.orderQty, "1", 1);
    const auto from = [&](uint32_t kind, uint32_t sequence, const void* payload, std::size_t size) {
        RssRequest taken = request(kind, sequence, payload, size);
        // The limit on pending requests counts per window, so the separate windows that request()
        // hands out would never reach it.
        taken.record.hWnd = 0x777;  // one window
        return taken;
    };
    port.submissionUp = false;
    broker->handleRequest(from(RSS_REQ_NEW_ORDER, 1, &order, sizeof order), 0, 0);
    EXPECT_EQ(status(), "NG");
    EXPECT_EQ(text(25, 4097), kRssOrderNotPlacedMessage);
    // One cancel unit: the count "0001" with its terminator fills the five-byte head, and the
    // order number starts right behind it.
    const unsigned char cancel[sizeof(RssCancelListHead) + sizeof(_tag_CancelOrderRequestUnit)] = {
        '0', '0', '0', '1', 0, 'O', 'R', 'D', '1'};
    broker->handleRequest(from(RSS_REQ_CANCEL_ORDER, 2, cancel, sizeof cancel), 0, 0);
    EXPECT_EQ(text(25, 4097), kRssOrderNotPlacedMessage);

    // A window with as many requests pending as it may.
    port.submissionUp = true;
    for (uint32_t i = 0; i < kRssMaxPendingPerWindow; ++i) {
        broker->handleRequest(from(RSS_REQ_NEW_ORDER, 10 + i, &order, sizeof order), 0, 0);
    }
    // The two refused requests above do not count, since they were answered and are no longer
    // pending.
    ASSERT_EQ(broker->pendingCount(), kRssMaxPendingPerWindow);
    // One request more than the window may have is answered at once and is never submitted, so the
    // text can state that no order was placed.
    broker->handleRequest(from(RSS_REQ_NEW_ORDER, 99, &order, sizeof order), 0, 0);
    EXPECT_EQ(port.delivered.back(), 99u);
    EXPECT_EQ(text(25, 4097), kRssOrderBusyMessage);
    broker->handleRequest(from(RSS_REQ_MARGIN_STATUS, 98, nullptr, 0), 0, 0);
    EXPECT_EQ(text(25, 4097), kRssBusyMessage);

    // Sent, but its answer lost (the gateway failed, or the program closes): it may have been
    // placed, and says so, where a table request says that no data came.
    broker->handleFailure(port.submitted.back(), "order/neworder/NewOrderSingle");
    EXPECT_EQ(text(25, 4097), kRssOrderOutcomeUnknownMessage);
    // Closing answers the remaining orders of the window, and the area keeps the text of the last
    // one.
    broker->close();
    EXPECT_EQ(text(25, 4097), kRssOrderOutcomeUnknownMessage);
    EXPECT_EQ(broker->pendingCount(), 0u);
    broker->handleRequest(request(RSS_REQ_MARGIN_STATUS, 97), 0, 0);
    broker->handleFailure(port.sent.back().token, "reference/GetAccountMargin");
    EXPECT_EQ(text(25, 4097), kRssNoDataMessage);
}

TEST_F(AddinDispatchBrokerTest, PagedListsAskForFurtherPagesAndAnswerOnce) {
    RssOrderHistoryRequest history{};
    broker->handleRequest(request(RSS_REQ_ORDER_HISTORY, 30, &history, sizeof history), 0, 0);
    // Two further pages make three messages: the first two replies each trigger another request,
    // and the third completes the list.
    port.pagesLeft = 2;
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(port.sent.size(), static_cast<std::size_t>(page + 1));
        EXPECT_EQ(port.sent.back().path, "reference/GetOrderList");
        broker->handleReply(port.sent.back().token, "reference/GetOrderList", reply(),
                            MakeRssHead("OK", "", ""));
    }
    EXPECT_EQ(port.sent.size(), 3u);
    EXPECT_EQ(port.sent[0].token, port.sent[2].token) << "all pages belong to one request";
    EXPECT_EQ(port.delivered, (std::vector<uint32_t>{30}));
}

TEST_F(AddinDispatchBrokerTest, TickChartsFetchFourSpansAndAnswerOnceWithEveryRow) {
    RssChartRequest chart{};
    std::memcpy(chart.currencyPair, "USD/JPY", 7);
    std::memcpy(chart.rateKind, "0", 1);
    std::memcpy(chart.period, "TK", 2);
    broker->handleRequest(request(RSS_REQ_CHART_BARS, 40, &chart, sizeof chart), 0, 0);
    // Date, time and open price are enough for the record to count as a row; the other prices stay
    // unset.
    kxl::RefCountedPtr<kxl::ChartHistoricalDataRecImpl> bar(new kxl::ChartHistoricalDataRecImpl());
    bar->setDataDate("20261214");
    bar->setDataTime("093000");
    bar->setOpenPrice("150100");
    const std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>> bars = {
        kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>(bar.get())};
    // Each delivery names the span it belongs to, and the broker answers it with the next fetch
    // or, after span "1", with the reply. A fifth fetch ends the loop, so a broker that went on
    // asking fails the check below.
    while (port.delivered.empty() && port.fetches.size() <= 4) {
        broker->handleChartDelivery(port.chartToken, bars, port.fetches.back());
    }
    EXPECT_EQ(port.fetches, (std::vector<std::string>{"4", "3", "2", "1"}));
    EXPECT_EQ(port.delivered, (std::vector<uint32_t>{40}));
    // Every span delivered the same single bar, so four rows show that the spans were collected
    // and not overwritten by the last one.
    EXPECT_EQ(
        std::string(
            reinterpret_cast<const char*>(areas->reply()->data()) + KX_RSS_REPLY_DATA_OFFSET, 4),
        "0004");
    // A late delivery and a failure after the reply do nothing.
    broker->handleChartDelivery(port.chartToken, bars, "1");
    broker->handleFailure(port.chartToken, "");
    EXPECT_EQ(port.delivered.size(), 1u);
}

}  // namespace
