// The open-position list's valuation of one position, notice by notice, against the Decimal
// reference of KXBizManager/tests/data/valuation/make_profits.py: the row's profit after a quote
// of its own pair, and, for a pair not quoted in yen, after the quote of the yen pair that
// converts it. The notices are decoded as the price feed decodes the push channel's; the row is
// written as the list's fill writes it. Huge positions stay at the ends of the 64-bit range.

#include <gtest/gtest.h>

#include <QWidget>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KXBizManager/kit/PriceTick.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "PositionListLayouts.h"
#include "PositionListValuation.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/GridEnvironment.h"
#include "kxtest/TestApp.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

struct GoldenCase {
    int32_t decimals = 0;
    int32_t tradeUnit = 0;
    std::string side;
    int32_t lots = 0;
    std::string executionPrice;
    std::string price;
    std::string conversionDecimals;
    std::string conversionMid;
    std::string quoteProfit;
    std::string yenProfit;
    std::string line;
};

std::vector<GoldenCase> ReadCases() {
    std::vector<GoldenCase> cases;
    std::ifstream in(std::string(KX_SOURCE_DIR) +
                     "/../KXBizManager/tests/data/valuation/profits.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        GoldenCase c;
        std::string arrow;
        fields >> c.decimals >> c.tradeUnit >> c.side >> c.lots >> c.executionPrice >> c.price >>
            c.conversionDecimals >> c.conversionMid >> arrow >> c.quoteProfit >> c.yenProfit;
        c.line = line;
        if (fields && arrow == "->")
            cases.push_back(c);
    }
    return cases;
}

// A "price" notice as the push channel delivers it, decoded once as the feed does.
PriceTick Notice(const std::string& pair, const std::string& bid, const std::string& ask) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId("price");
    m->header().setMessageKind(kxl::MESSAGE_NOTICE);
    m->setFieldValue("symbolCode", pair);
    m->setFieldValue("bidPrice", bid);
    m->setFieldValue("askPrice", ask);
    return *DecodePriceNotice(*m);
}

// Two quotes with decimals-1 places whose mid is the 4-place text (its last digit 0 or 5).
std::pair<std::string, std::string> QuotesOfMid(const std::string& mid) {
    const std::string bid = mid.substr(0, mid.size() - 1);
    if (mid.back() == '0')
        return {bid, bid};
    // The bid and one unit of its last place more.
    std::string ask = bid;
    std::size_t i = ask.size();
    while (i-- > 0) {
        if (ask[i] == '.')
            continue;
        if (ask[i] != '9') {
            ++ask[i];
            return {bid, ask};
        }
        ask[i] = '0';
    }
    return {bid, "1" + ask};
}

TEST(PositionListValuationGolden, EveryRowProfitMatchesTheDecimalReference) {
    kxtest::TestApp();
    const std::vector<GoldenCase> cases = ReadCases();
    ASSERT_GE(cases.size(), 40u) << "profits.txt missing or short";
    QWidget window;
    window.resize(900, 300);
    for (const GoldenCase& c : cases) {
        const bool yen = c.conversionMid == "-";
        const std::string pair = yen ? "AUD/JPY" : "EUR/USD";
        kxtest::FakeMasterData master;
        master.Add(pair, c.decimals, c.tradeUnit);
        if (!yen)
            master.Add("USD/JPY", std::stoi(c.conversionDecimals), 10000);

        PositionSet set;
        auto position = std::make_unique<CPositionData>();
        position->currencyPair = pair;
        position->buySellType = c.side;
        position->noSettledAmount = c.lots;
        position->possibleOrderAmount = c.lots;
        position->executionPrice = c.executionPrice;
        position->quoteCurrency = yen ? "" : "USD";
        position->conversionPriceToBaseCurrency = yen ? "" : "1";
        auto sum = std::make_unique<CPositionSumData>();
        sum->currencyPair = pair;
        sum->quoteCurrency = position->quoteCurrency;
        (c.side == "3" ? sum->buyPositions : sum->sellPositions).push_back(position.get());
        set.positions.push_back(std::move(position));
        set.sumMap[pair] = sum.get();
        set.sums.push_back(std::move(sum));

        CKXGrid list(&window, kxtest::PlainGridEnvironment());
        CKXGrid totals(&window, kxtest::PlainGridEnvironment());
        list.Initialize(0, false, "");
        totals.Initialize(1, false, "");
        ApplySinglePositionLayout(list);
        ApplyPositionTotalsLayout(totals);
        list.SetDataCount(1, false, true);
        list.SetCellValue(0, 3, pair);
        list.SetCellValue(0, 4, c.side == "3" ? "買" : "売");
        list.SetCellValue(0, 7, c.executionPrice);
        list.SetCellValue(0, 10, "0");
        if (!yen)
            list.SetCellValue(0, 12, "USD/JPY");
        list.SetCellValue(0, 13, "0");

        PositionListValuation valuation;
        PositionListValuation::View view;
        view.list = &list;
        view.totals = &totals;
        valuation.Reset(&set, view);
        valuation.ShowLatestPrices({});
        valuation.OnPriceTick(Notice(pair, c.price, c.price));
        EXPECT_EQ(c.quoteProfit, std::to_string(set.positions[0]->baseSpotPl)) << c.line;
        if (!yen) {
            const auto [bid, ask] = QuotesOfMid(c.conversionMid);
            valuation.OnPriceTick(Notice("USD/JPY", bid, ask));
            EXPECT_EQ("USD[" + c.conversionMid + "]", list.GetCellValue(0, 9)) << c.line;
        }
        EXPECT_EQ(c.yenProfit, list.GetCellValue(0, 10)) << c.line;
        EXPECT_EQ(c.yenProfit, totals.GetCellValue(0, 6)) << c.line;
    }
}

}  // namespace
