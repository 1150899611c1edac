/*
 * Runs add-in requests through the broker's dispatch steps, from shared memory to the written
 * reply. A request is placed in the request area, taken as a snapshot, and planned into an action.
 * Gateway plans become messages, outstanding requests are kept under tokens, and answers go into
 * the reply area at fixed offsets. Both areas are reused from one request to the next, so the
 * tests also check that snapshots stay unchanged and that old reply bytes do not show through. The
 * fixture sets the runtime folder before it creates the areas.
 */
#include "KXBizManager/addin/AddinDispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "KXBizManager/reply/ReplyStatus.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/FixedText.h"
#include "kxtest/TempDir.h"
#include "tradeagent-api/ListData.h"

namespace {

// A private IPC folder and the broker's areas; requests are written the way the add-in does.
class AddinDispatchTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use both areas without
    // checking them again.
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        areas = RssSharedAreas::Create();
        ASSERT_NE(areas->request(), nullptr);
        ASSERT_NE(areas->reply(), nullptr);
    }
    // Runs before the members are destroyed, so the variable is cleared while the folder still
    // exists and does not point a later test at a removed one.
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }

    // Writes the record and payload at their fixed offsets, then reads them back through
    // TakeRssRequest. Bytes past size keep what an earlier call wrote, so dataLength alone marks
    // where this payload ends.
    RssRequest take(uint32_t kind, const void* payload, std::size_t size) {
        _tag_Shared_Data_Info record{};
        record.kind = kind;
        record.dataLength = static_cast<uint32_t>(size);
        record.hWnd = 0x77;
        record.seqNo = 12;
        std::memcpy(areas->request()->data() + KX_RSS_RECORD_OFFSET, &record, sizeof record);
        // Requests without a payload pass a null pointer, which memcpy must not receive even for
        // zero bytes.
        if (size > 0) {
            std::memcpy(areas->request()->data() + KX_RSS_PAYLOAD_OFFSET, payload, size);
        }
        return TakeRssRequest(*areas->request());
    }
    template <typename T>
    RssRequest take(uint32_t kind, const T& payload) {
        return take(kind, &payload, sizeof payload);
    }
    // Gives the text up to its terminator, whereas replyBytes returns the full range with NULs,
    // which is needed to see leftovers behind a short text.
    std::string replyText(std::size_t offset, std::size_t size) const {
        return GetRssText(reinterpret_cast<const char*>(areas->reply()->data()) + offset, size);
    }
    std::string replyBytes(std::size_t offset, std::size_t size) const {
        return std::string(reinterpret_cast<const char*>(areas->reply()->data()) + offset, size);
    }

    kxtest::TempDir folder;
    std::unique_ptr<RssSharedAreas> areas;
};

// Keeps a field that was left out apart from one that was sent empty.
std::string Field(const RssMessageRef& message, const char* name) {
    return message->hasField(name) ? GetStringValue(*message, name) : std::string("<absent>");
}

// A header without the rss field counts as untagged.
bool Tagged(const RssMessageRef& message) {
    const auto rss = message->header().getFieldValue("rss");
    return rss && rss->asString() == "1";
}

TEST_F(AddinDispatchTest, EveryKindIsPlannedAndInvalidRequestsAreAnswered) {
    RssPairCodeRequest noPair{};
    RssPairCodeRequest pair{};
    kxtest::PutFixedText(pair.currencyPair, "USD/JPY");
    RssChartRequest chartNoPair{};
    RssChartRequest chartNoPeriod{};
    kxtest::PutFixedText(chartNoPeriod.currencyPair, "USD/JPY");
    // Copied from the request that has a pair but no period, so the period is the only thing that
    // can make the plan invalid.
    RssChartRequest chartBadPeriod = chartNoPeriod;
    kxtest::PutFixedText(chartBadPeriod.period, "7M");
    RssChartRequest chartDay = chartNoPeriod;
    kxtest::PutFixedText(chartDay.period, "DY");
    RssOrderDetailRequest detailNoId{};
    // The initializer zero-fills the rest of the array, so the count is terminated and the order
    // number behind it is empty.
    char cancelNone[5 + 40] = "0001";  // one unit without an order number

    struct Case {
        const char* what;
        RssRequest request;
        // Selects the action for two kinds: 1 or 0 registers or unregisters, and 1 or 2 subscribes
        // or unsubscribes. The other kinds are given 0 here.
        uint64_t wParam;
        RssDispatchAction action;
    };
    // The entries are built one after another through the same request area. Each one must hold
    // its own copy of the payload, or the earlier cases would see the bytes of later ones.
    const Case cases[] = {
        {"register", take(RSS_REQ_REGISTER, nullptr, 0), 1, RssDispatchAction::Register},
        {"unregister", take(RSS_REQ_REGISTER, nullptr, 0), 0, RssDispatchAction::Unregister},
        {"subscribe", take(RSS_REQ_REALTIME, pair), 1, RssDispatchAction::Subscribe},
        {"unsubscribe", take(RSS_REQ_REALTIME, pair), 2, RssDispatchAction::Unsubscribe},
        {"subscription action 3", take(RSS_REQ_REALTIME, pair), 3, RssDispatchAction::Invalid},
        {"subscription without pair", take(RSS_REQ_REALTIME, noPair), 1,
         RssDispatchAction::Invalid},
        {"account", take(RSS_REQ_ACCOUNT, nullptr, 0), 0, RssDispatchAction::AnswerNow},
        {"positions", take(RSS_REQ_POSITIONS, nullptr, 0), 0, RssDispatchAction::AnswerNow},
        {"settle all", take(RSS_REQ_SETTLE_ALL, nullptr, 0), 0, RssDispatchAction::Gateway},
        {"latest price", take(RSS_REQ_LATEST_PRICE, pair), 0, RssDispatchAction::Gateway},
        {"latest price without pair", take(RSS_REQ_LATEST_PRICE, noPair), 0,
         RssDispatchAction::Invalid},
        {"chart without pair", take(RSS_REQ_CHART_BARS, chartNoPair), 0,
         RssDispatchAction::Invalid},
        {"chart of an unknown period", take(RSS_REQ_CHART_BARS, chartBadPeriod), 0,
         RssDispatchAction::Invalid},
        {"chart without a period", take(RSS_REQ_CHART_BARS, chartNoPeriod), 0,
         RssDispatchAction::Invalid},
        {"chart of a known period", take(RSS_REQ_CHART_BARS, chartDay), 0,
         RssDispatchAction::Chart},
        {"detail without order", take(RSS_REQ_ORDER_DETAIL, detailNoId), 0,
         RssDispatchAction::Invalid},
        {"cancel of nothing", take(RSS_REQ_CANCEL_ORDER, cancelNone, sizeof cancelNone), 0,
         RssDispatchAction::Invalid},
        {"unknown kind", take(32, nullptr, 0), 0, RssDispatchAction::Invalid},
    };
    for (const Case& c : cases) {
        const RssDispatchPlan plan = PlanRssRequest(c.request, c.wParam);
        EXPECT_EQ(plan.action, c.action) << c.what;
        // An invalid plan needs both a reason and a reply, since the add-in would otherwise get no
        // answer to its request.
        if (plan.action == RssDispatchAction::Invalid) {
            EXPECT_FALSE(plan.reason.empty()) << c.what;
            EXPECT_TRUE(plan.replies()) << c.what << ": an invalid request is answered";
        }
    }
    EXPECT_EQ(PlanRssRequest(take(RSS_REQ_REALTIME, pair), 1).pair, "USD/JPY");
}

TEST_F(AddinDispatchTest, FuzzedRequestsArePlannedOrRefusedWithoutHarm) {
    const uint32_t kinds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  20, 21, 22,  23,         24,
                              25, 26, 27, 28, 29, 30, 31, 32, 33, 98, 99, 100, 0xffffffffu};
    // The fixed seed produces the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(20261214);
    unsigned char* area = areas->request()->data();
    // The number of bytes from the start of the payload to the end of the area, which is the
    // largest length that can be honoured.
    const std::size_t room = KX_RSS_AREA_SIZE - KX_RSS_PAYLOAD_OFFSET;
    RssReplyArea reply(*areas->reply());
    for (int round = 0; round < 4000; ++round) {
        _tag_Shared_Data_Info record{};
        record.kind = kinds[random() % std::size(kinds)];
        // A quarter of the rounds use an arbitrary 32-bit length, mostly far beyond the area.
        // Another quarter end within three bytes of its limit, and the rest stay below 800.
        switch (random() % 4) {
            case 0:
                record.dataLength = random();
                break;
            case 1:
                record.dataLength = static_cast<uint32_t>(room - random() % 4);
                break;
            default:
                record.dataLength = random() % 800;
        }
        std::memcpy(area + KX_RSS_RECORD_OFFSET, &record, sizeof record);
        // Payload bytes: unterminated texts, digits of counts, huge row counts.
        for (std::size_t i = 0; i < 400; ++i) {
            // About one byte in four is a digit, so count texts sometimes parse; the others take
            // bits 8 to 15 of the random number.
            const uint32_t r = random();
            area[KX_RSS_PAYLOAD_OFFSET + i] = (r & 3) == 0
                                                  ? static_cast<unsigned char>('0' + r % 10)
                                                  : static_cast<unsigned char>(r >> 8);
        }
        // Now and then a payload that fills the area to its end without a NUL.
        if (round % 97 == 0) {
            std::memset(area + KX_RSS_PAYLOAD_OFFSET, 'A', room);
        }
        const RssRequest request = TakeRssRequest(*areas->request());
        // The range 0 to 3 covers the register and subscribe values as well as 3, which no
        // subscription accepts.
        const RssDispatchPlan plan = PlanRssRequest(request, random() % 4);
        // A snapshot that was refused when taken must not be planned as anything but invalid,
        // whatever its kind says.
        if (!request.valid()) {
            ASSERT_EQ(plan.action, RssDispatchAction::Invalid);
        }
        if (plan.action == RssDispatchAction::Invalid) {
            ASSERT_FALSE(plan.reason.empty());
            WriteRssErrorReply(reply, "", plan.reason);
            ASSERT_EQ(replyText(0, 12), "NG");
        }
        // Planning and message building have to agree: a kind planned for the gateway must yield a
        // message, even with empty inputs.
        if (plan.action == RssDispatchAction::Gateway) {
            ASSERT_TRUE(MakeRssGatewayRequest(request, {}))
                << "kind " << request.kind() << " planned for the gateway has no request";
        }
    }
}

TEST_F(AddinDispatchTest, GatewayRequestsCarryTheirFieldsAndTheBrokersTag) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    // The first value becomes the search date of the margin master request, the second the version
    // of the close designation request.
    const RssGatewayInputs inputs{"20261214", "7"};

    RssOrderHistoryRequest history{};
    kxtest::PutFixedText(history.currencyPair, "USD/JPY");
    kxtest::PutFixedText(history.fromDate, "2026/12/01");
    kxtest::PutFixedText(history.toDate, "2026/12/14");
    auto orders = MakeRssGatewayRequest(take(RSS_REQ_ORDER_HISTORY, history), inputs);
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->header().getMessageTypeId(), "reference/GetOrderList");
    EXPECT_FALSE(Tagged(orders));
    EXPECT_EQ(Field(orders, "pageSize"), "1000");
    EXPECT_EQ(Field(orders, "pageNo"), "0");
    EXPECT_EQ(Field(orders, "productId"), "SPOT_USD/JPY");
    // The side was left empty in the request, so the field is omitted instead of being sent as an
    // empty text.
    EXPECT_EQ(Field(orders, "buySellType"), "<absent>");
    EXPECT_EQ(Field(orders, "fromOrderYmdDate"), "2026/12/01");
    const auto statuses = orders->getFieldValue("orderStatusTypeList");
    ASSERT_TRUE(statuses);
    // Only the pair and dates were filled in, yet the status list carries one entry, "99". The
    // trail status list is present but has no entries.
    ASSERT_EQ(statuses->asList().getCount(), 1);
    EXPECT_EQ(GetStringValue(statuses->asList().getElement(0)->asRecord(), "orderStatusType"),
              "99");
    EXPECT_EQ(orders->getFieldValue("trailStatusTypeList")->asList().getCount(), 0);

    // Further pages keep the filters of the snapshot.
    RssDailyBarRequest bars{};
    kxtest::PutFixedText(bars.fromDate, "2026/01/01");
    const RssRequest barRequest = take(RSS_REQ_DAILY_BARS, bars);
    // Built from the stored request and a page number alone. The start date therefore comes from
    // the snapshot, and productId stays out because no pair was given.
    auto page = MakeRssPageRequest(barRequest, "3");
    EXPECT_EQ(page->header().getMessageTypeId(), "market/GetDailyBarDataList");
    EXPECT_EQ(Field(page, "pageNo"), "3");
    EXPECT_EQ(Field(page, "productId"), "<absent>");
    EXPECT_EQ(Field(page, "fromYmdDate"), "2026/01/01");

    _tag_ModifyOrderRequest change{};
    kxtest::PutFixedText(change.currencyPair, "USD/JPY");
    kxtest::PutFixedText(change.orderId, "ORD1");
    kxtest::PutFixedText(change.version, "2");
    kxtest::PutFixedText(change.orderPrice, "150.125");
    // The quantity is in lots: 3 x 10000 units for USD/JPY gives the orderAmount of 30000 checked
    // below.
    change.orderQty = 3;
    kxtest::PutFixedText(change.expirationType, "3");
    kxtest::PutFixedText(change.expirationYmd, "20261220");
    kxtest::PutFixedText(change.expirationHm, "1500");
    auto modify = MakeRssGatewayRequest(take(RSS_REQ_CHANGE_ORDER, change), inputs);
    EXPECT_EQ(modify->header().getMessageTypeId(), "order/change/ChangeOrder");
    EXPECT_TRUE(Tagged(modify));
    EXPECT_EQ(Field(modify, "orderAmount"), "30000");
    EXPECT_EQ(Field(modify, "expirationYmd"), "20261220");
    // The date is still in the struct, but with expiration type "1" it must not be sent.
    kxtest::PutFixedText(change.expirationType, "1");
    EXPECT_EQ(
        Field(MakeRssGatewayRequest(take(RSS_REQ_CHANGE_ORDER, change), inputs), "expirationYmd"),
        "<absent>");

    RssCloseDesignationRequest netting{};
    kxtest::PutFixedText(netting.isFifo, "1");
    auto target = MakeRssGatewayRequest(take(RSS_REQ_CLOSE_DESIGNATION, netting), inputs);
    EXPECT_TRUE(Tagged(target));
    EXPECT_EQ(Field(target, "isFifo"), "1");
    // Taken from the inputs, since the add-in's request sets only isFifo.
    EXPECT_EQ(Field(target, "version"), "7");

    auto masterList = MakeRssGatewayRequest(take(RSS_REQ_MARGIN_MASTER, nullptr, 0), inputs);
    EXPECT_EQ(Field(masterList, "searchYmdDate"), "20261214");
    EXPECT_FALSE(Tagged(masterList));

    RssOrderDetailRequest detail{};
    kxtest::PutFixedText(detail.orderId, "ORD9");
    EXPECT_EQ(Field(MakeRssGatewayRequest(take(RSS_REQ_ORDER_DETAIL, detail), inputs), "COrderId"),
              "ORD9");

    auto login = MakeRssLoginRequest("user1", "secret");
    EXPECT_TRUE(Tagged(login));
    EXPECT_EQ(Field(login, "loginChannel"), "2");
    EXPECT_EQ(Field(login, "isReLoginFlg"), "1");
    EXPECT_TRUE(Tagged(MakeRssFrontDateRequest()));
    EXPECT_TRUE(Tagged(MakeRssGatewayRequest(take(RSS_REQ_SETTLE_ALL, nullptr, 0), inputs)));
    EXPECT_FALSE(Tagged(MakeRssLosscutAlertRequest()));
    // Account requests are answered by the broker itself, so there is no gateway message and the
    // result is null.
    EXPECT_FALSE(MakeRssGatewayRequest(take(RSS_REQ_ACCOUNT, nullptr, 0), inputs));
}

TEST_F(AddinDispatchTest, PendingRequestsAreSnapshotsAnsweredOnce) {
    RssPairCodeRequest pair{};
    kxtest::PutFixedText(pair.currencyPair, "USD/JPY");
    RssPendingRequests pending;
    // The returned token is the key for the later reply. The path is stored with the request.
    const uint64_t first = pending.add(take(RSS_REQ_LATEST_PRICE, pair), "price/GetLatestPrice");
    // The add-in writes its next request into the same area.
    kxtest::PutFixedText(pair.currencyPair, "EUR/JPY");
    const uint64_t second = pending.add(take(RSS_REQ_LATEST_PRICE, pair), "price/GetLatestPrice");
    EXPECT_NE(first, second);
    // The first request still reads USD/JPY although the area now holds EUR/JPY, so the stored
    // payload is a copy and not a view of the area.
    EXPECT_EQ(
        GetRssText(pending.find(first)->request.payloadAs<RssPairCodeRequest>()->currencyPair),
        "USD/JPY");

    // Taking removes the entry, which is why the same token yields nothing the second time.
    auto answered = pending.take(first);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(pending.take(first)) << "a late second reply must find nothing";
    // A token is never handed out again, so a late reply cannot reach a newer request.
    const uint64_t third = pending.add(take(RSS_REQ_SETTLE_ALL, nullptr, 0), "order/X");
    EXPECT_NE(third, first);
    const auto all = pending.takeAll();
    // Only the two unanswered requests are left. They come back in the order they were added, and
    // the store is empty afterwards.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].token, second);
    EXPECT_EQ(all[1].token, third);
    EXPECT_EQ(pending.size(), 0u);

    RssPendingRequest rows;
    const char row[10] = "row";
    // Fills the list to its limit, so that the next row is refused on the count alone and not on
    // its size.
    for (uint32_t i = 0; i < KX_RSS_MAX_ROWS; ++i) {
        ASSERT_TRUE(rows.appendRow(row, sizeof row));
    }
    EXPECT_FALSE(rows.appendRow(row, sizeof row)) << "past the four-digit count";
    // A row of size zero is refused even by an empty list.
    EXPECT_FALSE(RssPendingRequest{}.appendRow(row, 0));
    RssPendingRequest mixed;
    // The first row fixes the row size at 10 bytes, so the 4-byte row after it is turned down.
    mixed.appendRow(row, sizeof row);
    EXPECT_FALSE(mixed.appendRow(row, 4)) << "rows of one list have one size";
}

TEST_F(AddinDispatchTest, RepliesNeverCarryStaleBytes) {
    RssReplyArea reply(*areas->reply());
    // An order number longer than its field is cut and terminated.
    WriteRssOrderReply(reply, MakeRssHead("OK", "", ""), "123456789012345678901234");
    EXPECT_EQ(replyText(0, 12), "OK");
    // The 24 characters are cut to 20 and the 21st byte is the NUL. The length is passed
    // explicitly because the expected string would otherwise stop before it.
    EXPECT_EQ(replyBytes(KX_RSS_REPLY_DATA_OFFSET, 21), std::string("12345678901234567890\0", 21));
    // An error reply after it does not leave the order number behind.
    WriteRssErrorReply(reply, "CG-02001", "拒否されました");
    // The head is laid out as 12 bytes of status, 13 of code and then the message, which puts the
    // message at 12 + 13 = 25.
    EXPECT_EQ(replyText(0, 12), "NG");
    EXPECT_EQ(replyText(12, 13), "CG-02001");
    EXPECT_EQ(replyText(25, 4097), "拒否されました");
    EXPECT_EQ(replyBytes(KX_RSS_REPLY_DATA_OFFSET, 21), std::string(21, '\0'));

    // A list of two rows after a longer one: the count says two.
    RssPendingRequest list;
    // Zeroed rows go in first, so the date found later in the second slot can only come from the
    // shorter list.
    _tag_HistoricalRateData row{};
    for (int i = 0; i < 5; ++i) {
        list.appendRow(&row, sizeof row);
    }
    EXPECT_EQ(WriteRssListReply(reply, MakeRssHead("OK", "", ""), &list), 5u);
    RssPendingRequest shorter;
    kxtest::PutFixedText(row.barTime, "2026/12/14");
    shorter.appendRow(&row, sizeof row);
    shorter.appendRow(&row, sizeof row);
    // The reader has only the count to tell it where the list ends, so it must drop from five to
    // two.
    EXPECT_EQ(WriteRssListReply(reply, MakeRssHead("OK", "", ""), &shorter), 2u);
    EXPECT_EQ(replyBytes(KX_RSS_REPLY_DATA_OFFSET, 4), "0002");
    EXPECT_EQ(replyText(KX_RSS_REPLY_ROWS_OFFSET + sizeof row, 20), "2026/12/14");
    // A reply without its list is an error, not the earlier rows.
    EXPECT_EQ(WriteRssListReply(reply, MakeRssHead("OK", "", ""), nullptr), 0u);
    EXPECT_EQ(replyText(0, 12), "NG");
    EXPECT_EQ(replyText(25, 4097), kRssNoDataMessage);
}

}  // namespace
