// The position manager's reading of list pages: paging, replacing on page "0", per-pair
// summaries, deep copies, closing executions with their totals, and the margin status.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KXBizManager/positions/CPositionManager.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/TestApp.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using MessagePtr = CPositionManager::MessagePtr;
using Row = std::map<std::string, std::string>;

// A reply with body texts and, when listName is not empty, a list of records.
MessagePtr PositionReply(const Row& fields, const std::string& listName = "",
                         const std::vector<Row>& rows = {}) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageKind(kxl::MESSAGE_REPLY);
    for (const auto& [name, value] : fields)
        m->setFieldValue(name, value);
    // An empty list name leaves the list field out altogether, which differs from a list that is
    // present with no records; the paging test needs both, because only the second lets the page
    // counts decide.
    if (!listName.empty()) {
        kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl(listName));
        for (const Row& row : rows) {
            kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
            for (const auto& [name, value] : row)
                record->setFieldValue(name, value);
            list->addElement(record.get());
        }
        m->setFieldValue(listName, list);
    }
    // The local pointer gives up its reference on return, so the MessagePtr built from the raw
    // pointer has to hold one of its own.
    return MessagePtr(m.get());
}

// One amount text fills both noSettledAmount and possibleOrderAmount. It is in currency units, not
// lots: with a trade unit of 10000, "20000" is read as 2 lots. Side "3" ends up among the buys and
// "1" among the sells. The P/L of -1500 and interest of 20 are fixed, so a pair with two contracts
// must total -3000 and 40.
Row Contract(const std::string& id, const std::string& pair, const std::string& side,
             const std::string& amount, const std::string& price,
             const std::string& time = "20261214093000") {
    return {{"cContractId", id},
            {"cSubNo", "1"},
            {"version", "1"},
            {"productId", "SPOT_" + pair},
            {"currencyPair", pair},
            {"buySellType", side},
            {"executionDateTime", time},
            {"noSettledAmount", amount},
            {"possibleOrderAmount", amount},
            {"executionPrice", price},
            {"baseSpotPl", "-1500"},
            {"baseSwapInterest", "20"},
            {"conversionPriceToBaseCurrency", "1"},
            {"conversionPriceDecimalToBaseCurrency", "0"}};
}

class PositionManagerTest : public ::testing::Test {
protected:
    PositionManagerTest() {
        kxtest::TestApp();
        // Three decimals and a trade unit of 10000 are what turn "110.12" into "110.120" and 20000
        // into 2 lots. Pairs not added here, such as XXX/JPY, have no decimals to format with.
        master_.Add("USD/JPY", 3, 10000);
        master_.Add("EUR/USD", 5, 10000);
    }
    // The manager outlives a single PositionManager() call, so it is dropped here to keep one
    // test's lists out of the next. The destructor body runs before the members are destroyed, so
    // master_ still exists at that point.
    ~PositionManagerTest() override { DestroyPositionManager(); }

    kxtest::FakeMasterData master_;
    PositionSet set_;
};

TEST_F(PositionManagerTest, PagingFollowsTheCountsOfEachPage) {
    struct Case {
        Row fields;
        // Number of the page to ask for next, as text; empty when the series is finished.
        const char* next;
    };
    // Pages count from 0, and another is due while (pageNo + 1) * pageSize is below totalCount.
    // With 2500 records, page 1 covers 2000 and asks for "2", while page 2 covers 3000 and ends.
    // Exactly 2000 records end at page 1, with no empty page requested after it.
    const Case cases[] = {
        {{{"pageSize", "1000"}, {"totalCount", "2500"}, {"pageNo", "0"}}, "1"},
        {{{"pageSize", "1000"}, {"totalCount", "2500"}, {"pageNo", "1"}}, "2"},
        {{{"pageSize", "1000"}, {"totalCount", "2500"}, {"pageNo", "2"}}, ""},
        {{{"pageSize", "1000"}, {"totalCount", "2000"}, {"pageNo", "1"}}, ""},
        {{{"pageSize", "1000"}, {"totalCount", "0"}, {"pageNo", "0"}}, ""},
        {{{"totalCount", "1001"}, {"pageNo", "0"}}, "1"},                     // no size: 1000
        {{{"pageSize", "0"}, {"totalCount", "1001"}, {"pageNo", "0"}}, "1"},  // 0 reads as 1000
        {{{"pageSize", "-5"}, {"totalCount", "1001"}, {"pageNo", "0"}}, ""},  // never endless
    };
    for (const Case& c : cases) {
        // The list is present but empty here, so the result comes from the counts alone.
        EXPECT_EQ(c.next,
                  CPositionManager::onReplyPositionInfo(PositionReply(c.fields, "openContractList"),
                                                        c.fields.at("pageNo"), set_))
            << c.fields.at("totalCount") << " page " << c.fields.at("pageNo");
    }
    // A page without the list ends the series, whatever its counts say.
    EXPECT_EQ(
        "", CPositionManager::onReplyPositionInfo(
                PositionReply({{"pageSize", "1000"}, {"totalCount", "2500"}, {"pageNo", "0"}}), "0",
                set_));
    // A null message also ends the series instead of being dereferenced.
    EXPECT_EQ("", CPositionManager::onReplyPositionInfo(MessagePtr(), "0", set_));
}

TEST_F(PositionManagerTest, PagesBuildOneSummaryPerPairAndPageZeroReplacesThem) {
    // Three records at two per page: page "0" carries C1 and C2, page "1" only C3.
    const Row counts = {{"pageSize", "2"}, {"totalCount", "3"}};
    Row first = counts;
    first["pageNo"] = "0";
    Row second = counts;
    second["pageNo"] = "1";
    CPositionManager::onReplyPositionInfo(
        PositionReply(first, "openContractList",
                      {Contract("C1", "USD/JPY", "3", "20000", "110.12"),
                       Contract("C2", "EUR/USD", "1", "10000", "1.18")}),
        "0", set_);
    Row noAmount = Contract("C3", "USD/JPY", "1", "", "110.5");
    noAmount.erase("noSettledAmount");
    // Blanks around the digits and two digits too many: the expected text below comes from the
    // first 14 digits after trimming.
    noAmount["executionDateTime"] = " 2026121409300012 ";  // not the compact form
    CPositionManager::onReplyPositionInfo(PositionReply(second, "openContractList", {noAmount}),
                                          "1", set_);

    ASSERT_EQ(3u, set_.positions.size());
    // C3 arrives on page "1" but joins the USD/JPY summary that page "0" created, hence three
    // positions and only two summaries.
    ASSERT_EQ(2u, set_.sums.size());
    const CPositionData& c1 = *set_.positions[0];
    EXPECT_EQ("2026/12/14 09:30:00", c1.executionDateTime);
    EXPECT_EQ(2, c1.noSettledAmount);
    EXPECT_EQ("110.120", c1.executionPrice);
    // A pair quoted in yen keeps an empty quote currency; only other pairs name theirs, as EUR/USD
    // does with "USD".
    EXPECT_EQ("", c1.quoteCurrency);
    EXPECT_EQ("USD", set_.positions[1]->quoteCurrency);
    EXPECT_EQ("1.18000", set_.positions[1]->executionPrice);
    EXPECT_EQ(0, set_.positions[2]->noSettledAmount);  // missing amount counts 0 lots
    EXPECT_EQ("2026/12/14 09:30:00", set_.positions[2]->executionDateTime);

    const CPositionSumData& usd = *set_.sumMap.at("USD/JPY");
    // The map leads to the same object that the list holds, not to a second copy that could drift
    // from it.
    EXPECT_EQ(set_.sums[0].get(), &usd);
    EXPECT_EQ(2, usd.buyAmount);
    // The price sum is lots times the price as a whole number at the pair's decimals: 110.120
    // becomes 110120, times 2 lots is 220240.
    EXPECT_EQ(2 * 110120, usd.buyAmountPriceSum);
    EXPECT_EQ(0, usd.sellAmount);
    EXPECT_EQ(2, usd.totalAmount);
    // C3 has 0 lots and adds nothing to the amounts, yet its P/L and interest still count: twice
    // -1500 and twice 20.
    EXPECT_EQ(-3000, usd.totalSpotPl);
    EXPECT_EQ(40, usd.totalSwapInterest);
    ASSERT_EQ(1u, usd.buyPositions.size());
    ASSERT_EQ(1u, usd.sellPositions.size());
    EXPECT_EQ(set_.positions[2].get(), usd.sellPositions[0]);
    EXPECT_EQ("USD", set_.sumMap.at("EUR/USD")->quoteCurrency);

    // A new page "0" starts over.
    CPositionManager::onReplyPositionInfo(
        PositionReply(first, "openContractList", {Contract("C9", "EUR/USD", "3", "10000", "1.2")}),
        "0", set_);
    ASSERT_EQ(1u, set_.positions.size());
    EXPECT_EQ("C9", set_.positions[0]->cContractId);
    EXPECT_EQ(1u, set_.sums.size());
    // The pair has to leave the map along with the list, or a lookup would still find a summary
    // from the replaced pages.
    EXPECT_EQ(0u, set_.sumMap.count("USD/JPY"));
}

TEST_F(PositionManagerTest, CopiesHoldEachPositionOnceEvenWhenKeysRepeatOrRunTogether) {
    CPositionManager* manager = PositionManager();
    // Same contract id, sub number and version as the C1 in the list below, so a copy that looked
    // positions up by key would merge the two or list one twice.
    Row repeated = Contract("C1", "USD/JPY", "1", "10000", "111");
    // Ids "12" with "3" and "1" with "23" both read "123" when joined without a separator.
    Row a = Contract("12", "USD/JPY", "3", "10000", "110");
    a["cSubNo"] = "3";
    Row b = Contract("1", "USD/JPY", "3", "30000", "112");
    b["cSubNo"] = "23";
    manager->onReplyPositionInfo(
        PositionReply({{"pageNo", "0"}, {"totalCount", "4"}}, "openContractList",
                      {a, Contract("C1", "USD/JPY", "3", "20000", "110"), b, repeated}),
        "0");
    ASSERT_EQ(4u, manager->Positions().size());

    const PositionSet copies = manager->GetAllPositionData();
    ASSERT_EQ(4u, copies.positions.size());
    ASSERT_EQ(1u, copies.sums.size());
    // Lookup in the copied set must reach the copied summary, not the manager's own.
    EXPECT_EQ(copies.sums[0].get(), copies.FindSum("USD/JPY"));
    std::vector<int32_t> lots;
    std::vector<CPositionData*> listed;
    for (std::size_t i = 0; i < copies.positions.size(); ++i) {
        EXPECT_NE(manager->Positions()[i], copies.positions[i].get());
        lots.push_back(copies.positions[i]->noSettledAmount);
        listed.push_back(copies.positions[i].get());
    }
    // In the manager's order, each copy once ("12"/"3" and "1"/"23" stay apart).
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 1}), lots);
    // The summary splits the positions by side and loses their overall order, so both pointer
    // lists are sorted before comparing. Equality then shows that the copied summary refers to the
    // copied positions, each exactly once, and to nothing in the manager.
    std::vector<CPositionData*> inSums = copies.sums[0]->buyPositions;
    inSums.insert(inSums.end(), copies.sums[0]->sellPositions.begin(),
                  copies.sums[0]->sellPositions.end());
    std::sort(inSums.begin(), inSums.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, inSums);

    const PositionSet pair = manager->GetPositionData("USD/JPY");
    EXPECT_EQ(4u, pair.positions.size());
    ASSERT_EQ(1u, pair.sums.size());
    EXPECT_EQ(3u, pair.sums[0]->buyPositions.size());
    // Buys of 1, 2 and 3 lots; the repeated C1 is a sell and stays out of this figure.
    EXPECT_EQ(6, pair.sums[0]->buyAmount);
    const PositionSet none = manager->GetPositionData("EUR/JPY");
    EXPECT_TRUE(none.positions.empty());
    EXPECT_TRUE(none.sums.empty());
    EXPECT_TRUE(manager->IsExistPosition("USD/JPY"));
    EXPECT_FALSE(manager->IsExistPosition("EUR/JPY"));
}

TEST_F(PositionManagerTest, ClosingExecutionsAreCountedPerPairAndSide) {
    CPositionManager* manager = PositionManager();
    const auto execution = [](const std::string& pair, const std::string& side,
                              const std::string& close, const std::string& settle) {
        return Row{{"currencyPair", pair},     {"buySellType", side}, {"isCloseOrder", close},
                   {"baseSettlePl", settle},   {"baseSwapPl", "10"},  {"commissionAmount", "-1"},
                   {"executionPrice", "110.0"}};
    };
    // Five records go in and four are kept, because the second has isCloseOrder "0". The kept ones
    // stay in reply order, so indexes 0 to 3 are USD/JPY 1500, EUR/USD -2.5, USD/JPY 2.5 and the
    // large EUR/USD value.
    EXPECT_EQ(
        "", manager->onReplyExecutionHistoryData(
                PositionReply(
                    {{"pageNo", "0"}, {"totalCount", "5"}}, "executionList",
                    {execution("USD/JPY", "3", "1", "1500"), execution("USD/JPY", "3", "0", "7"),
                     execution("EUR/USD", "1", "1", "-2.5"), execution("USD/JPY", "1", "1", "2.5"),
                     execution("EUR/USD", "3", "1", "9007199254740993.5")}),
                "0"));
    ASSERT_EQ(4u, manager->Executions().size());
    // Decimal profits are whole yen rounded half away from zero on the text.
    EXPECT_EQ("-3", manager->Executions()[1]->baseSettlePl);
    EXPECT_EQ("3", manager->Executions()[2]->baseSettlePl);
    // This value lies just above 2^53, where a double can no longer hold every whole number;
    // worked on as text, the .5 carries 993 up to 994.
    EXPECT_EQ("9007199254740994", manager->Executions()[3]->baseSettlePl);
    EXPECT_EQ("", manager->Executions()[0]->executionPrice);

    CYakuJyoHistorySumInfo usd;
    manager->GetYakuJyoHistorySum("USD/JPY", usd);
    EXPECT_EQ("USD/JPY", usd.currencyPair);
    EXPECT_EQ(1, usd.buyCount);
    EXPECT_EQ(1500, usd.buySettlePl);
    EXPECT_EQ(10, usd.buySwapPl);
    EXPECT_EQ(-1, usd.buyCommission);
    EXPECT_EQ(1, usd.sellCount);
    // Totals add the already rounded figures, so a single 2.5 counts as 3.
    EXPECT_EQ(3, usd.sellSettlePl);
    CYakuJyoHistorySumInfo none;
    // A stale count shows that a pair without executions resets the caller's struct rather than
    // leaving it as it was.
    none.buyCount = 5;
    manager->GetYakuJyoHistorySum("GBP/JPY", none);
    EXPECT_EQ("GBP/JPY", none.currencyPair);
    EXPECT_EQ(0, none.buyCount);
    EXPECT_EQ(0, none.sellSettlePl);

    manager->DeleteExecutionHistoryInfo("EUR/USD");
    ASSERT_EQ(2u, manager->Executions().size());
    EXPECT_EQ("1500", manager->Executions()[0]->baseSettlePl);
    EXPECT_EQ("3", manager->Executions()[1]->baseSettlePl);
    // Deleting a pair takes its sums away too, while the USD/JPY sums checked next stay as they
    // were.
    manager->GetYakuJyoHistorySum("EUR/USD", none);
    EXPECT_EQ(0, none.sellCount);
    manager->GetYakuJyoHistorySum("USD/JPY", usd);
    EXPECT_EQ(1, usd.buyCount);
}

TEST_F(PositionManagerTest, MarginStatusKeepsWholeNumbersAndProductsTheirPrices) {
    CPositionManager* manager = PositionManager();
    manager->onReplyMarginInfo(PositionReply(
        {{"netAssetRatio", "0.1234"},
         {"effectiveMargin", "1234567.89"},
         {"registeredCashOut", "-5000.5"},
         {"unrealizedCommission", "--7"},
         {"unsettledPL", "-300.9"}},
        "fxEAccountMarginProductList",
        {{{"currencyPair", "USD/JPY"},
          {"evalMidPrice", "110.2"},
          {"unsettledPL", "-300.9"},
          {"positionRequriedMargin", "0"}},
         {{"currencyPair", "XXX/JPY"}, {"evalMidPrice", "1.5"}, {"positionRequriedMargin", "-"}}}));
    // This reference is read again after the later replies, so the manager must refill the same
    // object; replacing it would leave the reference dangling.
    const CShokokinJyokyoData& s = *manager->GetShokokinJyokyoData();
    // The ratio is shown as a percentage with two decimals: 0.1234 becomes 12.34.
    EXPECT_EQ("12.34", s.netAssetRatio);
    // Amounts are cut toward zero, not rounded: 1234567.89 gives 1234567 and -300.9 gives -300.
    EXPECT_EQ("1234567", s.effectiveMargin);
    EXPECT_EQ("5000", s.registeredCashOut);
    EXPECT_EQ("-7", s.unrealizedCommission);  // only one leading minus goes
    EXPECT_EQ("-300", s.unsettledPL);
    EXPECT_EQ("", s.receivedMargin);
    ASSERT_EQ(2u, manager->MarginProducts().size());
    const CMarginProductData& usd = *manager->MarginProducts()[0];
    // A mid price gets one decimal more than the pair's own three. XXX/JPY is not in the master
    // data, so its text passes through unchanged.
    EXPECT_EQ("110.2000", usd.evalMidPrice);
    EXPECT_EQ("-300", usd.unsettledPL);
    EXPECT_EQ(-300, usd.unsettledPLValue);
    EXPECT_EQ("1.5", manager->MarginProducts()[1]->evalMidPrice);
    // A P/L missing from a product reads "-", unlike a missing amount in the status, which stays
    // empty.
    EXPECT_EQ("-", manager->MarginProducts()[1]->unsettledPL);
    // Required margins of "0" and "-" both count as no position; the 15000 in the next reply is
    // what turns the answer to true.
    EXPECT_FALSE(manager->IsExistPositionDataInMarginProduct());

    manager->onReplyMarginInfo(PositionReply({{"netAssetRatio", "-"}},
                                             "fxEAccountMarginProductList",
                                             {{{"positionRequriedMargin", "15000"}}}));
    EXPECT_EQ("-", s.netAssetRatio);
    // Each reply replaces the whole status: the effective margin from the first one must not
    // survive a reply that lacks it.
    EXPECT_EQ("", s.effectiveMargin);
    EXPECT_TRUE(manager->IsExistPositionDataInMarginProduct());
    manager->onReplyMarginInfo(PositionReply({}));
    // A missing ratio becomes "0.00", whereas a "-" sent by the server is kept, and a reply
    // without the list empties the products.
    EXPECT_EQ("0.00", s.netAssetRatio);
    EXPECT_TRUE(manager->MarginProducts().empty());
}

}  // namespace
