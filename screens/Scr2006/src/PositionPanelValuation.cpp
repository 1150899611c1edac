/*
 * Revalues the panel's positions whenever a price arrives, writing results into the summary and
 * the positions it points to. A price of the panel's own pair goes through one path: the stored
 * execution prices yield a profit or loss per position, converted through the conversion pair's
 * master where there is one. A price of the conversion pair takes the other path and converts
 * again without touching the execution prices. That second path needs a non-zero valuationRate,
 * which the first one sets.
 */
#include "PositionPanelValuation.h"

#include <cstdlib>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "QuickOrderMath.h"

namespace {

// A price text as a number, thousands separators ignored.
double PriceNumber(const std::string& text) {
    // atof stops at the first character it can't read, so "1,234.5" would come out as 1 if the
    // comma stayed in. Text without a leading number gives 0.
    std::string plain;
    for (char c : text) {
        if (c != ',')
            plain.push_back(c);
    }
    return std::atof(plain.c_str());
}

}  // namespace

const std::vector<int64_t>& PositionPanelValuation::ScaledExecutionPrices(
    ScaledPrices& cache, const std::vector<CPositionData*>& positions, int32_t decimals) {
    // Only the decimals and the count are compared, never the prices. Replacing one position by
    // another keeps the count, so PositionsChanged must be called or the old prices stay in use.
    if (!cache.valid || cache.decimals != decimals || cache.values.size() != positions.size()) {
        cache.values.clear();
        cache.values.reserve(positions.size());
        for (const CPositionData* p : positions)
            cache.values.push_back(QuickPriceToScaled(p->executionPrice, decimals));
        cache.decimals = decimals;
        cache.valid = true;
    }
    return cache.values;
}

bool PositionPanelValuation::Revalue(CPositionSumData& sum, const std::string& currencyPair,
                                     const std::string& bid, const std::string& ask,
                                     const std::string& mid) {
    CMasterManager* masters = MasterManager();
    const tagMASTER_INFO* master = masters->GetCurrencyInfo(currencyPair);
    if (!master)
        return false;
    const int32_t d = master->priceDecimals;
    // One digit more than the pair's own, because a mid can fall between two price steps: with 2
    // decimals, 150.125 becomes 150125.
    const int64_t midScaled = QuickPriceToScaled(mid, d + 1);
    const std::string conversionPair =
        sum.quoteCurrency.empty() ? std::string() : sum.quoteCurrency + "/JPY";

    if (!sum.currencyPair.empty() && currencyPair == sum.currencyPair) {
        // A zero mid keeps the last rate.
        if (midScaled != 0)
            sum.valuationRate = PriceNumber(mid);
        const tagMASTER_INFO* conversion =
            conversionPair.empty() ? nullptr : masters->GetCurrencyInfo(conversionPair);
        const int64_t unit = master->tradeUnitValue;
        const auto value = [&](std::vector<CPositionData*>& positions, ScaledPrices& cache,
                               int64_t price, bool buy) {
            const std::vector<int64_t>& executions = ScaledExecutionPrices(cache, positions, d);
            int64_t total = 0;
            for (std::size_t i = 0; i < positions.size(); ++i) {
                CPositionData* p = positions[i];
                p->valuationRate = sum.valuationRate;
                const int64_t quote =
                    QuickPositionPl(price, executions[i], p->noSettledAmount, unit, d, buy);
                // Stored before the conversion below, which receives the position and the master
                // but not this amount.
                p->baseSpotPl = quote;
                const int64_t yen = sum.quoteCurrency.empty() || !conversion
                                        ? quote
                                        : CalcKessaiTsukaHyokaSonekiKIN_Imp(p, conversion);
                total += yen;
            }
            return total;
        };
        // A bid that scales to 0 skips the buys, which keep their last values and total; the ask
        // does the same for the sells.
        if (const int64_t bidScaled = QuickPriceToScaled(bid, d); bidScaled != 0)
            sum.buySpotPl = value(sum.buyPositions, m_buy, bidScaled, true);
        if (const int64_t askScaled = QuickPriceToScaled(ask, d); askScaled != 0)
            sum.sellSpotPl = value(sum.sellPositions, m_sell, askScaled, false);
        return true;
    }
    if (conversionPair.empty() || currencyPair != conversionPair)
        return false;
    // The yen rate of the quote currency: only a changed rate revalues, and only once the pair
    // itself has been valued.
    if (PriceNumber(sum.conversionPriceToBaseCurrency) == PriceNumber(mid) ||
        sum.valuationRate == 0 || midScaled == 0)
        return false;
    sum.conversionPriceToBaseCurrency = mid;
    if (!masters->GetCurrencyInfo(sum.currencyPair))
        return false;
    // Matches the extra digit in midScaled: 150125 over 1000 is 150.125.
    const int64_t scale = PowerOfTen(d + 1);
    const auto convert = [&](std::vector<CPositionData*>& positions) {
        int64_t total = 0;
        for (CPositionData* p : positions) {
            p->conversionPriceToBaseCurrency = mid;
            total += CalcKessaiTsukaHyokaSonekiKIN2_Imp(p, static_cast<int32_t>(midScaled),
                                                        static_cast<int32_t>(scale));
        }
        return total;
    };
    sum.buySpotPl = convert(sum.buyPositions);
    sum.sellSpotPl = convert(sum.sellPositions);
    return true;
}
