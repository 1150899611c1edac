#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BrokerStandIn.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"

namespace {

std::vector<unsigned char> Area(const std::string& count, std::size_t rowBytes = 0,
                                unsigned char fill = 0) {
    std::vector<unsigned char> bytes(count.begin(), count.end());
    bytes.resize(bytes.size() + rowBytes, fill);
    return bytes;
}

// A program (or any process of the user) that writes nonsense into the reply area: counts that
// are no count or run past the area, rows without a single terminator, decimals no product has.
// Nothing is read past the area or a field, the kept rows stay as they were when the count is
// bad, and a product with such decimals counts as unknown. (Counts were read unchecked: "9999"
// relay orders read 3.5 MB from a 2 MiB area, "12ab" read 12 rows.)
TEST(HostileReply, NothingIsReadPastTheAreaOrAField) {
    rsstest::ChannelTestProcess process;
    ASSERT_NE(process.channel(), nullptr) << process.error();
    rsstest::BrokerStandIn broker(*process.channel(), "/");
    broker.AddOrder("ORD1", "USD/JPY");
    broker.AddPosition("C1", "USD/JPY", "3", 2);
    broker.relays.push_back(std::make_unique<CRelayOrderInfo>());
    rss::CMasterManager master;
    rss::CCommWnd window(*process.channel(), master);
    ASSERT_TRUE(window.OpenChannel().ok());
    const auto send = [&](uint32_t kind) {
        rss::CCommWnd::Request request;
        request.kind = kind;
        const auto sent = window.SendRequest(request);
        EXPECT_TRUE(sent.ok());
    };
    for (const uint32_t kind : {RSS_REQ_WORKING_ORDERS, RSS_REQ_POSITIONS, RSS_REQ_RELAY_ORDERS}) {
        send(kind);
    }
    ASSERT_EQ(window.Orders().size(), 1u);
    ASSERT_EQ(window.Positions().size(), 1u);
    ASSERT_EQ(window.RelayOrders().size(), 1u);

    // Bad counts read no row and keep what was there.
    struct BadCount {
        uint32_t kind;
        std::string count;
    };
    for (const BadCount& c :
         {BadCount{RSS_REQ_RELAY_ORDERS, "9999"}, BadCount{RSS_REQ_WORKING_ORDERS, "12ab"},
          BadCount{RSS_REQ_POSITIONS, "-001"}, BadCount{RSS_REQ_WORKING_ORDERS, "9999"},
          BadCount{RSS_REQ_PRODUCT_MASTER, "0x10"},
          BadCount{RSS_REQ_WORKING_ORDERS, std::string(" 2\0\0", 4)}}) {
        SCOPED_TRACE(std::to_string(c.kind) + " count " + c.count);
        broker.crafted = Area(c.count, 300 * 12, 'Z');
        send(c.kind);
        EXPECT_EQ(window.Orders().size(), 1u);
        EXPECT_EQ(window.Positions().size(), 1u);
        EXPECT_EQ(window.RelayOrders().size(), 1u);
        EXPECT_TRUE(master.GetAllCurrencyInfo().empty());
        EXPECT_TRUE(window.Pending().empty());
    }

    // Rows without a terminator: every text is read within its field.
    broker.crafted = Area("0001", sizeof(_tag_PositionInfo), 'X');
    send(RSS_REQ_POSITIONS);
    ASSERT_EQ(window.Positions().size(), 1u);
    EXPECT_EQ(GetRssText(window.Positions()[0].quoteCurrency), "XXXXXXX") << "cut to its field";
    ASSERT_EQ(window.PositionSums().size(), 1u);
    EXPECT_EQ(std::string(window.PositionSums()[0].symbol), "XXXXXXX");
    EXPECT_EQ(window.PositionSums()[0].otherTotal, 0);

    broker.crafted = Area("", sizeof(RssAccountRecord), 'A');
    send(RSS_REQ_ACCOUNT);
    EXPECT_EQ(window.LoginId(), std::string(sizeof(RssAccountRecord::loginId), 'A'));

    // A product whose decimals are no product's is kept but counts as unknown.
    std::vector<unsigned char> product = Area("0001", sizeof(tagRSS_MASTER_INFO), 'Y');
    const int32_t decimals = 99;
    std::memcpy(product.data() + 4 + offsetof(tagRSS_MASTER_INFO, priceDecimals), &decimals,
                sizeof decimals);
    broker.crafted = product;
    send(RSS_REQ_PRODUCT_MASTER);
    ASSERT_EQ(master.GetAllCurrencyInfo().size(), 1u);
    const std::string symbol = rss::SymbolOf(*master.GetAllCurrencyInfo()[0]);
    EXPECT_EQ(symbol, "YYYYYYYY");
    EXPECT_EQ(master.GetCurrencyInfo(symbol), nullptr);
    EXPECT_EQ(master.GetPriceFormat(symbol), "");
}

}  // namespace
