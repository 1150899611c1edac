// The gateway request that nets positions of one pair against each other
// ("order/close/ContractNettingOrder"), made from a netting record: which unit stays open and
// which close against it, with each closing unit's quantity in currency units.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build.
#pragma once

#include "KXBizManager/records/CPositionData.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/RefCountedPtr.h"

#pragma GCC visibility push(default)

inline constexpr const char* kContractNettingPath = "order/close/ContractNettingOrder";

// The request for `netting`: one buy unit against one sell unit keeps the unit NettingBuyStaysOpen
// names open; a single unit on one side stays open against all units of the other side; otherwise
// the first sell unit stays open against all buy units. A closing unit without a positive
// quantity nets nothing and is left out rather than sent as 0. Null when a side has no unit or no
// closing unit is left.
kxl::RefCountedPtr<kxl::MappedMessage> MakeContractNettingRequest(const CPositionNetting& netting);

#pragma GCC visibility pop
