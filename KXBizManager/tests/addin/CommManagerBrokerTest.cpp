// The add-in broker window against the simulated broker, with the add-in's side in a process of
// its own: registration with the broker's own log-in, the synchronous kinds, orders with their
// order numbers, the asynchronous kinds (2,500 history rows in one reply), every notice kind, the
// closing notice, chart data from the chart history peer and fuzzed requests.

#include <algorithm>
#include <chrono>
#include <thread>

#include "CommManagerTestSupport.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "kxtest/PeerProcess.h"
#include "platform/core/IniFile.h"

namespace {

using commtest::ClientRun;
using commtest::CommManagerTest;
using commtest::Decode;
using commtest::Event;
using commtest::Hex;
using commtest::HexOf;

// Fills a one-leg order. The quantity is taken as text and copied unchecked, which lets the tests
// below hand over values such as "1.5" or "-5". A two-leg or close order starts from this block,
// and the caller overwrites the fields that differ.
tagRSS_ORDER_REQUEST Order(const char* pair, const char* type, const char* side, const char* price,
                           const char* lots) {
    // The whole struct is sent as hex, padding and unused legs included, so it starts zeroed. The
    // fields of a second leg and closeConditionCount stay empty unless a test sets them.
    tagRSS_ORDER_REQUEST block{};
    kxtest::PutFixedText(block.currencyPair, pair);
    kxtest::PutFixedText(block.compositeType, "0");
    kxtest::PutFixedText(block.orderType, type);
    kxtest::PutFixedText(block.buySellType, side);
    kxtest::PutFixedText(block.orderPrice, price);
    kxtest::PutFixedText(block.orderQty, lots);
    kxtest::PutFixedText(block.expirationType, "0");
    kxtest::PutFixedText(block.trailFlg, "0");
    kxtest::PutFixedText(block.isCloseOrder, "0");
    return block;
}

// Payload shared by the requests that name just a currency pair, here kind 1 (price subscription)
// and kind 27 (latest price).
std::string PairPayload(const char* pair) {
    RssPairCodeRequest request{};
    kxtest::PutFixedText(request.currencyPair, pair);
    return Hex(request);
}

// The account record and the master rows, read by offset from the dumps.
std::string Field(const std::string& bytes, std::size_t offset, std::size_t room) {
    // A dump shorter than the offset gives an empty field. Without this check substr would throw
    // for an offset past the end, and the test would end in an exception instead of a readable
    // mismatch.
    if (bytes.size() <= offset)
        return std::string();
    const std::string field = bytes.substr(offset, room);
    // The text ends at its first NUL. If the field is filled to its last byte, find returns npos
    // and substr keeps all of it.
    return field.substr(0, field.find('\0'));
}

// Runs every synchronous kind in one client process and compares each answer with the program's
// own managers. Requests are numbered in script order: 1 and 2 are the registrations, 3 to 7 are
// kinds 20, 22, 23, 30 and 98, and 8 is the unregistration.
TEST_F(CommManagerTest, RegisterLogsTheBrokerInOnceAndTheSynchronousKindsAnswerAtOnce) {
    LoadLists();
    CCommManager* broker = CommManager();
    ASSERT_TRUE(broker->IsServing());
    // The first registration is waited for before the second is sent, so the second one finds the
    // add-in's session already logged in. That order is what makes the log-in count below
    // meaningful.
    const ClientRun run = RunClient(
        "register\n"
        "wait replies=1\n"
        "register\n"
        "req 20\nreq 22\nreq 23\nreq 30\nreq 98\n"
        "wait replies=7\n"
        "unregister\n"
        "pump 100\n");
    ASSERT_EQ(0, run.exitCode) << run.output;
    ASSERT_EQ(1u, run.Of("READY").size());
    // The client prints the window handle in hexadecimal, hence base 16.
    EXPECT_EQ(broker->BrokerWindow(), std::stoull(run.Of("READY")[0]["broker"], nullptr, 16));

    const std::vector<Event> sent = run.Of("SENT");
    // Eight requests go out but only seven replies are expected, because the unregistration brings
    // none. Indexes into this list start at zero, so sent[2] is the first request after the two
    // registrations, kind 20.
    ASSERT_EQ(8u, sent.size()) << run.output;
    for (const Event& e : sent) {
        EXPECT_EQ("Answered", e["status"]) << run.output;
        EXPECT_EQ("0", e["result"]);
    }
    auto replies = RepliesBySeq(run);
    ASSERT_EQ(7u, replies.size()) << run.output;
    EXPECT_EQ("OK", replies["1"]["status"]) << "the broker's own log-in answered";
    EXPECT_EQ("OK", replies["2"]["status"]) << "a second registration while logged in";
    // One log-in of the add-in's session besides the fixture's, tagged as the add-in's.
    const auto logins = broker_->Requests("login/Login");
    // Entry 0 is the fixture's log-in and entry 1 the add-in's. A third entry would mean that the
    // second registration logged in again.
    ASSERT_EQ(2u, logins.size());
    EXPECT_NE(std::string::npos, logins[1].find("\"serialNo\": \"rss")) << logins[1];
    EXPECT_NE(std::string::npos, logins[1].find("\"isReLoginFlg\"")) << logins[1];

    // Every reply through the independent decoder. Kind 20: the account record.
    auto account = Decode("20", sent[2]["file"]);
    EXPECT_EQ("", account["error"]);
    EXPECT_EQ("tr01", account["first.loginId"]);
    // The decoder shows one character for this flag, so only the first character of the program's
    // value is compared. Taking substr from position 0 is also valid on an empty string.
    EXPECT_EQ(LoginInfoManager()->GetAccountInfo()->isFifo.substr(0, 1), account["first.isFifo"]);
    EXPECT_EQ(LoginInfoManager()->GetAccountInfo()->version, account["first.version"]);
    // Kinds 22 and 30.
    auto orders = Decode("22", sent[3]["file"]);
    EXPECT_EQ("", orders["error"]);
    EXPECT_EQ(std::to_string(OrderInfoManager()->Orders().size()), orders["count"]);
    auto relays = Decode("30", sent[5]["file"]);
    EXPECT_EQ("", relays["error"]);
    EXPECT_EQ(std::to_string(OrderInfoManager()->RelayOrders().size()), relays["count"]);
    // Kind 23: the positions.
    auto positions = Decode("23", sent[4]["file"]);
    EXPECT_EQ("", positions["error"]);
    EXPECT_EQ(std::to_string(PositionManager()->Positions().size()), positions["count"]);
    // Kind 98: every product, in list order, with its decimals.
    auto master = Decode("98", sent[6]["file"]);
    const MasterInfoList& products = *MasterManager()->GetAllCurrencyInfo();
    EXPECT_EQ("", master["error"]);
    EXPECT_EQ(std::to_string(products.size()), master["count"]);
    // Guards front() and back() below, which are undefined on an empty list.
    ASSERT_FALSE(products.empty());
    EXPECT_EQ(products.front()->currencyPair, master["first.currencyPair"]);
    EXPECT_EQ(std::to_string(products.front()->priceDecimals), master["first.decimals"]);
    // The matching count together with the first and last rows shows that the list was neither cut
    // short nor reversed.
    EXPECT_EQ(products.back()->currencyPair, master["last.currencyPair"]);

    // The process ended: its window left the notice list.
    EXPECT_TRUE(platform::RunEventLoopUntil(
        [&] { return broker->NoticeWindows()->windows().empty(); }, std::chrono::seconds(10)));
}

// Invalid requests get an "NG" reply each and the broker serves the next request normally.
TEST_F(CommManagerTest, FuzzedRequestsAreAnsweredNgAndTheBrokerKeepsServing) {
    // No registration is made here: these requests must be refused for their content alone, and
    // the closing kind 20 request shows that an unregistered add-in is still served.
    CommManager();
    RssCancelListHead noTerminator{};
    // Five digits are copied raw, without a terminator, so a reader that trusts the count to be a
    // C string would run on into the bytes behind it.
    std::memcpy(noTerminator.count, "12345", 5);
    // Announces 9999 orders to cancel but carries no unit at all, so the rows implied by the count
    // lie beyond the data sent.
    std::string tooMany = "9999";
    tooMany.push_back('\0');
    std::string noUnit = "0001";
    noUnit.push_back('\0');
    // The count says one unit, but only zero bytes follow it, so there is no order id to cancel.
    noUnit.append(40, '\0');
    tagRSS_ORDER_REQUEST close = Order("USD/JPY", "2", "3", "0", "1");
    kxtest::PutFixedText(close.isCloseOrder, "1");
    // The largest 32-bit count, 4,294,967,295. Multiplied by a row size in 32 bits it would wrap
    // to a small number and could slip past a length check, so the size has to be worked out
    // without overflow.
    close.closeConditionCount = 0xffffffffu;
    // A row with a null line stands for a payload built above, which the script adds after the
    // loop. Each such row still counts towards the expected replies, so the four null rows must
    // match the four requests added by hand: 10 lines from the table plus 4 make 14.
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"req 8", "unknown kind"},
        {"req 32", "unknown kind"},
        {"req 4000000000", "unknown kind"},
        {"req 20 len=4000000000", "length past the area"},
        {"req 24 len=2093000", "length past the area"},
        {"req 5 hex=", "cancel count missing"},
        {nullptr, "unterminated cancel count"},
        {nullptr, "cancel count past the area"},
        {nullptr, "cancel without a unit"},
        {nullptr, "close rows past the area"},
        {"req 29", "chart request without a pair"},
        {"req 1 w=7 hex=", "price subscription without a pair"},
        {"req 31", "order detail without an order number"},
        {"req 27", "latest price without a pair"},
    };
    std::string script;
    int expected = 0;
    for (const auto& c : cases) {
        if (c.line != nullptr)
            script += std::string(c.line) + "\n";
        ++expected;
    }
    // These four requests belong to the null rows of the table. Adding or removing one here
    // without changing the table makes the wait below too short or never satisfied.
    script += "req 5 hex=" + Hex(noTerminator) + "\n";
    script += "req 5 hex=" + HexOf(tooMany) + "\n";
    script += "req 5 hex=" + HexOf(noUnit) + "\n";
    script += "req 2 hex=" + Hex(close) + "\n";
    script += "wait replies=" + std::to_string(expected) + "\n";
    // Sent only after all the refusals are in. It needs no wait of its own, since a synchronous
    // kind is answered while the request is being sent.
    script += "req 20\n";
    const ClientRun run = RunClient(script);
    ASSERT_EQ(0, run.exitCode) << run.output;
    const std::vector<Event> replies = run.Of("REPLY");
    // One "NG" for each bad request plus the reply to the final kind 20.
    ASSERT_EQ(static_cast<std::size_t>(expected + 1), replies.size()) << run.output;
    for (int i = 0; i < expected; ++i) {
        EXPECT_EQ("NG", replies[i]["status"]) << run.output;
        auto decoded = Decode("head", replies[i]["file"]);
        EXPECT_EQ("", decoded["error"]) << "no stale bytes behind the head";
    }
    const std::vector<Event> sent = run.Of("SENT");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ("Answered", sent.back()["status"]);
    // Reads the log-in id straight from the start of the dump, without the decoder, as a second
    // and independent look at the record.
    EXPECT_EQ("tr01", Field(kxtest::ReadFile(sent.back()["file"]), 0, 60));
    // The malformed close order must leave no trace at the gateway, neither as a new order nor as
    // a close.
    EXPECT_TRUE(broker_->Requests("order/neworder/NewOrderSingle").empty());
    EXPECT_TRUE(broker_->Requests("order/close/CloseOrderSingle").empty());
}

// Guards against an order whose quantity does not convert reaching the gateway: a 16-digit
// quantity went out as "orderAmount" "0". Every leg's quantity is checked as the order screens
// check what a user types; the add-in gets the check's error and nothing is sent.
TEST_F(CommManagerTest, AnOrderWhoseQuantityDoesNotConvertIsAnsweredWithTheCheckAndNotSent) {
    // The lists are loaded and the add-in is registered first, so that an unknown pair or a
    // missing log-in cannot be the reason for an "NG". Only the quantity is left to fail.
    LoadLists();
    CommManager();
    // Builds a two-leg order whose first leg is valid with 1 lot. Only the second quantity varies,
    // so a check that looked at the first leg alone would let the order through.
    const auto ifDone = [](const char* lots2) {
        tagRSS_ORDER_REQUEST block = Order("USD/JPY", "0", "3", "145.000", "1");
        kxtest::PutFixedText(block.compositeType, "1");
        kxtest::PutFixedText(block.orderType2, "0");
        kxtest::PutFixedText(block.buySellType2, "1");
        kxtest::PutFixedText(block.orderPrice2, "146.000");
        kxtest::PutFixedText(block.orderQty2, lots2);
        kxtest::PutFixedText(block.expirationType2, "0");
        return block;
    };
    // Each quantity would pass some careless conversion. 4294967297 is 2^32 + 1 and becomes 1 when
    // cut to 32 bits, "1.5" and "1e3" both read as 1 if parsing stops at the first non-digit, and
    // 100000 is just one above the limit of 99999.
    const struct {
        tagRSS_ORDER_REQUEST block;
        const char* why;
    } cases[] = {
        {Order("USD/JPY", "0", "3", "145.000", "9999999999999999"), "16 digits"},
        {Order("USD/JPY", "0", "3", "145.000", "4294967297"), "past 32 bits"},
        {Order("USD/JPY", "0", "3", "145.000", "0"), "no lots"},
        {Order("USD/JPY", "0", "3", "145.000", "-5"), "negative"},
        {Order("USD/JPY", "0", "3", "145.000", "1.5"), "not whole"},
        {Order("USD/JPY", "0", "3", "145.000", "1e3"), "not digits"},
        {Order("USD/JPY", "0", "3", "145.000", "100000"), "above 99999"},
        {ifDone("9999999999999999"), "second leg of 16 digits"},
    };
    std::string script = "register\nwait replies=1\n";
    for (const auto& c : cases)
        script += "req 2 hex=" + Hex(c.block) + "\n";
    // One reply for each case and one for the registration: 8 + 1 = 9.
    script += "wait replies=" + std::to_string(std::size(cases) + 1) + "\n";
    const ClientRun run = RunClient(script);
    ASSERT_EQ(0, run.exitCode) << run.output;
    const std::vector<Event> replies = run.Of("REPLY");
    ASSERT_EQ(std::size(cases) + 1, replies.size()) << run.output;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Index 0 holds the registration's reply, so case i is found at i + 1. This relies on the
        // replies arriving in the order of the requests.
        const Event& reply = replies[i + 1];
        EXPECT_EQ("NG", reply["status"]) << cases[i].why;
        // Checking the code, and below it the message with the word for quantity and the limit,
        // ties the refusal to the quantity check. An "NG" alone could have another cause, such as
        // the session error an unregistered add-in gets.
        EXPECT_EQ("7007", reply["code"]) << cases[i].why;
        auto head = Decode("head", reply["file"]);
        EXPECT_EQ("", head["error"]) << cases[i].why;
        EXPECT_NE(std::string::npos, head["errorMessage"].find("数量")) << cases[i].why;
        EXPECT_NE(std::string::npos, head["errorMessage"].find("99999")) << cases[i].why;
    }
    EXPECT_TRUE(broker_->Requests("order/neworder/NewOrderSingle").empty());
    // Two-leg orders go to a different gateway path from single ones, so both have to be empty.
    EXPECT_TRUE(broker_->Requests("order/neworder/NewOrderIfd").empty());
}

// Builds a change of an existing order. Unlike in Order, the quantity is a 32-bit integer here,
// not text. The version must be the one the gateway holds for the order at that moment, or the
// change is refused.
_tag_ModifyOrderRequest Change(const std::string& id, const char* version, const char* price,
                               int32_t lots) {
    _tag_ModifyOrderRequest change{};
    kxtest::PutFixedText(change.changeType, "3");
    kxtest::PutFixedText(change.currencyPair, "USD/JPY");
    kxtest::PutFixedText(change.orderId, id);
    kxtest::PutFixedText(change.version, version);
    kxtest::PutFixedText(change.orderPrice, price);
    change.orderQty = lots;
    kxtest::PutFixedText(change.expirationType, "0");
    return change;
}

// Lays out a cancel list by hand: a four-digit count with its NUL, then the raw units. The count
// is fixed at "0001" because exactly one unit follows, and the two must stay in step.
std::string CancelPayload(const std::string& id, const char* version) {
    std::string payload = "0001";
    payload.push_back('\0');
    _tag_CancelOrderRequestUnit unit{};
    kxtest::PutFixedText(unit.orderId, id);
    kxtest::PutFixedText(unit.version, version);
    // The unit is appended with an explicit length because its fixed-width fields contain NUL
    // bytes, at which a C-string append would stop.
    payload.append(reinterpret_cast<const char*>(&unit), sizeof unit);
    return HexOf(payload);
}

// Orders placed, changed, cancelled and settled through the add-in, each answered with the
// gateway's status; new orders carry the order number the gateway gave ("cOrderId").
TEST_F(CommManagerTest, OrdersArePlacedChangedCancelledAndSettledWithTheirOrderNumbers) {
    // Works in two client processes. The first registers and places the orders; the second
    // changes, cancels and settles them without registering again, using the order number that the
    // first run received.
    LoadLists();
    CommManager();
    const ClientRun placed = RunClient(
        "register\nwait replies=1\n"
        "req 2 hex=" +
        Hex(Order("USD/JPY", "0", "3", "145.000", "1")) + "\n" +
        "req 3 hex=" + Hex(Order("USD/JPY", "2", "3", "0", "1")) + "\n" +
        "req 2 hex=" + Hex(Order("ZZZ/ZZZ", "0", "3", "1.000", "1")) + "\n" + "wait replies=4\n");
    ASSERT_EQ(0, placed.exitCode) << placed.output;
    auto replies = RepliesBySeq(placed);
    ASSERT_EQ(4u, replies.size()) << placed.output;
    // The add-in's own session: its orders go out under its log-in, tagged as the add-in's.
    EXPECT_EQ("OK", replies["1"]["status"]);
    EXPECT_EQ("OK", replies["2"]["status"]) << Decode("head", replies["2"]["file"])["errorMessage"];
    EXPECT_EQ("OK", replies["3"]["status"]) << Decode("head", replies["3"]["file"])["errorMessage"];
    EXPECT_EQ("NG", replies["4"]["status"]) << "a pair the master data lacks is never sent";
    auto limit = Decode("order", replies["2"]["file"]);
    auto market = Decode("order", replies["3"]["file"]);
    EXPECT_EQ("", limit["error"]);
    // This number feeds every later step. An empty one has to stop the test here, because
    // searching for an empty string succeeds in any text and the later checks would pass without
    // proving anything.
    const std::string id = limit["orderNumber"];
    ASSERT_FALSE(id.empty()) << placed.output;
    EXPECT_FALSE(market["orderNumber"].empty());
    EXPECT_NE(id, market["orderNumber"]);
    EXPECT_NE(std::string::npos, Admin("state", R"({"loginId": "tr01"})").find(id));
    // Three orders were requested but only two reached the gateway; the one with the unknown pair
    // was stopped before.
    EXPECT_EQ(2u, broker_->Requests("order/neworder/NewOrderSingle").size())
        << "each order sent once";
    EXPECT_NE(std::string::npos,
              broker_->Requests("order/neworder/NewOrderSingle")[0].find("\"serialNo\": \"rss"));

    // A new process numbers its requests from 1 again. Version "9" is wrong and is refused.
    // Version "1" fits the fresh order, and that change moves it to version 2, which is why the
    // cancel names "2". The cancel waits for both change replies; sent earlier, it could meet the
    // order while it is still at version 1.
    const ClientRun changed = RunClient("req 4 hex=" + Hex(Change(id, "9", "146.000", 2)) + "\n" +
                                        "req 4 hex=" + Hex(Change(id, "1", "146.000", 2)) + "\n" +
                                        "wait replies=2\n" + "req 5 hex=" + CancelPayload(id, "2") +
                                        "\n" + "wait replies=3\n" + "req 6\n" + "wait replies=4\n");
    ASSERT_EQ(0, changed.exitCode) << changed.output;
    replies = RepliesBySeq(changed);
    ASSERT_EQ(4u, replies.size()) << changed.output;
    EXPECT_EQ("NG", replies["1"]["status"]) << "a stale version";
    EXPECT_FALSE(replies["1"]["code"].empty());
    auto stale = Decode("head", replies["1"]["file"]);
    EXPECT_EQ("", stale["error"]);
    EXPECT_FALSE(stale["errorMessage"].empty());
    EXPECT_EQ("OK", replies["2"]["status"]);
    EXPECT_EQ("OK", replies["3"]["status"]);
    EXPECT_EQ("OK", replies["4"]["status"]);
    const auto changes = broker_->Requests("order/change/ChangeOrder");
    // The stale change is recorded as well, so the version is judged by the gateway and not by the
    // broker. The accepted change is therefore entry 1.
    ASSERT_EQ(2u, changes.size());
    EXPECT_NE(std::string::npos, changes[1].find("\"orderPrice\": \"146.000\"")) << changes[1];
    EXPECT_NE(std::string::npos, changes[1].find("\"serialNo\": \"rss")) << changes[1];
    const auto cancels = broker_->Requests("order/cancel/CancelOrder");
    ASSERT_EQ(1u, cancels.size());
    EXPECT_NE(std::string::npos, cancels[0].find(id));
    EXPECT_EQ(1u, broker_->Requests("order/DoAllSettlementOrder").size());
}

// An order the add-in sends before it registered meets the gateway's session error (the
// add-in's session is not logged in): the add-in is answered "NG" and the user's own session is
// not ended.
TEST_F(CommManagerTest, AnOrderBeforeRegistrationIsAnsweredNgAndTheUsersSessionGoesOn) {
    // The script leaves out "register" on purpose. The order itself is valid and the pair is
    // known, so the missing log-in is the only thing wrong with it.
    LoadLists();
    CommManager();
    const ClientRun run = RunClient("req 2 hex=" + Hex(Order("USD/JPY", "0", "3", "145.000", "1")) +
                                    "\n" + "wait replies=1\n");
    ASSERT_EQ(0, run.exitCode) << run.output;
    auto replies = RepliesBySeq(run);
    ASSERT_EQ(1u, replies.size()) << run.output;
    EXPECT_EQ("NG", replies["1"]["status"]);
    EXPECT_EQ("CG-02001", replies["1"]["code"]);
    // The condition is never true, so the event loop runs for the full 200 ms. A request to end
    // the session would arrive as a posted message, and checking at once could miss it.
    platform::RunEventLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ("", reloginText_) << "the main frame was asked to end the session";
    EXPECT_EQ(0, reloginPosts_);
    // The program's own session still answers.
    EXPECT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
}

// A settle-all through the add-in with the broker's notices held back: the position manager
// reads the positions again on the good reply.
TEST_F(CommManagerTest, SettleAllReplyRereadsThePositionsWithoutTheExecutionNotices) {
    // Notices are held before any order is placed. Otherwise an execution notice could refresh the
    // positions and hide whether the reply to the settle-all does it.
    Admin("hold-notices", R"({"on": true})");
    LoadLists();
    CommManager();
    const ClientRun placed = RunClient(
        "register\nwait replies=1\nreq 3 hex=" + Hex(Order("USD/JPY", "2", "3", "0", "1")) +
        "\nwait replies=2\n");
    ASSERT_EQ(0, placed.exitCode) << placed.output;
    // With the notices held back, the new position is not announced, so it is fetched explicitly.
    // The check that follows matters: if the list were empty already, the final wait for an empty
    // list would succeed at once.
    PositionManager()->RequestPositionInfo(false, "0");
    ASSERT_FALSE(PositionManager()->Positions().empty());

    const ClientRun settled = RunClient("req 6\nwait replies=1\n");
    ASSERT_EQ(0, settled.exitCode) << settled.output;
    // The fresh read may still be under way when the client has its reply, so the event loop is
    // pumped until the list empties.
    EXPECT_TRUE(kxtest::PumpUntil([] { return PositionManager()->Positions().empty(); }, 10000));
    Admin("hold-notices", R"({"on": false})");
}

// 2,500 history orders served in three pages of 1,000.
class CommManagerHistoryTest : public CommManagerTest {
protected:
    // Writes one scripted reply per page, in the order in which the pages are requested. Every
    // page repeats the total of 2500, which tells the reader to go on after the first 1,000 rows.
    // The stream closes when the method returns, so the file is complete before its path is used.
    std::string GatewayScript() const override {
        const std::string path = app_.file("history-script.json");
        std::ofstream out(path);
        out << R"({"replies": {"reference/GetOrderList": [)";
        for (int page = 0; page < 3; ++page) {
            out << (page ? "," : "") << R"({"body": {"pageSize": "1000", "totalCount": "2500", )"
                << R"("pageNo": ")" << page << R"(", "orderList": [)";
            // The upper bound gives rows 0-999, 1000-1999 and 2000-2499: on the last page
            // min(2500, 3000) stops at 2500. In the row text, i % 1000 is 0 for the first row of a
            // page, which therefore gets no leading comma.
            for (int i = page * 1000; i < std::min(2500, page * 1000 + 1000); ++i)
                out << (i % 1000 ? "," : "") << R"({"cOrderId": "H)" << i
                    << R"(", "currencyPair": "USD/JPY", "productId": "SPOT_USD/JPY", )"
                    << R"("compositeType": "0", "orderType": "0", "buySellType": "3", )"
                    << R"("orderStatusType": "2", "isCloseOrder": "0", )"
                    << R"("orderPrice": "150.000", "orderAmount": "10000"})";
            out << "]}}";
        }
        out << "]}}";
        return path;
    }
};

TEST_F(CommManagerHistoryTest, AsynchronousKindsAnswerOnceEachWithTheirRows) {
    LoadLists(false);
    CommManager();
    RssOrderHistoryRequest history{};
    kxtest::PutFixedText(history.fromDate, "20260101");
    kxtest::PutFixedText(history.toDate, "20261231");
    RssExecutionHistoryRequest executions{};
    kxtest::PutFixedText(executions.fromDate, "20260101");
    kxtest::PutFixedText(executions.toDate, "20261231");
    RssDailyBarRequest bars{};
    kxtest::PutFixedText(bars.currencyPair, "USD/JPY");
    kxtest::PutFixedText(bars.fromDate, "20261101");
    kxtest::PutFixedText(bars.toDate, "20261231");
    RssCloseDesignationRequest fifo{};
    kxtest::PutFixedText(fifo.isFifo, "1");
    RssOrderDetailRequest detail{};
    // An order id that does not exist, so this one request of the batch has to fail while the
    // others succeed.
    kxtest::PutFixedText(detail.orderId, "NOSUCHORDER");
    kxtest::PutFixedText(detail.dispType, "3");
    // All nine requests are sent without waiting in between, so several are pending together. The
    // numbers at the right count them from 1; the client's own sequence number is one higher
    // because of the registration. The last pump leaves time for a surplus reply to show up.
    const ClientRun run = RunClient("register\nwait replies=1\n" + std::string("req 24 hex=") +
                                    Hex(history) + "\n" +                            // 1
                                    "req 21\n" +                                     // 2
                                    "req 25 hex=" + Hex(executions) + "\n" +         // 3
                                    "req 26\n" +                                     // 4
                                    "req 27 hex=" + PairPayload("USD/JPY") + "\n" +  // 5
                                    "req 28 hex=" + Hex(bars) + "\n" +               // 6
                                    "req 99\n" +                                     // 7
                                    "req 33 hex=" + Hex(fifo) + "\n" +               // 8
                                    "req 31 hex=" + Hex(detail) + "\n" +             // 9
                                    "wait replies=10\npump 200\n");
    ASSERT_EQ(0, run.exitCode) << run.output;
    auto byRun = RepliesBySeq(run);
    // Counts the raw events and not the map, because a second reply with the same sequence number
    // would simply replace the first one in the map.
    ASSERT_EQ(10u, run.Of("REPLY").size()) << run.output;
    EXPECT_EQ("OK", byRun["1"]["status"]) << "the add-in's own log-in";
    // Sequence numbers from the first request after the registration.
    std::map<std::string, Event> replies;
    // Moves the numbers down by one so that they match the comments in the script: sequence 2
    // becomes "1", the order history.
    for (int seq = 2; seq <= 10; ++seq)
        replies[std::to_string(seq - 1)] = byRun[std::to_string(seq)];

    auto rows = Decode("24", replies["1"]["file"]);
    EXPECT_EQ("", rows["error"]);
    EXPECT_EQ("OK", rows["status"]);
    // All 1000 + 1000 + 500 rows arrive in a single reply, although the gateway delivered them in
    // three.
    EXPECT_EQ("2500", rows["count"]);
    EXPECT_EQ("USD/JPY", rows["first.currencyPair"]);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}),
              broker_->RequestedPages("reference/GetOrderList"));

    auto master = Decode("21", replies["2"]["file"]);
    EXPECT_EQ("", master["error"]);
    EXPECT_EQ(std::to_string(MasterManager()->GetAllCurrencyInfo()->size()), master["count"]);

    // Pairs the position in the script with the request kind, which also selects the decoder's
    // layout. The third request, for example, was kind 25.
    for (const auto& [seq, what] :
         {std::pair{"3", "25"}, std::pair{"4", "26"}, std::pair{"5", "27"}, std::pair{"6", "28"},
          std::pair{"7", "99"}}) {
        auto decoded = Decode(what, replies[seq]["file"]);
        EXPECT_EQ("", decoded["error"]) << "kind " << what;
        EXPECT_EQ("OK", decoded["status"]) << "kind " << what << ": " << decoded["errorMessage"];
    }
    auto latest = Decode("27", replies["5"]["file"]);
    EXPECT_EQ("USD/JPY", latest["first.currencyPair"]);
    auto all = Decode("99", replies["7"]["file"]);
    EXPECT_GE(std::atoi(all["count"].c_str()), 2) << "every pair's latest price";
    EXPECT_EQ(1u, broker_->Requests("account/GetLosscutAlertBaseList").size())
        << "the margin reply chains the loss-cut request";

    const std::string designation = kxtest::ReadFile(replies["8"]["file"]);
    EXPECT_EQ("OK", replies["8"]["status"]) << Decode("head", replies["8"]["file"])["errorMessage"];
    // Guards the index below: the reply must hold at least one byte behind its head.
    ASSERT_GT(designation.size(), static_cast<std::size_t>(KX_RSS_REPLY_DATA_OFFSET));
    EXPECT_EQ('1', designation[KX_RSS_REPLY_DATA_OFFSET]);
    // The setting must change in the program's own account record too, not just in the answer to
    // the add-in.
    EXPECT_EQ("1", LoginInfoManager()->GetAccountInfo()->isFifo);

    EXPECT_EQ("NG", replies["9"]["status"]) << "an order the broker does not know";
}

// Every notice kind reaches a registered window: data changes of the four link items (the
// margin ones only once the position manager has its data), a price record in the real-time
// area, the trading-session notice and, when the broker window is destroyed, the closing notice.
TEST_F(CommManagerTest, RegisteredWindowsGetEveryNoticeKindAndTheClosingNotice) {
    // Two callbacks drive this test. The first runs on each line the client prints, fires the link
    // events and later destroys the broker; the second waits for the price subscription to be in
    // place. The flags make each step happen once.
    LoadLists();
    CCommManager* broker = CommManager();
    ASSERT_TRUE(broker->IsServing());
    std::vector<std::pair<std::string, std::string>> data;
    bool triggered = false;
    bool priced = false;
    int prices = 0;
    bool session = false;
    bool destroyed = false;
    const ClientRun run = RunClient(
        "register\nwait replies=1\nreq 1 w=1 hex=" + PairPayload("USD/JPY") +
            "\nwait closed=1 ms=40000\n",
        [&](const Event& e) {
            // The client's price request has been sent by now, so its window is registered and can
            // receive notices. "OTHER_KEY" is fired along with the four link items as a key that
            // is not one of them.
            if (e.kind == "SENT" && e["kind"] == "1" && !triggered) {
                triggered = true;
                for (const char* key : {kLinkOrderInfoReal, kLinkRelayOrderInfoReal,
                                        kLinkPositionInfoReal, kLinkReserveInfoReal, "OTHER_KEY"})
                    DataLinkManager()->FireLinkDataEvent(0, key, nullptr);
                broker->TradingSessionStatus("11");
                broker->TradingSessionStatus("12");
            }
            if (e.kind == "NOTICE") {
                if (e["w"] == "0")
                    data.emplace_back(e["w"], e["l"]);
                prices += e["w"] == "1" ? 1 : 0;
                // The notice carries 27, the number of the latest-price request, which is what the
                // add-in is meant to send again.
                session = session || (e["w"] == "3" && e["l"] == "27");
            }
            // The price's quote and trade notices both in: a notice still on its way when the
            // broker window goes could arrive after the closing notice.
            if (!destroyed && prices >= 2 && session && data.size() >= 5) {
                // Set before the call, because the client prints more events afterwards and the
                // condition would hold again for each of them.
                destroyed = true;
                DestroyCommManager();
            }
        },
        std::chrono::seconds(60),
        [&] {
            // The price is published only once the subscription has reached the push channel; one
            // sent earlier would have no subscriber and the test would wait in vain.
            if (triggered && !priced && PriceTopicsReached("SPOT_USD/JPY")) {
                priced = true;
                Admin("price", R"({"product": "USD/JPY", "bid": "150.200"})");
            }
        });
    ASSERT_EQ(0, run.exitCode) << run.output;
    ASSERT_TRUE(destroyed) << run.output;
    // Sorted because only the set of notices is under test, not their order of arrival. Code 2 is
    // expected twice.
    std::sort(data.begin(), data.end());
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                  {"0", "0"}, {"0", "1"}, {"0", "2"}, {"0", "2"}, {"0", "3"}}),
              data)
        << run.output;
    const std::vector<Event> notices = run.Of("NOTICE");
    EXPECT_EQ(1, std::count_if(notices.begin(), notices.end(),
                               [](const Event& e) { return e["w"] == "3"; }))
        << "only status 12 asks for the latest prices again";
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ("2", notices.back()["w"]) << "the closing notice comes last";
    const auto priceNotice =
        std::find_if(notices.begin(), notices.end(), [](const Event& e) { return e["w"] == "1"; });
    ASSERT_NE(notices.end(), priceNotice);
    EXPECT_EQ("1", (*priceNotice)["l"]) << "a price, not a trade price";
    auto record = Decode("real", (*priceNotice)["file"]);
    EXPECT_EQ("", record["error"]);
    EXPECT_EQ("USD/JPY", record["first.currencyPair"]);
    // Counts the characters behind the point: for "150.200" that is 7 - 3 - 1 = 3.
    EXPECT_EQ(3u, record["first.bidPrice"].size() - record["first.bidPrice"].find('.') - 1)
        << "three decimals: " << record["first.bidPrice"];
    EXPECT_FALSE(record["first.midPrice"].empty());
}

// A trade-price notice as the push channel sends it ("volume": "12,345.00") reaches the add-in's
// real-time record with the volume's thousands separators kept and its decimals cut.
TEST_F(CommManagerTest, TradePriceRecordsKeepTheVolumeAsTheChannelWritesIt) {
    // Follows one price with a volume through to the add-in. It produces two notices, a quote and
    // a trade, so the script waits for two and the trade one is picked by its code and not by its
    // position.
    CCommManager* broker = CommManager();
    ASSERT_TRUE(broker->IsServing());
    bool requested = false;
    bool priced = false;
    const ClientRun run = RunClient(
        "register\nwait replies=1\nreq 1 w=1 hex=" + PairPayload("USD/JPY") +
            "\nwait notices=2 ms=30000\n",
        [&](const Event& e) { requested = requested || (e.kind == "SENT" && e["kind"] == "1"); },
        std::chrono::seconds(60),
        [&] {
            // Runs repeatedly while the client lives. It does nothing until the add-in has
            // subscribed and the topic is active, and it publishes just once.
            if (!requested || priced || !PriceTopicsReached("SPOT_USD/JPY"))
                return;
            priced = true;
            Admin("price", R"({"product": "USD/JPY", "bid": "150.200", "volume": 12345})");
        });
    ASSERT_EQ(0, run.exitCode) << run.output;
    ASSERT_TRUE(priced) << run.output;
    const std::vector<Event> notices = run.Of("NOTICE");
    const auto trade = std::find_if(notices.begin(), notices.end(),
                                    [](const Event& e) { return e["w"] == "1" && e["l"] == "0"; });
    ASSERT_NE(notices.end(), trade) << run.output;
    auto record = Decode("real", (*trade)["file"]);
    EXPECT_EQ("", record["error"]);
    EXPECT_EQ("USD/JPY", record["first.currencyPair"]);
    EXPECT_EQ("12,345", record["first.volume"]);
    EXPECT_FALSE(record["first.tradePrice"].empty());
    // Quote and trade records share the same area, so a bid here would be left over from the quote
    // written before it.
    EXPECT_EQ("", record["first.bidPrice"]) << "a trade-price record carries no quotes";
}

// Chart bars from the chart service (the chart history peer): a day chart in one fetch, a tick
// chart in four fetches answered once, and a pair the chart service does not know answered "NG".
class CommManagerChartTest : public CommManagerTest {
protected:
    // Prepares the chart files, starts the peer that serves them and points the program's settings
    // at it. All of this has to be in place before the broker makes its first chart request.
    void BeforeComm() override {
        std::string bar = "20240105093000";
        // Pads the 14-digit time with the digit 1 to 102 characters; the line feed makes each
        // record 103 bytes long.
        bar.resize(102, '1');
        bar += "\n";
        const auto write = [&](const std::string& name, int records) {
            std::ofstream out(files_.file(name), std::ios::binary);
            for (int i = 0; i < records; ++i)
                out << bar;
        };
        write("QJ0201_DY.dat", 3);
        // Each span file gets as many rows as its number, so the expected total of 10 is reached
        // only if all four contribute, and a lower total hints at which one is absent.
        for (int span = 1; span <= 4; ++span)
            write("QJ0201_TK" + std::to_string(span) + ".dat", span);
        history_ = std::make_unique<kxtest::PeerProcess>(
            "chart_history_server.py",
            std::vector<std::string>{"--root", files_.path(), "--record",
                                     files_.file("history.jsonl"), "--lifetime", "60"});
        ASSERT_NE(0, history_->port());
        // The peer's port is known only once it runs, so the address is written into the settings
        // here and not kept in a fixed file.
        platform::IniFile system(app_.file("Config/System.ini"));
        system.WriteString("SERVER", "DefaultChartServiceUrl",
                           "http://127.0.0.1:" + std::to_string(history_->port()) + "/files");
    }

    // Declared before the peer so that it is destroyed after it: the directory still exists while
    // the process reading from it is shut down.
    kxtest::TempDir files_;
    std::unique_ptr<kxtest::PeerProcess> history_;
};

RssChartRequest Chart(const char* pair, const char* period) {
    RssChartRequest chart{};
    kxtest::PutFixedText(chart.currencyPair, pair);
    kxtest::PutFixedText(chart.rateKind, "0");
    kxtest::PutFixedText(chart.period, period);
    return chart;
}

// Each request waits for its reply before the next is sent, so the fetch log lists the files in a
// predictable order. No registration is needed for chart requests.
TEST_F(CommManagerChartTest, ChartBarsComeFromTheChartServiceInOneReply) {
    CommManager();
    const ClientRun run =
        RunClient("req 29 hex=" + Hex(Chart("USD/JPY", "DY")) + "\n" + "wait replies=1\n" +
                  "req 29 hex=" + Hex(Chart("USD/JPY", "TK")) + "\n" + "wait replies=2\n" +
                  "req 29 hex=" + Hex(Chart("XYZ/ABC", "DY")) + "\n" + "wait replies=3\n");
    ASSERT_EQ(0, run.exitCode) << run.output;
    auto replies = RepliesBySeq(run);
    ASSERT_EQ(3u, replies.size()) << run.output;
    auto day = Decode("29", replies["1"]["file"]);
    EXPECT_EQ("", day["error"]);
    EXPECT_EQ("OK", day["status"]);
    EXPECT_EQ("3", day["count"]);
    EXPECT_EQ("2024/01/05 09:30:00", day["first.time"]);
    EXPECT_EQ("", day["first.volume"]) << "no volume for quote prices";
    auto ticks = Decode("29", replies["2"]["file"]);
    EXPECT_EQ("", ticks["error"]);
    EXPECT_EQ("OK", ticks["status"]);
    EXPECT_EQ(std::to_string(4 + 3 + 2 + 1), ticks["count"]) << "the rows of all four spans";
    EXPECT_EQ("NG", replies["3"]["status"]);
    // The peer's log shows what was really fetched. The position of each file name in it stands
    // for the time of the fetch, and the expected order is the day file, then spans 4 down to 1.
    const std::string fetched = kxtest::ReadFile(files_.file("history.jsonl"));
    std::vector<std::string> order;
    for (const char* name : {"QJ0201_DY.dat", "QJ0201_TK4.dat", "QJ0201_TK3.dat", "QJ0201_TK2.dat",
                             "QJ0201_TK1.dat"}) {
        const auto at = fetched.find(name);
        EXPECT_NE(std::string::npos, at) << name << " in " << fetched;
        order.push_back(std::to_string(at));
    }
    // The positions are stored as text, so they are compared as numbers: as text "99" would sort
    // after "100". A name that is not found is stored as the largest value and breaks the order
    // unless it comes last, where the check in the loop reports it.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [](auto& a, auto& b) {
        return std::stoull(a) < std::stoull(b);
    })) << fetched;
}
// A chart period the chart service does not know is answered "NG" when the request arrives,
// not after the chart service's time-out, and the next request is served as usual.
TEST_F(CommManagerChartTest, AnUnknownPeriodIsAnsweredNgWhenItArrives) {
    // Sends a bad period and then a good one, so the second reply also shows that the refusal left
    // nothing behind to block the next chart request.
    CommManager();
    const auto started = std::chrono::steady_clock::now();
    const ClientRun run =
        RunClient("req 29 hex=" + Hex(Chart("USD/JPY", "7M")) + "\n" + "wait replies=1 ms=5000\n" +
                  "req 29 hex=" + Hex(Chart("USD/JPY", "DY")) + "\n" + "wait replies=2\n");
    ASSERT_EQ(0, run.exitCode) << run.output;
    auto replies = RepliesBySeq(run);
    ASSERT_EQ(2u, replies.size()) << run.output;
    EXPECT_EQ("NG", replies["1"]["status"]);
    EXPECT_EQ("OK", replies["2"]["status"]);
    // The limit covers the whole client run, both requests included.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << run.output;
    // The refused period must not appear in the peer's log, which proves that the broker turned it
    // down without asking the chart service.
    EXPECT_EQ(std::string::npos, kxtest::ReadFile(files_.file("history.jsonl")).find("7M"));
}
}  // namespace
