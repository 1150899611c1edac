/*
 * Checks how quote messages become the fixed-size records and notice numbers meant for add-ins.
 * The two builders take a field map, print prices with the pair's decimals from the master data,
 * and fill either the quote or the trade fields of a cleared record; they return false when a
 * required field is missing. RssLinkNotices maps a link item and two flags to a list of notice
 * numbers, and PublishRssRealRecord copies a finished record to the start of the shared area.
 */
#include "KXBizManager/addin/AddinNotices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "kxtest/FakeMasterData.h"
#include "kxtest/TempDir.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using NoticeFields = std::map<std::string, std::string>;

kxl::RefCountedPtr<kxl::MappedRecordData> NoticeRecord(const NoticeFields& fields) {
    kxl::RefCountedPtr<kxl::MappedRecordData> notice(new kxl::MappedRecordData());
    for (const auto& [name, value] : fields) {
        notice->setFieldValue(name, value);
    }
    return notice;
}

TEST(AddinNotices, PriceRecordsArePrintedWithThePairsDecimals) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    struct Case {
        const char* what;
        NoticeFields notice;
        const char* bid;
        const char* bidAmount;
        const char* ask;
        const char* askAmount;
        const char* mid;
    };
    // The mid price is the average of bid and ask with one decimal more than the pair, so that
    // half a step is not lost: (150.12 + 150.126) / 2 = 150.123 is printed as 150.1230. A bid of 0
    // is printed but gives no mid. Amounts lose separators and fraction, 1,000,000.5 becoming
    // 1000000.
    const Case cases[] = {
        {"full",
         {{"symbolCode", "USD/JPY"},
          {"bidPrice", "150.12"},
          {"askPrice", "150.126"},
          {"bidAmount", "1,000,000.5"},
          {"askAmount", "2000"}},
         "150.120",
         "1000000",
         "150.126",
         "2000",
         "150.1230"},
        {"zero bid: no mid",
         {{"symbolCode", "USD/JPY"}, {"bidPrice", "0"}, {"askPrice", "150.126"}},
         "0.000",
         "",
         "150.126",
         "",
         ""},
        {"commas in a price",
         {{"symbolCode", "USD/JPY"}, {"bidPrice", "1,150.1"}, {"askPrice", "1,150.2"}},
         "1150.100",
         "",
         "1150.200",
         "",
         "1150.1500"},
        {"pair without master data: four decimals",
         {{"symbolCode", "ZAR/JPY"}, {"bidPrice", "8.1"}, {"askPrice", "8.2"}},
         "8.1000",
         "",
         "8.2000",
         "",
         "8.15000"},
        {"absent prices stay empty", {{"symbolCode", "USD/JPY"}}, "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        RssRealPriceRecord record;
        // The record starts full of x, so a field the builder did not clear would show up in the
        // comparisons.
        std::memset(&record, 'x', sizeof record);
        ASSERT_TRUE(BuildRssPriceRecord(*NoticeRecord(c.notice), record)) << c.what;
        EXPECT_EQ(GetRssText(record.currencyPair), c.notice.at("symbolCode")) << c.what;
        EXPECT_EQ(GetRssText(record.bidPrice), c.bid) << c.what;
        EXPECT_EQ(GetRssText(record.bidAmount), c.bidAmount) << c.what;
        EXPECT_EQ(GetRssText(record.askPrice), c.ask) << c.what;
        EXPECT_EQ(GetRssText(record.askAmount), c.askAmount) << c.what;
        EXPECT_EQ(GetRssText(record.midPrice), c.mid) << c.what;
        EXPECT_EQ(GetRssText(record.tradePrice), "") << c.what << ": the record is cleared";
    }
    RssRealPriceRecord record;
    // Without a symbolCode there is no pair to print the price for, so building fails.
    EXPECT_FALSE(BuildRssPriceRecord(*NoticeRecord({{"bidPrice", "1"}}), record));
}

TEST(AddinNotices, TradePriceRecordsNeedALastPrice) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 2, 10000);
    RssRealPriceRecord record;
    // Prices lose their separators and are rounded to the pair's two decimals, 149.019 to 149.02.
    // The volume is treated differently: it is cut at the point and not rounded.
    const NoticeFields full = {{"symbolCode", "USD/JPY"}, {"lastPrice", "150.1"},
                               {"openPrice", "1,149.5"},  {"highPrice", "151"},
                               {"lowPrice", "149.019"},   {"volume", "12,345.67"},
                               {"diff", "-0.5"},          {"prevSettPrice", "0"}};
    ASSERT_TRUE(BuildRssTradePriceRecord(*NoticeRecord(full), record));
    EXPECT_EQ(GetRssText(record.tradePrice), "150.10");
    EXPECT_EQ(GetRssText(record.openPrice), "1149.50");
    EXPECT_EQ(GetRssText(record.highPrice), "151.00");
    EXPECT_EQ(GetRssText(record.lowPrice), "149.02");
    EXPECT_EQ(GetRssText(record.volume), "12,345") << "the volume keeps its separators";
    EXPECT_EQ(GetRssText(record.netChange), "-0.50");
    EXPECT_EQ(GetRssText(record.settlementPrice), "") << "a zero settlement stays empty";
    EXPECT_EQ(GetRssText(record.bidPrice), "");

    NoticeFields settled = full;
    settled["prevSettPrice"] = "149.9";
    ASSERT_TRUE(BuildRssTradePriceRecord(*NoticeRecord(settled), record));
    EXPECT_EQ(GetRssText(record.settlementPrice), "149.90");

    // Zero is tested by value and not by text: 0.000 is refused just as 0 is.
    for (const char* last : {"0", "0.000"}) {
        NoticeFields zero = full;
        zero["lastPrice"] = last;
        EXPECT_FALSE(BuildRssTradePriceRecord(*NoticeRecord(zero), record)) << last;
    }
    NoticeFields noLast = full;
    noLast.erase("lastPrice");
    EXPECT_FALSE(BuildRssTradePriceRecord(*NoticeRecord(noLast), record));
}

TEST(AddinNotices, LinkItemsGiveTheirDataChangedNotices) {
    struct Case {
        const char* key;
        bool margin;
        bool positions;
        std::vector<uint32_t> notices;
    };
    // The first flag adds 2 to a position change, and the second lets a reserve change give 2. A
    // position item with only the second flag gives just 1, and an unknown key gives an empty
    // list.
    const Case cases[] = {
        {"LINK_ORDER_INFO_REAL", false, false, {0}},
        {"LINK_POSITION_INFO_REAL", false, true, {1}},
        {"LINK_POSITION_INFO_REAL", true, false, {1, 2}},
        {"LINK_RESERVE_INFO_REAL", true, false, {}},
        {"LINK_RESERVE_INFO_REAL", false, true, {2}},
        {"LINK_RELAYORDER_INFO_REAL", false, false, {3}},
        {"LINK_OTHER", true, true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RssLinkNotices(c.key, c.margin, c.positions), c.notices)
            << c.key << " margin " << c.margin << " positions " << c.positions;
    }
}

TEST(AddinNotices, ARecordIsPublishedOnlyWithARealArea) {
    kxtest::TempDir folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    auto areas = RssSharedAreas::Create();
    ASSERT_NE(areas->real(), nullptr);
    RssNoticeWindows windows(nullptr);
    RssRealPriceRecord record{};
    PutRssText(record.currencyPair, "USD/JPY");
    // Four marker bytes right behind the record reveal a copy that is longer than the record.
    std::memset(areas->real()->data() + sizeof record, 'k', 4);
    // No window is registered, so the result is 0 although the record is written. The null area
    // below gives the same 0, so the result does not tell whether a record was stored.
    EXPECT_EQ(PublishRssRealRecord(areas->real(), windows, record, 1), 0u);
    EXPECT_EQ(GetRssText(reinterpret_cast<const char*>(areas->real()->data()), 8), "USD/JPY");
    EXPECT_EQ(areas->real()->data()[sizeof record], 'k') << "wrote past the record";
    EXPECT_EQ(PublishRssRealRecord(nullptr, windows, record, 1), 0u);
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
