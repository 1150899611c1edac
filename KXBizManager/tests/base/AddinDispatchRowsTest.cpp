/*
 * Checks the account record, the master list and the reply routing that the add-in dispatch code
 * provides. Records are read back as raw bytes at literal offsets, so a moved or resized field
 * fails even if the struct and its writer still agree. The master list test goes through real
 * shared areas created under a temporary runtime folder, while the other tests need no shared
 * state.
 */
#include "KXBizManager/AddinDispatchRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kxtest/TempDir.h"

namespace {

TEST(AddinDispatchRows, AccountRecordFieldsAtTheirOffsetsCutToTheirWidth) {
    CAccountInfo account;
    // Ten characters too many for the 61-byte field: 60 are kept and byte 60 holds the NUL.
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
    // The offsets chain with the widths: 82 + 11 = 93, 93 + 61 = 154 and 154 + 2 = 156.
    EXPECT_EQ(GetRssText(bytes + 82, 11), "C123");
    EXPECT_EQ(GetRssText(bytes + 93, 61), "山田太郎");
    // Two bytes wide, so "1x" keeps only its first character and the NUL.
    EXPECT_EQ(std::string(bytes + 154, 2), std::string("1\0", 2));
    EXPECT_EQ(GetRssText(bytes + 156, 11), "G1");
    EXPECT_EQ(GetRssText(bytes + 189, 19), "42");
}

TEST(AddinDispatchRows, MasterListCountsTheRowsWritten) {
    kxtest::TempDir folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    // Must come after XDG_RUNTIME_DIR is set, so the areas are created under the temporary folder.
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
    // The null entry is skipped without leaving a gap: three entries give a count of 2, and
    // EUR/JPY becomes the second row.
    const MasterInfoList products = {&usd, nullptr, &eur};
    EXPECT_EQ(WriteRssMasterList(reply, 0, products), 2u);
    const char* bytes = reinterpret_cast<const char*>(areas->reply()->data());
    // The count is four ASCII digits with no NUL, and the rows start right behind it at byte 4.
    EXPECT_EQ(std::string(bytes, 4), "0002");
    tagRSS_MASTER_INFO row;
    std::memcpy(&row, bytes + 4 + sizeof row, sizeof row);
    EXPECT_EQ(GetRssText(row.currencyPair), "EUR/JPY");
    EXPECT_EQ(GetRssText(row.productId), "SPOT_USD/JPY");
    EXPECT_EQ(GetRssText(row.canProductTradeType), "1");
    EXPECT_EQ(GetRssText(row.showFlag), "02");
    EXPECT_EQ(row.priceDecimals, 3);
    ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(AddinDispatchRows, RepliesAreRoutedByPathAndUnknownPathsAreAnswered) {
    EXPECT_EQ(RouteRssReply("util/GetCurrentFrontDate"), RssReplyRoute::Ignore);
    EXPECT_EQ(RouteRssReply("order/neworder/NewOrderIfdOco"), RssReplyRoute::NewOrder);
    EXPECT_EQ(RouteRssReply("order/close/CloseOrderOco"), RssReplyRoute::NewOrder);
    EXPECT_EQ(RouteRssReply("order/cancel/CancelOrder"), RssReplyRoute::Head);
    EXPECT_EQ(RouteRssReply("reference/GetOrderList"), RssReplyRoute::OrderHistory);
    // A trailing slash is enough to miss the route, so a known path is not matched as a prefix.
    EXPECT_EQ(RouteRssReply("reference/GetOrderList/"), RssReplyRoute::Unknown);
    EXPECT_EQ(RouteRssReply(""), RssReplyRoute::Unknown);
}

}  // namespace
