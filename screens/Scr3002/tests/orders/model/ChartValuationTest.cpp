// The chart's position values kept current from live prices.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "KXBizManager/master/MasterInfo.h"
#include "Scr3002/orders/ChartValuation.h"

namespace {

using scr3002::ChartValuation;

tagMASTER_INFO Master(int32_t decimals, int32_t unit) {
    tagMASTER_INFO m;
    m.priceDecimals = decimals;
    m.tradeUnitValue = unit;
    return m;
}

CChartContractInfo& AddPosition(CPositionArray& marks, const char* side, int32_t lots,
                                const char* price) {
    auto item = std::make_unique<CPositionInfo>();
    item->m_nKind = CPositionInfo::kPosition;
    auto record = std::make_unique<CChartContractInfo>();
    record->m_strBuySell = side;
    record->m_nQuantity = lots;
    record->m_strExecPriceText = price;
    record->m_llHyokaSoneki = -1;
    CChartContractInfo& ref = *record;
    item->m_arrContractInfo.push_back(std::move(record));
    marks.items.push_back(std::move(item));
    return ref;
}

TEST(ChartValuation, YenPairValuesBuysAtBidAndSellsAtAsk) {
    const tagMASTER_INFO usdJpy = Master(3, 10000);
    CPositionArray marks;
    CChartContractInfo& buy = AddPosition(marks, "3", 3, "150.100");
    CChartContractInfo& sell = AddPosition(marks, "1", 2, "150.1");  // short fraction, padded
    ChartValuation v;
    v.SetValuationPair("USD/JPY");

    EXPECT_EQ(v.Apply(marks, "USD/JPY", "150.250", "150.260", "150.255", &usdJpy, nullptr), 2);
    EXPECT_EQ(buy.m_llHyokaSoneki, 4500);
    EXPECT_EQ(sell.m_llHyokaSoneki, -3200);  // (150100 - 150260) x 2 x 10000 / 1000

    // A bid-only price leaves the sell as it was.
    EXPECT_EQ(v.Apply(marks, "USD/JPY", "150.300", "0", "0", &usdJpy, nullptr), 1);
    EXPECT_EQ(buy.m_llHyokaSoneki, 6000);
    EXPECT_EQ(sell.m_llHyokaSoneki, -3200);

    // Another pair or no master record changes nothing.
    EXPECT_EQ(v.Apply(marks, "EUR/JPY", "160.000", "160.010", "160.005", &usdJpy, nullptr), 0);
    EXPECT_EQ(v.Apply(marks, "USD/JPY", "151.000", "151.010", "151.005", nullptr, nullptr), 0);
    EXPECT_EQ(buy.m_llHyokaSoneki, 6000);
}

// The difference is held in 64 bits: 2,000 lots over a 50-yen move overflows 32 bits.
TEST(ChartValuation, LargeDifferencesDoNotWrap) {
    const tagMASTER_INFO usdJpy = Master(3, 10000);
    CPositionArray marks;
    CChartContractInfo& buy = AddPosition(marks, "3", 2000, "100.000");
    ChartValuation v;
    v.SetValuationPair("USD/JPY");
    v.Apply(marks, "USD/JPY", "150.000", "150.010", "150.005", &usdJpy, nullptr);
    EXPECT_EQ(buy.m_llHyokaSoneki, int64_t{50} * 2000 * 10000);
}

// Values across units that are and are not whole price steps, signs, and products past 64 bits
// (which saturate), against the formula worked in 128 bits here.
TEST(ChartValuation, ValuesMatchTheFormulaAcrossUnitsAndRanges) {
    struct Case {
        int32_t decimals, unit;
        const char* side;
        int32_t lots;
        const char* execution;
        const char* bid;
        const char* ask;
        int64_t bidSteps, askSteps, executionSteps;
    };
    const Case cases[] = {
        {3, 10000, "3", 7, "149.999", "150.123", "150.126", 150123, 150126, 149999},
        {3, 10000, "1", 7, "149.999", "150.123", "150.126", 150123, 150126, 149999},
        {5, 10000, "3", 3, "1.08567", "1.08501", "1.08512", 108501, 108512, 108567},
        {5, 1000, "1", 9, "1.08567", "1.08001", "1.08012", 108001, 108012, 108567},
        {0, 1, "3", 5, "150", "149", "151", 149, 151, 150},
        {2, 1000, "3", 1000000, "0.01", "90000000000000.00", "90000000000000.01", 9000000000000000,
         9000000000000001, 1},
        {2, 1000, "1", 1000000, "90000000000000.00", "0.01", "0.02", 1, 2, 9000000000000000},
    };
    for (const Case& c : cases) {
        const tagMASTER_INFO master = Master(c.decimals, c.unit);
        CPositionArray marks;
        CChartContractInfo& record = AddPosition(marks, c.side, c.lots, c.execution);
        ChartValuation v;
        v.SetValuationPair("X/JPY");
        ASSERT_EQ(v.Apply(marks, "X/JPY", c.bid, c.ask, "0", &master, nullptr), 1);
        const bool buy = c.side[0] == '3';
        __int128 scale = 1;
        for (int32_t d = 0; d < c.decimals; ++d)
            scale *= 10;
        const __int128 move =
            buy ? __int128{c.bidSteps} - c.executionSteps : __int128{c.executionSteps} - c.askSteps;
        const __int128 exact = move * c.lots * c.unit / scale;
        const int64_t expected =
            exact > std::numeric_limits<int64_t>::max()   ? std::numeric_limits<int64_t>::max()
            : exact < std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::min()
                                                          : static_cast<int64_t>(exact);
        EXPECT_EQ(record.m_llHyokaSoneki, expected)
            << c.decimals << " " << c.unit << " " << c.side << " " << c.bid;
    }
}

TEST(ChartValuation, NonYenPairConvertsOnceItsOwnPriceArrived) {
    const tagMASTER_INFO eurUsd = Master(5, 10000);
    const tagMASTER_INFO usdJpy = Master(3, 10000);
    CPositionArray marks;
    CChartContractInfo& buy = AddPosition(marks, "3", 1, "1.08000");
    ChartValuation v;
    v.SetConversion("USD", "150.000", 0.0);
    v.SetValuationPair("EUR/USD");
    EXPECT_EQ(v.ConversionPair(), "USD/JPY");

    // A USD/JPY price before any EUR/USD price changes nothing.
    EXPECT_EQ(v.Apply(marks, "USD/JPY", "151.000", "151.010", "151.005", &usdJpy, nullptr), 0);
    EXPECT_EQ(v.ConversionRate(), "150.000");
    EXPECT_EQ(buy.m_llHyokaSoneki, -1);

    // 0.00100 x 10000 = 10 dollars at 150 yen.
    EXPECT_EQ(v.Apply(marks, "EUR/USD", "1.08100", "1.08110", "1.08105", &eurUsd, &usdJpy), 1);
    EXPECT_EQ(buy.m_llHyokaSoneki, 1500);

    // Now the conversion rate follows USD/JPY, and the next EUR/USD price uses it.
    EXPECT_EQ(v.Apply(marks, "USD/JPY", "160.000", "160.010", "160.005", &usdJpy, nullptr), 0);
    EXPECT_EQ(v.ConversionRate(), "160.005");
    EXPECT_EQ(buy.m_llHyokaSoneki, 1500);
    v.Apply(marks, "EUR/USD", "1.08100", "1.08110", "1.08105", &eurUsd, &usdJpy);
    EXPECT_EQ(buy.m_llHyokaSoneki, 1600);  // 10 x 160.005, rounded
}

TEST(ChartValuation, RepaintsOnlyWithLinesAndIconsShown) {
    struct Case {
        int32_t valued;
        uint32_t bits;
        bool repaint;
    };
    const Case cases[] = {
        {1, 0x21, true}, {3, 0xFF, true}, {1, 0x01, false}, {1, 0x20, false}, {0, 0x21, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ChartValuation::NeedsRepaint(c.valued, c.bits), c.repaint) << c.bits;
}

// The chart screen's position record as it hands it to the chart's marks.
CChartContractInfo Record(const char* number, const char* side, int32_t lots, int32_t linePrice) {
    CChartContractInfo r;
    r.m_strPositionNo = number;
    r.m_strSubNo = "1";
    r.m_strBuySell = side;
    r.m_nQuantity = lots;
    r.m_lExecPrice = linePrice;  // the price with two more places
    return r;
}

void Hand(CPositionArray& marks, const std::vector<CChartContractInfo>& records) {
    std::vector<const CChartContractInfo*> list;
    for (const CChartContractInfo& r : records)
        list.push_back(&r);
    chartmarks::SetContractInfoList(marks, list, false);
}

// The valuation keeps what it read of the records between prices: each change of the marks (a
// position's quantity changed, one settled, one opened, all removed, a pair of another trade
// unit) is valued from the records as they are now, and a removed record is never written.
TEST(ChartValuation, PricesAfterTheMarksChangeValueTheRecordsAsTheyAreNow) {
    const tagMASTER_INFO usdJpy = Master(3, 10000);
    CPositionArray marks;
    ChartValuation v;
    v.SetValuationPair("USD/JPY");
    const auto valueOf = [&](const char* number) -> int64_t {
        for (const auto& m : marks.items)
            for (const auto& c : m->m_arrContractInfo)
                if (c->m_strPositionNo == number)
                    return c->m_llHyokaSoneki;
        ADD_FAILURE() << number << " is not on the chart";
        return 0;
    };
    Hand(marks, {Record("A", "3", 1, 15000000), Record("B", "1", 2, 15010000)});
    EXPECT_EQ(v.Apply(marks, "USD/JPY", "150.200", "150.210", "150.205", &usdJpy, nullptr), 2);
    EXPECT_EQ(valueOf("A"), 2000);   // 0.200 x 1 x 10000
    EXPECT_EQ(valueOf("B"), -2200);  // -0.110 x 2 x 10000

    // A's quantity changed and B settled: the next price values A's 3 lots and nothing else.
    Hand(marks, {Record("A", "3", 3, 15000000)});
    EXPECT_EQ(v.Apply(marks, "USD/JPY", "150.100", "150.110", "150.105", &usdJpy, nullptr), 1);
    EXPECT_EQ(valueOf("A"), 3000);

    // A new sell at another price beside A.
    Hand(marks, {Record("A", "3", 3, 15000000), Record("C", "1", 1, 15050000)});
    EXPECT_EQ(v.Apply(marks, "USD/JPY", "150.300", "150.310", "150.305", &usdJpy, nullptr), 2);
    EXPECT_EQ(valueOf("A"), 9000);
    EXPECT_EQ(valueOf("C"), 1900);

    // The same marks valued for a pair of another trade unit take it.
    const tagMASTER_INFO thousand = Master(3, 1000);
    EXPECT_EQ(v.Apply(marks, "USD/JPY", "150.300", "150.310", "150.305", &thousand, nullptr), 2);
    EXPECT_EQ(valueOf("A"), 900);

    // No marks left: a price values nothing (the records read before are gone).
    chartmarks::RemoveAllPositionInfo(marks, -1);
    EXPECT_EQ(v.Apply(marks, "USD/JPY", "150.400", "150.410", "150.405", &usdJpy, nullptr), 0);
}

}  // namespace
