/*
 * Holds the toolbar's account figures and turns them into display texts. The margin status,
 * products and positions live in m_valuation, which live and latest prices move; the loss-cut
 * values are kept beside it. Texts only reads that state, so a caller asks for it again after a
 * change. OnPrice has an effect only once OnLatestPrices has valued the positions.
 */
#include "toolbar/AccountSummary.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <limits>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/margin/MarginStatusFigures.h"
#include "KXBizManager/margin/MarginValuationPairs.h"
#include "KXCommonLib/text/KXCommonUtil.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Takes 128 bits so that a sum of 64-bit amounts is still exact when it is compared with the
// limits.
int64_t Clamp(__int128 value) {
    if (value > kMax)
        return kMax;
    if (value < kMin)
        return kMin;
    return static_cast<int64_t>(value);
}

std::string Yen(std::string_view amount) {
    return GetCommaString(amount) + " 円";
}

// strtod stops at a comma, so "1,234.5" would otherwise read as 1.
std::string PriceWithoutCommas(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ',')
            out += c;
    return out;
}

// A text without a number reads as 0, so an empty price is refused like a zero one.
bool ReadsNonZero(const std::string& text) {
    return std::strtod(text.c_str(), nullptr) != 0.0;
}

}  // namespace

void CAccountSummary::SetMarginProducts(const CPositionMargin::MarginProductList& products) {
    m_valuation.CopyProducts(products);
}

void CAccountSummary::SetLossCut(double rate, bool known, std::string line) {
    m_lossCutRate = known ? rate : 0;
    // The leading :: picks the free function; the member of the same name would hide it.
    m_lossCutRateText = known ? ::LossCutRateText(rate) : "-";
    m_lossCutLine = std::move(line);
}

std::vector<std::string> CAccountSummary::PricePairs() const {
    return PriceSubscriptionPairs(m_valuation.Positions());
}

bool CAccountSummary::OnPrice(const std::string& pair, std::string_view bid, std::string_view ask) {
    const std::string bidText = PriceWithoutCommas(bid);
    const std::string askText = PriceWithoutCommas(ask);
    // Both sides are needed for the mid price; with one missing, nothing is valued.
    if (!ReadsNonZero(bidText) || !ReadsNonZero(askText))
        return false;
    return m_valuation.OnQuote(pair, bidText, askText, CalcMidPrice(pair, bidText, askText));
}

bool CAccountSummary::OnLatestPrices(const std::vector<CPriceInfo>& prices,
                                     CPriceInfoTable* cache) {
    const PositionSet& positions = m_valuation.Positions();
    for (const CPriceInfo& price : prices) {
        if (!cache)
            break;
        const bool concerns = std::any_of(
            positions.sums.begin(), positions.sums.end(),
            [&](const auto& summary) { return PriceConcerns(*summary, price.currencyPair); });
        if (!concerns)
            continue;
        // Indexing creates a null entry for a new pair, which the next check fills. A known entry
        // keeps its identity fields and only has its prices renewed.
        std::unique_ptr<CPriceInfo>& entry = (*cache)[price.currencyPair];
        if (!entry) {
            entry = std::make_unique<CPriceInfo>();
            entry->productId = price.productId;
            entry->currencyPair = price.currencyPair;
        }
        entry->bidStreamingPrice = price.bidStreamingPrice;
        entry->askStreamingPrice = price.askStreamingPrice;
        entry->tradePrice = price.tradePrice;
        entry->settlementPrice = price.settlementPrice;
    }
    return m_valuation.ApplyLatestPrices(prices);
}

AccountSummaryTexts CAccountSummary::Texts() const {
    const CShokokinJyokyoData& s = MarginStatus();
    AccountSummaryTexts t;
    // With thousands separators, as the margin status screen draws the same ratio.
    t.effectiveRatio = GetCommaString(MarginRatioText(s.effectiveMargin, s.positionRequiredMargin));
    t.lossCutRate = m_lossCutRateText + "%";
    // A rate of 0 stands for an unknown one here, and both show "-".
    const std::string lossCutAmount =
        m_lossCutRate != 0 ? LossCutAmountText(s.positionRequiredMargin, m_lossCutRateText) : "-";
    t.lossCutAmount = lossCutAmount == "-" ? "- 円" : Yen(lossCutAmount);
    t.receivedMargin = Yen(s.receivedMargin);
    t.effectiveMargin = Yen(s.effectiveMargin);
    t.buyingPower = Yen(s.marginBuyingPower);
    t.buyingPowerNegative = ReadWholeAmount(s.marginBuyingPower) < 0;
    // Widening the first amount makes the whole sum 128-bit, so it cannot overflow before Clamp.
    const int64_t total =
        Clamp(static_cast<__int128>(ReadWholeAmount(s.unsettledPL)) +
              ReadWholeAmount(s.unsettledSwap) + ReadWholeAmount(s.plUnrealizedCashflowValue));
    t.totalPL = Yen(WholeAmountText(total));
    t.totalPLNegative = total < 0;
    t.withdrawable = ReadWholeAmount(s.withdrawalLimit) < 0 ? "0 円" : Yen(s.withdrawalLimit);
    return t;
}
