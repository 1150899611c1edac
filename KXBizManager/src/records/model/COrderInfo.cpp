/*
 * Resets and copies the base order record. Price and amount exist both as text and as number, and
 * Clear and DataCopy treat the two forms together so that they stay in step. Both methods name
 * their fields one by one, so a new member needs an entry in each.
 */
#include "KXBizManager/records/COrderInfo.h"

COrderInfo::~COrderInfo() = default;

// Texts are reached through a list of pointers, which lets one loop empty them; the two numbers
// cannot join that list and are zeroed after it.
void COrderInfo::Clear() {
    for (std::string* text :
         {&cOrderId,        &version,         &orderStatusType, &cancelReasonType,
          &compositeType,   &productId,       &currencyPair,    &buySellType,
          &isCloseOrder,    &isFifo,          &orderType,       &orderPrice,
          &orderAmount,     &trailStatusType, &trailType,       &isTrailStarted,
          &trailStartPrice, &trailDistance,   &triggerPrice,    &expirationDatetime,
          &expirationType,  &executionAmount, &executionPrice,  &orderDatetime,
          &parentOrderId,   &ocoOrderId,      &cRelayOrderId,   &specialExecutionOrderType,
          &spareText1,      &spareText2,      &isChangeable,    &isCancelable,
          &spareText3}) {
        text->clear();
    }
    orderPriceValue = 0;
    orderAmountValue = 0;
}

// Copying an order onto itself changes nothing. The target's spareText3 is left as it was.
void COrderInfo::DataCopy(const COrderInfo& source) {
    if (&source == this) {
        return;
    }
    cOrderId = source.cOrderId;
    version = source.version;
    orderStatusType = source.orderStatusType;
    cancelReasonType = source.cancelReasonType;
    compositeType = source.compositeType;
    productId = source.productId;
    currencyPair = source.currencyPair;
    buySellType = source.buySellType;
    isCloseOrder = source.isCloseOrder;
    isFifo = source.isFifo;
    orderType = source.orderType;
    orderPrice = source.orderPrice;
    // The number is taken over as it stands, not parsed again from the text, so the copy is only
    // as consistent as its source.
    orderPriceValue = source.orderPriceValue;
    orderAmount = source.orderAmount;
    orderAmountValue = source.orderAmountValue;
    trailStatusType = source.trailStatusType;
    trailType = source.trailType;
    isTrailStarted = source.isTrailStarted;
    trailStartPrice = source.trailStartPrice;
    trailDistance = source.trailDistance;
    triggerPrice = source.triggerPrice;
    expirationDatetime = source.expirationDatetime;
    expirationType = source.expirationType;
    executionAmount = source.executionAmount;
    executionPrice = source.executionPrice;
    orderDatetime = source.orderDatetime;
    parentOrderId = source.parentOrderId;
    ocoOrderId = source.ocoOrderId;
    cRelayOrderId = source.cRelayOrderId;
    specialExecutionOrderType = source.specialExecutionOrderType;
    spareText1 = source.spareText1;
    spareText2 = source.spareText2;
    isChangeable = source.isChangeable;
    isCancelable = source.isCancelable;
}

// Ignores its arguments and returns an empty text.
std::string COrderInfo::GetOrderInfoFormChild(const std::string&, const std::string&,
                                              const std::vector<COrderInfo*>&) const {
    return std::string();
}

// Assigning a newly built object returns each member to its initial value, so this needs no field
// list to maintain, unlike COrderInfo::Clear.
void CRelayOrderInfo::Clear() {
    *this = CRelayOrderInfo();
}
