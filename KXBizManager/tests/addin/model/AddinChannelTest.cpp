#include "KXBizManager/addin/AddinChannel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "kxtest/TempDir.h"
#include "platform/core/MessageWindow.h"

namespace {

std::string Bytes(const char* field, std::size_t size) {
    return std::string(field, size);
}

TEST(AddinText, TextsAreCutOnCharacterBoundariesAndTerminated) {
    struct Case {
        std::size_t size;
        std::string utf8;
        std::string cp932;  // the whole field
    };
    const Case cases[] = {
        {5, "ABCDEFG", std::string("ABCD\0", 5)},
        {5, "AB", std::string("AB\0\0\0", 5)},
        // "あ" and "い" take two CP932 bytes each: the second does not fit in 3 text bytes.
        {4, "あい", std::string("\x82\xA0\0\0", 4)},
        {4, "aあい", std::string("a\x82\xA0\0", 4)},
        {3, "aあ", std::string("a\0\0", 3)},
        {1, "X", std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        char field[8];
        std::memset(field, 'z', sizeof field);
        PutRssText(field, c.size, c.utf8);
        EXPECT_EQ(Bytes(field, c.size), c.cp932) << c.utf8 << " in " << c.size;
        EXPECT_EQ(field[c.size], 'z') << "wrote past the field";
    }
    // The unterminated fields fill their whole room.
    char pair[KX_RSS_MARGIN_PAIR_WIDTH];
    PutRssUnterminatedText(pair, sizeof pair, "USD/JPY");
    EXPECT_EQ(Bytes(pair, sizeof pair), "USD/JPY");
    // Reading stops at the first NUL or the field's end, never beyond.
    EXPECT_EQ(GetRssText(pair, sizeof pair), "USD/JPY");
    char text[6] = {'\x82', '\xA0', 'b', '\0', 'x', 'y'};
    EXPECT_EQ(GetRssText(text), "あb");
}

// A private IPC folder, so the areas of this test are its own.
class AddinAreasTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    kxtest::TempDir folder;
};

TEST_F(AddinAreasTest, ASecondInstanceFindsTheAreasTakenAndTheAddinOpensThem) {
    std::vector<RssSharedAreas::Failure> failures;
    auto broker = RssSharedAreas::Create(&failures);
    EXPECT_TRUE(failures.empty());
    for (auto role :
         {RssAreaRole::Request, RssAreaRole::Reply, RssAreaRole::Real, RssAreaRole::Reply2}) {
        ASSERT_NE(broker->area(role), nullptr) << RssSharedAreas::NameOf(role);
        EXPECT_EQ(broker->area(role)->size(), KX_RSS_AREA_SIZE);
    }
    auto second = RssSharedAreas::Create(&failures);
    EXPECT_TRUE(failures.empty());  // taken names are no failure, the areas are just absent
    EXPECT_EQ(second->request(), nullptr);
    EXPECT_EQ(second->reply(), nullptr);
    EXPECT_EQ(second->real(), nullptr);
    EXPECT_FALSE(WriteRssChannelHeader(second->request(), 1, "/opt"));

    const auto handle = platform::MakeProcessWindowHandle(4242, 0x1003);
    ASSERT_TRUE(WriteRssChannelHeader(broker->request(), handle, "/opt/クオベックス"));
    auto addin = RssSharedAreas::Open(&failures);
    ASSERT_NE(addin->request(), nullptr);
    RssChannelHeader header;
    std::memcpy(&header, addin->request()->data(), sizeof header);
    EXPECT_EQ(static_cast<uint64_t>(header.brokerWindow), handle);
    EXPECT_EQ(GetRssText(header.appPath), "/opt/クオベックス");
}

// Writes a request the way the add-in does and returns what the broker takes from it.
class AddinRequestTest : public AddinAreasTest {
protected:
    void SetUp() override {
        AddinAreasTest::SetUp();
        areas = RssSharedAreas::Create();
        ASSERT_NE(areas->request(), nullptr);
    }
    RssRequest take(uint32_t kind, const void* payload, std::size_t size,
                    uint32_t dataLength = 0xffffffffu) {
        _tag_Shared_Data_Info record{};
        record.kind = kind;
        record.dataLength = dataLength == 0xffffffffu ? static_cast<uint32_t>(size) : dataLength;
        record.hWnd = 0x1234;
        record.seqNo = 9999;
        unsigned char* area = areas->request()->data();
        std::memcpy(area + KX_RSS_RECORD_OFFSET, &record, sizeof record);
        std::memcpy(area + KX_RSS_PAYLOAD_OFFSET, payload, size);
        return TakeRssRequest(*areas->request());
    }
    std::unique_ptr<RssSharedAreas> areas;
};

TEST_F(AddinRequestTest, ARequestIsASnapshotThatLaterWritesCannotChange) {
    RssOrderHistoryRequest history{};
    std::memcpy(history.currencyPair, "USD/JPY", 7);
    RssRequest taken = take(RSS_REQ_ORDER_HISTORY, &history, sizeof history);
    ASSERT_TRUE(taken.valid()) << taken.invalidReason;
    EXPECT_EQ(taken.replyWindow(), 0x1234u);
    EXPECT_EQ(taken.sequence(), 9999u);
    EXPECT_EQ(taken.payload.size(), sizeof history);
    // The next request overwrites the area; the pending one keeps its own bytes.
    RssPairCodeRequest price{};
    std::memcpy(price.currencyPair, "EUR/JPY", 7);
    take(RSS_REQ_LATEST_PRICE, &price, sizeof price);
    EXPECT_EQ(GetRssText(taken.payloadAs<RssOrderHistoryRequest>()->currencyPair), "USD/JPY");
    EXPECT_FALSE(taken.payloadAs<RssOrderHistoryRequest>(1));  // reads stay inside the copy
}

// Guards an order placed after its sender had said "not sent": a WM_RSS_REQUEST the program read
// late took the request all the same, and a second message for one record took it twice. A
// record written Ready is taken once; one withdrawn before it was taken is never taken, and the
// late message of it marks it read; a record taken cannot be withdrawn.
TEST_F(AddinRequestTest, ARequestIsTakenOnceAndAWithdrawnOneNever) {
    RssPairCodeRequest price{};
    std::memcpy(price.currencyPair, "EUR/JPY", 7);
    const auto write = [&](uint32_t sequence) {
        take(RSS_REQ_LATEST_PRICE, &price, sizeof price);
        reinterpret_cast<_tag_Shared_Data_Info*>(areas->request()->data() + KX_RSS_RECORD_OFFSET)
            ->seqNo = sequence;
        MarkRssRequestReady(*areas->request());
    };
    platform::SharedMemory& area = *areas->request();

    write(1);
    const std::optional<RssRequest> first = ClaimRssRequest(area);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sequence(), 1u);
    EXPECT_EQ(RssRequestState(area), kRssRequestTaken);
    EXPECT_FALSE(ClaimRssRequest(area)) << "a second message took the record again";
    EXPECT_FALSE(WithdrawRssRequest(area)) << "a taken record was withdrawn";

    write(2);
    EXPECT_TRUE(WithdrawRssRequest(area));
    EXPECT_EQ(RssRequestState(area), kRssRequestWithdrawn);
    EXPECT_FALSE(ClaimRssRequest(area)) << "the late message took the withdrawn request";
    EXPECT_EQ(RssRequestState(area), kRssRequestTaken) << "its message is marked read";
    EXPECT_FALSE(ClaimRssRequest(area));

    // A writer that does not mark its records: each message takes what the area holds.
    take(RSS_REQ_LATEST_PRICE, &price, sizeof price);
    ASSERT_EQ(RssRequestState(area), 0u);
    EXPECT_TRUE(ClaimRssRequest(area));
    EXPECT_TRUE(ClaimRssRequest(area));
    EXPECT_FALSE(WithdrawRssRequest(area));
}

TEST_F(AddinRequestTest, CountsAndLengthsAreCheckedAgainstTheArea) {
    const std::size_t room = KX_RSS_AREA_SIZE - KX_RSS_PAYLOAD_OFFSET;
    tagRSS_ORDER_REQUEST order{};
    std::memcpy(order.isCloseOrder, "1", 1);
    order.closeConditionCount = 3;
    RssCancelListHead cancel{};

    std::memcpy(cancel.count, "0002", 5);
    RssRequest twoUnits = take(RSS_REQ_CANCEL_ORDER, &cancel, sizeof cancel);
    EXPECT_TRUE(twoUnits.valid()) << twoUnits.invalidReason;
    EXPECT_EQ(twoUnits.payload.size(), 5u + 2 * 40);

    RssRequest threeRows = take(RSS_REQ_NEW_ORDER, &order, sizeof order);
    EXPECT_TRUE(threeRows.valid()) << threeRows.invalidReason;
    EXPECT_EQ(threeRows.payload.size(), 320u + 3 * 104);
    std::memcpy(order.isCloseOrder, "0", 1);  // rows are read only for a closing order
    EXPECT_EQ(take(RSS_REQ_NEW_ORDER, &order, sizeof order).payload.size(), 320u);

    std::memcpy(order.isCloseOrder, "1", 1);
    order.closeConditionCount = 0xffffffffu;
    const char unterminated[5] = {'0', '0', '0', '1', '2'};
    const char notDigits[5] = {'1', 'x', '\0', 0, 0};
    char tooMany[5] = {};
    std::memcpy(tooMany, "9999", 4);  // 9999 units fit; the check must not refuse them
    for (const auto& [what, kind, payload, size, dataLength] : std::initializer_list<
             std::tuple<const char*, uint32_t, const void*, std::size_t, uint32_t>>{
             {"rows past the area", RSS_REQ_NEW_ORDER, &order, sizeof order, 320},
             {"unterminated count", RSS_REQ_CANCEL_ORDER, unterminated, 5, 5},
             {"count that is not a number", RSS_REQ_SETTLE_CANCEL, notDigits, 5, 5},
             {"unknown kind", 8, "", 0, 0},
             {"unknown kind", 32, "", 0, 0},
             {"length past the area", RSS_REQ_ACCOUNT, "", 0, static_cast<uint32_t>(room + 1)},
         }) {
        RssRequest taken = take(kind, payload, size, dataLength);
        EXPECT_FALSE(taken.valid()) << what;
        EXPECT_TRUE(taken.payload.empty()) << what;
    }
    RssRequest many = take(RSS_REQ_CANCEL_ORDER, tooMany, 5);
    EXPECT_TRUE(many.valid()) << many.invalidReason;
    EXPECT_EQ(many.payload.size(), 5u + 9999u * 40);
}

TEST_F(AddinRequestTest, ListsCountOnlyTheRowsWrittenAndStayInsideTheArea) {
    RssReplyArea reply(*areas->reply());
    reply.writeHead("OK", "", "");
    RssListWriter empty(reply, KX_RSS_REPLY_DATA_OFFSET, sizeof(RssOrderHistoryRow));
    EXPECT_EQ(empty.finish(), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(areas->reply()->data()) + 4122, 4), "0000");

    // 300-byte rows from offset 4: the 2 MiB area holds 6990 of them.
    RssListWriter orders(reply, 0, sizeof(_tag_OrderInfo));
    _tag_OrderInfo row{};
    while (orders.appendRow(row)) {
    }
    EXPECT_EQ(orders.finish(), (KX_RSS_AREA_SIZE - 4) / 300);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(areas->reply()->data()), 4), "6990");
    // Small rows stop at the four-digit count.
    RssListWriter prices(reply, KX_RSS_REPLY_DATA_OFFSET, sizeof(_tag_HistoricalRateData));
    _tag_HistoricalRateData bar{};
    while (prices.appendRow(bar)) {
    }
    EXPECT_EQ(prices.finish(), 9999u);
    EXPECT_FALSE(prices.appendRow(row));  // a row of another size is refused
    EXPECT_FALSE(reply.write(KX_RSS_AREA_SIZE - 1, "ab", 2));
}

TEST(AddinNoticeWindows, WindowsAreKeptOnceInOrderAndDroppedWithTheirProcess) {
    RssNoticeWindows list(nullptr);
    const auto a = platform::MakeProcessWindowHandle(100, 1);
    const auto b = platform::MakeProcessWindowHandle(200, 1);
    const auto c = platform::MakeProcessWindowHandle(100, 2);
    EXPECT_TRUE(list.add(a));
    EXPECT_TRUE(list.add(b));
    EXPECT_FALSE(list.add(a));
    EXPECT_TRUE(list.add(c));
    EXPECT_FALSE(list.remove(platform::MakeProcessWindowHandle(300, 1)));
    EXPECT_EQ(list.windows(), (std::vector<platform::ProcessWindowHandle>{a, b, c}));
    list.onProcessClosed(100);
    EXPECT_EQ(list.windows(), (std::vector<platform::ProcessWindowHandle>{b}));
    EXPECT_EQ(list.notify(0, 0, RssNoticeWindows::Delivery::Post, std::chrono::milliseconds(10)),
              0u);
}

// Guards against notices that keep going to dead windows: a window that is gone is dropped on
// the first notice it misses, live ones keep theirs, in order.
TEST_F(AddinAreasTest, NoticesDropWindowsThatAreGone) {
    int argc = 1;
    char arg0[] = "KXBizManager-base-tests";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    platform::IpcError error;
    auto channel = platform::IpcWindowChannel::Open(&error);
    ASSERT_TRUE(channel) << error.text;
    std::vector<std::pair<int, platform::WParam>> received;
    auto window = [&](int id) {
        return std::make_unique<platform::MessageWindow>(
            [&received, id](platform::Message& m) -> platform::MessageResult {
                if (m.message == WM_RSS_NOTICE) {
                    received.emplace_back(id, m.wParam);
                }
                return 0;
            });
    };
    auto first = window(1);
    auto second = window(2);
    RssNoticeWindows list(channel.get());
    list.add(channel->handleOf(first->handle()));
    list.add(channel->handleOf(second->handle()));
    list.add(platform::MakeProcessWindowHandle(0x7ffffff0, 1));  // a process without a channel
    first.reset();
    EXPECT_EQ(list.notify(RSS_NOTICE_PRICE, 1, RssNoticeWindows::Delivery::Send,
                          std::chrono::milliseconds(200)),
              1u);
    EXPECT_EQ(received, (std::vector<std::pair<int, platform::WParam>>{{2, RSS_NOTICE_PRICE}}));
    EXPECT_EQ(list.windows(),
              std::vector<platform::ProcessWindowHandle>{channel->handleOf(second->handle())});
}

}  // namespace
