#pragma once
// The live valuation of the position panel's positions: each price of the pair revalues every
// position of the side it closes (the bid the buys, the ask the sells) in the quote currency and,
// for a pair not quoted in yen, in yen through the conversion pair; a changed price of the
// conversion pair (quote currency/JPY) converts them again, once the pair itself has been
// valued. The execution prices are parsed once per change of the positions rather than at every
// price (a panel may hold thousands). UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "KXBizManager/records/CPositionData.h"

class PositionPanelValuation {
public:
    // Revalues the summary's positions and side totals from one price of the pair or of its
    // conversion pair; true when the totals were worked out again (false: a price of another pair,
    // an unknown pair, or an unchanged yen rate).
    bool Revalue(CPositionSumData& sum, const std::string& currencyPair, const std::string& bid,
                 const std::string& ask, const std::string& mid);
    // The positions changed: the parsed execution prices are read again at the next price.
    void PositionsChanged() { m_buy.valid = m_sell.valid = false; }

private:
    struct ScaledPrices {
        bool valid = false;
        int32_t decimals = -1;
        std::vector<int64_t> values;
    };
    static const std::vector<int64_t>& ScaledExecutionPrices(
        ScaledPrices& cache, const std::vector<CPositionData*>& positions, int32_t decimals);

    ScaledPrices m_buy;
    ScaledPrices m_sell;
};
