#include "toolbar/AccountSummary.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "KXBizManager/format/RateFormat.h"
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

std::string DecimalText(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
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

// "%.2f" of hundredths, written from the integer so no rounding creeps in.
std::string Hundredths(int64_t value) {
    const bool negative = value < 0;
    const uint64_t magnitude =
        negative ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
    char text[40];
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%02" PRIu64, negative ? "-" : "",
                  magnitude / 100, magnitude % 100);
    return text;
}

}  // namespace

int64_t MoneyValue(std::string_view text) {
    const std::string copy(text);
    // strtoll stops at the first non-digit and holds values beyond the range at its ends.
    return static_cast<int64_t>(std::strtoll(copy.c_str(), nullptr, 10));
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kMax : kMin;
    return sum;
}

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
    CShokokinJyokyoData& s = m_status;
    s.effectiveMargin = DecimalText(SaturatingAdd(MoneyValue(s.effectiveMargin), delta));
    s.marginBuyingPower = DecimalText(SaturatingAdd(MoneyValue(s.marginBuyingPower), delta));
    const int64_t unsettledPL = SaturatingAdd(MoneyValue(s.unsettledPL), delta);
    s.unsettledPL = DecimalText(unsettledPL);

    const __int128 received = MoneyValue(s.receivedMargin);
    const __int128 cashOut = MoneyValue(s.registeredCashOut);
    const __int128 commission = MoneyValue(s.unrealizedCommission);
    const __int128 plAndSwap = static_cast<__int128>(unsettledPL) + MoneyValue(s.unsettledSwap);
    const __int128 a = received - MoneyValue(s.positionRequiredMargin) -
                       MoneyValue(s.orderingRequiredMargin) - cashOut +
                       MoneyValue(s.plUnrealizedCashflowValue) - commission +
                       std::min<__int128>(0, plAndSwap);
    const __int128 b = received - cashOut - commission;
    s.withdrawalLimit = DecimalText(Clamp(std::max<__int128>(0, std::min(a, b))));
}

void CAccountSummary::SetLossCut(double rate, bool known, std::string line) {
    m_lossCutRate = known ? rate : 0;
    if (known) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", rate * 100);
        m_lossCutRateText = text;
    } else {
        m_lossCutRateText = "-";
    }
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
    const int64_t delta = Clamp(static_cast<__int128>(sum.current) - sum.previous);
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
        AdjustMargin(Clamp(total - MoneyValue(m_status.unsettledPL)));
    }
    return valued;
}

AccountSummaryTexts CAccountSummary::Texts() const {
    const CShokokinJyokyoData& s = m_status;
    AccountSummaryTexts t;
    const int64_t required = MoneyValue(s.positionRequiredMargin);
    if (required != 0)
        t.effectiveRatio = Hundredths(Clamp(static_cast<__int128>(MoneyValue(s.effectiveMargin)) *
                                            10000 / required)) +
                           "%";
    else
        t.effectiveRatio = "-";
    t.lossCutRate = m_lossCutRateText + "%";
    int64_t lossCutAmount = 0;
    if (m_lossCutRate != 0)
        lossCutAmount =
            Clamp(static_cast<__int128>(required) * std::atoi(m_lossCutRateText.c_str()) / 100);
    t.lossCutAmount = lossCutAmount != 0 ? Yen(DecimalText(lossCutAmount)) : "- 円";
    t.receivedMargin = Yen(s.receivedMargin);
    t.effectiveMargin = Yen(s.effectiveMargin);
    t.buyingPower = Yen(s.marginBuyingPower);
    t.buyingPowerNegative = MoneyValue(s.marginBuyingPower) < 0;
    const int64_t total =
        Clamp(static_cast<__int128>(MoneyValue(s.unsettledPL)) + MoneyValue(s.unsettledSwap) +
              MoneyValue(s.plUnrealizedCashflowValue));
    t.totalPL = Yen(DecimalText(total));
    t.totalPLNegative = total < 0;
    t.withdrawable = MoneyValue(s.withdrawalLimit) < 0 ? "0 円" : Yen(s.withdrawalLimit);
    return t;
}
