// Which positions a closing order settles and in which order, and the position key.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "KXBizManager/positions/ContractNettingRequest.h"
#include "KXBizManager/positions/PositionSettlement.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/RecordData.h"

namespace {

struct Book {
    CPositionData* Add(const std::string& pair, const std::string& side, const std::string& time,
                       const std::string& id, int32_t possible) {
        auto& p = owned.emplace_back(std::make_unique<CPositionData>());
        p->currencyPair = pair;
        p->buySellType = side;
        p->executionDateTime = time;
        p->cContractId = id;
        p->possibleOrderAmount = possible;
        list.push_back(p.get());
        return p.get();
    }
    std::vector<std::unique_ptr<CPositionData>> owned;
    std::vector<CPositionData*> list;
};

std::vector<std::string> Ids(const std::vector<CPositionData*>& positions) {
    std::vector<std::string> ids;
    for (const CPositionData* p : positions)
        ids.push_back(p->cContractId);
    return ids;
}

TEST(Settlement, OldestOppositePositionsFirstUntilTheQuantityIsCovered) {
    Book book;
    book.Add("USD/JPY", "1", "2026/12/10 09:00:00", "C5", 2);
    book.Add("USD/JPY", "3", "2026/12/01 09:00:00", "C1", 9);  // same side as the order
    book.Add("USD/JPY", "1", "2026/12/02 09:00:00", "C9", 0);  // nothing settleable
    book.Add("EUR/JPY", "1", "2026/12/01 09:00:00", "C2", 4);  // another pair
    book.Add("USD/JPY", "1", "2026/12/03 10:00:00", "C40", 1);
    book.Add("USD/JPY", "1", "2026/12/03 10:00:00", "C4", 3);  // same time: by id text

    struct Case {
        int32_t quantity;
        bool covered;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {0, true, {"C4", "C40", "C5"}},
        {1, true, {"C4"}},
        {3, true, {"C4"}},
        {4, true, {"C4", "C40"}},
        {5, true, {"C4", "C40", "C5"}},
        {6, true, {"C4", "C40", "C5"}},
        {7, false, {"C4", "C40", "C5"}},
    };
    for (const Case& c : cases) {
        std::vector<CPositionData*> out;
        EXPECT_EQ(c.covered, SelectPositionsToSettle(book.list, "USD/JPY", "3", c.quantity, out))
            << c.quantity;
        EXPECT_EQ(c.ids, Ids(out)) << c.quantity;
        // The records themselves are handed out.
        if (!out.empty()) {
            EXPECT_EQ(book.owned[5].get(), out.front());
        }
    }
}

TEST(Settlement, FastSortGivesTheSameOrderAsNeighbourSwapping) {
    std::mt19937 random(7);
    Book book;
    // Few distinct times and ids, so many positions tie and stability matters.
    for (int i = 0; i < 600; ++i) {
        const std::string time = "2026/12/0" + std::to_string(1 + random() % 3) + " 10:00:0" +
                                 std::to_string(random() % 2);
        book.Add("USD/JPY", "1", time, "C" + std::to_string(random() % 20), i);
    }
    std::vector<CPositionData*> fast = book.list;
    std::vector<CPositionData*> passes = book.list;
    SortForSettlement(fast);
    SortForSettlementByPasses(passes);
    EXPECT_EQ(passes, fast);
    for (std::size_t i = 1; i < fast.size(); ++i)
        ASSERT_FALSE(SettlesBefore(*fast[i], *fast[i - 1])) << i;
}

TEST(Settlement, PositionKeyKeepsItsPartsApart) {
    CPositionData a;
    a.cContractId = "12";
    a.cSubNo = "3";
    a.version = "1";
    CPositionData b = a;
    b.cContractId = "1";
    b.cSubNo = "23";
    EXPECT_FALSE(PositionKey::Of(a) == PositionKey::Of(b));
    EXPECT_TRUE(PositionKey::Of(a) < PositionKey::Of(b) || PositionKey::Of(b) < PositionKey::Of(a));
    CPositionData c = a;
    c.executionPrice = "110.000";  // other fields are not part of the key
    EXPECT_TRUE(PositionKey::Of(a) == PositionKey::Of(c));
}

}  // namespace

namespace {

// Which side a netting lists first and keeps open: one unit each by the larger settleable
// quantity (the buy on a tie), a single unit against several, else the larger total (the sells
// on a tie).
TEST(NettingOpenSide, FollowsTheUnitCountsAndQuantities) {
    struct Case {
        std::vector<int32_t> buys;
        std::vector<int32_t> sells;
        bool buyFirst;
    };
    const Case cases[] = {
        {{5}, {3}, true},        {{3}, {3}, true},        {{3}, {5}, false},
        {{1}, {4, 4}, true},     {{4, 4}, {9}, false},    {{2, 2}, {1, 1}, true},
        {{1, 1}, {1, 1}, false}, {{1, 1}, {2, 2}, false},
    };
    for (const Case& c : cases) {
        CPositionNetting netting;
        for (int32_t q : c.buys) {
            netting.buyUnits.push_back(std::make_unique<CPositionNettingUnit>());
            netting.buyUnits.back()->possibleOrderAmount = q;
        }
        for (int32_t q : c.sells) {
            netting.sellUnits.push_back(std::make_unique<CPositionNettingUnit>());
            netting.sellUnits.back()->possibleOrderAmount = q;
        }
        EXPECT_EQ(c.buyFirst, NettingBuyUnitsFirst(netting))
            << c.buys.size() << " buys, " << c.sells.size() << " sells";
    }
}

// The netting request: which contract stays open and which close against it, whatever screen
// makes it (the open-position list and the rate panel send the same request).
TEST(ContractNettingRequest, OpenContractClosingContractsAndUnitsWithoutQuantity) {
    struct Unit {
        const char* id;
        int32_t settleable;
        const char* lots;
    };
    struct Case {
        std::vector<Unit> buys, sells;
        std::string open;                 // empty: no request
        std::vector<std::string> closed;  // in request order
    } cases[] = {
        {{{"B1", 3, "3"}}, {{"S1", 3, "3"}}, "B1", {"S1"}},  // a tie keeps the buy open
        {{{"B1", 2, "2"}}, {{"S1", 5, "2"}}, "S1", {"B1"}},
        {{{"B1", 9, "9"}}, {{"S1", 2, "2"}, {"S2", 4, "4"}}, "B1", {"S1", "S2"}},
        {{{"B1", 2, "2"}, {"B2", 4, "0"}}, {{"S1", 9, "6"}}, "S1", {"B1"}},  // 0 lots nets nothing
        {{{"B1", 2, "2"}, {"B2", 4, ""}}, {{"S1", 9, "6"}}, "S1", {"B1"}},
        {{{"B1", 9, "9"}}, {{"S1", 2, "0"}, {"S2", 1, ""}}, "", {}},  // nothing left to close
        {{}, {{"S1", 9, "9"}}, "", {}},
        {{{"B1", 2, "2"}}, {}, "", {}},
    };
    for (const Case& c : cases) {
        CPositionNetting netting;
        const auto add = [](CPositionNetting::UnitList& units, const Unit& u) {
            units.push_back(std::make_unique<CPositionNettingUnit>());
            units.back()->cContractId = u.id;
            units.back()->cSubNo = "1";
            units.back()->productId = "P1";
            units.back()->possibleOrderAmount = u.settleable;
            units.back()->unitText = u.lots;
        };
        for (const Unit& u : c.buys)
            add(netting.buyUnits, u);
        for (const Unit& u : c.sells)
            add(netting.sellUnits, u);
        const auto message = MakeContractNettingRequest(netting);
        SCOPED_TRACE(c.open + " over " + std::to_string(c.buys.size()) + " buys");
        if (c.open.empty()) {
            EXPECT_FALSE(message);
            continue;
        }
        ASSERT_TRUE(message);
        EXPECT_EQ(kContractNettingPath, message->header().getMessageTypeId());
        EXPECT_EQ(c.open, message->getFieldValue("openContractId")->asString());
        EXPECT_EQ("P1", message->getFieldValue("productId")->asString());
        const kxl::ListData& list = message->getFieldValue("contractNettingList")->asList();
        std::vector<std::string> closed;
        for (int32_t i = 0; i < list.getCount(); ++i)
            closed.push_back(
                list.getElement(i)->asRecord().getFieldValue("closeContractId")->asString());
        EXPECT_EQ(c.closed, closed);
    }
}

}  // namespace
