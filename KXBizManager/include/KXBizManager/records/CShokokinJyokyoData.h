#pragma once
// Margin figures: the account's margin status (CShokokinJyokyoData), the margin of one product
// (CMarginProductData) and a margin inquiry block (CShokokinShokaiData).
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <cstdint>
#include <string>

#pragma GCC visibility push(default)

class CShokokinJyokyoData {
public:
    void DataCopy(const CShokokinJyokyoData& source) { *this = source; }

    std::string netAssetRatio;  // the value times 100 as "%.2f", or "-"
    std::string effectiveMargin;
    std::string receivedMargin;
    std::string marginBuyingPower;
    std::string reservedDeposit;
    std::string withdrawalLimit;
    std::string registeredCashOut;
    std::string previousAddtionalMargin;
    std::string positionRequiredMargin;
    std::string orderingRequiredMargin;
    std::string unsettledPL;
    std::string unsettledSwap;
    std::string plUnrealizedCashflowValue;
    std::string unrealizedCommission;
    std::string receivableCommission;
};

class CMarginProductData {
public:
    void DataCopy(const CMarginProductData& source) { *this = source; }

    std::string currencyPair;
    std::string productName;
    std::string positionRequriedMargin;
    std::string constraintOrderingRequriedMargin;
    std::string unsettledPL;
    std::string unsettledSwap;
    std::string unrealizedSettledPL;
    std::string evalMidPrice;
    std::string eodClosePrice;
    int64_t unsettledPLValue = 0;
};

class CShokokinShokaiData {
public:
    std::string inquiryText1;
    std::string inquiryText2;
    std::string inquiryText3;
    std::string inquiryText4;
    int64_t inquiryValue = 0;
};

#pragma GCC visibility pop
