#pragma once
// Which positions a closing order settles, and in which order: oldest first, by execution
// date-time, then by contract id (both compared as text, byte by byte), keeping the received
// order of positions that tie. Plus the identity of one position across copies.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "KXBizManager/records/CCloseCondition.h"
#include "KXBizManager/records/CPositionData.h"

#pragma GCC visibility push(default)

// One position across copies: contract id, sub number and version taken as a tuple, so ids of
// different lengths never run into each other ("12", "3" is not "1", "23").
struct PositionKey {
    std::string cContractId;
    std::string cSubNo;
    std::string version;

    static PositionKey Of(const CPositionData& position) {
        return {position.cContractId, position.cSubNo, position.version};
    }
    friend bool operator==(const PositionKey&, const PositionKey&) = default;
    friend bool operator<(const PositionKey& a, const PositionKey& b) {
        return std::tie(a.cContractId, a.cSubNo, a.version) <
               std::tie(b.cContractId, b.cSubNo, b.version);
    }
};

// True when `a` settles before `b`: earlier executionDateTime, or the same and a smaller
// cContractId.
bool SettlesBefore(const CPositionData& a, const CPositionData& b);

// Sorts oldest first (SettlesBefore); positions that tie keep their order. Null entries go last.
void SortForSettlement(std::vector<CPositionData*>& positions);

// The same order by repeated passes that swap neighbours, until a pass swaps nothing. Quadratic;
// kept as the reference the faster sort is checked and measured against.
void SortForSettlementByPasses(std::vector<CPositionData*>& positions);

// The positions a new order of side `buySellType` for `quantity` lots would settle: the
// positions of the pair on the other side with a settleable quantity, oldest first, appended to
// `out` (the records themselves, not copies) until their settleable lots cover the quantity.
// Quantity 0 takes them all and gives true; otherwise true when the quantity was covered.
bool SelectPositionsToSettle(const std::vector<CPositionData*>& positions,
                             const std::string& currencyPair, const std::string& buySellType,
                             int32_t quantity, std::vector<CPositionData*>& out);

// The close condition that settles `quantity` lots of the position: its contract id, sub number,
// version, execution date-time, side and execution price.
CCloseCondition CloseConditionFor(const CPositionData& position, int32_t quantity);

// A netting of one buy unit against one sell unit keeps one of them open: the one with the larger
// settleable quantity, the buy unit when both are equal. The request's open contract and the
// netting confirmation's first row ("新規") both follow this rule.
inline bool NettingBuyStaysOpen(int32_t buySettleable, int32_t sellSettleable) {
    return buySettleable >= sellSettleable;
}

// The side whose units a netting confirmation lists first (the open side): the side with a single
// unit when only one side has one; one unit on each side as NettingBuyStaysOpen; otherwise the
// side with the larger settleable total, the sells when the totals are equal.
bool NettingBuyUnitsFirst(const CPositionNetting& netting);

#pragma GCC visibility pop
