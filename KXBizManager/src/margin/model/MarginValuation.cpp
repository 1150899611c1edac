/*
 * Keeps margin figures in step with market prices between server replies. It works on its own
 * product copies, a position set and a status record: ApplyLatestPrices sets the baseline from
 * known prices, and OnQuote then applies the change from each quote. Quotes are ignored until that
 * baseline exists, and SetPositions withdraws it again.
 */
#include "KXBizManager/margin/MarginValuation.h"

#include <cstdlib>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/margin/MarginStatusFigures.h"
#include "KXBizManager/margin/MarginValuationPairs.h"
#include "KXBizManager/positions/PositionValuation.h"

namespace {

// Empty text, "-" and "0.00" all count as no price.
bool ReadsNonZero(const std::string& text) {
    return !text.empty() && std::strtod(text.c_str(), nullptr) != 0.0;
}

}  // namespace

// A streaming mid needs both sides; with one missing, the trade price is used and then the
// settlement price. The last is returned untested, so callers check the result themselves.
std::string LatestPriceMid(const CPriceInfo& price) {
    if (ReadsNonZero(price.bidStreamingPrice) && ReadsNonZero(price.askStreamingPrice))
        return CalcMidPrice(price.currencyPair, price.bidStreamingPrice, price.askStreamingPrice);
    if (ReadsNonZero(price.tradePrice))
        return price.tradePrice;
    return price.settlementPrice;
}

void MarginValuation::CopyProducts(
    const std::vector<std::unique_ptr<CMarginProductData>>& products) {
    std::vector<CMarginProductData> copies;
    copies.reserve(products.size());
    // Copies by value, so later revaluation leaves the caller's records untouched; null entries
    // are dropped.
    for (const auto& product : products)
        if (product)
            copies.push_back(*product);
    m_products = std::move(copies);
}

void MarginValuation::SetPositions(PositionSet positions) {
    m_positions = std::move(positions);
    m_ready = false;
}

void MarginValuation::MoveFigures(int64_t change) {
    ApplyValuationChange(m_status, change);
}

int64_t MarginValuation::Value(CPositionSumData& summary, const std::string& pair,
                               const std::string& bid, const std::string& ask,
                               const std::string& mid) {
    // Must be read before the calculation, which receives the summary by pointer.
    const int64_t before = summary.totalSpotPl;
    const int64_t after = CalcHyokaSonekiKIN(&summary, pair, bid, ask, mid);
    // Matches on the summary's own pair and not the quoted one: a USD/JPY quote that revalues
    // EUR/USD positions must land on the EUR/USD product.
    for (CMarginProductData& product : m_products)
        if (product.currencyPair == summary.currencyPair)
            product.unsettledPLValue = after;
    return SaturatingSub(after, before);
}

bool MarginValuation::ApplyLatestPrices(const std::vector<CPriceInfo>& prices) {
    bool valued = false;
    for (const CPriceInfo& price : prices) {
        const std::string mid = LatestPriceMid(price);
        if (!ReadsNonZero(mid))
            continue;
        for (const auto& summary : m_positions.sums) {
            if (!PriceConcerns(*summary, price.currencyPair))
                continue;
            Value(*summary, price.currencyPair, price.bidStreamingPrice, price.askStreamingPrice,
                  mid);
            valued = true;
        }
    }
    if (valued) {
        int64_t total = 0;
        for (const CMarginProductData& product : m_products)
            total = SaturatingAdd(total, product.unsettledPLValue);
        // Moves the status by the gap between the product total and its current figure: products
        // at 1500 against a status of 1200 shift it by 300. Products without a usable price enter
        // with the value they already had.
        MoveFigures(SaturatingSub(total, ReadWholeAmount(m_status.unsettledPL)));
    }
    // Set even when no price applied, so quotes arriving later are accepted.
    m_ready = true;
    return valued;
}

bool MarginValuation::OnQuote(const std::string& pair, const std::string& bid,
                              const std::string& ask, const std::string& mid) {
    if (!m_ready || !ReadsNonZero(mid))
        return false;
    bool changed = false;
    for (const auto& summary : m_positions.sums) {
        if (!PriceConcerns(*summary, pair))
            continue;
        const int64_t change = Value(*summary, pair, bid, ask, mid);
        // A quote that leaves the value unchanged does not count, so the return value tells
        // whether the figures moved.
        if (change == 0)
            continue;
        MoveFigures(change);
        changed = true;
    }
    return changed;
}
