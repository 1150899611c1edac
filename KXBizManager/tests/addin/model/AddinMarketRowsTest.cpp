// The add-in's execution, margin, latest-price and daily-bar rows and the position valuation.

#include "KXBizManager/addin/AddinMarketRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "AddinRowsTestSupport.h"
#include "kxtest/FakeMasterData.h"

namespace {

using rowstest::Area;
using rowstest::Fields;
using rowstest::Record;
using rowstest::Reply;

// Executions are read into rows first and then written to the reply area: a four-digit count at
// 4122, then 179-byte rows from 4126 on. The literal offsets pin that layout, so a change in the
// size of a field makes these checks fail.
TEST(AddinMarketRows, ExecutionsOfCrossPairsCarryTheirQuoteCurrency) {
    kxtest::FakeMasterData master;
    master.Add("EUR/USD", 5, 1000);
    master.Add("USD/JPY", 3, 10000);
    // With a unit of 1000 the amount 3000 becomes 3 lots, and 1.1 gets the five decimals of
    // EUR/USD. The conversion price is printed with three decimals, 150.100, and not with the five
    // of its own pair.
    const Fields cross{{"executionDatetime", "20260102030405"},
                       {"currencyPair", "EUR/USD"},
                       {"executionAmount", "3000"},
                       {"executionPrice", "1.1"},
                       {"contractPrice", "1.2"},
                       {"plConversionPrice", "150.1"},
                       {"baseSettlePl", "1234.6"},
                       {"cExecutionId", "E1"}};
    // For a yen-quoted pair the quote currency and the conversion price stay blank, although the
    // reply does carry a conversion price of 1.
    const Fields yen{{"currencyPair", "USD/JPY"},
                     {"contractPrice", "150"},
                     {"plConversionPrice", "1"},
                     {"baseSettlePl", "1234"}};
    const Fields zero{{"currencyPair", "EUR/USD"}, {"contractPrice", "0"}};
    std::vector<CYakuJyoHistoryInfo> rows;
    EXPECT_EQ(onReplyExecutionHistoryInfo(rows, Reply({{"totalCount", "3"}}, "executionList",
                                                      {&cross, nullptr, &yen, &zero})),
              "");
    ASSERT_EQ(rows.size(), 3u);
    Area area;
    ASSERT_TRUE(area.ok());
    EXPECT_EQ(MakeExecutionHistoryDataList(area.reply(), rowstest::OkHead(), rows), 3u);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(area.bytes(4122, 4), "0003");
    const auto c = area.rowAt<RssExecutionRow>(4126);
    EXPECT_EQ(GetRssText(c.executionDatetime), "2026/01/02 03:04:05");
    EXPECT_EQ(GetRssText(c.executionAmount), "3");
    EXPECT_EQ(GetRssText(c.executionPrice), "1.10000");
    EXPECT_EQ(area.bytes(4126 + 87, 4), std::string("USD\0", 4));
    EXPECT_EQ(GetRssText(c.plConversionPrice), "150.100");
    // 1234.6 is rounded to 1235 here, unlike the margin amounts in the next test, which simply
    // lose their fraction.
    EXPECT_EQ(GetRssText(c.settlePl), "1235");
    EXPECT_EQ(GetRssText(c.swapPl), "-");
    const auto y = area.rowAt<RssExecutionRow>(4126 + 179);
    EXPECT_EQ(area.bytes(4126 + 179 + 87, 8), std::string(8, '\0'));
    EXPECT_EQ(GetRssText(y.plConversionPrice), "");
    EXPECT_EQ(GetRssText(y.settlePl), "1234");
    EXPECT_EQ(GetRssText(area.rowAt<RssExecutionRow>(4126 + 2 * 179).quoteCurrency), "");
    // No executions: "0000".
    EXPECT_EQ(MakeExecutionHistoryDataList(area.reply(), rowstest::OkHead(), rows), 0u);
    EXPECT_EQ(area.bytes(4122, 4), "0000");
}

// Two replies make one record. The margin reply only fills the RssMarginReply; the loss-cut reply
// then adds its rate and line and writes everything to the area, so the calls have to come in this
// order. The result is the number of products written.
TEST(AddinMarketRows, MarginRecordAndProductListsFromBothReplies) {
    const Fields withMargin{{"currencyPair", "USD/JPY"},
                            {"positionRequriedMargin", "40000"},
                            {"unsettledPL", "-1500.5"}};
    // A required margin of 0.5 is not enough for a product to be listed, whereas the 1 of GBP/JPY
    // below is.
    const Fields noMargin{
        {"currencyPair", "EUR/JPY"}, {"positionRequriedMargin", "0.5"}, {"unsettledPL", "7"}};
    // With 25 digits this amount is longer than its 21-byte slot. The first 21 digits are kept and
    // fill the slot completely, so no terminator follows and a reader has to go by the length.
    const Fields longPl{{"currencyPair", "GBP/JPY"},
                        {"positionRequriedMargin", "1"},
                        {"unsettledPL", "1234567890123456789012345"}};
    RssMarginReply margin;
    onReplyMarginInfo(
        margin, Reply({{"netAssetRatio", "1.2345"},
                       {"registeredCashOut", "-5000"},
                       {"reservedDeposit", "12345.67"},
                       {"unsettledSwap", "-12.5"},
                       {"unrealizedCommission", "-300"},
                       {"receivableCommission", "-40.9"},
                       {"previousAddtionalMargin", "9"}},
                      "fxEAccountMarginProductList", {&withMargin, &noMargin, nullptr, &longPl}));
    // The first entry with marginCutSelected 1 supplies both rate and line: the unselected 0.2 is
    // passed over and the later 0.3 is ignored.
    const Fields unselected{{"marginCutSelected", "0"}, {"marginCutRate", "0.2"}};
    const Fields first{
        {"marginCutSelected", "1"}, {"marginCutRate", "0.5"}, {"marginCutLine", "100000"}};
    const Fields second{{"marginCutSelected", "1"}, {"marginCutRate", "0.3"}};
    Area area;
    ASSERT_TRUE(area.ok());
    EXPECT_EQ(
        onReplyLosscutAlertRate(area.reply(), rowstest::OkHead(), margin,
                                Reply({}, "marginCutBaseList", {&unselected, &first, &second})),
        2u);
    const auto r = area.rowAt<RssMarginRecord>(4122);
    // The ratio is turned into a percentage, 1.2345 to 123.45. The amounts are cut and not
    // rounded, so 12345.67 gives 12345. Cash-out and the two commissions also lose their minus
    // sign, -40.9 becoming 40, but the swap keeps it as -12.
    EXPECT_EQ(GetRssText(r.netAssetRatio), "123.45");
    EXPECT_EQ(GetRssText(r.registeredCashOut), "5000");
    EXPECT_EQ(GetRssText(r.reservedDeposit), "12345");
    EXPECT_EQ(GetRssText(r.unsettledSwap), "-12");
    EXPECT_EQ(GetRssText(r.unrealizedCommission), "300");
    EXPECT_EQ(GetRssText(r.receivableCommission), "40");
    EXPECT_EQ(GetRssText(r.previousAdditionalMargin), "9");
    EXPECT_EQ(GetRssText(r.effectiveMargin), "");  // missing account-wide fields stay empty
    EXPECT_EQ(GetRssText(r.losscutAlertRate), "50.00");
    EXPECT_EQ(GetRssText(r.losscutAlertLine), "100000");
    uint32_t n = 0;
    std::memcpy(&n, area.at(4122 + 357), 4);
    EXPECT_EQ(n, 2u);
    // Behind the record come two parallel lists: the 7-byte pairs of both products, then their
    // 21-byte amounts. With two products the amounts start at 4485 + 14, so this position moves
    // with the product count.
    EXPECT_EQ(area.bytes(4485, 14), "USD/JPYGBP/JPY");
    EXPECT_EQ(area.bytes(4485 + 14, 21), std::string("-1500") + std::string(16, '\0'));
    EXPECT_EQ(area.bytes(4485 + 14 + 21, 21), "123456789012345678901");
    EXPECT_EQ(area.bytes(4485 + 14 + 42, 1), "\xEE");
    EXPECT_TRUE(margin.pairs.empty());

    // "-" stays "-"; no product with margin and no selected base: nothing behind the record.
    Area second2;
    ASSERT_TRUE(second2.ok());
    onReplyMarginInfo(margin,
                      Reply({{"netAssetRatio", "-"}}, "fxEAccountMarginProductList", {&noMargin}));
    EXPECT_EQ(onReplyLosscutAlertRate(second2.reply(), rowstest::OkHead(), margin,
                                      Reply({}, "marginCutBaseList", {&unselected})),
              0u);
    const auto r2 = second2.rowAt<RssMarginRecord>(4122);
    EXPECT_EQ(GetRssText(r2.netAssetRatio), "-");
    EXPECT_EQ(GetRssText(r2.losscutAlertRate), "");
    const uint32_t none = r2.productCount;  // packed: read by value
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(second2.bytes(4485, 1), "\xEE");

    // Products beyond the area's room are left out, and the count says so.
    Area small(4485 + 28 + 5);
    ASSERT_TRUE(small.ok());
    onReplyMarginInfo(margin, Reply({}, "fxEAccountMarginProductList", {&withMargin, &longPl}));
    EXPECT_EQ(onReplyLosscutAlertRate(small.reply(), rowstest::OkHead(), margin, Reply({})), 1u);
    const uint32_t one = small.rowAt<RssMarginRecord>(4122).productCount;
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(small.bytes(4485, 7), "USD/JPY");
}

// The product id chooses the layout: an empty one gives a single 245-byte record directly at 4122,
// while SPOT_ALL gives a count there and the records from 4126 on.
TEST(AddinMarketRows, LatestPricesOneRowForAPairAndACountedListForAll) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000).swapPoint = "12.5";
    // The SPOT_ prefix is dropped from the pair. bidLimit goes unchanged into the bid amount, even
    // as the non-numeric B1, and an empty net change shows as a dash.
    const Fields usd{{"productId", "SPOT_USD/JPY"},  {"bidStreamingPrice", "150.1"},
                     {"askStreamingPrice", "150.2"}, {"bidLimit", "B1"},
                     {"tradeVolum", "77"},           {"netChangePreviousDay", ""}};
    // No master data is registered for this pair: its price falls back to four decimals, 8.1000,
    // and its swap point stays empty.
    const Fields other{{"productId", "SPOT_ZAR/JPY"}, {"bidStreamingPrice", "8.1"}};
    const auto reply = Reply({}, "priceList", {&usd, nullptr, &other});
    Area area;
    ASSERT_TRUE(area.ok());
    EXPECT_EQ(onReplyMarketInfo(area.reply(), "", rowstest::OkHead(), reply), 1);
    const auto one = area.rowAt<RssRealPriceRecord>(4122);
    EXPECT_EQ(GetRssText(one.currencyPair), "USD/JPY");
    EXPECT_EQ(GetRssText(one.bidPrice), "150.100");
    EXPECT_EQ(GetRssText(one.bidAmount), "B1");
    EXPECT_EQ(GetRssText(one.volume), "77");
    EXPECT_EQ(GetRssText(one.netChange), "-");
    EXPECT_EQ(GetRssText(one.swapPoint), "12.5");
    EXPECT_EQ(area.bytes(4122 + 224, 21), std::string(21, '\0'));
    EXPECT_EQ(area.bytes(4122 + 245, 1), "\xEE");  // exactly one row

    EXPECT_EQ(onReplyMarketInfo(area.reply(), "SPOT_ALL", rowstest::OkHead(), reply), 2);
    EXPECT_EQ(area.bytes(4122, 4), "0002");
    const auto zar = area.rowAt<RssRealPriceRecord>(4126 + 245);
    EXPECT_EQ(GetRssText(zar.currencyPair), "ZAR/JPY");
    EXPECT_EQ(GetRssText(zar.bidPrice), "8.1000");
    EXPECT_EQ(GetRssText(zar.swapPoint), "");
    // A reply without a price list returns -1, yet the count is still reset to 0000, so the two
    // rows of the call before are no longer announced.
    EXPECT_EQ(onReplyMarketInfo(area.reply(), "SPOT_ALL", rowstest::OkHead(), Reply({})), -1);
    EXPECT_EQ(area.bytes(4122, 4), "0000");
}

TEST(AddinMarketRows, DailyBarsSkipTotalsAndUnsupportedPairsAndShortenSwapPoints) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    struct Case {
        const char* swap;
        const char* shown;
    };
    // Zero in either spelling and text that is no number show as a dash. Other values are cut to
    // at most two decimals, without rounding or padding: 12.3456 gives 12.34 where rounding would
    // give 12.35, and 5 stays 5.
    const Case swaps[] = {{"0", "-"}, {"abc", "-"},     {"12.3456", "12.34"},
                          {"5", "5"}, {"-0.5", "-0.5"}, {"0.00", "-"}};
    std::vector<Fields> bars;
    for (const Case& c : swaps)
        bars.push_back({{"currencyPair", "USD/JPY"},
                        {"date", "20260102"},
                        {"openingPrice", "150"},
                        {"swapPoint", c.swap},
                        {"tradeVolume", ""}});
    const Fields cny{{"currencyPair", "CNY/JPY"}};
    const Fields total{{"currencyPair", "USD/JPY"}, {"productName", "合計"}};
    // These pointers refer to elements of bars, so they are taken only after that vector has
    // stopped growing; a later push_back could move the elements.
    std::vector<const Fields*> entries{&cny, &total};
    for (const Fields& f : bars)
        entries.push_back(&f);
    std::vector<CMarketInfoData> rows;
    EXPECT_EQ(onReplyDailyMarketInfo(rows, Reply({}, "dailyBarDataList", entries)), "");
    ASSERT_EQ(rows.size(), std::size(swaps));
    Area area;
    ASSERT_TRUE(area.ok());
    EXPECT_EQ(MakeGetDailyBarDataList(area.reply(), rowstest::OkHead(), rows), std::size(swaps));
    for (std::size_t i = 0; i < std::size(swaps); ++i) {
        const auto row = area.rowAt<RssDailyBarRow>(4126 + i * 145);
        EXPECT_EQ(GetRssText(row.swapPoint), swaps[i].shown) << swaps[i].swap;
        EXPECT_EQ(GetRssText(row.date), "2026/01/02");
        EXPECT_EQ(GetRssText(row.openingPrice), "150.000");
        EXPECT_EQ(GetRssText(row.tradeVolume), "-");
    }
    EXPECT_EQ(onReplyDailyMarketInfo(rows, Reply({{"totalCount", "5000"}})), "");
}

TEST(AddinMarketRows, ValuationInSixtyFourBits) {
    tagMASTER_INFO usd;
    usd.priceDecimals = 3;
    usd.tradeUnitValue = 10000;
    struct Case {
        const char* side;
        int32_t lots;
        const char* execution;
        const char* bid;
        const char* ask;
        int64_t expected;
    };
    // Side 3 is valued at the bid and side 1 at the ask with the sign turned: 0.030 * 3 lots *
    // 10,000 = 900 or -900. The stored 777 comes back when the needed rate is 0 or the side is 2.
    // In the row with short rates, 110.15 - 110.1 = 0.05, and 0.05 * 10,000 = 500.
    const Case cases[] = {
        {"3", 3, "110.123", "110.153", "0", 900},
        {"1", 3, "110.123", "0", "110.153", -900},
        {"1", 3, "110.123", "110.000", "0", 777},  // ask "0": the stored valuation
        {"2", 3, "110.123", "111.000", "111.000", 777},
        // A rate with fewer decimals than the product still means what it says.
        {"3", 1, "110.1", "110.15", "0", 500},
        // Beyond 32 bits: 1,000,000 lots of 10,000 moving 10 yen.
        {"3", 1000000, "100.000", "110.000", "0", 100000000000},
    };
    for (const Case& c : cases) {
        CPositionData position;
        position.buySellType = c.side;
        position.noSettledAmount = c.lots;
        position.executionPrice = c.execution;
        position.baseSpotPl = 777;
        EXPECT_EQ(CalcHyokaSonekiKIN(&position, c.bid, c.ask, "", &usd), c.expected)
            << c.side << " " << c.bid << " " << c.ask;
    }
    CPositionData huge;
    huge.buySellType = "3";
    huge.noSettledAmount = std::numeric_limits<int32_t>::max();
    huge.executionPrice = "0.001";
    tagMASTER_INFO big = usd;
    big.tradeUnitValue = std::numeric_limits<int32_t>::max();
    // About 4.6e18 units times nearly ten billion yen is far beyond 64 bits. The result stops at
    // the largest value and does not wrap into a false loss.
    EXPECT_EQ(CalcHyokaSonekiKIN(&huge, "9999999999.999", "0", "", &big),
              std::numeric_limits<int64_t>::max());
    // Without master data there is no trade unit to multiply by, so the stored valuation is
    // returned.
    EXPECT_EQ(CalcHyokaSonekiKIN(&huge, "1", "1", "", nullptr), huge.baseSpotPl);
}

TEST(AddinMarketRows, RemoveDotDecimalKeepsTheIntegerPart) {
    // Cutting goes toward zero, so -12.5 gives -12 and not -13. Text with no digits before the
    // point, and the bare dash, read as 0.
    EXPECT_EQ(RemoveDotDecimal("-12.5"), -12);
    EXPECT_EQ(RemoveDotDecimal("300"), 300);
    EXPECT_EQ(RemoveDotDecimal(".7"), 0);
    EXPECT_EQ(RemoveDotDecimal("-"), 0);
}

}  // namespace
