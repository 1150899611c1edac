#pragma once
// One product of the product master (tagMASTER_INFO) and the rules that turn the product
// list's trading-rule texts into its numeric fields.
//
// The master data manager creates, fills and deletes these records; the product lists hold
// pointers to them (MasterInfoList), and combo boxes keep those pointers as item data.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)

struct tagMASTER_INFO {
    std::string productId;
    std::string currencyPair;
    std::string productName;
    int32_t priceDecimals = 0;       // see SetMasterTradeRules
    std::string showFlag;            // "01" hidden, "02" shown (the user's pair list)
    std::string showNum;             // display position in the user's list ("1", "2", ...)
    std::string tradeRuleTradeUnit;  // currency units per lot
    int32_t tradeUnitValue = 0;
    std::string tickPrice;
    double tickPriceValue = 0;
    std::string maxOrderQty;  // maximum order quantity in lots
    int32_t maxOrderQtyValue = 0;
    std::string tradeRulePriceLimit;
    double priceLimitValue = 0;
    std::string tradeRuleCanProductTradeType;  // "1" marks a tradable product
    std::string masterText1;
    std::string requiredMarginAmount;
    std::string exRequiredMarginAmount;
    std::string swapPoint;
    std::string masterText2;
    std::string masterText3;
    std::string masterText4;
    std::string masterText5;
    std::string masterText6;
    // The customer's slippage allowance for streaming orders (the preset inquiry's
    // KyoyochiKIN; empty until it is loaded).
    std::string slippageAllowance;
};

using MasterInfoList = std::vector<tagMASTER_INFO*>;

// Fills the trading-rule fields of a product from the product list's texts:
// - tradeRuleTradeUnit, tickPrice and tradeRulePriceLimit as given, tradeUnitValue,
//   tickPriceValue and priceLimitValue as their numbers (a text without a leading number is 0);
// - priceDecimals: the number of characters of tickPrice after its first "."; the whole length
//   of tickPrice when it has no "." ("0.001" gives 3, "1" gives 1, "10" gives 2);
// - maxOrderQty/maxOrderQtyValue: maxQuantity divided by tradeUnit, both read as 64-bit
//   integers. A trade unit that reads as 0 or less ("0", "-", missing) gives 0, so every order
//   for the product is refused instead of dividing by zero; a quotient beyond the 32-bit range
//   is held at its limit.
void SetMasterTradeRules(tagMASTER_INFO& info, std::string_view tradeUnit,
                         std::string_view tickPrice, std::string_view maxQuantity,
                         std::string_view priceLimit);

#pragma GCC visibility pop
