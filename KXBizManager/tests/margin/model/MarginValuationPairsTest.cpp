// Which prices value which position summaries on the margin status, and the pairs subscribed
// for them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/margin/MarginValuationPairs.h"

namespace {

// Builds a set in which sums owns the summaries and sumMap only points to them. The map entry is
// made first, because after the move the local pointer is empty. The summaries themselves stay
// where they are on the heap, so the pointers remain valid when the set is returned.
PositionSet Summaries(const std::vector<std::pair<std::string, std::string>>& pairs) {
    PositionSet set;
    for (const auto& [pair, quote] : pairs) {
        auto sum = std::make_unique<CPositionSumData>();
        sum->currencyPair = pair;
        sum->quoteCurrency = quote;
        set.sumMap[pair] = sum.get();
        set.sums.push_back(std::move(sum));
    }
    return set;
}

TEST(MarginValuationPairs, APriceConcernsItsOwnPairAndTheYenConversionPair) {
    const PositionSet set = Summaries({{"USD/JPY", ""}, {"EUR/USD", "USD"}, {"GBP/CHF", "CHF"}});
    const CPositionSumData& yen = *set.sums[0];
    const CPositionSumData& dollar = *set.sums[1];
    const CPositionSumData& franc = *set.sums[2];
    // A yen pair has an empty quote currency, and "/JPY" is what a conversion pair built from it
    // would look like, so it must not match. The franc summary converts through CHF/JPY and
    // ignores USD/JPY.
    const struct {
        const CPositionSumData* summary;
        const char* pair;
        bool concerns;
    } cases[] = {
        {&yen, "USD/JPY", true},    {&yen, "EUR/JPY", false},   {&yen, "/JPY", false},
        {&dollar, "EUR/USD", true}, {&dollar, "USD/JPY", true}, {&dollar, "EUR/JPY", false},
        {&franc, "GBP/CHF", true},  {&franc, "CHF/JPY", true},  {&franc, "USD/JPY", false},
        {&dollar, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.concerns, PriceConcerns(*c.summary, c.pair))
            << c.summary->currencyPair << " / " << c.pair;
    EXPECT_EQ("", ConversionPairOf(yen));
    EXPECT_EQ("USD/JPY", ConversionPairOf(dollar));
}

// Each summary adds its own pair and then its conversion pair, in the order of the list. USD/JPY
// serves both EUR/USD and GBP/USD but is subscribed once, at its first use.
TEST(MarginValuationPairs, SubscriptionPairsAreEachNeededPairOnceInOrder) {
    EXPECT_EQ((std::vector<std::string>{"EUR/USD", "USD/JPY", "GBP/USD", "GBP/CHF", "CHF/JPY"}),
              PriceSubscriptionPairs(
                  Summaries({{"EUR/USD", "USD"}, {"GBP/USD", "USD"}, {"GBP/CHF", "CHF"}})));
    // A conversion pair held as a summary of its own comes at that summary's place.
    EXPECT_EQ((std::vector<std::string>{"EUR/USD", "GBP/USD", "GBP/CHF", "CHF/JPY", "USD/JPY"}),
              PriceSubscriptionPairs(Summaries(
                  {{"EUR/USD", "USD"}, {"GBP/USD", "USD"}, {"GBP/CHF", "CHF"}, {"USD/JPY", ""}})));
    // Here the conversion pair is held first, so EUR/USD adds nothing but itself.
    EXPECT_EQ((std::vector<std::string>{"USD/JPY", "EUR/USD"}),
              PriceSubscriptionPairs(Summaries({{"USD/JPY", ""}, {"EUR/USD", "USD"}})));
    EXPECT_TRUE(PriceSubscriptionPairs(PositionSet{}).empty());
}

}  // namespace
