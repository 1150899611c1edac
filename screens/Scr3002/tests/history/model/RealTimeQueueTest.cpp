// Real-time records as the chart screen takes them: the subscription's filter, the entry with
// exact integer prices and the volume of its period, moments, and the bounded queue.

#include <gtest/gtest.h>

#include "Scr3002/history/RealTimeQueue.h"

namespace {

using namespace scr3002;

RealRecord Record(const char* type, const char* close, const char* volume = "7",
                  const char* curr = "3") {
    return {"USD/JPY", type,  "DY",  "20261215", "20261215", "101500",
            close,     close, close, close,      volume,     curr};
}

TEST(RealTimeQueue, TicksAlwaysBarsOfTheirPeriodOrTick) {
    EXPECT_TRUE(AcceptRealRecord("211", "DY", "05"));
    EXPECT_TRUE(AcceptRealRecord("241", "05", "05"));
    EXPECT_FALSE(AcceptRealRecord("241", "05", "15"));
    EXPECT_TRUE(AcceptRealRecord("241", "TK", "15"));
}

// Prices are scaled with exact integers: single precision made 150.123 into 15012299.
TEST(RealTimeQueue, PricesScaleExactly) {
    int32_t last = 0;
    for (const char* text : {"150123", "150.123", "1234567"}) {
        SCOPED_TRACE(text);
        const std::optional<ChartRealData> entry =
            MakeRealData(Record("211", text), RealPeriod{101, false, false}, last);
        ASSERT_TRUE(entry);
        const std::string digits(text);
        EXPECT_EQ(digits == "150123"    ? 15012300
                  : digits == "150.123" ? 15012
                                        : 123456700,
                  entry->close);
    }
    EXPECT_FALSE(MakeRealData(Record("211", ""), RealPeriod{}, last));
    EXPECT_FALSE(MakeRealData(Record("211", "99999999"), RealPeriod{}, last));
}

TEST(RealTimeQueue, VolumeByPeriodAndPriceKind) {
    struct Case {
        const char* name;
        const char* type;
        RealPeriod period;
        int32_t lastBefore;
        bool kept;
        int32_t volume;
        int32_t lastAfter;
    };
    const Case cases[] = {
        {"bids carry none", "241", {101, false, false}, 4, true, 0, 4},
        {"daily bar", "241", {101, true, false}, 4, true, 7, 4},
        {"weekly bar adds the carried volume", "241", {107, true, false}, 4, true, 11, 7},
        {"a new week starts from nothing", "241", {107, true, true}, 4, true, 7, 7},
        {"intraday bar takes the current volume", "241", {5, true, false}, 4, true, 3, 4},
        {"tick carries its volume", "211", {5, true, false}, 4, true, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t last = c.lastBefore;
        const std::optional<ChartRealData> entry =
            MakeRealData(Record(c.type, "150000"), c.period, last);
        ASSERT_EQ(c.kept, entry.has_value());
        EXPECT_EQ(c.volume, entry->volume);
        EXPECT_EQ(c.lastAfter, last);
    }
    int32_t last = 0;
    EXPECT_FALSE(MakeRealData(Record("241", "150000", "7", "0"), RealPeriod{5, true, false}, last));
}

TEST(RealTimeQueue, MomentsCompareDatesAloneOnDailyCharts) {
    EXPECT_EQ(20261215101500LL, RealMoment("20261215", "101500", 5));
    EXPECT_EQ(20261215000000LL, RealMoment("20261215", "999999", 5));
    EXPECT_EQ(20261215000000LL, RealMoment("20261215", "101500", 101));
    EXPECT_EQ(0, RealMoment("ZZZZZZZZ", "000000", 5));
    // A newest bar that ends its day at 24:00 takes the next day's ticks from 00:00:00 on and
    // none of its own day's (read as 00:00 of its day, the whole day's ticks were new again).
    const int64_t dayEnd = RealMoment("20261215", "240000", 5);
    EXPECT_GT(dayEnd, RealMoment("20261215", "235959", 5));
    EXPECT_LT(dayEnd, RealMoment("20261216", "000000", 5));
}

// The queue of a load that never ends keeps the newest entries and lets the oldest go.
TEST(RealTimeQueue, PendingQueueIsBounded) {
    RealDataQueue queue;
    for (size_t i = 0; i < kMaxPendingRealData + 5; ++i) {
        ChartRealData entry;
        entry.close = static_cast<int32_t>(i);
        queue.Push(entry);
    }
    EXPECT_EQ(kMaxPendingRealData, queue.Size());
    EXPECT_EQ(5u, queue.Dropped());
    std::deque<ChartRealData> taken = queue.TakeAll();
    EXPECT_EQ(5, taken.front().close);
    EXPECT_EQ(static_cast<int32_t>(kMaxPendingRealData + 4), taken.back().close);
    EXPECT_EQ(0u, queue.Size());
}

}  // namespace
