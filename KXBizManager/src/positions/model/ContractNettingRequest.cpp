/*
 * Turns the chosen buy and sell contracts into a request that nets them: one contract stays open,
 * and those of the other side are closed against it, each by its own amount. The result is an
 * empty pointer when there is nothing to net, so callers must check it before sending.
 */
#include "KXBizManager/positions/ContractNettingRequest.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/positions/PositionSettlement.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"

kxl::RefCountedPtr<kxl::MappedMessage> MakeContractNettingRequest(const CPositionNetting& netting) {
    const CPositionNetting::UnitList& buys = netting.buyUnits;
    const CPositionNetting::UnitList& sells = netting.sellUnits;
    if (buys.empty() || sells.empty())
        return {};
    const CPositionNettingUnit* open = nullptr;
    std::vector<const CPositionNettingUnit*> closed;
    // One contract on each side leaves both candidates, so their possible amounts decide which
    // stays open.
    if (buys.size() == 1 && sells.size() == 1) {
        // The same rule puts the open unit first in the confirmation, labelled "新規".
        const bool buyOpen = NettingBuyStaysOpen(buys.front()->possibleOrderAmount,
                                                 sells.front()->possibleOrderAmount);
        open = buyOpen ? buys.front().get() : sells.front().get();
        closed.push_back(buyOpen ? sells.front().get() : buys.front().get());
    } else if (buys.size() == 1) {
        open = buys.front().get();
        for (const auto& unit : sells)
            closed.push_back(unit.get());
    } else {
        // Reached only with several buys. The first sell becomes the open contract, so this relies
        // on the sell side holding a single one.
        open = sells.front().get();
        for (const auto& unit : buys)
            closed.push_back(unit.get());
    }
    kxl::RefCountedPtr<kxl::ListDataImpl> list(
        new kxl::ListDataImpl(static_cast<unsigned>(closed.size()), "contractNettingList"));
    for (const CPositionNettingUnit* unit : closed) {
        // An empty text or one without a leading number reads as 0 and is left out: units "3", ""
        // and "2" give two records.
        if (std::atoi(unit->unitText.c_str()) <= 0)
            continue;
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        record->setFieldValue("closeContractId", unit->cContractId);
        record->setFieldValue("closeContractSubNo", unit->cSubNo);
        record->setFieldValue("organizeAmount",
                              CalcOrderAmount(unit->currencyPair, unit->unitText));
        list->addElement(record.get());
    }
    // Every closing unit may have been left out above.
    if (list->getCount() == 0)
        return {};
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kContractNettingPath);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("productId", open->productId);
    message->setFieldValue("openContractId", open->cContractId);
    message->setFieldValue("openContractSubNo", open->cSubNo);
    message->setFieldValue("contractNettingList", list);
    return message;
}
