#pragma once
// Executions: one execution (CYakuJyoHistoryInfo) and the closing executions of one currency
// pair taken together (CYakuJyoHistorySumInfo).
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <cstdint>
#include <string>

#pragma GCC visibility push(default)

class CYakuJyoHistoryInfo {
public:
    std::string executionDatetime;  // reformatted for display
    std::string cExecutionId;
    std::string cExecutionIdSubNo;
    std::string currencyPair;
    std::string buySellType;
    std::string isCloseOrder;
    std::string executionAmount;  // lots
    std::string orderType;
    std::string executionPrice;  // formatted
    std::string contractPrice;   // formatted
    std::string quoteCurrency;
    std::string plConversionPrice;
    std::string baseSettlePl;
    std::string baseSwapPl;
    std::string commissionAmount;
};

class CYakuJyoHistorySumInfo {
public:
    std::string currencyPair;
    int32_t buyCount = 0;
    int64_t buySettlePl = 0;
    int64_t buySwapPl = 0;
    int64_t buyCommission = 0;
    int32_t sellCount = 0;
    int64_t sellSettlePl = 0;
    int64_t sellSwapPl = 0;
    int64_t sellCommission = 0;
};

#pragma GCC visibility pop
