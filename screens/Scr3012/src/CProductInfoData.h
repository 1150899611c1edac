#pragma once
// One product of the product terms, its texts as the list shows them before the
// column formatting.

#include <string>

class CProductInfoData {
public:
    std::string currencyPair;
    std::string productName;
    std::string tradeUnit;  // tradeRuleTradeUnit
    std::string tickPrice;
    std::string requiredMargin;      // per trade unit, for the account's margin group
    std::string baseRequiredMargin;  // exRequiredMarginAmount
    std::string orderLimitUnits;     // order maximum in trading units; "-" without a trade unit
    std::string priceLimit;          // with the pair's decimals
};
