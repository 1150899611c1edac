/*
 * Decides which prices affect a position: its own pair, and the pair that converts its quote
 * currency to yen. An EUR/USD position with quote currency USD thus depends on EUR/USD and
 * USD/JPY.
 */
#include "KXBizManager/margin/MarginValuationPairs.h"

#include <algorithm>

std::string ConversionPairOf(const CPositionSumData& summary) {
    return summary.quoteCurrency.empty() ? std::string() : summary.quoteCurrency + "/JPY";
}

bool PriceConcerns(const CPositionSumData& summary, std::string_view pair) {
    if (pair.empty())
        return false;
    return summary.currencyPair == pair ||
           (!summary.quoteCurrency.empty() && ConversionPairOf(summary) == pair);
}

std::vector<std::string> PriceSubscriptionPairs(const PositionSet& positions) {
    std::vector<std::string> pairs;
    const auto add = [&pairs](const std::string& pair) {
        if (!pair.empty() && std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
            pairs.push_back(pair);
    };
    for (const auto& summary : positions.sums) {
        add(summary->currencyPair);
        const std::string conversion = ConversionPairOf(*summary);
        // A conversion pair with a sum of its own is added on that sum's turn.
        if (!conversion.empty() && positions.FindSum(conversion) == nullptr)
            add(conversion);
    }
    return pairs;
}
