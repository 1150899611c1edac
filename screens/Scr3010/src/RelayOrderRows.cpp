/*
 * Turns relay order records into list contents: it narrows them by a filter, groups child order
 * numbers under their parent and writes each record as two lines of cell texts. The grouping has
 * to be done before the texts, because RelayRecordTexts looks in it to choose between a single
 * child's number and the detail text. The filtered result points into the caller's records, which
 * must outlive it.
 */
#include "RelayOrderRows.h"

#include <cstdlib>

#include "KXBizManager/master/MasterDataLookup.h"

namespace relayorders {

// Any index other than 1 or 2 gives an empty code, which FilterRelayOrders treats as no
// restriction on the side.
std::string SideCodeOfIndex(int index) {
    if (index == 1)
        return "3";
    if (index == 2)
        return "1";
    return {};
}

std::vector<const CRelayOrderInfo*> FilterRelayOrders(const std::vector<CRelayOrderInfo*>& copies,
                                                      const RelayFilter& filter) {
    std::vector<const CRelayOrderInfo*> kept;
    kept.reserve(copies.size());
    for (const CRelayOrderInfo* r : copies) {
        if (r == nullptr)
            continue;
        // An empty filter field lets every record through; the filled ones must all match exactly.
        if ((filter.currencyPair.empty() || filter.currencyPair == r->currencyPair) &&
            (filter.relayOrderId.empty() || filter.relayOrderId == r->searchRelayOrderId) &&
            (filter.buySellType.empty() || filter.buySellType == r->buySellType))
            kept.push_back(r);
    }
    return kept;
}

RelayChildren CollectRelayChildren(const std::vector<CRelayOrderInfo*>& copies) {
    RelayChildren children;
    for (const CRelayOrderInfo* r : copies) {
        if (r != nullptr && !r->parentOrderId.empty())
            children[r->parentOrderId].push_back(r->cOrderId);
    }
    return children;
}

// Each number is followed by a comma, the last one too: A and B give "A,B,".
std::string ChildListText(const std::vector<std::string>& children) {
    std::string text;
    for (const std::string& id : children)
        text += id + ",";
    return text;
}

RelayRowTexts RelayRecordTexts(const CRelayOrderInfo& r, const RelayChildren& children,
                               const FindOrder& find) {
    const IMasterDataLookup& codes = MasterDataLookup();
    RelayRowTexts texts;
    auto& top = texts.cells[0];
    auto& bottom = texts.cells[1];
    // Stays null without a lookup function or when the order is not found; the state then comes
    // from the record itself.
    const COrderInfo* order = find ? find(r.cOrderId) : nullptr;

    top[kColRelayNo] = r.searchRelayOrderId;
    top[kColState] =
        order != nullptr && order->orderStatusType == "0" && order->trailStatusType == "2"
            ? codes.CodeToStr("トレールステータス", order->trailStatusType)
            : codes.CodeToStr("注文種別", r.orderStatusType);
    bottom[kColState] = !r.trailType.empty() ? std::string(kTrailText)
                                             : codes.CodeToStr("注文手法2", r.compositeType);
    top[kColPair] = r.currencyPair;
    top[kColSide] = codes.CodeToStr("売買", r.buySellType);
    const std::string newSettle = codes.CodeToStr("新規決済", r.isCloseOrder);
    top[kColNewSettle] = newSettle.empty() ? std::string("-") : newSettle;
    top[kColCondition] = codes.CodeToStr("執行条件", r.orderType);
    // strtod gives 0 for empty or non-numeric text as well, so those show a dash just like a zero
    // price.
    top[kColPrice] =
        std::strtod(r.orderPrice.c_str(), nullptr) == 0 ? std::string("-") : r.orderPrice;
    top[kColOrderAmount] = r.orderAmount;
    top[kColExecuted] = r.executionAmount;
    top[kColOrderNo] = r.cOrderId;
    if (!r.childOrderId.empty()) {
        // Children are grouped by parent number, so this record's own number is the key. With one
        // child or none collected, the number in the record is shown instead.
        const auto it = children.find(r.cOrderId);
        if (it != children.end() && it->second.size() > 1) {
            top[kColChild] = kDetailText;
        } else {
            top[kColChild] = r.childOrderId;
            texts.childAsText = true;
        }
    }
    // A second-stage order whose first order is still working has nothing settled yet to show.
    const bool secondStage =
        r.compositeType == "2" || r.compositeType == "6" || r.compositeType == "7";
    // False when the order itself is not found, so isCloseOrder alone then decides about the
    // button text.
    const bool parentWorking = order != nullptr && find && find(order->parentOrderId) != nullptr;
    const bool allowed = !(secondStage && parentWorking);
    top[kColButtonFlag] = r.isCloseOrder == "1" && allowed ? std::string(kShowText) : std::string();
    return texts;
}

}  // namespace relayorders
