/*
 * Checks how chart data becomes fixed-width rows in the shared reply area, along two paths.
 * History records are filtered and formatted into the rows of a pending request, batch by batch,
 * and then written as one reply; tick and bar lists from the gateway are written to the reply
 * straight from the message. Both need the pair's decimals, so the tests put the pair into
 * FakeMasterData before they convert anything. Tests that write a reply point XDG_RUNTIME_DIR at
 * their own folder before creating the areas, and read the result back by byte offset.
 */
#include "KXBizManager/addin/AddinChart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kxtest/FakeMasterData.h"
#include "kxtest/TempDir.h"
#include "tradeagent-api/ChartHistoricalDataRecImpl.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

// One history record as the texts its setters take. Prices are bare digits whose point comes from
// the pair's decimals: "150100" with 3 decimals means 150.100.
struct Bar {
    const char* date;
    const char* time;
    const char* open;
    const char* close;
    const char* volume;
    const char* currVolume;
};

// High is filled from open and low from close, so a test names two prices instead of four. For
// day1 that puts the high (150100) below the low (150200), and the record still has to become a
// row.
kxl::RefCountedPtr<kxl::ChartHistoricalDataRec> MakeBar(const Bar& bar) {
    kxl::RefCountedPtr<kxl::ChartHistoricalDataRecImpl> rec(new kxl::ChartHistoricalDataRecImpl());
    rec->setDataDate(bar.date);
    rec->setDataTime(bar.time);
    rec->setOpenPrice(bar.open);
    rec->setHighPrice(bar.open);
    rec->setLowPrice(bar.close);
    rec->setClosePrice(bar.close);
    rec->setVolume(bar.volume);
    rec->setCurrVolume(bar.currVolume);
    // The returned pointer is built from the raw one, so it takes its own reference and the record
    // outlives rec.
    return kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>(rec.get());
}

// Copies the texts without terminators into a zeroed request. A pair of seven characters leaves
// the eighth byte zero; rateKind must have at least one character and period at least two, because
// those lengths are copied unchecked.
RssChartRequest ChartRequest(const char* pair, const char* rateKind, const char* period) {
    RssChartRequest request{};
    std::memcpy(request.currencyPair, pair, std::min<std::size_t>(8, std::strlen(pair)));
    std::memcpy(request.rateKind, rateKind, 1);
    std::memcpy(request.period, period, 2);
    return request;
}

// The payload is a byte copy of the chart request, so a caller may pass a temporary. Kind and
// payload are both set, as they would be in a request taken from the area.
RssPendingRequest Pending(const RssChartRequest& chart) {
    RssPendingRequest pending;
    pending.request.record.kind = RSS_REQ_CHART_BARS;
    pending.request.payload.assign(reinterpret_cast<const unsigned char*>(&chart),
                                   reinterpret_cast<const unsigned char*>(&chart) + sizeof chart);
    return pending;
}

// The loop feeds each span back in to get the next: "4" gives "3", and so on until "1", which has
// no successor.
TEST(AddinChart, TicksAndMinutesFetchFourSpansOtherPeriodsOne) {
    std::vector<std::string> spans;
    for (std::optional<std::string> span = RssChartFetchText("TK", "4"); span;
         span = RssChartNextSpan(*span)) {
        spans.push_back(RssChartFetchText("TK", *span));
    }
    EXPECT_EQ(spans, (std::vector<std::string>{"4", "3", "2", "1"}));
    // With no span yet, a minute period starts at "4". A daily period yields an empty text even
    // when a span is passed in.
    EXPECT_EQ(RssChartFetchText("01", ""), "4");
    EXPECT_EQ(RssChartFetchText("DY", "4"), "");
    // Anything that cannot be counted down to a span of 1 or more must end the chain: no text,
    // zero, a negative number, a word, or a number too large for 32 bits. Otherwise a broken span
    // could keep a request fetching.
    for (const char* last : {"", "1", "0", "-3", "x", "99999999999"}) {
        EXPECT_FALSE(RssChartNextSpan(last)) << "'" << last << "' ends the fetches";
    }
}

TEST(AddinChart, PricesGetTheirPointAtThePairsDecimals) {
    struct Case {
        const char* digits;
        int32_t decimals;
        const char* text;
    };
    // Short numbers are filled with zeros up to the point, so "5" at 3 decimals becomes "0.005",
    // and a minus sign stays in front. Text that is empty, already has a point or is not a number
    // passes through unchanged.
    const Case cases[] = {
        {"150123", 3, "150.123"}, {"5", 3, "0.005"}, {"123", 3, "0.123"}, {"-1500", 2, "-15.00"},
        {"150", 0, "150"},        {"", 3, ""},       {"1.5", 3, "1.5"},   {"abc", 3, "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InsertRssDecimalPoint(c.digits, c.decimals), c.text) << c.digits;
    }
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    EXPECT_EQ(RssChartDecimals("USD/JPYX"), 3) << "the first seven characters name the pair";
    // No entry for this pair is added here, and the decimals then come out as 4.
    EXPECT_EQ(RssChartDecimals("ZAR/JPY"), 4);
}

TEST(AddinChart, BarsBecomeRowsInDeliveryOrderAndOneReply) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    const Bar day1{"20261211", "999999", "150100", "150200", "700", "7"};
    // Two kinds of record must be dropped: this one has a date that is no date, the next has a
    // valid date but filler values instead of prices.
    const Bar skippedDate{"ZZZZZZZZ", "999999", "150100", "150200", "1", "1"};
    const Bar skippedEmpty{"20261212", "999999", "99999999", "0", "99999999", "0"};
    const Bar day2{"20261214", "999999", "150300", "150400", "900", "9"};
    const Bar tick{"20261214", "093015", "150300", "150400", "900", "9"};

    // Trade prices by day: volume is the bar's total.
    RssPendingRequest days = Pending(ChartRequest("USD/JPY", "1", "DY"));
    // Dropping a record is no failure, so the call still returns true. The second batch is
    // appended behind the first: four records in two calls leave two rows.
    ASSERT_TRUE(AppendRssChartRows(days, {MakeBar(day1), MakeBar(skippedDate)}));
    ASSERT_TRUE(AppendRssChartRows(days, {MakeBar(skippedEmpty), MakeBar(day2)}));
    ASSERT_EQ(days.rowCount(), 2u);
    _tag_HistoricalRateData row;
    std::memcpy(&row, days.rows.data(), sizeof row);
    EXPECT_EQ(GetRssText(row.barTime), "2026/12/11");
    EXPECT_EQ(GetRssText(row.openPrice), "150.100");
    EXPECT_EQ(GetRssText(row.closePrice), "150.200");
    EXPECT_EQ(GetRssText(row.volume), "700");
    // The second row is day2, directly behind day1, so the dropped records leave no gap.
    std::memcpy(&row, days.rows.data() + sizeof row, sizeof row);
    EXPECT_EQ(GetRssText(row.barTime), "2026/12/14");

    // Quote prices by tick: time of day, no volume; trade ticks carry the current volume.
    const auto quoteTicks = ChartRequest("USD/JPY", "0", "TK");
    // The row still holds day2 with volume "900" at this point, so the empty volume below also
    // proves that the conversion overwrites old content.
    ASSERT_TRUE(MakeRssChartRow(*MakeBar(tick), quoteTicks, 3, row));
    EXPECT_EQ(GetRssText(row.barTime), "2026/12/14 09:30:15");
    EXPECT_EQ(GetRssText(row.volume), "");
    ASSERT_TRUE(MakeRssChartRow(*MakeBar(tick), ChartRequest("USD/JPY", "1", "TK"), 3, row));
    EXPECT_EQ(GetRssText(row.volume), "9");
    // The request's rate kind and the price kind of the history fetch are numbered differently:
    // "0" here maps to 1.
    EXPECT_EQ(RssChartPriceKind(quoteTicks), 1);

    // The history file pads its number fields with spaces to their width: a six-digit price
    // still gets its point, the volume its digits (the padded text once went out unconverted).
    const Bar padded{"20261214", "999999", "150123  ", "150456  ", "520     ", "7       "};
    ASSERT_TRUE(MakeRssChartRow(*MakeBar(padded), ChartRequest("USD/JPY", "1", "DY"), 3, row));
    EXPECT_EQ(GetRssText(row.openPrice), "150.123");
    EXPECT_EQ(GetRssText(row.closePrice), "150.456");
    EXPECT_EQ(GetRssText(row.volume), "520");
    // The same record as a minute bar takes the current volume, "7       " cut to "7", where the
    // daily row took the total of 520.
    ASSERT_TRUE(MakeRssChartRow(*MakeBar(padded), ChartRequest("USD/JPY", "1", "01"), 3, row));
    EXPECT_EQ(GetRssText(row.volume), "7");

    RssPendingRequest notChart;
    EXPECT_FALSE(AppendRssChartRows(notChart, {MakeBar(day1)}));

    kxtest::TempDir folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    // An area whose name is already taken comes back as null, hence the private folder and the
    // check before the reply is used.
    auto areas = RssSharedAreas::Create();
    ASSERT_NE(areas->reply(), nullptr);
    RssReplyArea reply(*areas->reply());
    EXPECT_EQ(WriteRssChartReply(reply, days), 2u);
    const char* bytes = reinterpret_cast<const char*>(areas->reply()->data());
    EXPECT_EQ(GetRssText(bytes, 12), "OK");
    EXPECT_EQ(std::string(bytes + KX_RSS_REPLY_DATA_OFFSET, 4), "0002");
    // Rows are 110 bytes long, so this reads the time field of the second one.
    EXPECT_EQ(GetRssText(bytes + KX_RSS_REPLY_ROWS_OFFSET + 110, 20), "2026/12/14");
    // A request without rows still gets a full reply, whose count "0000" replaces the "0002" of
    // the reply before it.
    EXPECT_EQ(WriteRssChartReply(reply, Pending(ChartRequest("USD/JPY", "0", "DY"))), 0u);
    EXPECT_EQ(std::string(bytes + KX_RSS_REPLY_DATA_OFFSET, 4), "0000");
    ::unsetenv("XDG_RUNTIME_DIR");
}

// Builds a gateway message holding one list under the given name, one record per map. A name left
// out of the map is a field the record lacks, which differs from a field with an empty text.
kxl::MappedMessage ListReply(const char* listName,
                             const std::vector<std::map<std::string, std::string>>& records) {
    kxl::MappedMessage reply;
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl(listName));
    for (const auto& fields : records) {
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        for (const auto& [name, value] : fields) {
            record->setFieldValue(name, value);
        }
        list->addElement(record.get());
    }
    reply.setFieldValue(listName, list);
    return reply;
}

TEST(AddinChart, GatewayTickAndBarListsBecomeRows) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    kxtest::TempDir folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    auto areas = RssSharedAreas::Create();
    ASSERT_NE(areas->reply(), nullptr);
    RssReplyArea reply(*areas->reply());
    const char* bytes = reinterpret_cast<const char*>(areas->reply()->data());
    // Reads one field by its offset in a 110-byte row: 20 bytes of time, then five fields of 18
    // bytes at 20, 38, 56, 74 and 92.
    auto rowText = [&](int row, std::size_t field, std::size_t size) {
        return GetRssText(bytes + KX_RSS_REPLY_ROWS_OFFSET + row * 110 + field, size);
    };

    const auto ticks = ListReply("tickList", {{{"productId", "SPOT_USD/JPY"},
                                               {"tickTime", "20261214090000"},
                                               {"bidPrice", "150.1"},
                                               {"askPrice", "150.2"}},
                                              {{"productId", "SPOT_USD/JPY"},
                                               {"tickTime", "20261214090001"},
                                               {"bidPrice", "-"},
                                               {"askPrice", "150.3"}},
                                              {{"productId", "SPOT_USD/JPY"},
                                               {"tickTime", "20261214090002"},
                                               {"bidPrice", "150.25"},
                                               {"askPrice", "150.4"}}});
    // The last argument picks the side, false for bid. The middle tick has "-" as its bid, so two
    // of the three ticks remain.
    EXPECT_EQ(WriteRssTickListReply(reply, MakeRssHead("OK", "", ""), ticks, false), 2u);
    EXPECT_EQ(std::string(bytes + KX_RSS_REPLY_DATA_OFFSET, 4), "0002");
    EXPECT_EQ(rowText(0, 0, 20), "2026/12/14 09:00:02") << "the last record first";
    // Gateway prices arrive with their point, and are filled up to the pair's decimals: "150.25"
    // becomes "150.250".
    EXPECT_EQ(rowText(0, 20, 18), "150.250");
    EXPECT_EQ(rowText(0, 74, 18), "150.250");
    EXPECT_EQ(rowText(1, 56, 18), "150.100");
    // Every tick has an ask price, so all three become rows and the middle tick reappears as row
    // 1.
    EXPECT_EQ(WriteRssTickListReply(reply, MakeRssHead("OK", "", ""), ticks, true), 3u);
    EXPECT_EQ(rowText(1, 20, 18), "150.300");

    const auto bars = ListReply("barDataList", {{{"chartProductId", "CHART__USD/JPY"},
                                                 {"barType", "DY"},
                                                 {"startTime", "20261214000000"},
                                                 {"openPrice", "150"},
                                                 {"highPrice", "151"},
                                                 {"lowPrice", "149"},
                                                 {"closePrice", "150.5"}}});
    EXPECT_EQ(WriteRssBarListReply(reply, MakeRssHead("OK", "", ""), bars), 1u);
    // The bar type DY cuts the start time down to its date.
    EXPECT_EQ(rowText(0, 0, 20), "2026/12/14");
    EXPECT_EQ(rowText(0, 38, 18), "151.000");
    EXPECT_EQ(rowText(0, 92, 18), "");

    // The head passed in says "OK", yet a message without the list must turn the reply into "NG",
    // or the add-in would take it for an empty but good result.
    EXPECT_EQ(WriteRssBarListReply(reply, MakeRssHead("OK", "", ""), kxl::MappedMessage()), 0u);
    EXPECT_EQ(GetRssText(bytes, 12), "NG") << "a reply without its list";
    ::unsetenv("XDG_RUNTIME_DIR");
}

// A tick the gateway lists without the price of the asked side (a list row carries an empty
// text for a value it lacks) is left out: it never becomes a row of "-" prices.
TEST(AddinChart, TicksWithoutThePriceOfTheSideAreLeftOut) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    kxtest::TempDir folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    auto areas = RssSharedAreas::Create();
    ASSERT_NE(areas->reply(), nullptr);
    RssReplyArea reply(*areas->reply());
    const char* bytes = reinterpret_cast<const char*>(areas->reply()->data());

    using Fields = std::map<std::string, std::string>;
    const auto tick = [](const char* time, const char* bid, const char* ask) {
        Fields fields{{"productId", "SPOT_USD/JPY"}, {"tickTime", time}};
        if (bid != nullptr) {
            fields["bidPrice"] = bid;
        }
        if (ask != nullptr) {
            fields["askPrice"] = ask;
        }
        return fields;
    };
    // Oldest first, as the gateway lists them; a null price is a field the record lacks.
    const auto ticks = ListReply(
        "tickList", {tick("20261214090000", "150.1", ""), tick("20261214090001", "", "150.3"),
                     tick("20261214090002", "150.25", "150.4"),
                     tick("20261214090003", nullptr, "-"), tick("20261214090004", "-", nullptr)});
    struct Case {
        bool askSide;
        std::vector<std::string> times;  // newest first
        std::vector<std::string> prices;
    };
    // Of the five ticks, the bid side keeps the first and third and the ask side the second and
    // third. The last two have "-" or no field at all, so neither side may show them.
    const Case cases[] = {
        {false, {"2026/12/14 09:00:02", "2026/12/14 09:00:00"}, {"150.250", "150.100"}},
        {true, {"2026/12/14 09:00:02", "2026/12/14 09:00:01"}, {"150.400", "150.300"}},
    };
    for (const Case& c : cases) {
        // Fills the head and room for all five ticks with 'x', so rows left by the case before
        // cannot pass for new ones.
        std::memset(areas->reply()->data(), 'x', KX_RSS_REPLY_ROWS_OFFSET + 5 * 110);
        const uint32_t rows =
            WriteRssTickListReply(reply, MakeRssHead("OK", "", ""), ticks, c.askSide);
        const char* side = c.askSide ? "ask" : "bid";
        ASSERT_EQ(rows, c.times.size()) << side;
        EXPECT_EQ(std::string(bytes + KX_RSS_REPLY_DATA_OFFSET, 4),
                  "000" + std::to_string(c.times.size()))
            << side;
        for (std::size_t r = 0; r < c.times.size(); ++r) {
            const char* row = bytes + KX_RSS_REPLY_ROWS_OFFSET + r * 110;
            EXPECT_EQ(GetRssText(row, 19), c.times[r]) << side << " row " << r;
            // A tick has a single price, so open, high, low and close must all carry it.
            for (std::size_t field : {20u, 38u, 56u, 74u}) {
                EXPECT_EQ(GetRssText(row + field, 17), c.prices[r])
                    << side << " row " << r << " field at " << field;
            }
        }
    }
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
