// Live valuation of the kept positions and the margin record, and the refresh flags of the
// list notices.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "KXBizManager/addin/AddinDispatchRows.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/ListQueries.h"
#include "RSSZentiq/core/ListRefresh.h"
#include "RSSZentiq/core/MarginValuation.h"

namespace margin_valuation_test {

using namespace rss;

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The master data as the program's product rows give it.
void AddProduct(CMasterManager& master, const std::string& pair, int32_t decimals,
                const std::string& unit) {
    tagMASTER_INFO product;
    product.currencyPair = pair;
    product.productName = pair;
    product.priceDecimals = decimals;
    product.tradeRuleTradeUnit = unit;
    master.StoreMasterRow(MakeRssMasterRow(product));
}

// A kept position row: the quote currency already made its yen pair, as the channel keeps it.
_tag_PositionInfo Position(const std::string& pair, const std::string& side,
                           const std::string& lots, const std::string& price,
                           const std::string& conversion = {}) {
    _tag_PositionInfo row{};
    Put(row.contractId, pair + side + price);
    Put(row.currencyPair, pair);
    Put(row.buySellType, side);
    Put(row.noSettledAmount, lots);
    Put(row.possibleOrderAmount, lots);
    Put(row.executionPrice, price);
    Put(row.quoteCurrency, conversion);
    return row;
}

PriceEntry& AddPriceEntryFor(PriceEntries& prices, const std::string& symbol) {
    auto& entry = prices[symbol];
    entry = std::make_unique<PriceEntry>();
    Put(entry->record.currencyPair, symbol);
    return *entry;
}

std::string Valuation(const _tag_PositionInfo& row) {
    return std::string(FieldText(row.valuation));
}

TEST(MarginValuation, ScaleRoundRoundsHalfAwayFromZero) {
    EXPECT_EQ(ScaleRound(3, 5, 2), 8);
    EXPECT_EQ(ScaleRound(-3, 5, 2), -8);
    EXPECT_EQ(ScaleRound(0, 5, 2), 0);
    EXPECT_EQ(ScaleRound(INT64_MAX, 3, 1), INT64_MAX);  // held, not wrapped
}

TEST(MarginValuation, IntegerTextsReadAsTheCLibraryReadsThem) {
    // Quantities, units and valuations are read without a copy; the value must stay strtoll's.
    const std::string texts[] = {"",
                                 "0",
                                 "42",
                                 "-42",
                                 "+7",
                                 "  \t\n12",
                                 "12abc",
                                 "1.5",
                                 "-",
                                 "+-3",
                                 " - 3",
                                 "0012",
                                 "9223372036854775807",
                                 "9223372036854775808",
                                 "-9223372036854775808",
                                 "-9223372036854775809",
                                 "123456789012345678901234567890",
                                 "-123456789012345678901234567890x",
                                 std::string{'1', '2', '\0', '3', '4'},
                                 std::string{'\x8f', '1', '2'}};
    for (const std::string& text : texts) {
        EXPECT_EQ(TextToInt64(text), std::strtoll(text.c_str(), nullptr, 10)) << text;
    }
}

TEST(MarginValuation, PositionsOfThePairAsATable) {
    CMasterManager master;
    AddProduct(master, "USD/JPY", 2, "10000");  // d = 3, scale 1000
    AddProduct(master, "ZAR/JPY", 3, "1000000000");
    const PriceEntries prices;
    struct Case {
        const char* pair;
        const char* side;
        const char* lots;
        const char* executed;
        const char* mid;
        const char* valuation;  // empty: the row is left unchanged
    } cases[] = {
        {"USD/JPY", "3", "2", "110.25", "110.305", "1100"},
        {"USD/JPY", "1", "2", "110.25", "110.305", "-1100"},
        // "110.2" is 110.200: (110.305 - 110.200) x 2 x 10000 = 2100
        {"USD/JPY", "3", "2", "110.2", "110.305", "2100"},
        // a mid price as written with fewer digits: 110.3 is 110.300
        {"USD/JPY", "3", "2", "110.25", "110.3", "1000"},
        {"USD/JPY", "3", "2", "110.25", "0", ""},        // zero mid: nothing
        {"USD/JPY", "5", "2", "110.25", "110.305", ""},  // unknown side: unchanged
        // a huge position far from its price: held at the largest value instead of wrapping
        {"ZAR/JPY", "3", "2000000000", "0.001", "9999.999", "9223372036854775807"},
        {"ZAR/JPY", "1", "2000000000", "0.001", "9999.999", "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        std::vector<_tag_PositionInfo> rows = {Position(c.pair, c.side, c.lots, c.executed)};
        ValuePositions(rows, master, prices, c.pair, c.mid);
        EXPECT_EQ(Valuation(rows[0]), c.valuation) << c.side << " " << c.executed << " " << c.mid;
    }
}

// The list's index keeps each row's execution price between notices: valued through one index
// notice after notice, and after the pair's decimals change, every row holds what a valuation
// from the rows alone gives.
TEST(MarginValuation, AKeptIndexValuesAsTheRowsAloneDo) {
    CMasterManager master;
    AddProduct(master, "USD/JPY", 2, "10000");
    const PriceEntries prices;
    std::vector<_tag_PositionInfo> kept = {Position("USD/JPY", "3", "2", "110.2549"),
                                           Position("USD/JPY", "1", "5", "109.0001"),
                                           Position("USD/JPY", "3", "1", "111")};
    PositionIndex index;
    index.Rebuild(kept);
    const char* const mids[] = {"110.305", "110.3", "109.9995", "111.0004"};
    for (const int32_t decimals : {2, 3, 2}) {
        AddProduct(master, "USD/JPY", decimals, "10000");
        for (const char* mid : mids) {
            std::vector<_tag_PositionInfo> fresh = kept;
            ValuePositions(kept, index, master, prices, "USD/JPY", mid);
            ValuePositions(fresh, master, prices, "USD/JPY", mid);
            for (std::size_t i = 0; i < kept.size(); ++i)
                EXPECT_EQ(Valuation(fresh[i]), Valuation(kept[i]))
                    << "decimals " << decimals << ", mid " << mid << ", row " << i;
        }
    }
}

TEST(MarginValuation, PairsQuotedInAnotherCurrencyConvertAtTheirYenPair) {
    CMasterManager master;
    AddProduct(master, "EUR/USD", 4, "10000");  // d = 5
    AddProduct(master, "USD/JPY", 2, "1000");   // another trade unit than EUR/USD
    PriceEntries prices;
    std::vector<_tag_PositionInfo> rows = {
        Position("EUR/USD", "3", "1", "1.0800", "USD/JPY"),
        Position("USD/JPY", "3", "1", "150.00"),
    };
    // Own pair first: 0.00050 x 1 x 10000 = 5 dollars (no rate yet: the base value).
    ValuePositions(rows, master, prices, "EUR/USD", "1.08050");
    EXPECT_EQ(BaseValuation(rows[0]), 5);
    EXPECT_EQ(Valuation(rows[0]), "5");
    // The yen pair's price converts it (5 x 150.5) and values the USD/JPY position itself.
    ValuePositions(rows, master, prices, "USD/JPY", "150.5");
    EXPECT_EQ(std::string(FieldText(rows[0].conversionPrice)), "150.5");
    EXPECT_EQ(Valuation(rows[0]), "753");  // 752.5 rounded away from zero
    EXPECT_EQ(Valuation(rows[1]), "500");  // 0.5 x 1 x 1000
    // The same rate again changes nothing; a new own price converts at the kept rate.
    ValuePositions(rows, master, prices, "USD/JPY", "150.500");
    EXPECT_EQ(Valuation(rows[0]), "753");
    ValuePositions(rows, master, prices, "EUR/USD", "1.08100");
    EXPECT_EQ(Valuation(rows[0]), "1505");  // 10 dollars x 150.5

    // A rate that arrives before the own pair was valued: the own pair is valued from its kept
    // mid price with its own trade unit and decimals, then converted.
    std::vector<_tag_PositionInfo> fresh = {Position("EUR/USD", "3", "1", "1.0800", "USD/JPY")};
    Put(AddPriceEntryFor(prices, "EUR/USD").record.midPrice, "1.08050");
    ValuePositions(fresh, master, prices, "USD/JPY", "150.000");
    EXPECT_EQ(BaseValuation(fresh[0]), 5);
    EXPECT_EQ(Valuation(fresh[0]), "750");
}

// A kind-26 reply area as the program lays it out: head, record, codes, value texts.
std::vector<unsigned char> MarginReply(
    const std::vector<std::pair<std::string, std::string>>& products, uint32_t count,
    std::size_t areaSize = 0) {
    std::vector<unsigned char> area(
        std::max<std::size_t>(areaSize, KX_RSS_MARGIN_LISTS_OFFSET + products.size() * 28));
    std::memcpy(area.data(), "OK", 3);
    RssMarginRecord record{};
    Put(record.effectiveMargin, "1000000");
    Put(record.unsettledPL, "-20000");
    record.productCount = count;
    std::memcpy(area.data() + KX_RSS_REPLY_DATA_OFFSET, &record, sizeof record);
    for (std::size_t i = 0; i < products.size(); ++i) {
        std::memcpy(area.data() + KX_RSS_MARGIN_LISTS_OFFSET + i * 7, products[i].first.c_str(),
                    products[i].first.size());
        std::memcpy(area.data() + KX_RSS_MARGIN_LISTS_OFFSET + products.size() * 7 + i * 21,
                    products[i].second.c_str(), products[i].second.size());
    }
    return area;
}

TEST(MarginValuation, MarginReplyCountMustFitTheArea) {
    MarginBook book;
    ASSERT_TRUE(ReadMarginReply(
        MarginReply({{"USD/JPY", "-15000"}, {"", "9"}, {"EUR/USD", "-5000"}}, 3), book));
    EXPECT_EQ(book.Field(1), "1000000");
    EXPECT_EQ(book.productCodes.size(), 3u);
    ASSERT_EQ(book.byProduct.size(), 2u);  // the empty code is not an element
    EXPECT_EQ(book.byProduct[1], (std::pair<std::string, std::string>{"EUR/USD", "-5000"}));
    EXPECT_EQ(book.ProductTotal(), -20000);

    // A count the area cannot hold (n x 28 bytes behind 4485), or past 9999: nothing is read and
    // the book keeps what it had.
    EXPECT_FALSE(ReadMarginReply(MarginReply({{"USD/JPY", "1"}}, 2), book));
    EXPECT_FALSE(ReadMarginReply(MarginReply({}, 10000, KX_RSS_AREA_SIZE), book));
    EXPECT_FALSE(ReadMarginReply(MarginReply({}, 0xFFFFFFFFu, KX_RSS_AREA_SIZE), book));
    EXPECT_EQ(book.byProduct.size(), 2u);

    // n = 0 empties the elements.
    ASSERT_TRUE(ReadMarginReply(MarginReply({}, 0), book));
    EXPECT_TRUE(book.byProduct.empty());
}

TEST(MarginValuation, ProductTotalsAndTheMarginFields) {
    MarginBook book;
    ASSERT_TRUE(ReadMarginReply(
        MarginReply({{"USD/JPY", "0"}, {"EUR/USD", "0"}, {"EUR/JPY", "0"}}, 3), book));
    std::vector<_tag_PositionInfo> rows = {Position("USD/JPY", "3", "1", "150.00"),
                                           Position("usd/jpy", "1", "1", "150.00"),
                                           Position("EUR/USD", "3", "1", "1.0800", "USD/JPY"),
                                           Position("EUR/JPY", "3", "1", "160.00")};
    Put(rows[0].valuation, "1000");
    Put(rows[1].valuation, "-300");
    Put(rows[2].valuation, "753");
    Put(rows[3].valuation, "42");
    // A yen pair sums its own positions and those quoted in its first currency again.
    UpdateMarginProductTotal(book, rows, "USD/JPY");
    EXPECT_EQ(book.byProduct[0].second, "700");
    EXPECT_EQ(book.byProduct[1].second, "753");
    EXPECT_EQ(book.byProduct[2].second, "0");

    // The fields after the unsettled profit moved by 100.
    const char* fields[17] = {"", "1000000", "1200000", "800000", "0",     "0", "10000", "0", "50",
                              "", "500000",  "100000",  "-20000", "-5000", "0", "0",     "0"};
    for (std::size_t i = 0; i < 17; ++i) {
        book.SetField(i, fields[i]);
    }
    AdjustMarginRecord(book, 100);
    const std::vector<std::pair<std::size_t, std::string>> expected = {
        {0, "200.02"},                                 // trunc(1000100 / 500000 x 10000) / 100
        {1, "1000100"}, {3, "800100"}, {9, "250000"},  // 50 % of 500000
        {12, "-19900"}, {5, "565100"},  // min(1190000, 1200000 - 500000 - 100000 - 10000 - 24900)
    };
    for (const auto& [field, text] : expected) {
        EXPECT_EQ(book.Field(field), text) << field;
    }
    // The loss-cut line is the program's amount for the rate as the channel writes it ("%.2f" of
    // the percent): with its fraction, and never read a hair low (29 / 100 x 3000 in doubles is
    // 869.999...).
    for (const auto& [rate, required, line] :
         std::vector<std::tuple<const char*, const char*, const char*>>{
             {"25.50", "1234567", "314814"}, {"29.00", "3000", "870"}, {"-", "500000", "0"}}) {
        book.SetField(8, rate);
        book.SetField(10, required);
        AdjustMarginRecord(book, 0);
        EXPECT_EQ(book.Field(9), line) << rate << " of " << required;
    }
    // The ratio's two decimals are printf's "%.2f" of the truncated ratio, for any sizes.
    for (const auto& [assets, required] : std::vector<std::pair<int64_t, int64_t>>{
             {1, 3}, {-5, 7}, {2, 3}, {123456789, 1000}, {INT64_MAX, 1}, {-7, 40000}}) {
        book.SetField(1, std::to_string(assets));
        book.SetField(10, std::to_string(required));
        AdjustMarginRecord(book, 0);
        char printed[64];
        std::snprintf(
            printed, sizeof printed, "%.2f",
            std::trunc(static_cast<double>(assets) / static_cast<double>(required) * 10000.0) /
                100.0);
        EXPECT_EQ(book.Field(0), std::string(printed).substr(0, 20)) << assets << "/" << required;
    }
    book.SetField(10, "0");
    AdjustMarginRecord(book, 0);
    EXPECT_EQ(book.Field(0), "");

    // Reconciling: only a valid record, and only when the sum differs from field 12.
    EXPECT_FALSE(ReconcileMarginRecord(book));
    book.record.reserved[MarginBook::kValidByte] = 1;
    ASSERT_TRUE(ReconcileMarginRecord(book));  // 700 + 753 + 0 against -19900
    EXPECT_EQ(book.Field(12), "1453");
    EXPECT_FALSE(ReconcileMarginRecord(book));
}

TEST(ListRefresh, NoticesDuringAnotherRefreshAreReplayedOnce) {
    std::vector<std::string> log;
    ListRefresh* self = nullptr;
    // Notices the program sends while the add-in rewrites a table (nested in its host calls).
    std::vector<CachedList> nested;
    ListRefresh refresh({
        [&](CachedList list) { log.push_back("ask " + std::to_string(int64_t(list))); },
        [&](CachedList list) {
            log.push_back("rewrite " + std::to_string(int64_t(list)));
            for (const CachedList notice : std::exchange(nested, {})) {
                self->OnListChanged(notice);
            }
        },
        [&](CachedList list) { log.push_back("replay " + std::to_string(int64_t(list))); },
    });
    self = &refresh;

    // Orders changed (twice) while positions are rewritten: one replay of the orders.
    nested = {CachedList::Orders, CachedList::Orders};
    refresh.OnListChanged(CachedList::Positions);
    EXPECT_EQ(log, (std::vector<std::string>{"ask 1", "rewrite 1", "replay 0"}));
    EXPECT_FALSE(refresh.Pending(CachedList::Orders));
    EXPECT_FALSE(refresh.Busy(CachedList::Positions));

    // Two positions notices and a relay notice during an orders refresh: the relay orders are
    // replayed first; the positions stay remembered for the end of that refresh.
    log.clear();
    nested = {CachedList::Positions, CachedList::Positions, CachedList::RelayOrders};
    refresh.OnListChanged(CachedList::Orders);
    EXPECT_EQ(log, (std::vector<std::string>{"ask 0", "rewrite 0", "replay 3"}));
    EXPECT_TRUE(refresh.Pending(CachedList::Positions));
    log.clear();
    refresh.OnListChanged(CachedList::RelayOrders);  // the replayed notice arrives
    EXPECT_EQ(log, (std::vector<std::string>{"ask 3", "rewrite 3", "replay 1"}));
    log.clear();
    refresh.OnListChanged(CachedList::Positions);
    EXPECT_EQ(log, (std::vector<std::string>{"ask 1", "rewrite 1"}));
}

}  // namespace margin_valuation_test
