#pragma once
// The parameter blocks an order screen fills: a new or closing order (CLinkRegisterOrderInfo)
// and an order change (CLinkModifyOrderInfo). Both own their close conditions. A new block has
// empty texts; its creator calls ClearAll for the defaults.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>

#include "KXBizManager/records/CCloseCondition.h"

#pragma GCC visibility push(default)

// Every text of a new or closing order: what one order shares with each of the parts it is sent
// in, copied as a whole.
class CLinkRegisterOrderTexts {
public:
    std::string currencyPair;
    std::string compositeType;  // "0" single/streaming, "1" IFD, "3" OCO, "5" IFD-OCO
    std::string orderType;      // "3" is a streaming order
    std::string buySellType;
    std::string triggerPrice;
    std::string orderPrice;
    std::string orderQty;  // lots
    std::string expirationType;
    std::string expirationYmd;
    std::string expirationHm;
    std::string orderType2;
    std::string buySellType2;
    std::string triggerPrice2;
    std::string orderPrice2;
    std::string orderQty2;
    std::string expirationType2;
    std::string expirationYmd2;
    std::string expirationHm2;
    std::string orderType3;
    std::string buySellType3;
    std::string triggerPrice3;
    std::string orderPrice3;
    std::string orderQty3;
    std::string expirationType3;
    std::string expirationYmd3;
    std::string expirationHm3;
    std::string trailFlg;
    std::string trailDistance;
    std::string spareText5;
    std::string isCloseOrder;  // "0" new order, anything else closes
    std::string legOption2;
    std::string legOption3;
    std::string parentOrderId;
    std::string tailText1;  // never reset
    std::string tailText2;
    std::string tailText3;
};

class CLinkRegisterOrderInfo : public CLinkRegisterOrderTexts {
public:
    CLinkRegisterOrderInfo() = default;
    CLinkRegisterOrderInfo(const CLinkRegisterOrderInfo&) = delete;
    CLinkRegisterOrderInfo& operator=(const CLinkRegisterOrderInfo&) = delete;
    ~CLinkRegisterOrderInfo() = default;

    // Every text empty except the order prices and quantities, trailDistance and spareText5,
    // which become "0"; tailText1 keeps its value; the close conditions are deleted.
    void ClearAll();
    // The same as ClearAll: close conditions handed to someone else were moved out of the list.
    void ClearItem() { ClearAll(); }

    CLinkRegisterOrderTexts& Texts() { return *this; }
    const CLinkRegisterOrderTexts& Texts() const { return *this; }

    CloseConditionList closeConditions;  // in order
};

class CLinkModifyOrderInfo {
public:
    CLinkModifyOrderInfo() = default;
    CLinkModifyOrderInfo(const CLinkModifyOrderInfo&) = delete;
    CLinkModifyOrderInfo& operator=(const CLinkModifyOrderInfo&) = delete;
    ~CLinkModifyOrderInfo() = default;

    // Texts empty except orderPrice and changeOrderPrice ("0"); both quantities 0;
    // modifyTailText keeps its value; the close conditions are deleted.
    void ClearAll();
    // The same as ClearAll: close conditions handed to someone else were moved out of the list.
    void ClearItem() { ClearAll(); }

    std::string orderId;
    std::string version;
    std::string orderType;  // "0" sends the limit price, "1" and "12" the stop price
    std::string currencyPair;
    int32_t orderQty = 0;        // current quantity, lots
    int32_t changeOrderQty = 0;  // used instead of orderQty when above 0
    std::string triggerPrice;
    std::string changeTriggerPrice;
    std::string orderPrice;
    std::string changeOrderPrice;
    std::string expirationType;
    std::string changeExpirationType;
    std::string expirationYmd;
    std::string changeExpirationYmd;
    std::string expirationHm;
    std::string changeExpirationHm;
    CloseConditionList closeConditions;
    std::string modifyTailText;  // never reset
};

#pragma GCC visibility pop
