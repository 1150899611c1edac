#include "toolbar/AccountSummary.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <limits>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/margin/MarginStatusFigures.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXCommonLib/text/KXCommonUtil.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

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

std::string PriceWithoutCommas(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ',')
            out += c;
    return out;
}

bool ReadsNonZero(const std::string& text) {
    return std::strtod(text.c_str(), nullptr) != 0.0;
}

}  // namespace

CAccountSummary::~CAccountSummary() {
    ReleaseSums();
}

void CAccountSummary::SetMarginProducts(const CPositionMargin::MarginProductList& products) {
    m_products.clear();
    m_products.reserve(products.size());
    for (const auto& product : products)
        if (product)
            m_products.push_back(*product);
}

void CAccountSummary::AdjustMargin(int64_t delta) {
    ApplyValuationChange(m_status, delta);
}

void CAccountSummary::SetLossCut(double rate, bool known, std::string line) {
    m_lossCutRate = known ? rate : 0;
    m_lossCutRateText = known ? ::LossCutRateText(rate) : "-";
    m_lossCutLine = std::move(line);
}

void CAccountSummary::SetPositionSums(PositionSet copies) {
    ReleaseSums();
    m_copies = std::move(copies);
    m_sums.reserve(m_copies.sums.size());
    for (const auto& data : m_copies.sums) {
        PositionSum sum;
        sum.data = data.get();
        if (!data->quoteCurrency.empty())
            sum.conversionPair = data->quoteCurrency + "/JPY";
        m_sums.push_back(std::move(sum));
    }
}

void CAccountSummary::ClearPositionSums() {
    ReleaseSums();
}

void CAccountSummary::ReleaseSums() {
    m_sums.clear();
    m_copies.Clear();
}

std::vector<std::string> CAccountSummary::PricePairs() const {
    std::vector<std::string> pairs;
    const auto add = [&pairs](const std::string& pair) {
        if (!pair.empty() && std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
            pairs.push_back(pair);
    };
    for (const PositionSum& sum : m_sums)
        add(sum.data->currencyPair);
    for (const PositionSum& sum : m_sums)
        add(sum.conversionPair);
    return pairs;
}

bool CAccountSummary::ValueSummary(std::size_t index, const std::string& pair,
                                   const std::string& bid, const std::string& ask,
                                   const std::string& mid, Adjust adjust) {
    PositionSum& sum = m_sums.at(index);
    sum.previous = sum.current;
    sum.current = CalcHyokaSonekiKIN(sum.data, pair, bid, ask, mid);
    for (CMarginProductData& product : m_products)
        if (product.currencyPair == sum.data->currencyPair)
            product.unsettledPLValue = sum.current;
    if (adjust == Adjust::No)
        return false;
    const int64_t delta = SaturatingSub(sum.current, sum.previous);
    if (delta == 0)
        return false;
    AdjustMargin(delta);
    return true;
}

bool CAccountSummary::OnPrice(const std::string& pair, std::string_view bid, std::string_view ask) {
    const std::string bidText = PriceWithoutCommas(bid);
    const std::string askText = PriceWithoutCommas(ask);
    std::string mid;  // worked out only when a summary needs it
    bool changed = false;
    for (std::size_t i = 0; i < m_sums.size(); ++i) {
        const PositionSum& sum = m_sums[i];
        if (sum.data->currencyPair != pair && sum.conversionPair != pair)
            continue;
        if (mid.empty()) {
            mid = CalcMidPrice(pair, bidText, askText);
            if (!ReadsNonZero(mid))
                return false;
        }
        changed = ValueSummary(i, pair, bidText, askText, mid, Adjust::Yes) || changed;
    }
    return changed;
}

bool CAccountSummary::OnLatestPrices(const std::vector<CPriceInfo>& prices,
                                     CPriceInfoTable* cache) {
    bool valued = false;
    for (const CPriceInfo& price : prices) {
        for (std::size_t i = 0; i < m_sums.size(); ++i) {
            const PositionSum& sum = m_sums[i];
            if (sum.data->currencyPair != price.currencyPair &&
                sum.conversionPair != price.currencyPair)
                continue;
            if (cache) {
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
            std::string mid;
            if (ReadsNonZero(price.bidStreamingPrice) && ReadsNonZero(price.askStreamingPrice))
                mid = CalcMidPrice(price.currencyPair, price.bidStreamingPrice,
                                   price.askStreamingPrice);
            else if (ReadsNonZero(price.tradePrice))
                mid = price.tradePrice;
            else
                mid = price.settlementPrice;
            if (!ReadsNonZero(mid))
                continue;
            ValueSummary(i, price.currencyPair, price.bidStreamingPrice, price.askStreamingPrice,
                         mid, Adjust::No);
            valued = true;
        }
    }
    if (valued) {
        __int128 total = 0;
        for (const CMarginProductData& product : m_products)
            total += product.unsettledPLValue;
        AdjustMargin(Clamp(total - ReadWholeAmount(m_status.unsettledPL)));
    }
    return valued;
}

AccountSummaryTexts CAccountSummary::Texts() const {
    const CShokokinJyokyoData& s = m_status;
    AccountSummaryTexts t;
    // With thousands separators, as the margin status screen draws the same ratio.
    t.effectiveRatio = GetCommaString(MarginRatioText(s.effectiveMargin, s.positionRequiredMargin));
    t.lossCutRate = m_lossCutRateText + "%";
    const std::string lossCutAmount =
        m_lossCutRate != 0 ? LossCutAmountText(s.positionRequiredMargin, m_lossCutRateText) : "-";
    t.lossCutAmount = lossCutAmount == "-" ? "- 円" : Yen(lossCutAmount);
    t.receivedMargin = Yen(s.receivedMargin);
    t.effectiveMargin = Yen(s.effectiveMargin);
    t.buyingPower = Yen(s.marginBuyingPower);
    t.buyingPowerNegative = ReadWholeAmount(s.marginBuyingPower) < 0;
    const int64_t total =
        Clamp(static_cast<__int128>(ReadWholeAmount(s.unsettledPL)) +
              ReadWholeAmount(s.unsettledSwap) + ReadWholeAmount(s.plUnrealizedCashflowValue));
    t.totalPL = Yen(WholeAmountText(total));
    t.totalPLNegative = total < 0;
    t.withdrawable = ReadWholeAmount(s.withdrawalLimit) < 0 ? "0 円" : Yen(s.withdrawalLimit);
    return t;
}
