/*
 * Stores a product's trade rules both as the text received and as numbers ready for calculation,
 * and derives the price decimals and the largest order quantity.
 */
#include "KXBizManager/master/MasterInfo.h"

#include <algorithm>
#include <limits>

#include "format/model/NumberText.h"

void SetMasterTradeRules(tagMASTER_INFO& info, std::string_view tradeUnit,
                         std::string_view tickPrice, std::string_view maxQuantity,
                         std::string_view priceLimit) {
    info.tradeRuleTradeUnit = std::string(tradeUnit);
    info.tradeUnitValue = bizfmt::ReadInt32(tradeUnit);
    info.tickPrice = std::string(tickPrice);
    info.tickPriceValue = bizfmt::ReadDouble(tickPrice);
    // The decimals are the characters after the point, trailing zeros included: "0.001" gives 3
    // and "0.010" also gives 3.
    const std::size_t point = tickPrice.find('.');
    const std::size_t decimals =
        point == std::string_view::npos ? tickPrice.size() : tickPrice.size() - point - 1;
    info.priceDecimals =
        static_cast<int32_t>(std::min<std::size_t>(decimals, std::numeric_limits<int32_t>::max()));
    info.tradeRulePriceLimit = std::string(priceLimit);
    info.priceLimitValue = bizfmt::ReadDouble(priceLimit);

    // A product without a usable trade unit gets a maximum quantity of 0: every order for it is
    // refused rather than the division failing.
    const int64_t unit = bizfmt::ReadInt64(tradeUnit);
    // The maximum is counted in trade units and rounded down: 1005000 with a unit of 10000 gives
    // 100.
    int64_t quotient = unit > 0 ? bizfmt::ReadInt64(maxQuantity) / unit : 0;
    // Clamping comes before the narrowing cast, so a huge maximum becomes the int32 limit instead
    // of wrapping round.
    quotient = std::clamp<int64_t>(quotient, std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max());
    info.maxOrderQtyValue = static_cast<int32_t>(quotient);
    info.maxOrderQty = std::to_string(info.maxOrderQtyValue);
}
