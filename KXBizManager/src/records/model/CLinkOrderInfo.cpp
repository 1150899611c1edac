/*
 * Clears and copies an order block that extends the base order with two more legs and a list of
 * closing conditions it owns. Both operations handle the base part first and then their own
 * fields.
 */
#include "KXBizManager/records/CLinkOrderInfo.h"

#include <cstddef>
#include <memory>
#include <utility>

void CLinkOrderInfo::Clear() {
    COrderInfo::Clear();
    for (std::string* text :
         {&leg2Text1, &leg2Text2, &buySellType2, &leg2Text3, &orderType2, &triggerPrice2,
          &orderPrice2, &expirationDatetime2, &leg3Text1, &leg3Text2, &buySellType3, &leg3Text3,
          &orderType3, &triggerPrice3, &orderPrice3, &expirationDatetime3}) {
        text->clear();
    }
    orderQty2 = 0;
    orderQty3 = 0;
    linkFlag = false;
    closeConditions.clear();
}

// The leg fields are overwritten, but conditions are appended: a block holding 2 that copies a
// source with 3 ends up with 5. Call Clear first when the source's conditions should replace the
// old ones.
void CLinkOrderInfo::DataCopy(const CLinkOrderInfo& source) {
    COrderInfo::DataCopy2(source);
    if (&source != this) {
        leg2Text1 = source.leg2Text1;
        leg2Text2 = source.leg2Text2;
        buySellType2 = source.buySellType2;
        leg2Text3 = source.leg2Text3;
        orderType2 = source.orderType2;
        triggerPrice2 = source.triggerPrice2;
        orderPrice2 = source.orderPrice2;
        orderQty2 = source.orderQty2;
        expirationDatetime2 = source.expirationDatetime2;
        expirationType2 = source.expirationType2;
        leg3Text1 = source.leg3Text1;
        leg3Text2 = source.leg3Text2;
        buySellType3 = source.buySellType3;
        leg3Text3 = source.leg3Text3;
        orderType3 = source.orderType3;
        triggerPrice3 = source.triggerPrice3;
        orderPrice3 = source.orderPrice3;
        orderQty3 = source.orderQty3;
        expirationType3 = source.expirationType3;
        linkFlag = source.linkFlag;
    }
    // Counted up front: copying a block into itself appends copies of what it held before.
    const std::size_t count = source.closeConditions.size();
    closeConditions.reserve(closeConditions.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        const CClosePositionCondition* condition = source.closeConditions[i].get();
        // Null entries are dropped, so the list may grow by less than count.
        if (condition == nullptr) {
            continue;
        }
        // Each condition is cloned because the list holds unique pointers. DataCopy keeps the
        // target's version, so the clone has a new object's version, not the source's.
        auto copy = std::make_unique<CClosePositionCondition>();
        copy->DataCopy(*condition);
        closeConditions.push_back(std::move(copy));
    }
}
