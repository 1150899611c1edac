// The rate panel's arithmetic without windows: spread, position P/L, open-contract paging,
// netting rules and the cutting of split orders.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "QuickOrderMath.h"
#include "QuickSplitOrder.h"

namespace {

TEST(QuickOrderMath, PricesAreScaledWithTheirFractionPadded) {
    struct Case {
        const char* text;
        int32_t decimals;
        int64_t scaled;
    };
    // A fraction shorter than the pair's decimals is padded, never read as written.
    const Case cases[] = {
        {"150.123", 3, 150123},
        {"150.1", 3, 150100},
        {"150", 3, 150000},
        {"1.08765", 5, 108765},
        {"1.1", 5, 110000},
        {"1,234.5", 2, 123450},
        {"", 3, 0},
        {"-", 3, 0},
        {"110.12345", 4, 1101234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.scaled, QuickPriceToScaled(c.text, c.decimals));
    }
    EXPECT_FALSE(QuickPriceIsSet("-"));
    EXPECT_FALSE(QuickPriceIsSet("0.000"));
    EXPECT_TRUE(QuickPriceIsSet("0.001"));
}

TEST(QuickOrderMath, SpreadIsTheDifferenceInTheLastDecimal) {
    tagMASTER_INFO yen;
    yen.priceDecimals = 3;
    tagMASTER_INFO euro;
    euro.priceDecimals = 5;
    EXPECT_EQ("3", QuickSpreadText(&yen, "150.120", "150.123"));
    // "150.12" is 150.120, not 15012: the short fraction is padded before scaling.
    EXPECT_EQ("3", QuickSpreadText(&yen, "150.12", "150.123"));
    EXPECT_EQ("12", QuickSpreadText(&euro, "1.08753", "1.08765"));
    EXPECT_EQ("-", QuickSpreadText(&yen, "-", "150.123"));
    EXPECT_EQ("-", QuickSpreadText(&yen, "150.120", ""));
    EXPECT_EQ("-", QuickSpreadText(nullptr, "150.120", "150.123"));
}

TEST(QuickOrderMath, PositionProfitAndLoss) {
    // 2 lots bought at 110.123, bid 110.150, 3 decimals, unit 10000: 27 x 2 x 10000 / 1000.
    EXPECT_EQ(540, QuickPositionPl(110150, 110123, 2, 10000, 3, true));
    // 1 lot sold at 110.300, ask 110.200.
    EXPECT_EQ(1000, QuickPositionPl(110200, 110300, 1, 10000, 3, false));
    // EUR/USD bought at 1.10000, bid 1.10050: 5 dollars.
    EXPECT_EQ(5, QuickPositionPl(110050, 110000, 1, 10000, 5, true));
    // A loss, and truncation toward zero (-0.5 dollars is 0).
    EXPECT_EQ(-5, QuickPositionPl(109950, 110000, 1, 10000, 5, true));
    EXPECT_EQ(0, QuickPositionPl(109995, 110000, 1, 10000, 5, true));
    // A huge position saturates instead of wrapping round.
    EXPECT_EQ(INT64_MAX, QuickPositionPl(INT64_MAX / 2, 0, 99999, int64_t{1} << 40, 0, true));
}

TEST(QuickOrderMath, NettingConfirmationRules) {
    struct Case {
        std::size_t buys, sells;
        int32_t buyTotal, sellTotal;
        bool forced;
    };
    const Case cases[] = {
        {1, 1, 3, 5, false}, {1, 1, 4, 4, false}, {1, 2, 10, 8, false},
        {1, 2, 3, 8, true},  {2, 2, 5, 5, true},  {2, 1, 4, 10, false},
        {2, 1, 10, 4, true}, {1, 1, 0, 5, true},  {1, 1, 5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buys << " buys " << c.buyTotal << ", " << c.sells
                                        << " sells " << c.sellTotal);
        EXPECT_EQ(c.forced, NettingNeedsConfirmation(c.buys, c.sells, c.buyTotal, c.sellTotal));
    }
}

struct Units {
    CPositionNetting::UnitList buys, sells;
    void Add(bool buy, int32_t closable) {
        auto unit = std::make_unique<CPositionNettingUnit>();
        unit->possibleOrderAmount = closable;
        (buy ? buys : sells).push_back(std::move(unit));
    }
};

TEST(QuickOrderMath, DirectNettingNeverSendsAnEmptyQuantity) {
    {
        Units u;  // one buy of 3 against one sell of 5: the buy is closed for 3
        u.Add(true, 3);
        u.Add(false, 5);
        EXPECT_EQ(3, FillDirectNettingQuantities(u.buys, u.sells));
        EXPECT_EQ("3", u.buys[0]->unitText);
        EXPECT_EQ("", u.sells[0]->unitText);
    }
    {
        Units u;  // 4 against 4: the buy stays open
        u.Add(true, 4);
        u.Add(false, 4);
        EXPECT_EQ(4, FillDirectNettingQuantities(u.buys, u.sells));
        EXPECT_EQ("4", u.sells[0]->unitText);
    }
    {
        Units u;  // one buy of 10 against sells of 4 and 4
        u.Add(true, 10);
        u.Add(false, 4);
        u.Add(false, 4);
        EXPECT_EQ(8, FillDirectNettingQuantities(u.buys, u.sells));
        EXPECT_EQ("4", u.sells[0]->unitText);
        EXPECT_EQ("4", u.sells[1]->unitText);
    }
    {
        Units u;  // buys of 2 and 3 against one sell of 10: the sell stays open
        u.Add(true, 2);
        u.Add(true, 3);
        u.Add(false, 10);
        EXPECT_EQ(5, FillDirectNettingQuantities(u.buys, u.sells));
        EXPECT_EQ("2", u.buys[0]->unitText);
        EXPECT_EQ("3", u.buys[1]->unitText);
    }
}

TEST(QuickSplitOrder, NewOrdersAreCutAtTheMaximum) {
    EXPECT_EQ((std::vector<int32_t>{100, 100, 50}), SplitNewOrderQuantities(250, 100));
    EXPECT_EQ((std::vector<int32_t>{100, 100}), SplitNewOrderQuantities(200, 100));
    EXPECT_TRUE(SplitNewOrderQuantities(0, 100).empty());
    EXPECT_TRUE(SplitNewOrderQuantities(10, 0).empty());
}

TEST(QuickSplitOrder, CloseConditionsArePackedAndCut) {
    // 250 lots of positions of 80 each with a maximum of 100:
    // {80 of A, 20 of B}, {60 of B, 40 of C}, {40 of C, 10 of D}.
    CloseConditionList owned;
    const int32_t quantities[] = {80, 80, 80, 10};
    for (int32_t i = 0; i < 4; ++i) {
        owned.push_back(std::make_unique<CCloseCondition>());
        owned.back()->contractId = std::string(1, static_cast<char>('A' + i));
        owned.back()->version = "7";
        owned.back()->closeQty = quantities[i];
    }
    const std::vector<SplitPart> parts = SplitCloseConditions(owned, 100);
    ASSERT_EQ(3u, parts.size());
    const auto describe = [](const SplitPart& part) {
        std::string text;
        for (const CCloseCondition& c : part.closeList)
            text += c.contractId + std::to_string(c.closeQty) + " ";
        return text + "= " + std::to_string(part.quantity);
    };
    EXPECT_EQ("A80 B20 = 100", describe(parts[0]));
    EXPECT_EQ("B60 C40 = 100", describe(parts[1]));
    EXPECT_EQ("C40 D10 = 50", describe(parts[2]));
    EXPECT_EQ("7", parts[1].closeList[0].version);
}

TEST(QuickSplitOrder, AnswersAreMatchedByIndexAndEpoch) {
    QuickSplitBook book;
    CLinkRegisterOrderInfo order;
    order.ClearAll();
    order.currencyPair = "USD/JPY";
    for (int32_t i = 0; i < 3; ++i) {
        CLinkRegisterOrderInfo part;
        BuildPartOrder(order, 100, nullptr, part);  // equal quantities: only the index tells
        book.AddPart(part);
    }
    const SplitPartKey second = book.KeyOf(1);
    const SplitPartKey stale = book.KeyOf(2);
    ASSERT_NE(nullptr, book.OpenPartOf(second));
    QuickSplitBook::Answer(*book.OpenPartOf(second), "ORD-2", SplitPartResult::Refused);
    EXPECT_EQ(nullptr, book.OpenPartOf(second));  // answered once only
    EXPECT_EQ("", book.Parts()[0]->spareText3);
    EXPECT_EQ("失敗", book.Parts()[1]->spareText3);
    EXPECT_EQ("ORD-2", book.Parts()[1]->cOrderId);
    EXPECT_FALSE(book.AllAnswered());
    EXPECT_EQ(nullptr, book.OpenPartOf(SplitPartKey{}));  // a key of no split order

    // A new split order: answers to the old one land nowhere.
    book.Reset();
    CLinkRegisterOrderInfo part;
    BuildPartOrder(order, 100, nullptr, part);
    book.AddPart(part);
    book.AddPart(part);
    book.AddPart(part);
    EXPECT_EQ(nullptr, book.OpenPartOf(stale));
    // Each result in both result texts; a part without a reply is unknown, not failed.
    const std::pair<SplitPartResult, const char*> results[] = {
        {SplitPartResult::Accepted, "成功"},
        {SplitPartResult::Unknown, "不明"},
        {SplitPartResult::Refused, "失敗"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        QuickSplitBook::Answer(*book.OpenPartOf(book.KeyOf(i)), "", results[i].first);
        EXPECT_EQ(results[i].second, book.Parts()[i]->spareText3) << i;
        EXPECT_EQ(results[i].second, book.Parts()[i]->spareText4) << i;
    }
    EXPECT_TRUE(book.AllAnswered());
    EXPECT_EQ("100", book.Parts()[2]->orderAmount);
}

}  // namespace
