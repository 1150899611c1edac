// The add-in's handling of the program's answers and notices, with the request window over the
// program's stand-in: crafted reply areas delivered as the broker delivers them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BrokerStandIn.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/CellQueue.h"
#include "RSSZentiq/core/InquiryCalls.h"
#include "RSSZentiq/core/ListQueries.h"
#include "RSSZentiq/core/LiveCalls.h"
#include "RSSZentiq/core/MarketFormHeads.h"
#include "RSSZentiq/core/ReplyHandling.h"
#include "RSSZentiq/core/TableRequests.h"

namespace reply_handling_test {

using namespace std::chrono_literals;
using namespace rss;

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The process's side: live values, cells and logs as records.
struct Output : IReplyOutput {
    std::vector<std::string> published;   // "key/item=text"
    std::set<std::string> waitingTopics;  // "key/item" of topics a cell has just made
    std::vector<std::string> writes;
    std::vector<std::string> logs;
    int held = 0;
    void Publish(std::string_view key, int32_t itemNo, int32_t, std::string_view text) override {
        const std::string topic = std::string(key) + "/" + std::to_string(itemNo);
        published.push_back(topic + "=" + std::string(text));
        waitingTopics.erase(topic);
    }
    bool TopicWaitsForValue(std::string_view key, int32_t itemNo) const override {
        return waitingTopics.count(std::string(key) + "/" + std::to_string(itemNo)) != 0;
    }
    // Topics cells listen to, with or without a value ("key/item").
    std::set<std::string> listened{"demo001/22"};
    bool HasTopic(std::string_view key, int32_t itemNo) const override {
        const std::string topic = std::string(key) + "/" + std::to_string(itemNo);
        return listened.count(topic) != 0 || waitingTopics.count(topic) != 0;
    }
    // Cells ("[book]sheet$A$1") that no longer hold their function; whether sheets are shown.
    std::set<std::string> emptied;
    bool sheetsShown = true;
    bool CellHoldsFunction(const CApiRequestTask& task) override {
        return emptied.count(task.sheetRef + task.callerAddress) == 0;
    }
    bool SheetShown(const CApiRequestTask&) override { return sheetsShown; }
    std::vector<std::string> ahead;  // "caller display rows" of each ReadAhead
    void ReadAhead(const std::vector<ColumnAhead>& columns) override {
        for (const ColumnAhead& column : columns) {
            ahead.push_back(column.task->callerAddress + " " + column.task->displayAddress + " " +
                            std::to_string(column.rows));
        }
    }
    void WithCalculationHeld(const std::function<void()>& writes) override {
        ++held;
        writes();
    }
    std::optional<std::vector<CellValue>> ReadColumn(const std::string&, const std::string&,
                                                     std::size_t rows, bool) override {
        return std::vector<CellValue>(rows);
    }
    void WriteColumn(const std::string& sheet, const std::string& address,
                     std::vector<CellValue> values, std::size_t fromRow) override {
        std::string line =
            sheet + address + (fromRow != 0 ? "+" + std::to_string(fromRow) : "") + ":";
        for (const CellValue& value : values) {
            line += " " + value.asText();
        }
        writes.push_back(line);
    }
    void Log(std::string_view line) override { logs.emplace_back(line); }
    bool Has(const std::string& line) const {
        return std::find(published.begin(), published.end(), line) != published.end();
    }
};

// The automatic refresh's timers, driven by the test: nothing waits for a period.
struct TestClock : RefreshClock {
    std::map<std::uintptr_t, std::chrono::milliseconds> running;
    bool Start(std::uintptr_t id, std::chrono::milliseconds period) override {
        running[id] = period;
        return true;
    }
    bool Kill(std::uintptr_t id) override { return running.erase(id) != 0; }
};

struct Events : IChannelEvents {
    ReplyHandling* handling = nullptr;
    std::vector<uint32_t> orderReplies;
    void OnReply(PendingRequest& request, std::span<const unsigned char> reply) override {
        handling->OnReply(request, reply);
    }
    void OnOrderReply(uint32_t sequence) override { orderReplies.push_back(sequence); }
    void OnRequestExpired(const PendingRequest& request) override {
        handling->OnRequestExpired(request);
    }
    void OnTimer(std::uintptr_t id) override { handling->OnTimer(id); }
};

class ReplyHandlingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(process.channel(), nullptr) << process.error();
        auto loaded = LoadDataDictionary(std::string(KX_RESOURCES_DIR) + "/RSS/DataDictionary.dat");
        ASSERT_TRUE(loaded);
        dictionary = *loaded;
        broker = std::make_unique<rsstest::BrokerStandIn>(*process.channel(), "/");
        broker->account.loginId = "demo001";
        broker->AddProduct("USD/JPY", 2, "0.01");
        broker->AddProduct("EUR/USD", 4, "0.0001");
        broker->AddPosition("P1", "USD/JPY", "3", 1).executionPrice = "150.10";
        broker->AddPosition("P2", "EUR/USD", "3", 1, "USD").executionPrice = "1.0800";
        window = std::make_unique<CCommWnd>(*process.channel(), master, &events);
        handling =
            std::make_unique<ReplyHandling>(*window, master, dictionary, tasks, output, &clock);
        events.handling = handling.get();
        ASSERT_TRUE(window->OpenChannel().ok());
        for (const uint32_t kind : {RSS_REQ_ACCOUNT, RSS_REQ_PRODUCT_MASTER, RSS_REQ_POSITIONS}) {
            ASSERT_TRUE(Send(kind).ok());
        }
        ASSERT_EQ(window->Positions().size(), 2u);
    }
    platform::Result<uint32_t> Send(uint32_t kind, const std::string& symbol = {}) {
        RssPairCodeRequest pair{};
        Put(pair.currencyPair, symbol);
        CCommWnd::Request request;
        request.kind = kind;
        if (!symbol.empty()) {
            request.part1 = std::span(reinterpret_cast<const unsigned char*>(&pair), sizeof pair);
        }
        return window->SendRequest(request);
    }
    uint32_t PendingOf(uint32_t kind) {
        for (const auto& pending : window->Pending()) {
            if (pending->kind() == kind) {
                return pending->sequence();
            }
        }
        ADD_FAILURE() << "no pending request of kind " << kind;
        return 0;
    }
    // The reply area as the broker writes it, delivered for the sequence; true once the
    // order-reply step was posted (or the request is gone).
    bool Deliver(uint32_t sequence, const std::vector<unsigned char>& bytes) {
        std::memset(broker->reply().data(), 0, broker->reply().size());
        std::memcpy(broker->reply().data(), bytes.data(), bytes.size());
        const std::size_t before = events.orderReplies.size();
        broker->DeliverReply(window->Handle(), sequence);
        return platform::RunEventLoopUntil(
            [&] {
                return events.orderReplies.size() > before ||
                       window->FindRequest(sequence) == nullptr;
            },
            5s);
    }
    static std::vector<unsigned char> Head(const char* status, std::size_t size) {
        std::vector<unsigned char> bytes(std::max<std::size_t>(size, KX_RSS_REPLY_DATA_OFFSET));
        std::memcpy(bytes.data(), status, std::strlen(status));
        return bytes;
    }
    static RssRealPriceRecord Price(const std::string& pair, const std::string& bid,
                                    const std::string& ask) {
        RssRealPriceRecord record{};
        Put(record.currencyPair, pair);
        Put(record.bidPrice, bid);
        Put(record.askPrice, ask);
        Put(record.tradePrice, "0");
        return record;
    }
    static std::vector<unsigned char> Prices(const std::vector<RssRealPriceRecord>& records) {
        std::vector<unsigned char> bytes =
            Head("OK", KX_RSS_REPLY_ROWS_OFFSET + records.size() * 245);
        char count[8];
        std::snprintf(count, sizeof count, "%04zu", records.size());
        std::memcpy(bytes.data() + KX_RSS_REPLY_DATA_OFFSET, count, 4);
        for (std::size_t i = 0; i < records.size(); ++i) {
            std::memcpy(bytes.data() + KX_RSS_REPLY_ROWS_OFFSET + i * 245, &records[i], 245);
        }
        return bytes;
    }
    static std::vector<unsigned char> Margin(
        const std::vector<std::pair<std::string, std::string>>& products) {
        std::vector<unsigned char> bytes =
            Head("OK", KX_RSS_MARGIN_LISTS_OFFSET + products.size() * 28);
        RssMarginRecord record{};
        Put(record.netAssetRatio, "");
        Put(record.effectiveMargin, "1000000");
        Put(record.positionRequiredMargin, "500000");
        Put(record.unsettledPL, "0");
        record.productCount = static_cast<uint32_t>(products.size());
        std::memcpy(bytes.data() + KX_RSS_REPLY_DATA_OFFSET, &record, sizeof record);
        for (std::size_t i = 0; i < products.size(); ++i) {
            std::memcpy(bytes.data() + KX_RSS_MARGIN_LISTS_OFFSET + i * 7, products[i].first.data(),
                        products[i].first.size());
            std::memcpy(bytes.data() + KX_RSS_MARGIN_LISTS_OFFSET + products.size() * 7 + i * 21,
                        products[i].second.data(), products[i].second.size());
        }
        return bytes;
    }

    rsstest::ChannelTestProcess process;
    std::unique_ptr<rsstest::BrokerStandIn> broker;
    CMasterManager master;
    DataDictionary dictionary;
    TaskLists tasks;
    Output output;
    TestClock clock;
    Events events;
    std::unique_ptr<CCommWnd> window;
    std::unique_ptr<ReplyHandling> handling;
};

TEST_F(ReplyHandlingTest, MarginThenPricesRevalueThroughTheYenPairFirst) {
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 2);  // margin changed: kind 26 goes out
    ASSERT_TRUE(
        Deliver(PendingOf(RSS_REQ_MARGIN_STATUS), Margin({{"EUR/USD", "0"}, {"USD/JPY", "0"}})));
    EXPECT_TRUE(handling->Margin().valid());
    EXPECT_TRUE(output.Has("demo001/22=1000000"));
    // The follow-up: all prices, which revalue (EUR/USD in yen needs USD/JPY).
    const uint32_t followUp = PendingOf(RSS_REQ_ALL_LATEST_PRICES);
    EXPECT_NE(window->FindRequest(followUp)->record.followUpFlag, 0u);
    output.published.clear();
    ASSERT_TRUE(Deliver(followUp, Prices({Price("EUR/USD", "1.0800", "1.0810"),
                                          Price("USD/JPY", "150.00", "150.01")})));
    const auto& rows = window->Positions();
    // EUR/USD: 0.0005 x 1 x 10000 = 5 dollars, at USD/JPY's mid 150.005: 750 yen.
    EXPECT_EQ(std::string(FieldText(rows[1].conversionPrice)), "150.005");
    EXPECT_EQ(BaseValuation(rows[1]), 5);
    EXPECT_EQ(std::string(FieldText(rows[1].valuation)), "750");
    // USD/JPY: (150.005 - 150.100) x 1 x 10000 = -950 yen.
    EXPECT_EQ(std::string(FieldText(rows[0].valuation)), "-950");
    ASSERT_EQ(handling->Margin().byProduct.size(), 2u);
    EXPECT_EQ(handling->Margin().byProduct[0].second, "750");
    EXPECT_EQ(handling->Margin().byProduct[1].second, "-950");
    // The unsettled profit follows the products' sum, and the fields after it.
    EXPECT_EQ(handling->Margin().Field(12), "-200");
    EXPECT_EQ(handling->Margin().Field(1), "999800");
    EXPECT_TRUE(output.Has("demo001/33=-200"));
    EXPECT_TRUE(output.Has("demo001/21=199.96")) << "net asset ratio";
    // Nothing of the prices is published by the follow-up; the margin holds both symbols.
    for (const std::string& line : output.published) {
        EXPECT_EQ(line.rfind("demo001/", 0), 0u) << line;
    }
    EXPECT_EQ(broker->subscriptions, (std::vector<std::string>{"start EUR/USD", "start USD/JPY"}));
    EXPECT_TRUE(window->FindPriceEntry("USD/JPY")->heldBy(PriceHolder::Margin));
    EXPECT_EQ(handling->Margin().symbols.size(), 2u);

    // A price notice of USD/JPY: the changed fields published, the positions revalued.
    output.published.clear();
    RssRealPriceRecord notice = Price("USD/JPY", "151.00", "151.02");
    Put(notice.midPrice, "151.010");
    std::memcpy(broker->real().data(), &notice, sizeof notice);
    handling->OnNotice(RSS_NOTICE_PRICE, 1);
    EXPECT_TRUE(output.Has("USD/JPY/9=151.00"));
    EXPECT_TRUE(output.Has("USD/JPY/11=151.02"));
    EXPECT_EQ(std::string(FieldText(rows[0].valuation)), "9100");  // 0.910 x 10000
    EXPECT_EQ(std::string(FieldText(rows[1].valuation)), "755");   // 5 x 151.010
    EXPECT_EQ(handling->Margin().Field(12), "9855");
    // A price notice with a mid price of 0 changes the fields and revalues nothing.
    output.published.clear();
    notice = Price("USD/JPY", "152.00", "0");
    Put(notice.midPrice, "0");
    std::memcpy(broker->real().data(), &notice, sizeof notice);
    handling->OnNotice(RSS_NOTICE_PRICE, 1);
    EXPECT_TRUE(output.Has("USD/JPY/9=152.00"));
    EXPECT_EQ(std::string(FieldText(rows[0].valuation)), "9100");
    // A trade-price notice: only its non-empty changed fields, no revaluation.
    output.published.clear();
    notice = Price("USD/JPY", "", "");
    Put(notice.tradePrice, "151.5");
    std::memcpy(broker->real().data(), &notice, sizeof notice);
    handling->OnNotice(RSS_NOTICE_PRICE, 0);
    EXPECT_EQ(output.published, std::vector<std::string>{"USD/JPY/13=151.5"});
}

TEST_F(ReplyHandlingTest, NoticesValueTheListAsLastLoadedAndRepublishOnlyWhatChanged) {
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 2);
    ASSERT_TRUE(Deliver(PendingOf(RSS_REQ_MARGIN_STATUS), Margin({{"USD/JPY", "0"}})));
    ASSERT_TRUE(Deliver(PendingOf(RSS_REQ_ALL_LATEST_PRICES),
                        Prices({Price("USD/JPY", "150.00", "150.01")})));
    const auto notice = [&](const std::string& bid, const std::string& mid) {
        output.published.clear();
        RssRealPriceRecord record = Price("USD/JPY", bid, "152.50");
        Put(record.midPrice, mid);
        std::memcpy(broker->real().data(), &record, sizeof record);
        handling->OnNotice(RSS_NOTICE_PRICE, 1);
    };
    notice("151.00", "151.010");
    EXPECT_EQ(handling->Margin().Field(12), "9100");  // (151.010 - 150.100) x 10000
    // The list loaded again with a sell of 2 lots more: the next notice values it too.
    broker->AddPosition("P3", "USD/JPY", "1", 2).executionPrice = "151.00";
    ASSERT_TRUE(Send(RSS_REQ_POSITIONS).ok());
    ASSERT_EQ(window->Positions().size(), 3u);
    notice("152.00", "152.010");
    EXPECT_EQ(std::string(FieldText(window->Positions()[2].valuation)), "-20200");
    EXPECT_EQ(handling->Margin().byProduct[0].second, "-1100");  // 19100 - 20200
    EXPECT_EQ(handling->Margin().Field(12), "-1100");
    EXPECT_TRUE(output.Has("demo001/33=-1100"));
    // The same prices again: nothing changed, nothing published.
    notice("152.00", "152.010");
    EXPECT_EQ(output.published, std::vector<std::string>{});
    // A new mid: the margin items that changed, and an unchanged one whose cell has just asked.
    output.waitingTopics.insert("demo001/22");
    notice("152.00", "152.000");
    EXPECT_TRUE(output.Has("demo001/33=-1000"));  // 19000 - 20000
    EXPECT_TRUE(output.Has("demo001/22=" + handling->Margin().Field(1)));
    EXPECT_EQ(std::count_if(output.published.begin(), output.published.end(),
                            [](const std::string& line) { return line.ends_with("=500000"); }),
              0)
        << "the unchanged required margin is not published again";
}

TEST_F(ReplyHandlingTest, ALatestPriceMakesItsEntryHoldsItAndPublishes) {
    handling->SetSinglePriceRequested(true);
    const auto sent = Send(RSS_REQ_LATEST_PRICE, "EUR/JPY");
    ASSERT_TRUE(sent.ok());
    RssRealPriceRecord record = Price("EUR/JPY", "160.10", "160.12");
    Put(record.volume, "0");  // zero means empty for this item
    std::vector<unsigned char> reply = Head("OK", KX_RSS_REPLY_DATA_OFFSET + 245);
    std::memcpy(reply.data() + KX_RSS_REPLY_DATA_OFFSET, &record, sizeof record);
    reply[KX_RSS_REPLY_DATA_OFFSET + PriceEntry::kMarginByte] = 1;  // not the add-in's to take
    ASSERT_TRUE(Deliver(*sent, reply));
    const PriceEntry* entry = window->FindPriceEntry("EUR/JPY");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->heldBy(PriceHolder::Market));
    EXPECT_FALSE(entry->heldBy(PriceHolder::Margin));
    EXPECT_EQ(broker->subscriptions, std::vector<std::string>{"start EUR/JPY"});
    EXPECT_TRUE(output.Has("EUR/JPY/9=160.10"));
    EXPECT_TRUE(output.Has("EUR/JPY/17="));
    EXPECT_EQ(output.published.size(), 13u);  // items 8 to 20
    EXPECT_FALSE(handling->SinglePriceRequested());
    // Again for the held entry: no second start, the holder bytes stay.
    const auto again = Send(RSS_REQ_LATEST_PRICE, "EUR/JPY");
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(Deliver(*again, reply));
    EXPECT_EQ(broker->subscriptions.size(), 1u);
    EXPECT_TRUE(window->FindPriceEntry("EUR/JPY")->heldBy(PriceHolder::Market));
    EXPECT_FALSE(window->FindPriceEntry("EUR/JPY")->heldBy(PriceHolder::Margin));
}

TEST_F(ReplyHandlingTest, FailedAndOddAnswersChangeNothingTheyShouldNot) {
    // A margin answer that is neither "OK" nor "NG": the record untouched, no follow-up.
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 2);
    ASSERT_TRUE(Deliver(PendingOf(RSS_REQ_MARGIN_STATUS), Head("??", 0)));
    EXPECT_FALSE(handling->Margin().valid());
    EXPECT_EQ(window->Pending().size(), 1u);  // only the margin request, until its order reply
    window->RemoveRequest(PendingOf(RSS_REQ_MARGIN_STATUS));
    // A count the area cannot hold: refused, nothing read.
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 2);
    std::vector<unsigned char> bad = Margin({});
    reinterpret_cast<RssMarginRecord*>(bad.data() + KX_RSS_REPLY_DATA_OFFSET)->productCount = 70000;
    ASSERT_TRUE(Deliver(PendingOf(RSS_REQ_MARGIN_STATUS), bad));
    EXPECT_FALSE(handling->Margin().valid());
    window->RemoveRequest(PendingOf(RSS_REQ_MARGIN_STATUS));
    // n = 0: an empty product list, the fields published, the follow-up still sent.
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 2);
    output.published.clear();
    ASSERT_TRUE(Deliver(PendingOf(RSS_REQ_MARGIN_STATUS), Margin({})));
    EXPECT_TRUE(handling->Margin().valid());
    EXPECT_TRUE(handling->Margin().byProduct.empty());
    EXPECT_TRUE(output.Has("demo001/22=1000000"));
    PendingOf(RSS_REQ_ALL_LATEST_PRICES);

    // A latest price "NG": the entry's request byte cleared, the order reply posted.
    window->AddPriceEntry("USD/JPY").byte(PriceEntry::kRequestedByte) = 1;
    handling->SetSinglePriceRequested(true);
    const auto sent = Send(RSS_REQ_LATEST_PRICE, "USD/JPY");
    ASSERT_TRUE(sent.ok());
    std::vector<unsigned char> ng = Head("NG", 0);
    std::memcpy(ng.data() + 12, "CG-02001", 8);
    ASSERT_TRUE(Deliver(*sent, ng));
    EXPECT_EQ(window->FindPriceEntry("USD/JPY")->byte(PriceEntry::kRequestedByte), 0);
    EXPECT_FALSE(handling->SinglePriceRequested());
    EXPECT_EQ(events.orderReplies.back(), *sent);
    EXPECT_STREQ(window->FindRequest(*sent)->record.replyCopy, "NG");

    // The close designation: an "NG" leaves it, an "OK" takes the flag.
    const char before = window->Account().isFifo[0];
    for (const char* status : {"NG", "OK"}) {
        const auto designation = Send(RSS_REQ_CLOSE_DESIGNATION);
        ASSERT_TRUE(designation.ok());
        std::vector<unsigned char> reply = Head(status, KX_RSS_REPLY_DATA_OFFSET + 1);
        reply[KX_RSS_REPLY_DATA_OFFSET] = '1';
        ASSERT_TRUE(Deliver(*designation, reply));
        EXPECT_EQ(window->Account().isFifo[0], std::string(status) == "OK" ? '1' : before)
            << status;
    }

    // A price answer whose count passes the area (9000 x 245 bytes behind 4126 of 2 MB) reads
    // nothing, not even the record that is there.
    const auto prices = Send(RSS_REQ_ALL_LATEST_PRICES);
    ASSERT_TRUE(prices.ok());
    std::vector<unsigned char> many = Prices({Price("GBP/JPY", "190.00", "190.02")});
    std::memcpy(many.data() + KX_RSS_REPLY_DATA_OFFSET, "9000", 4);
    output.logs.clear();
    ASSERT_TRUE(Deliver(*prices, many));
    EXPECT_EQ(window->FindPriceEntry("GBP/JPY"), nullptr);
    EXPECT_EQ(output.logs.size(), 1u);

    // A table answer nobody waits for: removed, no order reply.
    const std::size_t replies = events.orderReplies.size();
    const auto detail = Send(RSS_REQ_ORDER_DETAIL);
    ASSERT_TRUE(detail.ok());
    ASSERT_TRUE(Deliver(*detail, Head("OK", 0)));
    EXPECT_EQ(window->FindRequest(*detail), nullptr);
    EXPECT_EQ(events.orderReplies.size(), replies);
}

TEST_F(ReplyHandlingTest, AProductAnswerPublishesWhatChanged) {
    tagRSS_MASTER_INFO row = *master.GetCurrencyInfo("USD/JPY");
    output.waitingTopics = {"USD/JPY/7"};  // a cell has just asked for 7; 0 to 6 show theirs
    Put(row.tradeUnit, "1000");
    std::vector<unsigned char> bytes(KX_RSS_SYNC_ROWS_OFFSET + 2 * 203);
    std::memcpy(bytes.data(), "0002", 4);
    std::memcpy(bytes.data() + 4, &row, 203);
    tagRSS_MASTER_INFO fresh{};
    Put(fresh.currencyPair, "GBP/JPY");
    fresh.priceDecimals = 3;
    std::memcpy(bytes.data() + 4 + 203, &fresh, 203);
    const auto sent = Send(RSS_REQ_MARGIN_MASTER);
    ASSERT_TRUE(sent.ok());
    ASSERT_TRUE(Deliver(*sent, bytes));
    EXPECT_EQ(output.published[0], "USD/JPY/2=1000");
    EXPECT_EQ(output.published[1], "USD/JPY/7=");
    EXPECT_EQ(output.published.size(), 2u + 8u);  // and all eight of the new pair
    EXPECT_EQ(std::string(FieldText(master.GetCurrencyInfo("USD/JPY")->tradeUnit)), "1000");
    ASSERT_NE(master.GetCurrencyInfo("GBP/JPY"), nullptr);
}

TEST_F(ReplyHandlingTest, TableAnswersWriteTheirTasksAndWaitingRequestsFollow) {
    TaskLists::Limits limits;
    limits.inFlight = 1;
    tasks = TaskLists(limits);
    broker->AddOrder("1234567890", "USD/JPY");
    ASSERT_TRUE(Send(RSS_REQ_WORKING_ORDERS).ok());
    const auto call = [&](const std::string& id, const std::string& caller) {
        TableCall c{"FXORDERINFODETAIL", 31,     {id, "0"}, "OrderNum",
                    "[Book1]Sheet1",     caller, "$B$1"};
        auto task = std::make_unique<CApiRequestTask>(c);
        RssOrderDetailRequest block{};
        Put(block.orderId, id);
        Put(block.dispType, "0");
        task->payload.assign(reinterpret_cast<unsigned char*>(&block),
                             reinterpret_cast<unsigned char*>(&block) + sizeof block);
        return task;
    };
    CApiRequestTask* first = nullptr;
    ASSERT_EQ(tasks.AddRequestTask(call("1234567890", "$A$1"), &first), TaskLists::Admission::Send);
    handling->SendWaitingTasks();  // nothing waits yet
    CCommWnd::Request request;
    request.kind = RSS_REQ_ORDER_DETAIL;
    request.part1 = first->payload;
    const auto sent = window->SendRequest(request);
    ASSERT_TRUE(sent.ok());
    tasks.Sent(*first, *sent);
    ASSERT_EQ(tasks.AddRequestTask(call("1234567891", "$A$2"), nullptr),
              TaskLists::Admission::Waiting);

    // Two contract rows of 96 bytes; the first field is the item's.
    std::vector<unsigned char> reply = Head("OK", KX_RSS_REPLY_ROWS_OFFSET + 2 * 96);
    std::memcpy(reply.data() + KX_RSS_REPLY_DATA_OFFSET, "0002", 4);
    const DataDictionaryItem* item = FindDictionaryItem(dictionary, "OrderNum", 31);
    ASSERT_NE(item, nullptr);
    std::memcpy(reply.data() + KX_RSS_REPLY_ROWS_OFFSET + item->offset, "0000000001", 10);
    std::memcpy(reply.data() + KX_RSS_REPLY_ROWS_OFFSET + 96 + item->offset, "0000000002", 10);
    ASSERT_TRUE(Deliver(*sent, reply));
    EXPECT_EQ(output.held, 1);
    ASSERT_EQ(output.writes.size(), 1u);
    EXPECT_EQ(output.writes[0], "[Book1]Sheet1$B$1: 0000000001 0000000002 ***END***");
    // The waiting question went out when the first ended.
    EXPECT_EQ(tasks.InFlight(), 1u);
    EXPECT_EQ(broker->received.back().kind(), static_cast<uint32_t>(RSS_REQ_ORDER_DETAIL));
    EXPECT_EQ(GetRssText(broker->received.back().payloadAs<RssOrderDetailRequest>()->orderId),
              "1234567891");
}

TEST_F(ReplyHandlingTest, InquiryArgumentsAreCodedAndCheckedInOrder) {
    master.SetProgramFolder(KX_RESOURCES_DIR);
    master.ReloadMasterFiles();
    broker->AddOrder("1234567890", "USD/JPY");
    ASSERT_TRUE(Send(RSS_REQ_WORKING_ORDERS).ok());
    const std::string label9998 = master.GetErrorMessage("9998", {"注文受付番号"}) + "\n";
    ASSERT_NE(label9998, "\n");
    struct Case {
        const char* number;
        const char* dispType;
        std::string refusal;
    } cases[] = {
        {"", "0", std::string(kOrderNumberMissing)},
        {"  ", "", std::string(kOrderNumberMissing)},
        {"123456789", "0", label9998},
        {"1234567891", "0", std::string(kOrderNotWorking)},
        {" 1234567890", "0", std::string(kOrderNotWorking)},  // compared untrimmed
        {"1234567890", "", master.GetErrorMessage("7001", {"表示区分"}) + "\n"},
        {"1234567890", "取引", master.GetErrorMessage("9998", {"表示区分"}) + "\n"},
        {"1234567890", " 履歴 ", ""},
    };
    for (const Case& c : cases) {
        const InquiryQuestion question =
            AskOrderInfoDetail(master, window->Orders(), c.number, c.dispType);
        EXPECT_EQ(question.refusal, c.refusal) << c.number << "/" << c.dispType;
    }
    const InquiryQuestion good = AskOrderInfoDetail(master, window->Orders(), "1234567890", "履歴");
    EXPECT_EQ(good.arguments, (std::vector<std::string>{"1234567890", "3"}));
    const auto* block = reinterpret_cast<const RssOrderDetailRequest*>(good.payload.data());
    ASSERT_EQ(good.payload.size(), sizeof(RssOrderDetailRequest));
    EXPECT_STREQ(block->orderId, "1234567890");
    EXPECT_STREQ(block->dispType, "3");
    // The categories the chooser's detail page writes are coded as the display types of their
    // rows, never refused.
    const std::pair<const char*, const char*> categories[] = {
        {"決済相手情報", "0"}, {"親注文情報", "1"}, {"子注文情報", "2"}, {"履歴", "3"}};
    for (const auto& [text, code] : categories) {
        const InquiryQuestion asked =
            AskOrderInfoDetail(master, window->Orders(), "1234567890", text);
        EXPECT_EQ(asked.refusal, "") << text;
        EXPECT_EQ(asked.arguments, (std::vector<std::string>{"1234567890", code})) << text;
    }
    // Coded filters: a trailing full-width space is dropped, an unknown text filters nothing.
    EXPECT_EQ(AskOrderInfo(master, " USD/JPY ", "", "新規\xE3\x80\x80", "売").arguments,
              (std::vector<std::string>{"USD/JPY", "", "0", "1"}));
    EXPECT_EQ(AskPositionInfo(master, "", "どちらでも").arguments,
              (std::vector<std::string>{"", ""}));
}

TEST_F(ReplyHandlingTest, InquiryCallsShareQueueAndSend) {
    master.SetProgramFolder(KX_RESOURCES_DIR);
    master.ReloadMasterFiles();
    broker->AddOrder("1234567890", "USD/JPY");
    ASSERT_TRUE(Send(RSS_REQ_WORKING_ORDERS).ok());
    const auto call = [](const char* function, const char* item, const char* caller,
                         std::optional<std::string> display) {
        return TableCall{function, 0, {}, item, "[Book1]Sheet1", caller, std::move(display)};
    };
    // Two position columns of one question: one queued task, the other joins it.
    const InquiryQuestion positions = AskPositionInfo(master, "USD/JPY", "");
    EXPECT_EQ(ServeInquiry(tasks, *window, call("FXPOSITIONINFO", "Symbol", "$A$1", "$B$1"),
                           positions, false),
              InquiryOutcome::Queued);
    EXPECT_EQ(ServeInquiry(tasks, *window, call("FXPOSITIONINFO", "Side", "$A$2", "$C$1"),
                           positions, false),
              InquiryOutcome::Joined);
    ASSERT_EQ(tasks.Requests().size(), 1u);
    EXPECT_EQ(tasks.Requests()[0]->children.size(), 1u);
    EXPECT_EQ(tasks.Cells().size(), 2u);
    // The cell queue writes the queued task and its child from the kept positions.
    CellQueue queue(tasks.MutableRequests());
    ASSERT_TRUE(
        queue.Process([&](CApiRequestTask& task) { handling->WriteCachedResult(task, true); })
            .wrote);
    EXPECT_EQ(output.writes, (std::vector<std::string>{"[Book1]Sheet1$B$1: USD/JPY ***END***",
                                                       "[Book1]Sheet1$C$1: 買 ***END***"}));

    // The order detail goes out with its block.
    const std::size_t received = broker->received.size();
    EXPECT_EQ(ServeInquiry(tasks, *window, call("FXORDERINFODETAIL", "OrderNum", "$A$3", "$D$1"),
                           AskOrderInfoDetail(master, window->Orders(), "1234567890", "0"), false),
              InquiryOutcome::Sent);
    ASSERT_EQ(broker->received.size(), received + 1);
    EXPECT_EQ(broker->received.back().kind(), static_cast<uint32_t>(RSS_REQ_ORDER_DETAIL));
    EXPECT_EQ(GetRssText(broker->received.back().payloadAs<RssOrderDetailRequest>()->orderId),
              "1234567890");
    EXPECT_EQ(tasks.InFlight(), 1u);
    // The same cell with a DisplayArea that is not a reference: its task goes, nothing is sent.
    EXPECT_EQ(
        ServeInquiry(tasks, *window, call("FXORDERINFODETAIL", "OrderNum", "$A$3", std::nullopt),
                     AskOrderInfoDetail(master, window->Orders(), "1234567890", "0", false), false),
        InquiryOutcome::CellRemoved);
    EXPECT_EQ(tasks.Cells().size(), 2u);
    EXPECT_EQ(broker->received.size(), received + 1);
}

// A question whose answer never comes ends with its request's deadline: the next call asks
// again instead of joining it.
TEST_F(ReplyHandlingTest, AnUnansweredTableQuestionIsAskedAgainAfterItsDeadline) {
    ChannelLimits limits;
    limits.pendingLimit = 100ms;
    handling.reset();
    window = std::make_unique<CCommWnd>(*process.channel(), master, &events, limits);
    handling = std::make_unique<ReplyHandling>(*window, master, dictionary, tasks, output);
    events.handling = handling.get();
    ASSERT_TRUE(window->OpenChannel().ok());
    broker->AddOrder("1234567890", "USD/JPY");
    ASSERT_TRUE(Send(RSS_REQ_WORKING_ORDERS).ok());
    master.SetProgramFolder(KX_RESOURCES_DIR);
    master.ReloadMasterFiles();
    const TableCall call{"FXORDERINFODETAIL", 0, {}, "OrderNum", "[Book1]Sheet1", "$A$1", "$B$1"};
    const InquiryQuestion question =
        AskOrderInfoDetail(master, window->Orders(), "1234567890", "0");
    ASSERT_EQ(ServeInquiry(tasks, *window, call, question, false), InquiryOutcome::Sent);
    // The program never answers kind 31 here.
    EXPECT_EQ(ServeInquiry(tasks, *window, call, question, false), InquiryOutcome::Joined);
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return tasks.Requests().empty(); }, 10s));
    EXPECT_EQ(ServeInquiry(tasks, *window, call, question, false), InquiryOutcome::Sent);
}

// A margin request whose answer never comes ends with its deadline: a margin notice that came
// meanwhile then asks again, once.
TEST_F(ReplyHandlingTest, AnUnansweredMarginRequestEndsWithItsDeadline) {
    ChannelLimits limits;
    limits.pendingLimit = 100ms;
    handling.reset();
    window = std::make_unique<CCommWnd>(*process.channel(), master, &events, limits);
    handling = std::make_unique<ReplyHandling>(*window, master, dictionary, tasks, output);
    events.handling = handling.get();
    ASSERT_TRUE(window->OpenChannel().ok());
    ASSERT_TRUE(Send(RSS_REQ_ACCOUNT).ok());
    const auto margins = [&] {
        return std::count_if(broker->received.begin(), broker->received.end(),
                             [](const RssRequest& r) { return r.kind() == RSS_REQ_MARGIN_STATUS; });
    };
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 2);
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 2);
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 2);
    EXPECT_EQ(margins(), 1);
    // The program never answers kind 26 here: the first request expires, the second goes out.
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return margins() == 2; }, 10s));
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return window->Pending().empty(); }, 10s));
    EXPECT_EQ(margins(), 2);
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 2);
    EXPECT_EQ(margins(), 3);
}

// An orders-changed notice asks for the orders again and rewrites the open FXORDERINFO columns
// from them (any open sheet): a filled order leaves its column, the old row blanked.
TEST_F(ReplyHandlingTest, AnOrdersNoticeRewritesTheOpenOrderColumns) {
    broker->AddOrder("1000000001", "USD/JPY");
    broker->AddOrder("1000000002", "EUR/JPY");
    const TableCall call{"FXORDERINFO", 22,    {"", "", "", ""}, "OrderNum", "[Book1]Sheet1",
                         "$A$1",        "$B$1"};
    ASSERT_NE(tasks.NoteCell(CApiRequestTask(call), nullptr), nullptr);
    const TableCall other{"FXPOSITIONINFO", 23,     {"", ""}, "Symbol",
                          "[Book1]Sheet1",  "$A$2", "$C$1"};
    ASSERT_NE(tasks.NoteCell(CApiRequestTask(other), nullptr), nullptr);
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 0);
    EXPECT_EQ(broker->received.back().kind(), static_cast<uint32_t>(RSS_REQ_WORKING_ORDERS));
    ASSERT_EQ(output.writes.size(), 1u);
    EXPECT_EQ(output.writes[0], "[Book1]Sheet1$B$1: 1000000001 1000000002 ***END***");

    broker->orders.erase(broker->orders.begin());  // the first order was filled
    handling->OnNotice(RSS_NOTICE_DATA_CHANGED, 0);
    ASSERT_EQ(output.writes.size(), 2u);
    // (This output reads every cell as empty, so the old third row needs no blanking here.)
    EXPECT_EQ(output.writes[1], "[Book1]Sheet1$B$1: 1000000002 ***END***");
    // Each rewrite read the order tables' cells and columns ahead, at the rows the new table
    // covers (the earlier, longer table's included); the position table not.
    EXPECT_EQ(output.ahead, (std::vector<std::string>{"$A$1 $B$1 3", "$A$1 $B$1 3"}));
    EXPECT_FALSE(handling->Refresh().Busy(CachedList::Orders));
}

// The text of a zero-terminated field of a block at an offset and width (the request layouts as
// documented, independent of the structures that build them).
std::string FieldAt(const std::vector<unsigned char>& block, std::size_t offset,
                    std::size_t width) {
    if (offset + width > block.size()) {
        return "<outside>";
    }
    const char* text = reinterpret_cast<const char*>(block.data()) + offset;
    const std::size_t length = strnlen(text, width);
    return length == width ? "<unterminated>" : std::string(text, length);
}

constexpr int32_t kMarch1st2024 = 45352;

TEST_F(ReplyHandlingTest, HistoryAndRateBlocksHoldTheirFieldsAtTheirOffsets) {
    master.SetProgramFolder(KX_RESOURCES_DIR);
    master.ReloadMasterFiles();
    EXPECT_EQ(DayText(kMarch1st2024), "20240301");
    EXPECT_EQ(DayText(30000), "19820218");
    EXPECT_EQ(DayText(kMarch1st2024 + 365), "20250301");  // over a leap day
    EXPECT_FALSE(DayText(2147483647).empty());

    struct Field {
        std::size_t offset;
        std::size_t width;
        const char* text;
    };
    struct Case {
        const char* what;
        InquiryQuestion question;
        std::size_t size;
        std::vector<std::string> arguments;
        std::vector<Field> fields;
    };
    const Case cases[] = {
        {"order history: trimmed symbol, codes of 有効 and 買; NewClose only an argument",
         AskOrderHistory(master, " USD/JPY ", "有効", "決済", "買", kMarch1st2024,
                         kMarch1st2024 + 6),
         35,
         {"USD/JPY", "0", "1", "3", "20240301", "20240307"},
         {{0, 8, "USD/JPY"},
          {8, 3, "0"},
          {11, 2, "3"},
          {13, 11, "20240301"},
          {24, 11, "20240307"}}},
        {"order history: unknown codes are empty, no complaint",
         AskOrderHistory(master, "", "どれでも", "", "両方", kMarch1st2024, kMarch1st2024),
         35,
         {"", "", "", "", "20240301", "20240301"},
         {{0, 8, ""}, {8, 3, ""}, {11, 2, ""}}},
        {"executions: empty symbol, codes of 新規 and 売",
         AskExecutionHistory(master, "", "新規", "売", kMarch1st2024, kMarch1st2024 + 1),
         30,
         {"", "0", "1", "20240301", "20240302"},
         {{0, 8, ""}, {8, 2, "0"}, {10, 2, "1"}, {12, 9, "20240301"}, {21, 9, "20240302"}}},
        {"daily bars",
         AskDailyBars(master, "USD/JPY ", kMarch1st2024, kMarch1st2024 + 30),
         30,
         {"USD/JPY", "20240301", "20240331"},
         {{0, 8, "USD/JPY"}, {8, 11, "20240301"}, {19, 11, "20240331"}}},
        {"daily bars AUTO: the interval text as written is an argument, not in the block",
         AskDailyBars(master, "USD/JPY", kMarch1st2024, kMarch1st2024,
                      AutoArguments{"30秒", "Date"}),
         30,
         {"USD/JPY", "20240301", "20240301", "30秒"},
         {{0, 8, "USD/JPY"}}},
        {"chart bars: lower-case tick found upper-cased; rate before period in the block",
         AskChartBars(master, " EUR/USD", "tick", "約定値"),
         43,
         {"EUR/USD", "TK", "1"},
         {{0, 8, "EUR/USD"}, {8, 2, "1"}, {10, 3, "TK"}}},
        {"chart bars: daily bars are the program's period DY",
         AskChartBars(master, "USD/JPY", "日足", "買気配"),
         43,
         {"USD/JPY", "DY", "0"},
         {{8, 2, "0"}, {10, 3, "DY"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.question.refusal, "");
        EXPECT_EQ(c.question.arguments, c.arguments);
        ASSERT_EQ(c.question.payload.size(), c.size);
        for (const Field& field : c.fields) {
            EXPECT_EQ(FieldAt(c.question.payload, field.offset, field.width), field.text)
                << "at " << field.offset;
        }
        // The block is what a re-request builds from the arguments alone.
        EXPECT_EQ(TableRequestBlock(c.question.kind, c.question.arguments), c.question.payload);
    }
    // The chart block's tail is zero.
    const InquiryQuestion chart = AskChartBars(master, "USD/JPY", "5分足", "買気配");
    EXPECT_TRUE(std::all_of(chart.payload.begin() + 13, chart.payload.end(),
                            [](unsigned char b) { return b == 0; }));
    // Texts longer than their fields are cut, each keeping its terminating zero.
    const std::vector<unsigned char> cut = TableRequestBlock(
        RSS_REQ_ORDER_HISTORY, {"ABCDEFGHIJ", "123", "x", "45", "2024030199", "20240302123"});
    EXPECT_EQ(FieldAt(cut, 0, 8), "ABCDEFG");
    EXPECT_EQ(FieldAt(cut, 8, 3), "12");
    EXPECT_EQ(FieldAt(cut, 11, 2), "4");
    EXPECT_EQ(FieldAt(cut, 13, 11), "2024030199");
    EXPECT_EQ(FieldAt(cut, 24, 11), "2024030212");
}

TEST_F(ReplyHandlingTest, TableArgumentsAreRefusedBeforeAnythingIsSent) {
    master.SetProgramFolder(KX_RESOURCES_DIR);
    master.ReloadMasterFiles();
    const auto line = [&](const char* code, const char* label) {
        return master.GetErrorMessage(code, {label}) + "\n";
    };
    const std::string reversed = master.GetErrorMessage("0016");
    ASSERT_FALSE(reversed.empty());
    const int32_t day = kMarch1st2024;
    struct Case {
        const char* what;
        InquiryQuestion question;
        std::string refusal;
        bool silent;
    };
    const Case cases[] = {
        {"reversed order history", AskOrderHistory(master, "", "", "", "", day + 1, day), reversed,
         false},
        {"reversed executions", AskExecutionHistory(master, "USD/JPY", "", "", day + 1, day),
         reversed, false},
        {"reversed daily bars", AskDailyBars(master, "USD/JPY", day + 1, day), reversed, false},
        {"unknown symbol first", AskOrderHistory(master, "XXX/YYY", "", "", "", day + 1, day),
         line("9998", "商品"), false},
        {"chart without symbol", AskChartBars(master, "", "日足", "買気配"), line("7001", "商品"),
         false},
        {"empty summary", AskChartBars(master, "USD/JPY", "", "買気配"), line("7001", "サマリ種別"),
         false},
        {"summary with blanks is coded as written", AskChartBars(master, "USD/JPY", " 日足", ""),
         line("9998", "サマリ種別"), false},
        {"empty rate", AskChartBars(master, "USD/JPY", "日足", ""), line("7001", "レート種別"),
         false},
        {"unknown rate", AskChartBars(master, "USD/JPY", "日足", "仲値"),
         line("9998", "レート種別"), false},
        {"five seconds", AskDailyBars(master, "USD/JPY", day, day, AutoArguments{"5秒", "Date"}),
         std::string(kIntervalMessage), false},
        {"the interval before the symbol",
         AskDailyBars(master, "XXX/YYY", day, day, AutoArguments{"", "Date"}),
         std::string(kIntervalMessage), false},
        {"no item: refused without a message",
         AskDailyBars(master, "USD/JPY", day, day, AutoArguments{"10秒", " \xE3\x80\x80"}), "",
         true},
        {"chart AUTO: the symbol before the interval",
         AskChartBars(master, "XXX/YYY", "日足", "買気配", AutoArguments{"5", "Open"}),
         line("9998", "商品"), false},
        {"chart AUTO: five seconds",
         AskChartBars(master, "USD/JPY", "日足", "買気配", AutoArguments{"5", "Open"}),
         std::string(kIntervalMessage), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.question.refusal, c.refusal) << c.what;
        EXPECT_EQ(c.question.silentlyRefused, c.silent) << c.what;
        EXPECT_TRUE(c.question.Refused()) << c.what;
    }
    // The interval's leading digits, bounded: no overflow, a day at most.
    const std::pair<const char*, uint32_t> intervals[] = {
        {"10秒", 10},         {"15", 15}, {"60秒", 60}, {"3000000秒", 86400},
        {"86401", 86400},     {"abc", 0}, {"", 0},      {"99999999999999999999", 86400},
        {"4294967306", 86400}};
    for (const auto& [text, seconds] : intervals) {
        EXPECT_EQ(IntervalSeconds(text), seconds) << text;
    }
    EXPECT_EQ(
        AskDailyBars(master, "USD/JPY", day, day, AutoArguments{"3000000秒", "Date"}).intervalMs,
        86'400'000u);
}

// A daily-bar answer of kind 28 as the broker writes it: rows of 145 bytes, the date (item 129)
// at its dictionary offset.
std::vector<unsigned char> DailyBarsAnswer(const DataDictionary& dictionary,
                                           const std::vector<std::string>& dates) {
    std::vector<unsigned char> bytes(KX_RSS_REPLY_ROWS_OFFSET + dates.size() * 145);
    std::memcpy(bytes.data(), "OK", 2);
    char count[8];
    std::snprintf(count, sizeof count, "%04zu", dates.size());
    std::memcpy(bytes.data() + KX_RSS_REPLY_DATA_OFFSET, count, 4);
    const DataDictionaryItem* date = FindDictionaryItem(dictionary, "Date", 28);
    for (std::size_t i = 0; i < dates.size(); ++i) {
        std::memcpy(bytes.data() + KX_RSS_REPLY_ROWS_OFFSET + i * 145 + date->offset,
                    dates[i].data(), dates[i].size());
    }
    return bytes;
}

class TableRefreshTest : public ReplyHandlingTest {
protected:
    void SetUp() override {
        ReplyHandlingTest::SetUp();
        master.SetProgramFolder(KX_RESOURCES_DIR);
        master.ReloadMasterFiles();
        seen = broker->received.size();
    }
    static TableCall Call(const char* function, const char* caller, const char* display,
                          const char* item = "Date") {
        return TableCall{function,
                         0,
                         {},
                         item,
                         "[Book1]Sheet1",
                         caller,
                         display ? std::optional<std::string>(display) : std::nullopt};
    }
    InquiryQuestion Bars(const char* interval = nullptr, int32_t last = kMarch1st2024 + 2) {
        return interval ? AskDailyBars(master, "USD/JPY", kMarch1st2024, last,
                                       AutoArguments{interval, "Date"})
                        : AskDailyBars(master, "USD/JPY", kMarch1st2024, last);
    }
    InquiryOutcome Serve(const TableCall& call, const InquiryQuestion& question,
                         bool showsData = false, bool refreshing = false) {
        return handling->Auto().Serve(call, question, refreshing,
                                      [showsData](const CApiRequestTask&) { return showsData; });
    }
    // The requests of kind 28 taken by the broker since the last look.
    std::size_t Asked() {
        std::size_t count = 0;
        for (; seen < broker->received.size(); ++seen) {
            count += broker->received[seen].kind() == RSS_REQ_DAILY_BARS ? 1 : 0;
        }
        return count;
    }
    // The latest daily-bar request answered, then gone as the order-reply step removes it.
    bool Answer(const std::vector<std::string>& dates = {"20240301", "20240302"}) {
        const uint32_t sequence = LatestOf(RSS_REQ_DAILY_BARS);
        const bool delivered = Deliver(sequence, DailyBarsAnswer(dictionary, dates));
        window->RemoveRequest(sequence);
        return delivered;
    }
    uint32_t LatestOf(uint32_t kind) {
        uint32_t sequence = 0;
        for (const auto& pending : window->Pending()) {
            sequence = pending->kind() == kind ? pending->sequence() : sequence;
        }
        return sequence;
    }
    const CApiRequestTask* CellAt(const char* caller) {
        for (const auto& cell : tasks.Cells()) {
            if (cell->callerAddress == caller) {
                return cell.get();
            }
        }
        return nullptr;
    }
    std::size_t seen = 0;
};

TEST_F(TableRefreshTest, UnchangedArgumentsAskNothingWhileTheTableIsShown) {
    const TableCall call = Call("FXMARKETINFO2", "$A$1", "$B$1");
    EXPECT_EQ(Serve(call, Bars()), InquiryOutcome::Sent);
    EXPECT_EQ(Asked(), 1u);
    ASSERT_TRUE(Answer());
    EXPECT_EQ(output.writes.back().rfind("[Book1]Sheet1$B$1: 20240301 20240302", 0), 0u);
    EXPECT_TRUE(clock.running.empty());  // not an automatic function

    struct Step {
        const char* what;
        InquiryQuestion question;
        bool showsData;
        bool refreshing;
        InquiryOutcome outcome;
    };
    const Step steps[] = {
        {"unchanged, table shown", Bars(), true, false, InquiryOutcome::Unchanged},
        {"unchanged, first cell cleared", Bars(), false, false, InquiryOutcome::Sent},
        {"unchanged, shown, a Refresh runs", Bars(), true, true, InquiryOutcome::Sent},
        {"other dates, shown", Bars(nullptr, kMarch1st2024 + 3), true, false, InquiryOutcome::Sent},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Serve(call, step.question, step.showsData, step.refreshing), step.outcome)
            << step.what;
        EXPECT_EQ(Asked(), step.outcome == InquiryOutcome::Sent ? 1u : 0u) << step.what;
        if (step.outcome == InquiryOutcome::Sent) {
            ASSERT_TRUE(Answer()) << step.what;
        }
    }
    // Another item of the same question in the same cell is a change too.
    EXPECT_EQ(Serve(Call("FXMARKETINFO2", "$A$1", "$B$1", "Open"), Bars(nullptr, kMarch1st2024 + 3),
                    true),
              InquiryOutcome::Sent);
    EXPECT_EQ(Asked(), 1u);
    ASSERT_TRUE(Answer());
    // A DisplayArea that is not a reference ends the cell's task; nothing is asked.
    EXPECT_EQ(Serve(Call("FXMARKETINFO2", "$A$1", nullptr), Bars()), InquiryOutcome::CellRemoved);
    EXPECT_EQ(CellAt("$A$1"), nullptr);
    EXPECT_EQ(Asked(), 0u);
}

// The program may answer a table question before the send that asked it has returned (the
// answer was at hand, and the add-in reads its channel before it sees the send's own end): the
// answer still writes the table and starts the timer, for the cell's first question and for a
// tick's. (Handled inside the send, it found no task with its number yet and was dropped.)
TEST_F(TableRefreshTest, AnAnswerThatComesWhileItsQuestionIsSentWritesTheTable) {
    broker->crafted = DailyBarsAnswer(dictionary, {"20240301", "20240302"});
    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$1", "$B$1"), Bars("10秒")), InquiryOutcome::Sent);
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return !output.writes.empty(); }, 5s));
    EXPECT_EQ(output.writes.back().rfind("[Book1]Sheet1$B$1: 20240301 20240302", 0), 0u);
    ASSERT_EQ(clock.running.size(), 1u);

    output.writes.clear();
    broker->crafted = DailyBarsAnswer(dictionary, {"20240303"});
    ASSERT_TRUE(handling->OnTimer(clock.running.begin()->first));
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return !output.writes.empty(); }, 5s));
    EXPECT_EQ(output.writes.back().rfind("[Book1]Sheet1$B$1: 20240303", 0), 0u);
    EXPECT_EQ(clock.running.size(), 1u);
}

TEST_F(TableRefreshTest, AutoCellsShareOneTimerThatAsksAgainPerTick) {
    // Two cells with the same question: one request, the second joins it.
    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$1", "$B$1"), Bars("10秒")), InquiryOutcome::Sent);
    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$2", "$C$1", "Open"), Bars("10秒")),
              InquiryOutcome::Joined);
    EXPECT_EQ(Asked(), 1u);
    const uint32_t sequence = LatestOf(RSS_REQ_DAILY_BARS);
    ASSERT_TRUE(Answer());
    const std::uintptr_t timer = kAutoTimerBase + sequence;
    EXPECT_EQ(clock.running, (std::map<std::uintptr_t, std::chrono::milliseconds>{{timer, 10s}}));
    const CApiRequestTask* first = CellAt("$A$1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->timerId, timer);
    ASSERT_EQ(first->children.size(), 1u);
    EXPECT_EQ(first->children[0]->callerAddress, "$A$2");

    // A tick: the timer stops, one request goes out; its answer writes both columns and starts
    // the timer again under the new request's number.
    output.writes.clear();
    ASSERT_TRUE(handling->OnTimer(timer));
    EXPECT_TRUE(clock.running.empty());
    EXPECT_EQ(Asked(), 1u);
    const uint32_t again = LatestOf(RSS_REQ_DAILY_BARS);
    ASSERT_TRUE(Answer({"20240303"}));
    EXPECT_EQ(output.writes.size(), 2u);
    EXPECT_EQ(clock.running.count(kAutoTimerBase + again), 1u);
    EXPECT_EQ(handling->Auto().RequestsAgain(), 1u);

    // Hidden sheet: ticks ask nothing and the timer keeps running; shown again, the next asks.
    output.sheetsShown = false;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(handling->OnTimer(kAutoTimerBase + again));
    }
    EXPECT_EQ(Asked(), 0u);
    EXPECT_EQ(clock.running.count(kAutoTimerBase + again), 1u);
    output.sheetsShown = true;
    ASSERT_TRUE(handling->OnTimer(kAutoTimerBase + again));
    EXPECT_EQ(Asked(), 1u);
    const uint32_t third = LatestOf(RSS_REQ_DAILY_BARS);
    ASSERT_TRUE(Answer());

    // The first cell's formula is removed: the next tick ends its record and timer.
    output.emptied.insert("[Book1]Sheet1$A$1");
    ASSERT_TRUE(handling->OnTimer(kAutoTimerBase + third));
    EXPECT_EQ(Asked(), 0u);
    EXPECT_EQ(CellAt("$A$1"), nullptr);
    EXPECT_TRUE(clock.running.empty());
    // Timers that are not the automatic refresh's are not taken.
    EXPECT_FALSE(handling->OnTimer(kAutoTimerLast + 1));
}

// A cell that rode on another's timer asks on its own (a Refresh run): it gets its own timer
// from its answer, and the timer it rode on keeps serving the other cell.
TEST_F(TableRefreshTest, ACellLeavingASharedTimerLeavesItRunningForTheOther) {
    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$1", "$B$1"), Bars("10秒")), InquiryOutcome::Sent);
    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$2", "$C$1"), Bars("10秒")),
              InquiryOutcome::Joined);
    const uint32_t shared = LatestOf(RSS_REQ_DAILY_BARS);
    ASSERT_TRUE(Answer());
    ASSERT_EQ(CellAt("$A$1")->children.size(), 1u);

    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$2", "$C$1"), Bars("10秒"), true, true),
              InquiryOutcome::Sent);
    const uint32_t own = LatestOf(RSS_REQ_DAILY_BARS);
    ASSERT_TRUE(Answer());
    EXPECT_EQ(clock.running.count(kAutoTimerBase + shared), 1u);
    EXPECT_EQ(clock.running.count(kAutoTimerBase + own), 1u);
    EXPECT_TRUE(CellAt("$A$1")->children.empty());
    // The first cell's tick asks for it alone: its answer writes one column.
    output.writes.clear();
    Asked();
    ASSERT_TRUE(handling->OnTimer(kAutoTimerBase + shared));
    EXPECT_EQ(Asked(), 1u);
    ASSERT_TRUE(Answer());
    ASSERT_EQ(output.writes.size(), 1u);
    EXPECT_EQ(output.writes[0].rfind("[Book1]Sheet1$B$1:", 0), 0u);
}

TEST_F(TableRefreshTest, AnIntervalChangeRestartsTheTimerWithItsPeriod) {
    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$1", "$B$1"), Bars("10秒")), InquiryOutcome::Sent);
    ASSERT_TRUE(Answer());
    ASSERT_EQ(clock.running.size(), 1u);
    // The interval text is an argument: a change asks again (even while the table is shown).
    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$1", "$B$1"), Bars("30秒"), true),
              InquiryOutcome::Sent);
    EXPECT_TRUE(clock.running.empty());
    ASSERT_TRUE(Answer());
    ASSERT_EQ(clock.running.size(), 1u);
    EXPECT_EQ(clock.running.begin()->second, 30s);

    // The chart's arguments do not hold the interval: with the table shown nothing is asked and
    // the timer keeps its period.
    const auto chart = [&](const char* interval) {
        return AskChartBars(master, "USD/JPY", "日足", "買気配", AutoArguments{interval, "Open"});
    };
    EXPECT_EQ(Serve(Call("FXHISTORICALRATEDATAAUTO", "$A$3", "$D$1", "Open"), chart("10秒")),
              InquiryOutcome::Sent);
    std::vector<unsigned char> bars = Head("OK", KX_RSS_REPLY_ROWS_OFFSET + 110);
    std::memcpy(bars.data() + KX_RSS_REPLY_DATA_OFFSET, "0001", 4);
    ASSERT_TRUE(Deliver(LatestOf(RSS_REQ_CHART_BARS), bars));
    window->RemoveRequest(LatestOf(RSS_REQ_CHART_BARS));
    ASSERT_EQ(clock.running.size(), 2u);
    EXPECT_EQ(Serve(Call("FXHISTORICALRATEDATAAUTO", "$A$3", "$D$1", "Open"), chart("60秒"), true),
              InquiryOutcome::Unchanged);
    EXPECT_EQ(clock.running.size(), 2u);
    EXPECT_EQ(CellAt("$A$3")->intervalMs, 10000u);

    // A refused call stops the cell's refresh (the body calls StopAutoForCaller).
    handling->Auto().StopAutoForCaller(Call("FXMARKETINFO2AUTO", "$A$1", "$B$1"));
    EXPECT_EQ(CellAt("$A$1"), nullptr);
    ASSERT_EQ(clock.running.size(), 1u);
    // A tick while the program's areas are closed only stops its timer; the cell stays.
    Asked();
    window->CloseChannel();
    ASSERT_TRUE(handling->OnTimer(clock.running.begin()->first));
    EXPECT_TRUE(clock.running.empty());
    EXPECT_NE(CellAt("$A$3"), nullptr);
    EXPECT_EQ(Asked(), 0u);
}

TEST_F(TableRefreshTest, AnNgAnswerStopsTheRefreshAndALostOneRestartsIt) {
    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$1", "$B$1"), Bars("10秒")), InquiryOutcome::Sent);
    ASSERT_TRUE(Deliver(LatestOf(RSS_REQ_DAILY_BARS), Head("NG", KX_RSS_REPLY_ROWS_OFFSET)));
    window->RemoveRequest(LatestOf(RSS_REQ_DAILY_BARS));
    EXPECT_TRUE(clock.running.empty());
    EXPECT_EQ(CellAt("$A$1")->timerId, 0u);

    // The program never answers: when the request's deadline passes the timer starts again.
    ChannelLimits limits;
    limits.pendingLimit = 100ms;
    handling.reset();
    window = std::make_unique<CCommWnd>(*process.channel(), master, &events, limits);
    handling = std::make_unique<ReplyHandling>(*window, master, dictionary, tasks, output, &clock);
    events.handling = handling.get();
    ASSERT_TRUE(window->OpenChannel().ok());
    tasks.ClearCells();
    tasks.ClearRequests();
    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$1", "$B$1"), Bars("10秒")), InquiryOutcome::Sent);
    const uint32_t lost = LatestOf(RSS_REQ_DAILY_BARS);
    ASSERT_TRUE(platform::RunEventLoopUntil([&] { return tasks.Requests().empty(); }, 10s));
    EXPECT_EQ(clock.running.count(kAutoTimerBase + lost), 1u);
    EXPECT_EQ(CellAt("$A$1")->timerId, kAutoTimerBase + lost);
}

TEST_F(TableRefreshTest, AFormulaEnteredAgainAsksAgainForTheTablesThatDoNotRefreshThemselves) {
    ASSERT_TRUE(Send(RSS_REQ_WORKING_ORDERS).ok());
    EXPECT_EQ(Serve(Call("FXMARKETINFO2", "$A$1", "$B$1"), Bars()), InquiryOutcome::Sent);
    ASSERT_TRUE(Answer());
    EXPECT_EQ(Serve(Call("FXMARKETINFO2AUTO", "$A$2", "$C$1"), Bars("10秒", kMarch1st2024 + 5)),
              InquiryOutcome::Sent);
    ASSERT_TRUE(Answer());
    broker->AddOrder("1234567890", "USD/JPY");
    ASSERT_TRUE(Send(RSS_REQ_WORKING_ORDERS).ok());
    ASSERT_EQ(ServeInquiry(tasks, *window, Call("FXORDERINFODETAIL", "$A$3", "$D$1", "OrderNum"),
                           AskOrderInfoDetail(master, window->Orders(), "1234567890", "0"), false),
              InquiryOutcome::Sent);
    const std::size_t before = broker->received.size();
    Asked();
    struct Entry {
        const char* address;
        const char* formula;
        std::size_t asked;
    } entries[] = {
        {"A1", "=FXMARKETINFO2(\"USD/JPY\",45352,45354,\"Date\",B1)", 1},
        {"A1", "=fxmarketinfo2(\"USD/JPY\",45352,45354,\"Date\",B1)", 1},
        {"A2", "=FXMARKETINFO2AUTO(\"USD/JPY\",45352,45357,\"10秒\",\"Date\",C1)", 0},
        {"A3", "=FXORDERINFODETAIL(\"1234567890\",\"0\",\"OrderNum\",D1)", 0},
        {"A1", "=SUM(1,2)", 0},
        {"A4", "=FXMARKETINFO2(\"USD/JPY\",45352,45354,\"Date\",B1)", 0},
    };
    for (const Entry& entry : entries) {
        handling->Auto().FormulaEntered("[Book1]Sheet1", entry.address, entry.formula);
        EXPECT_EQ(Asked(), entry.asked) << entry.formula;
        if (entry.asked != 0) {
            ASSERT_TRUE(Answer());
        }
    }
    // Nothing but the two daily-bar requests reached the program.
    EXPECT_EQ(broker->received.size(), before + 2);
}

}  // namespace reply_handling_test

namespace reply_handling_test {

// Live cells ask the program for what the add-in does not hold yet, keeping at most one request
// of each kind outstanding, and fill a new topic from what it holds.
TEST_F(ReplyHandlingTest, LiveCellsAskOnceForWhatIsNotHeld) {
    broker->AddProduct("GBP/JPY", 2, "0.01");
    ASSERT_TRUE(Send(RSS_REQ_PRODUCT_MASTER).ok());
    RtdTopicTable topics(&dictionary);
    LiveCallContext live{*window, master, dictionary, topics, *handling, true, false};
    std::size_t seen = broker->received.size();
    // The kinds asked since the last look.
    auto asked = [&] {
        std::vector<uint32_t> kinds;
        for (; seen < broker->received.size(); ++seen) {
            kinds.push_back(broker->received[seen].kind());
        }
        return kinds;
    };
    using Kinds = std::vector<uint32_t>;
    struct Call {
        LiveFunction function;
        const char* symbol;
        const char* item;
        const char* topic;  // null: #N/A
        Kinds kinds;
    };
    const Call calls[] = {
        {LiveFunction::Market, "USD/JPY", "Bid", "USD/JPY/9", {RSS_REQ_LATEST_PRICE}},
        {LiveFunction::Market, "EUR/USD", "買気配", "EUR/USD/9", {RSS_REQ_ALL_LATEST_PRICES}},
        {LiveFunction::Market, "GBP/JPY", "ask", "GBP/JPY/11", {}},
        {LiveFunction::Market, " USD/JPY ", "Bid", "USD/JPY/9", {}},
        {LiveFunction::Market, "XXX/YYY", "Bid", nullptr, {}},
        {LiveFunction::Market, "USD/JPY", "NoSuchItem", nullptr, {}},
        {LiveFunction::Market, "USD/JPY", "TradeUnit", nullptr, {}},
        {LiveFunction::Product, "USD/JPY", "TradeUnit", "USD/JPY/2", {RSS_REQ_MARGIN_MASTER}},
        {LiveFunction::Product, "EUR/USD", "TradeUnit", "EUR/USD/2", {}},
        {LiveFunction::Product, "XXX/YYY", "TradeUnit", nullptr, {}},
        {LiveFunction::Margin, "", "EffectiveMargin", "demo001/22", {RSS_REQ_MARGIN_STATUS}},
        {LiveFunction::Margin, "", "有効証拠金", "demo001/22", {}},
    };
    for (const Call& c : calls) {
        const std::optional<std::string> topic =
            CallLiveFunction(live, c.function, c.symbol, c.item);
        EXPECT_EQ(topic.value_or("#N/A"), c.topic ? c.topic : "#N/A") << c.symbol << " " << c.item;
        EXPECT_EQ(asked(), c.kinds) << c.symbol << " " << c.item;
    }

    // The price answer arrives: a new topic of the pair is filled at once, and nothing is asked.
    const RssRealPriceRecord price = Price("USD/JPY", "150.10", "150.12");
    std::vector<unsigned char> reply = Head("OK", KX_RSS_REPLY_DATA_OFFSET + sizeof price);
    std::memcpy(reply.data() + KX_RSS_REPLY_DATA_OFFSET, &price, sizeof price);
    ASSERT_TRUE(Deliver(PendingOf(RSS_REQ_LATEST_PRICE), reply));
    EXPECT_EQ(asked(), Kinds{RSS_REQ_REALTIME});  // the answer's subscription
    EXPECT_EQ(CallLiveFunction(live, LiveFunction::Market, "USD/JPY", "Ask"), "USD/JPY/11");
    RtdValue value;
    ASSERT_TRUE(topics.GetValue("USD/JPY", 11, &value));
    EXPECT_EQ(value, RtdValue::Number(150.12));
    EXPECT_EQ(asked(), Kinds{});
    // The same for the margin once its answer came.
    ASSERT_TRUE(Deliver(PendingOf(RSS_REQ_MARGIN_STATUS), Margin({})));
    EXPECT_EQ(asked(), Kinds{RSS_REQ_ALL_LATEST_PRICES});  // the answer's revaluation
    EXPECT_EQ(CallLiveFunction(live, LiveFunction::Margin, "", "PositionRequiredMargin"),
              "demo001/31");
    ASSERT_TRUE(topics.GetValue("demo001", 31, &value));
    EXPECT_EQ(value, RtdValue::Number(500000));
    EXPECT_EQ(asked(), Kinds{});

    // A Refresh run asks again for a held price and, the margin record made not valid, for the
    // margin; the product request still outstanding is not repeated.
    handling->InvalidateMargin();
    live.refreshing = true;
    for (const LiveFunction function :
         {LiveFunction::Market, LiveFunction::Margin, LiveFunction::Product}) {
        CallLiveFunction(live, function, "USD/JPY",
                         function == LiveFunction::Margin   ? "EffectiveMargin"
                         : function == LiveFunction::Market ? "Bid"
                                                            : "TradeUnit");
    }
    EXPECT_EQ(asked(), (Kinds{RSS_REQ_LATEST_PRICE, RSS_REQ_MARGIN_STATUS}));

    // A request that cannot be sent leaves nothing marked as asked for: the next call asks again.
    ASSERT_TRUE(Deliver(PendingOf(RSS_REQ_LATEST_PRICE), reply));
    ASSERT_FALSE(handling->SinglePriceRequested());
    broker.reset();
    EXPECT_TRUE(CallLiveFunction(live, LiveFunction::Market, "GBP/JPY", "Bid"));
    EXPECT_FALSE(handling->SinglePriceRequested());
    ASSERT_NE(window->FindPriceEntry("GBP/JPY"), nullptr);
    EXPECT_EQ(window->FindPriceEntry("GBP/JPY")->byte(PriceEntry::kRequestedByte), 0);
}

// A new live cell of a pair whose price entry no holder keeps running (as a margin answer's
// follow-up leaves it) asks for its price; one whose prices run for the margin valuation holds
// them too, so they run on when the valuation lets go.
TEST_F(ReplyHandlingTest, ANewLiveCellHoldsThePricesItShows) {
    RtdTopicTable topics(&dictionary);
    LiveCallContext live{*window, master, dictionary, topics, *handling, true, false};
    window->AddPriceEntry("USD/JPY");
    const std::size_t seen = broker->received.size();
    EXPECT_EQ(CallLiveFunction(live, LiveFunction::Market, "USD/JPY", "Bid"), "USD/JPY/9");
    ASSERT_EQ(broker->received.size(), seen + 1);
    EXPECT_EQ(broker->received.back().kind(), static_cast<uint32_t>(RSS_REQ_LATEST_PRICE));

    window->AddPriceEntry("EUR/USD");
    ASSERT_TRUE(window->SubscribePrice("EUR/USD", PriceHolder::Margin));
    EXPECT_EQ(CallLiveFunction(live, LiveFunction::Market, "EUR/USD", "Bid"), "EUR/USD/9");
    EXPECT_TRUE(window->FindPriceEntry("EUR/USD")->heldBy(PriceHolder::Market));
    window->UnsubscribePrice("EUR/USD", PriceHolder::Margin);
    EXPECT_EQ(broker->subscriptions, std::vector<std::string>{"start EUR/USD"});
}

}  // namespace reply_handling_test
