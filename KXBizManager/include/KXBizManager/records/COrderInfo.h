#pragma once
// Order records as the order manager keeps them: one order of the order list (COrderInfo) and
// one relay (chained) order (CRelayOrderInfo).
//
// Conventions shared by every business record of this library:
// - Texts are UTF-8 and hold values as the gateway sent them; prices are already formatted with
//   the product's decimals (GetRateFormatData) and quantities are in lots (CalcOrderQty).
// - A field is named after the wire key that fills it or that it is sent as.
// - A list a record owns holds unique_ptr (its records go with the list); a list it does not own
//   holds plain pointers to records that live elsewhere, and copies of the record copy those
//   pointers, never the records.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

class COrderInfo {
public:
    COrderInfo() = default;
    COrderInfo(const COrderInfo&) = default;
    COrderInfo& operator=(const COrderInfo&) = default;
    virtual ~COrderInfo();

    // Empties fields 1 to 34 and spareText3; relatedOrders and spareText4 keep their values.
    void Clear();
    void ClearItem() { Clear(); }
    // Copies fields 1 to 34 from source; relatedOrders, spareText3 and spareText4 keep theirs.
    void DataCopy(const COrderInfo& source);
    void DataCopy2(const COrderInfo& source) { DataCopy(source); }
    // Always an empty text.
    std::string GetOrderInfoFormChild(const std::string& first, const std::string& second,
                                      const std::vector<COrderInfo*>& orders) const;

    std::string cOrderId;                    // 1 order number
    std::string version;                     // 2 sent back with changes and cancels
    std::string orderStatusType;             // 3
    std::string cancelReasonType;            // 4
    std::string compositeType;               // 5
    std::string productId;                   // 6
    std::string currencyPair;                // 7 "USD/JPY" form
    std::string buySellType;                 // 8
    std::string isCloseOrder;                // 9 "-" when isFifo is "1"
    std::string isFifo;                      // 10
    std::string orderType;                   // 11
    std::string orderPrice;                  // 12 formatted
    double orderPriceValue = 0;              // 13
    std::string orderAmount;                 // 14 lots
    int32_t orderAmountValue = 0;            // 15 lots
    std::string trailStatusType;             // 16
    std::string trailType;                   // 17
    std::string isTrailStarted;              // 18
    std::string trailStartPrice;             // 19 formatted
    std::string trailDistance;               // 20 formatted
    std::string triggerPrice;                // 21 formatted
    std::string expirationDatetime;          // 22
    std::string expirationType;              // 23
    std::string executionAmount;             // 24 lots
    std::string executionPrice;              // 25
    std::string orderDatetime;               // 26
    std::string parentOrderId;               // 27
    std::string ocoOrderId;                  // 28
    std::string cRelayOrderId;               // 29
    std::string specialExecutionOrderType;   // 30
    std::string spareText1;                  // 31
    std::string spareText2;                  // 32
    std::string isChangeable;                // 33
    std::string isCancelable;                // 34
    std::vector<COrderInfo*> relatedOrders;  // 35 not owned
    std::string spareText3;                  // 36
    std::string spareText4;                  // 37
};

class CRelayOrderInfo {
public:
    // Empties every text and sets both numbers to 0.
    void Clear();
    void DataCopy(const CRelayOrderInfo& source) { *this = source; }

    std::string relayFlg;
    std::string searchRelayOrderId;
    std::string cOrderId;
    std::string orderStatusType;
    std::string compositeType;
    std::string currencyPair;  // the master record's pair of the reply's productName
    std::string buySellType;
    std::string isCloseOrder;  // "-" when isFifo is "1"
    std::string isFifo;
    std::string orderType;
    std::string orderPrice;  // formatted
    double orderPriceValue = 0;
    std::string orderAmount;  // lots
    int32_t orderAmountValue = 0;
    std::string trailType;
    std::string executionAmount;  // lots
    std::string childOrderId;
    std::string parentContractId;
    std::string parentContractIdSubNo;
    std::string parentOrderId;
};

#pragma GCC visibility pop
