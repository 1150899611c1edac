#pragma once
// The account summary of the toolbar form, as plain data: the margin status, the margin of each
// product, the open positions summed per currency pair, and the loss-cut rate; the texts the form
// shows; and the live valuation that moves the figures with the prices.
//
// Money is signed 64-bit; a sum or product that would leave that range is held at its end
// instead of wrapping (a huge profit must never show as a loss). Amount texts of the margin
// status are whole yen ("12345"); a text without a number reads as 0. The figures the margin
// status screen shows too (the ratio, the loss-cut amount, the moved margin) are worked out by
// its routines (MarginStatusFigures.h), so both show one value.
//
// Valuation: the figures are valued by the margin status's routine (MarginValuation.h): a
// position summary reacts to the prices of its own pair and, for a pair not quoted in yen, to
// those of its conversion pair (quote currency + "/JPY"): EUR/USD moves with EUR/USD and with
// USD/JPY. New positions are not valued until the latest prices arrive; a live price before that
// moves nothing, so the figures stay the gateway's instead of counting a pair's valuation twice.
//
// UI thread only (the master data the valuation reads is not locked).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/margin/MarginValuation.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXBizManager/records/CShokokinJyokyoData.h"
#include "KXCommonLib/prices/CPriceInfo.h"
#include "KXCommonLib/prices/PriceInfoTable.h"

// What the summary shows, control by control.
struct AccountSummaryTexts {
    std::string effectiveRatio;  // "有効比率": "123.45%", "1,234.56%" or "-"
    std::string lossCutRate;     // "ロスカット基準": "50.00%", "-%" before the rate is known
    std::string receivedMargin;  // "証拠金預託額", with " 円"
    std::string lossCutAmount;   // "ロスカット基準額", with " 円"; "- 円" when 0
    std::string effectiveMargin;  // "有効証拠金額", with " 円"
    // "発注可能額", with " 円"; its control draws the " 円" over again in the plain amount colour,
    // so only the number turns red when negative. The same for the total P/L.
    std::string buyingPower;
    bool buyingPowerNegative = false;
    std::string totalPL;  // "損益合計", with " 円"
    bool totalPLNegative = false;
    std::string withdrawable;  // "出金可能額", with " 円"; "0 円" when negative
    friend bool operator==(const AccountSummaryTexts&, const AccountSummaryTexts&) = default;
};

class CAccountSummary {
public:
    CAccountSummary() = default;
    CAccountSummary(const CAccountSummary&) = delete;
    CAccountSummary& operator=(const CAccountSummary&) = delete;

    // --- margin ---
    void SetMarginStatus(const CShokokinJyokyoData& status) { m_valuation.SetStatus(status); }
    const CShokokinJyokyoData& MarginStatus() const { return m_valuation.Status(); }
    // Takes copies of the products.
    void SetMarginProducts(const CPositionMargin::MarginProductList& products);
    const std::vector<CMarginProductData>& MarginProducts() const { return m_valuation.Products(); }
    // Adds delta to the effective margin, the buying power and the unsettled P/L, then sets the
    // withdrawable amount to min(A, B), 0 when negative, with
    //   A = received - position margin - ordering margin - registered cash-out
    //       + unrealized cash flow - unrealized commission + min(0, unsettled P/L + swap)
    //   B = received - registered cash-out - unrealized commission
    // (ApplyValuationChange: the margin status screen moves its figures by the same routine).
    void AdjustMargin(int64_t delta) { m_valuation.MoveFigures(delta); }

    // --- loss-cut rate ---
    // rate: the selected record's rate (0.5 for 50 %); known false before one was read, or when
    // the reply had no rate (the text is then "-").
    void SetLossCut(double rate, bool known, std::string line);
    double LossCutRate() const { return m_lossCutRate; }
    const std::string& LossCutRateText() const { return m_lossCutRateText; }
    const std::string& LossCutLine() const { return m_lossCutLine; }

    // --- positions ---
    // Takes the copies of the summaries and of the positions they list (the position manager's
    // GetAllPositionData), replacing the ones held before; they are not valued until the
    // latest prices arrive.
    void SetPositionSums(PositionSet copies) { m_valuation.SetPositions(std::move(copies)); }
    void ClearPositionSums() { m_valuation.SetPositions({}); }
    bool HoldsPositions() const { return !m_valuation.Positions().sums.empty(); }
    const PositionSet& Positions() const { return m_valuation.Positions(); }
    // The pairs whose prices move the summaries (PriceSubscriptionPairs): each summary's pair,
    // and its conversion pair unless that is a summary's pair itself, each once.
    std::vector<std::string> PricePairs() const;

    // --- valuation ---
    // Whether the latest prices valued the positions held (a live price moves nothing before).
    bool Valued() const { return m_valuation.Ready(); }
    // A live price: bid and ask may carry thousands separators. Every summary of the pair or
    // with it as conversion pair is valued at their mid, the figures moved by its change;
    // nothing when the mid reads as 0, nor before the latest prices valued the positions.
    // True when the margin figures changed (the display must be refreshed).
    bool OnPrice(const std::string& pair, std::string_view bid, std::string_view ask);
    // The latest prices of every product: each record that concerns a summary is put into the
    // price cache (when given; a missing entry is created), then the positions are valued
    // (MarginValuation::ApplyLatestPrices). Returns whether a summary was valued.
    bool OnLatestPrices(const std::vector<CPriceInfo>& prices, CPriceInfoTable* cache);

    // --- display ---
    AccountSummaryTexts Texts() const;

private:
    MarginValuation m_valuation;
    double m_lossCutRate = 0;
    std::string m_lossCutRateText = "-";
    std::string m_lossCutLine = "0";
};
