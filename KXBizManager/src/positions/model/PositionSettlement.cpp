/*
 * Orders positions for closing, picks those that cover a requested quantity and builds the records
 * that close them. Before puts null handling in front of SettlesBefore, and both sorts use it, so
 * they produce the same order. SelectPositionsToSettle filters first, sorts the rest and then
 * takes positions from the front. NettingBuyUnitsFirst stands apart and decides which side of a
 * netting leads.
 */
#include "KXBizManager/positions/PositionSettlement.h"

#include <algorithm>
#include <utility>

namespace {

// Null entries sort after every position and among themselves keep their order.
bool Before(const CPositionData* a, const CPositionData* b) {
    if (a == nullptr || b == nullptr)
        return a != nullptr && b == nullptr;
    return SettlesBefore(*a, *b);
}

}  // namespace

// Times are compared as text, which follows the clock only while the texts share one fixed-width
// layout with the year first. Equal times fall back to the contract id.
bool SettlesBefore(const CPositionData& a, const CPositionData& b) {
    const int byTime = a.executionDateTime.compare(b.executionDateTime);
    if (byTime != 0)
        return byTime < 0;
    return a.cContractId < b.cContractId;
}

void SortForSettlement(std::vector<CPositionData*>& positions) {
    std::stable_sort(positions.begin(), positions.end(), Before);
}

// Neighbours are swapped only when the right one sorts strictly first, so equal entries keep their
// order as in the stable sort, and the loop ends after a pass without a swap.
void SortForSettlementByPasses(std::vector<CPositionData*>& positions) {
    if (positions.size() < 2)
        return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
            if (Before(positions[i + 1], positions[i])) {
                std::swap(positions[i], positions[i + 1]);
                swapped = true;
            }
        }
    }
}

// Picks are appended to out, which is not emptied first and keeps them even when the result is
// false. With sorted amounts 3, 0, 5, 4 and quantity 6, the 3 is taken, the 0 skipped, and the 5
// brings the sum to 8 and ends the loop. Quantity 0 takes every positive candidate and counts as
// covered.
bool SelectPositionsToSettle(const std::vector<CPositionData*>& positions,
                             const std::string& currencyPair, const std::string& buySellType,
                             int32_t quantity, std::vector<CPositionData*>& out) {
    std::vector<CPositionData*> candidates;
    for (CPositionData* position : positions)
        if (position && position->currencyPair == currencyPair &&
            position->buySellType != buySellType)
            candidates.push_back(position);
    SortForSettlement(candidates);
    bool covered = quantity == 0;
    int64_t sum = 0;
    for (CPositionData* position : candidates) {
        if (position->possibleOrderAmount <= 0)
            continue;
        sum += position->possibleOrderAmount;
        out.push_back(position);
        if (quantity != 0 && sum >= quantity) {
            covered = true;
            break;
        }
    }
    return covered;
}

CCloseCondition CloseConditionFor(const CPositionData& position, int32_t quantity) {
    CCloseCondition condition;
    condition.contractId = position.cContractId;
    condition.contractIdSubNo = position.cSubNo;
    condition.version = position.version;
    condition.conditionText4 = position.executionDateTime;
    condition.conditionText5 = position.buySellType;
    condition.conditionText6 = position.executionPrice;
    condition.conditionPrice = position.executionPriceValue;
    condition.closeQty = quantity;
    return condition;
}

bool NettingBuyUnitsFirst(const CPositionNetting& netting) {
    const std::size_t buys = netting.buyUnits.size();
    const std::size_t sells = netting.sellUnits.size();
    if (buys == 1 && sells == 1)
        return NettingBuyStaysOpen(netting.buyUnits.front()->possibleOrderAmount,
                                   netting.sellUnits.front()->possibleOrderAmount);
    // A single unit facing several leads whatever the amounts; otherwise the larger total leads,
    // and a tie puts the sells first.
    if (buys == 1 || sells == 1)
        return buys == 1;
    int64_t buyTotal = 0;
    int64_t sellTotal = 0;
    for (const auto& unit : netting.buyUnits)
        buyTotal += unit->possibleOrderAmount;
    for (const auto& unit : netting.sellUnits)
        sellTotal += unit->possibleOrderAmount;
    return buyTotal > sellTotal;
}
