#pragma once
// Which prices value which position summaries on the margin status: a summary is valued at the
// prices of its own pair and, for a pair not quoted in yen, converted into yen at the prices of
// the pair of its quote currency and "JPY" ("EUR/USD" at "USD/JPY"). Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/records/CPositionData.h"

#pragma GCC visibility push(default)

// The pair that converts the summary's quote currency into yen; empty for a yen pair.
std::string ConversionPairOf(const CPositionSumData& summary);

// True when a price of the pair revalues the summary (its own pair or its conversion pair).
bool PriceConcerns(const CPositionSumData& summary, std::string_view pair);

// The pairs whose prices the summaries need, each once, in the order of the summaries: each
// summary's pair, then its conversion pair unless that is itself the pair of some summary.
std::vector<std::string> PriceSubscriptionPairs(const PositionSet& positions);

#pragma GCC visibility pop
