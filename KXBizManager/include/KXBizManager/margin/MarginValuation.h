#pragma once
// The account's margin figures valued at live prices: the gateway's margin status and product
// records with the open positions summed per pair, and the one rule that moves the figures with
// the prices. Every display of these figures (the margin status screen, the toolbar's account
// summary) values through it, so both show one value at every moment.
//
// Rules
// - The figures are the gateway's, which already hold every position's valuation at the
//   gateway's prices. Taking new positions makes the valuation not ready: a summary has no value
//   of its own until the latest prices were applied, and a live price moves nothing before that
//   (a change measured from no value would count the pair's whole valuation a second time, on
//   top of the gateway's figures).
// - ApplyLatestPrices values every summary a record concerns (its own pair or its conversion
//   pair, MarginValuationPairs.h) at the record's mid: the mid of bid and ask when both read as
//   non-zero, else the trade price, else the settlement price; a record whose mid reads as 0
//   values nothing. Each product record of a valued summary's pair takes that value. When at
//   least one summary was valued, the figures move by the products' total less the unsettled
//   P/L, so the unsettled P/L becomes that total. The valuation is ready afterwards, also when
//   nothing was valued.
// - OnQuote, once ready, values the summaries the pair concerns at the given prices and moves
//   the figures by each summary's change since its last value (ApplyValuationChange).
// - Amounts saturate at the ends of the 64-bit range (MarginStatusFigures.h).
//
// UI thread only (the valuation reads the master data without locks).
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/CPositionData.h"
#include "KXBizManager/records/CShokokinJyokyoData.h"
#include "KXCommonLib/prices/CPriceInfo.h"

#pragma GCC visibility push(default)

class MarginValuation {
public:
    // The gateway's figures, replacing the ones held (the valuation's readiness is kept: new
    // figures alone do not change what the summaries are worth).
    void SetStatus(const CShokokinJyokyoData& status) { m_status = status; }
    const CShokokinJyokyoData& Status() const { return m_status; }
    // The gateway's product records (copies); each one's valuation (unsettledPLValue) is the
    // gateway's until a summary of its pair is valued.
    void SetProducts(std::vector<CMarginProductData> products) { m_products = std::move(products); }
    // The same from the position manager's list: a copy of every record it holds (every product
    // counts in the account's valuation, also those a product list leaves out).
    void CopyProducts(const std::vector<std::unique_ptr<CMarginProductData>>& products);
    const std::vector<CMarginProductData>& Products() const { return m_products; }
    // Takes over the positions (copies of the position manager's) and makes the valuation not
    // ready. An empty set clears them.
    void SetPositions(PositionSet positions);
    const PositionSet& Positions() const { return m_positions; }
    bool Ready() const { return m_ready; }

    // Moves the figures by a change of the positions' valuation (ApplyValuationChange).
    void MoveFigures(int64_t change);

    // The latest prices of the products (see above). True when a summary was valued.
    bool ApplyLatestPrices(const std::vector<CPriceInfo>& prices);
    // A live quote of the pair: bid and ask as plain decimal texts (no separators), mid their
    // mid price (RateFormat.h's CalcMidPrice). Nothing before the valuation is ready, nor for a
    // mid that reads as 0. True when the figures changed.
    bool OnQuote(const std::string& pair, const std::string& bid, const std::string& ask,
                 const std::string& mid);

private:
    // Values the summary at the prices and gives the value to the products of its pair; the
    // change since the summary's last value.
    int64_t Value(CPositionSumData& summary, const std::string& pair, const std::string& bid,
                  const std::string& ask, const std::string& mid);

    CShokokinJyokyoData m_status;
    std::vector<CMarginProductData> m_products;
    PositionSet m_positions;
    bool m_ready = false;
};

// The mid price a latest-price record values positions at: the mid of bid and ask when both
// read as non-zero, else the trade price, else the settlement price (which may read as 0).
std::string LatestPriceMid(const CPriceInfo& price);

#pragma GCC visibility pop
