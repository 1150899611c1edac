/*
 * Resets the input blocks for registering and for modifying a linked order, emptying texts and
 * closing conditions while prices return to "0".
 */
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"

void CLinkRegisterOrderInfo::ClearAll() {
    for (std::string* text :
         {&currencyPair,   &compositeType,   &orderType,       &buySellType,    &triggerPrice,
          &expirationType, &expirationYmd,   &expirationHm,    &orderType2,     &buySellType2,
          &triggerPrice2,  &expirationType2, &expirationYmd2,  &expirationHm2,  &orderType3,
          &buySellType3,   &triggerPrice3,   &expirationType3, &expirationYmd3, &expirationHm3,
          &trailFlg,       &isCloseOrder,    &legOption2,      &legOption3,     &parentOrderId,
          &tailText2,      &tailText3}) {
        text->clear();
    }
    // These number fields are held as text and restart at "0", so code that reads them after a
    // reset finds a number instead of an empty string.
    for (std::string* text : {&orderPrice, &orderQty, &orderPrice2, &orderQty2, &orderPrice3,
                              &orderQty3, &trailDistance, &spareText5}) {
        *text = "0";
    }
    closeConditions.clear();
}

void CLinkModifyOrderInfo::ClearAll() {
    for (std::string* text :
         {&orderId, &version, &orderType, &currencyPair, &triggerPrice, &changeTriggerPrice,
          &expirationType, &changeExpirationType, &expirationYmd, &changeExpirationYmd,
          &expirationHm, &changeExpirationHm}) {
        text->clear();
    }
    orderPrice = "0";
    changeOrderPrice = "0";
    // Quantities are plain numbers in this block, whereas the register block keeps them as text.
    orderQty = 0;
    changeOrderQty = 0;
    closeConditions.clear();
}
