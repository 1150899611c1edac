/*
 * Checks how broker data is turned into the fixed-width rows that the add-in reads, and how
 * gateway replies are sorted by their path. Account, product and position objects are converted to
 * records, and the list writers put a four-digit count in front of the rows in a reply area.
 * Position rows also depend on a price lookup passed in by the caller, so the same position gives
 * different amounts as the cached prices change. The tests that write lists need XDG_RUNTIME_DIR
 * to point at a temporary folder before the shared areas are created.
 */
#include "KXBizManager/addin/AddinDispatchRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "kxtest/FakeMasterData.h"
#include "kxtest/TempDir.h"

namespace {

TEST(AddinDispatchRows, AccountRecordFieldsAtTheirOffsetsCutToTheirWidth) {
    CAccountInfo account;
    // Seventy characters do not fit the 61-byte field, so 60 are kept and byte 60 is the
    // terminator.
    account.loginId = std::string(70, 'L');
    account.KokyakuCD = "C123";
    account.comCustNameKanji = "山田太郎";
    account.isFifo = "1x";
    account.marginGroupId = "G1";
    account.version = "42";
    const RssAccountRecord record = MakeRssAccountRecord(account);
    const char* bytes = reinterpret_cast<const char*>(&record);
    EXPECT_EQ(GetRssText(bytes, 61), std::string(60, 'L'));
    EXPECT_EQ(bytes[60], '\0');
    // The offsets follow from the field widths: 82 + 11 = 93, 93 + 61 = 154 and 154 + 2 = 156.
    // Changing one width moves the fields behind it.
    EXPECT_EQ(GetRssText(bytes + 82, 11), "C123");
    EXPECT_EQ(GetRssText(bytes + 93, 61), "山田太郎");
    EXPECT_EQ(std::string(bytes + 154, 2), std::string("1\0", 2));
    EXPECT_EQ(GetRssText(bytes + 156, 11), "G1");
    EXPECT_EQ(GetRssText(bytes + 189, 19), "42");
}

TEST(AddinDispatchRows, MasterListCountsTheRowsWritten) {
    // Declared before the areas so that it is destroyed after them.
    kxtest::TempDir folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    auto areas = RssSharedAreas::Create();
    ASSERT_NE(areas->reply(), nullptr);
    RssReplyArea reply(*areas->reply());

    tagMASTER_INFO usd;
    usd.currencyPair = "USD/JPY";
    usd.productId = "SPOT_USD/JPY";
    usd.tradeRuleCanProductTradeType = "1";
    usd.priceDecimals = 3;
    usd.showFlag = "02";
    tagMASTER_INFO eur = usd;
    eur.currencyPair = "EUR/JPY";
    // The null entry is skipped and not counted, so the count reads "0002" and EUR/JPY directly
    // follows USD/JPY.
    const MasterInfoList products = {&usd, nullptr, &eur};
    EXPECT_EQ(WriteRssMasterList(reply, 0, products), 2u);
    const char* bytes = reinterpret_cast<const char*>(areas->reply()->data());
    EXPECT_EQ(std::string(bytes, 4), "0002");
    tagRSS_MASTER_INFO row;
    // Rows start at byte 4 because the count has no terminator here. The row is copied out because
    // that position need not be aligned for the type.
    std::memcpy(&row, bytes + 4 + sizeof row, sizeof row);
    EXPECT_EQ(GetRssText(row.currencyPair), "EUR/JPY");
    EXPECT_EQ(GetRssText(row.productId), "SPOT_USD/JPY");
    EXPECT_EQ(GetRssText(row.canProductTradeType), "1");
    EXPECT_EQ(GetRssText(row.showFlag), "02");
    EXPECT_EQ(static_cast<int32_t>(row.priceDecimals), 3);
    ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(AddinDispatchRows, RepliesAreRoutedByPathAndUnknownPathsAreAnswered) {
    EXPECT_EQ(RouteRssReply("util/GetCurrentFrontDate"), RssReplyRoute::Ignore);
    EXPECT_EQ(RouteRssReply("order/neworder/NewOrderIfdOco"), RssReplyRoute::NewOrder);
    EXPECT_EQ(RouteRssReply("order/close/CloseOrderOco"), RssReplyRoute::NewOrder);
    EXPECT_EQ(RouteRssReply("order/cancel/CancelOrder"), RssReplyRoute::Head);
    EXPECT_EQ(RouteRssReply("reference/GetOrderList"), RssReplyRoute::OrderHistory);
    // The path must match exactly; a trailing slash is enough to make it unknown.
    EXPECT_EQ(RouteRssReply("reference/GetOrderList/"), RssReplyRoute::Unknown);
    EXPECT_EQ(RouteRssReply(""), RssReplyRoute::Unknown);
}

TEST(AddinDispatchRows, PositionsAreValuedInYenAtTheYenPairsMidPrice) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    master.Add("EUR/USD", 5, 10000);
    std::map<std::string, CPriceInfo> cache;
    // Captures the cache by reference, so each price change below is seen by the next row built. A
    // missing pair yields null.
    const RssPriceLookup prices = [&cache](const std::string& pair) -> const CPriceInfo* {
        const auto found = cache.find(pair);
        return found == cache.end() ? nullptr : &found->second;
    };
    auto price = [&cache](const char* pair, const char* bid, const char* ask) {
        cache[pair].bidStreamingPrice = bid;
        cache[pair].askStreamingPrice = ask;
    };
    CPositionData yen;
    yen.currencyPair = "USD/JPY";
    yen.buySellType = "3";
    yen.noSettledAmount = 1;
    yen.possibleOrderAmount = 1;
    yen.executionPrice = "150.000";
    yen.baseSpotPl = -7;
    yen.baseSwapInterest = 9000000000LL;  // past 32 bits
    CPositionData cross = yen;
    cross.currencyPair = "EUR/USD";
    cross.executionPrice = "1.10000";
    cross.quoteCurrency = "USD";
    cross.conversionPriceToBaseCurrency = "149.0";
    // Differs from possibleOrderAmount, which stays 1 from the copy, so the valuation shows that
    // the unsettled amount is used.
    cross.noSettledAmount = 100;

    // Without prices the position's own amounts stand.
    _tag_PositionInfo row = MakeRssPositionRow(yen, prices);
    EXPECT_EQ(GetRssText(row.valuation), "-7");
    EXPECT_EQ(GetRssText(row.swapInterest), "9000000000");
    EXPECT_EQ(GetRssText(row.buySellType), "3");
    price("USD/JPY", "0", "151.010");
    EXPECT_EQ(GetRssText(MakeRssPositionRow(yen, prices).valuation), "-7") << "a zero bid";

    price("USD/JPY", "151.000", "151.010");
    // Valued at the bid: (151.000 - 150.000) x 1 x 10000 = 10000. The ask would give 10100.
    EXPECT_EQ(GetRssText(MakeRssPositionRow(yen, prices).valuation), "10000");

    price("EUR/USD", "1.10100", "1.10110");
    cache.erase("USD/JPY");
    row = MakeRssPositionRow(cross, prices);
    EXPECT_EQ(GetRssText(row.valuation), "-7") << "no yen price: the row keeps its own amount";
    EXPECT_EQ(GetRssText(row.conversionPrice), "149.0");
    // 1,000 dollars at a mid of 150.0050 yen.
    price("USD/JPY", "150.000", "150.010");
    row = MakeRssPositionRow(cross, prices);
    // The mid of 150.000 and 150.010 carries one decimal more than the quotes. The profit is
    // (1.10100 - 1.10000) x 100 x 10000 = 1000 dollars, and 1000 x 150.0050 = 150005 yen.
    EXPECT_EQ(GetRssText(row.conversionPrice), "150.0050");
    EXPECT_EQ(GetRssText(row.valuation), "150005");
    // A mid price with fewer decimals (the bid alone) is read at the same scale.
    price("USD/JPY", "150.010", "0");
    row = MakeRssPositionRow(cross, prices);
    EXPECT_EQ(GetRssText(row.valuation), "150010");

    kxtest::TempDir folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    auto areas = RssSharedAreas::Create();
    ASSERT_NE(areas->reply(), nullptr);
    RssReplyArea reply(*areas->reply());
    EXPECT_EQ(WriteRssPositionList(reply, {&yen, nullptr, &cross}, prices), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(areas->reply()->data()), 4), "0002");
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
