// The price feed: one decoding and one delivery per notice published, ticks by pair and topic,
// the table updated before any subscriber hears of the tick, and subscriptions that end when
// destroyed, also while a tick is being delivered.

#include "KXBizManager/kit/PriceFeed.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kxtest/FakeMasterData.h"
#include "kxtest/Messages.h"

namespace {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

MessagePtr Quote(const std::string& pair, const std::string& bid) {
    return kxtest::NoticeMessage("price",
                                 {{"symbolCode", pair}, {"bidPrice", bid}, {"askPrice", bid}});
}

MessagePtr Trade(const std::string& pair, const std::string& last) {
    return kxtest::NoticeMessage("tradeprice", {{"symbolCode", pair}, {"lastPrice", last}});
}

class PriceFeedTest : public ::testing::Test {
protected:
    PriceFeedTest() { master_.Add("USD/JPY", 3, 10000); }

    // A handler that writes "<name>:<pair>:<bid or last>" into the log.
    CPriceFeed::TickHandler Log(const std::string& name) {
        return [this, name](const PriceTick& tick) {
            const TickRate& rate = tick.topic == PriceTopic::Quote ? tick.bid : tick.last;
            log_.push_back(name + ":" + tick.pair + ":" + rate.text);
        };
    }

    kxtest::FakeMasterData master_;
    CPriceInfoTable table_;
    CPriceFeed feed_{[this] { return &table_; }};
    std::vector<std::string> log_;
};

TEST_F(PriceFeedTest, TicksGoToTheirPairAndTopicThenToEveryPair) {
    PriceSubscription every = feed_.Subscribe("*", PriceTopics::Both, Log("every"));
    PriceSubscription quotes = feed_.Subscribe("USD/JPY", PriceTopics::Quotes, Log("quotes"));
    PriceSubscription trades = feed_.Subscribe("USD/JPY", PriceTopics::Trades, Log("trades"));
    PriceSubscription other = feed_.Subscribe("EUR/JPY", PriceTopics::Both, Log("other"));

    EXPECT_TRUE(feed_.Publish(Quote("USD/JPY", "150.1")));
    EXPECT_TRUE(feed_.Publish(Trade("USD/JPY", "150.2")));
    EXPECT_FALSE(feed_.Publish(kxtest::NoticeMessage("order", {{"symbolCode", "USD/JPY"}})));
    EXPECT_FALSE(feed_.Publish(MessagePtr()));
    EXPECT_TRUE(feed_.Publish(kxtest::NoticeMessage("price", {{"bidPrice", "1"}})))
        << "a price notice without a pair is taken and dropped";
    EXPECT_EQ((std::vector<std::string>{"quotes:USD/JPY:150.100", "every:USD/JPY:150.100",
                                        "trades:USD/JPY:150.200", "every:USD/JPY:150.200"}),
              log_);
}

// Each notice published is decoded and delivered, and the table already holds its price when
// the tick arrives.
TEST_F(PriceFeedTest, TheTableHoldsThePriceBeforeTheTickArrives) {
    table_["USD/JPY"] = std::make_unique<CPriceInfo>();
    std::vector<std::string> seenInTable;
    PriceSubscription sub = feed_.Subscribe("USD/JPY", PriceTopics::Quotes, [&](const PriceTick&) {
        seenInTable.push_back(table_["USD/JPY"]->bidStreamingPrice);
    });
    EXPECT_TRUE(feed_.Publish(Quote("USD/JPY", "150.1")));
    EXPECT_TRUE(feed_.Publish(Quote("USD/JPY", "150.2")));
    EXPECT_EQ((std::vector<std::string>{"150.100", "150.200"}), seenInTable);
}

// A notice published inside a nested loop of another's delivery (a message box opened by a
// subscriber) is delivered at once, and the outer notice then reaches the rest.
TEST_F(PriceFeedTest, ANestedNoticeIsDeliveredInsideTheOuterOne) {
    const MessagePtr outer = Quote("USD/JPY", "150.1");
    const MessagePtr inner = Quote("USD/JPY", "150.2");
    bool nested = false;
    PriceSubscription first = feed_.Subscribe("USD/JPY", PriceTopics::Both, [&](const PriceTick&) {
        if (!nested) {
            nested = true;
            feed_.Publish(inner);
        }
    });
    PriceSubscription second = feed_.Subscribe("USD/JPY", PriceTopics::Both, Log("second"));
    feed_.Publish(outer);
    EXPECT_EQ((std::vector<std::string>{"second:USD/JPY:150.200", "second:USD/JPY:150.100"}), log_);
}

// What a handler does to the subscriptions while a tick is being delivered.
TEST_F(PriceFeedTest, SubscriptionsEndedOrMadeDuringADelivery) {
    struct Case {
        const char* what;
        // The first subscriber's action, given the three subscriptions and a place for a new one.
        std::function<void(std::vector<PriceSubscription>&, PriceSubscription&)> act;
        std::vector<std::string> firstTick;
        std::vector<std::string> secondTick;
    };
    const Case cases[] = {
        {"ends itself",
         [](std::vector<PriceSubscription>& subs, PriceSubscription&) { subs[0].reset(); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"ends a later one",
         [](std::vector<PriceSubscription>& subs, PriceSubscription&) { subs[2].reset(); },
         {"a", "b"},
         {"a", "b"}},
        {"ends every one, itself included",
         [](std::vector<PriceSubscription>& subs, PriceSubscription&) { subs.clear(); },
         {"a"},
         {}},
        {"replaces a later one by moving another over it",
         [](std::vector<PriceSubscription>& subs, PriceSubscription&) {
             if (subs[2].active()) {
                 subs[1] = std::move(subs[2]);
             }
         },
         {"a", "c"},
         {"a", "c"}},
        {"makes a new one",
         [this](std::vector<PriceSubscription>&, PriceSubscription& added) {
             if (!added.active()) {
                 added = feed_.Subscribe("USD/JPY", PriceTopics::Both,
                                         [this](const PriceTick&) { log_.push_back("new"); });
             }
         },
         {"a", "b", "c"},
         {"a", "b", "c", "new"}},
    };
    for (const Case& c : cases) {
        std::vector<PriceSubscription> subs;
        PriceSubscription added;
        for (const char* name : {"a", "b", "c"}) {
            const std::string n = name;
            subs.push_back(feed_.Subscribe("USD/JPY", PriceTopics::Both, [&, n](const PriceTick&) {
                log_.push_back(n);
                if (n == "a") {
                    c.act(subs, added);
                }
            }));
        }
        log_.clear();
        feed_.Publish(Quote("USD/JPY", "150.1"));
        EXPECT_EQ(c.firstTick, log_) << c.what;
        log_.clear();
        feed_.Publish(Quote("USD/JPY", "150.2"));
        EXPECT_EQ(c.secondTick, log_) << c.what;
        subs.clear();
        added.reset();
        EXPECT_EQ(0u, feed_.SubscriptionCount("USD/JPY")) << c.what;
    }
}

TEST_F(PriceFeedTest, ASubscriptionEndsWithItsOwnerAndMayOutliveTheFeed) {
    {
        PriceSubscription sub = feed_.Subscribe("USD/JPY", PriceTopics::Both, Log("gone"));
        EXPECT_TRUE(sub.active());
        EXPECT_EQ(1u, feed_.SubscriptionCount("USD/JPY"));
        PriceSubscription moved = std::move(sub);
        EXPECT_FALSE(sub.active());
        EXPECT_TRUE(moved.active());
    }
    EXPECT_EQ(0u, feed_.SubscriptionCount("USD/JPY"));
    feed_.Publish(Quote("USD/JPY", "150.1"));
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(feed_.Subscribe("USD/JPY", PriceTopics::Both, nullptr).active());

    PriceSubscription outlives;
    {
        CPriceFeed shortLived;
        outlives = shortLived.Subscribe("USD/JPY", PriceTopics::Both, Log("short"));
        EXPECT_TRUE(outlives.active());
    }
    EXPECT_FALSE(outlives.active());
    outlives.reset();  // nothing to end: the feed is gone
}

// Watchers of the prices' currency hear of changes only, in the order they began; one that a
// handler ends hears nothing more, and a change made from inside a handler reaches everyone once,
// while the outdated one is not told further.
TEST_F(PriceFeedTest, CurrencyWatchersHearOfChangesOnly) {
    EXPECT_TRUE(feed_.IsCurrent());
    PriceSubscription second;
    PriceSubscription first = feed_.WatchCurrent([&](bool current) {
        log_.push_back(std::string("first:") + (current ? "1" : "0"));
        if (!current && log_.size() == 1) {
            second.reset();
        }
    });
    second = feed_.WatchCurrent(
        [&](bool current) { log_.push_back(std::string("second:") + (current ? "1" : "0")); });
    feed_.SetCurrent(true);
    EXPECT_TRUE(log_.empty()) << "no change";
    feed_.SetCurrent(false);
    EXPECT_FALSE(feed_.IsCurrent());
    EXPECT_EQ((std::vector<std::string>{"first:0"}), log_);
    EXPECT_FALSE(second.active());

    log_.clear();
    PriceSubscription flipper = feed_.WatchCurrent([&](bool current) {
        log_.push_back(std::string("flipper:") + (current ? "1" : "0"));
        if (current) {
            feed_.SetCurrent(false);  // the feed stopped again at once
        }
    });
    PriceSubscription last = feed_.WatchCurrent(
        [&](bool current) { log_.push_back(std::string("last:") + (current ? "1" : "0")); });
    feed_.SetCurrent(true);
    EXPECT_EQ((std::vector<std::string>{"first:1", "flipper:1", "first:0", "flipper:0", "last:0"}),
              log_);
    EXPECT_FALSE(feed_.IsCurrent());
    EXPECT_FALSE(feed_.WatchCurrent(nullptr).active());
}

}  // namespace
