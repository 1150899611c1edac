/*
 * Values positions in integer arithmetic: rate texts become whole numbers scaled by a power of
 * ten, products are formed in 128 bits, and results are clamped to 64 bits. CalcHyokaSonekiKIN
 * drives it for a summary, revaluing positions when their own pair moves and only reconverting
 * them when the quote currency's yen pair moves. The two paths share state: the first stores
 * baseSpotPl and the valuation rate, which the second needs, and the second stores the conversion
 * price that the first uses next time.
 */
#include "KXBizManager/positions/PositionValuation.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "KXBizManager/master/MasterDataLookup.h"

namespace {

// Indexed by exponent; 10^18 is the largest power of ten an int64_t can hold.
constexpr int64_t kPowersOfTen[] = {1LL,
                                    10LL,
                                    100LL,
                                    1000LL,
                                    10000LL,
                                    100000LL,
                                    1000000LL,
                                    10000000LL,
                                    100000000LL,
                                    1000000000LL,
                                    10000000000LL,
                                    100000000000LL,
                                    1000000000000LL,
                                    10000000000000LL,
                                    100000000000000LL,
                                    1000000000000000LL,
                                    10000000000000000LL,
                                    100000000000000000LL,
                                    1000000000000000000LL};

int64_t Saturate(__int128 value) {
    if (value > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (value < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The rate written with `decimals` decimals, as the rate texts of the gateway are.
std::string FormatDecimals(double rate, int32_t decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, rate);
    return text;
}

// The sum of one side's yen values at the own pair's rate (sign +1 for buys, -1 for sells).
int64_t ValueSide(const std::vector<CPositionData*>& positions, int sign, double rate,
                  bool rateIsZero, int64_t scaledRate, int32_t scaleDecimals, int64_t tradeUnit,
                  bool convert, const tagMASTER_INFO* conversionMaster) {
    // The scale is 0 when the decimals fall outside the power table, and the division below is
    // then skipped.
    const int64_t scale = PowerOfTen(scaleDecimals);
    int64_t sum = 0;
    for (CPositionData* position : positions) {
        if (position == nullptr)
            continue;
        position->valuationRate = rate;
        const int64_t price = ScaledRate(position->executionPrice, scaleDecimals);
        // With a zero rate the position keeps its earlier baseSpotPl, and that value still enters
        // the sum.
        if (!rateIsZero && scale != 0) {
            // With scale 1000, a rate of 150250 against a price of 150000 moves 250; a trade unit
            // of 10000 and an amount of 2 give 10000 * 250 * 2 / 1000 = 5000 for a buy and -5000
            // for a sell. The division drops any fraction.
            const __int128 move = static_cast<__int128>(sign) * (scaledRate - price);
            position->baseSpotPl = Saturate(static_cast<__int128>(tradeUnit) * move *
                                            position->noSettledAmount / scale);
        }
        const int64_t yen = convert ? CalcKessaiTsukaHyokaSonekiKIN_Imp(position, conversionMaster)
                                    : position->baseSpotPl;
        sum = Saturate(static_cast<__int128>(sum) + yen);
    }
    return sum;
}

// The conversion price is stored even when nothing is valued yet, so that a later valuation can
// use it. baseSpotPl is read but not overwritten, so repeated conversions do not compound.
int64_t ConvertSide(const std::vector<CPositionData*>& positions, const std::string& mid,
                    bool valued, int64_t scaledMid, int64_t scale) {
    int64_t sum = 0;
    for (CPositionData* position : positions) {
        if (position == nullptr)
            continue;
        position->conversionPriceToBaseCurrency = mid;
        if (valued)
            sum = Saturate(static_cast<__int128>(sum) +
                           MulDivRoundHalfAway(position->baseSpotPl, scaledMid, scale));
    }
    return sum;
}

}  // namespace

// Returns 0 for an exponent outside 0 to 18; callers treat that as having no usable scale.
int64_t PowerOfTen(int32_t exponent) {
    if (exponent < 0 || exponent >= static_cast<int32_t>(std::size(kPowersOfTen)))
        return 0;
    return kPowersOfTen[exponent];
}

// Reads the digits directly, so no binary rounding enters the price. With 3 decimals, "-1.2345"
// gives 1000 + 200 + 30 + 4, negated to -1234: further decimals are cut, not rounded. Parsing
// stops at the first unexpected character, and a text without digits gives 0.
int64_t ScaledRate(std::string_view text, int32_t decimals) {
    const int64_t scale = PowerOfTen(decimals);
    if (scale == 0)
        return 0;
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    __int128 whole = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        whole = whole * 10 + (text[at] - '0');
        // Clamping at every digit keeps a very long number from overflowing, and leaves room for
        // the multiplication by the scale.
        if (whole > std::numeric_limits<int64_t>::max())
            whole = std::numeric_limits<int64_t>::max();
    }
    __int128 value = whole * scale;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int64_t place = scale / 10;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            // Once place has reached 0 the remaining digits are passed over without effect.
            if (place > 0) {
                value += static_cast<__int128>(text[at] - '0') * place;
                place /= 10;
            }
        }
    }
    return Saturate(negative ? -value : value);
}

// Computes amount * part / whole, with halves rounded away from zero: 5 * 1 / 2 gives 3 and -5 * 1
// / 2 gives -3. A zero whole returns the amount unchanged.
int64_t MulDivRoundHalfAway(int64_t amount, int64_t part, int64_t whole) {
    if (whole == 0)
        return amount;
    const __int128 product = static_cast<__int128>(amount) * part;
    __int128 quotient = product / whole;
    const __int128 remainder = product % whole;
    const __int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    const __int128 magnitude = whole < 0 ? -static_cast<__int128>(whole) : whole;
    // The direction comes from the operands' signs because the quotient may be 0 and carry none:
    // -1 / 2 truncates to 0 and must become -1.
    if (twice >= magnitude)
        quotient += (product < 0) == (whole < 0) ? 1 : -1;
    return Saturate(quotient);
}

// A buy gains when the price is above the execution price, a sell when it is below. The final
// division truncates toward zero, unlike MulDivRoundHalfAway.
int64_t PositionProfitAt(int64_t scaledPrice, int64_t scaledExecutionPrice, int32_t lots,
                         int32_t tradeUnit, int64_t scale, bool buy) {
    if (scale <= 0)
        return 0;
    const __int128 move = buy ? static_cast<__int128>(scaledPrice) - scaledExecutionPrice
                              : static_cast<__int128>(scaledExecutionPrice) - scaledPrice;
    // |move| < 2^64 and |lots x unit| < 2^62: the product fits in 128 bits.
    return Saturate(move * (static_cast<__int128>(lots) * tradeUnit) / scale);
}

int64_t AddSaturating(int64_t a, int64_t b) {
    return Saturate(static_cast<__int128>(a) + b);
}

// Converts baseSpotPl with the price stored in the position, first rounded to one decimal more
// than the master's. With priceDecimals 2, a price of 150.123 and a profit of 10, 10 * 150123 /
// 1000 rounds to 1501. Without a master the amount comes back unconverted; an empty price text
// converts it to 0.
int64_t CalcKessaiTsukaHyokaSonekiKIN_Imp(const CPositionData* position,
                                          const tagMASTER_INFO* conversionMaster) {
    if (position == nullptr)
        return 0;
    if (conversionMaster == nullptr)
        return position->baseSpotPl;
    const int32_t decimals = conversionMaster->priceDecimals + 1;
    const int64_t scale = PowerOfTen(decimals);
    const std::string rateText =
        FormatDecimals(std::atof(position->conversionPriceToBaseCurrency.c_str()), decimals);
    return MulDivRoundHalfAway(position->baseSpotPl, ScaledRate(rateText, decimals), scale);
}

int64_t CalcKessaiTsukaHyokaSonekiKIN2_Imp(const CPositionData* position, int32_t part,
                                           int32_t whole) {
    return position ? CalcKessaiTsukaHyokaSonekiKIN2_Imp(position->baseSpotPl, part, whole) : 0;
}

// Takes a proportional share: 1000 with part 1 and whole 3 gives 333.
int64_t CalcKessaiTsukaHyokaSonekiKIN2_Imp(int64_t amount, int32_t part, int32_t whole) {
    return MulDivRoundHalfAway(amount, part, whole);
}

// A null summary, an unknown pair or a zero mid returns 0 before anything in the summary changes.
// Past those checks both sides restart from 0, so a pair that is neither the summary's own nor its
// yen conversion pair leaves a total of 0.
int64_t CalcHyokaSonekiKIN(CPositionSumData* summary, const std::string& currencyPair,
                           const std::string& /*bid*/, const std::string& /*ask*/,
                           const std::string& mid) {
    if (summary == nullptr)
        return 0;
    const IMasterDataLookup& master = MasterDataLookup();
    const tagMASTER_INFO* priceMaster = master.FindCurrencyInfo(currencyPair);
    if (priceMaster == nullptr)
        return 0;
    const double rate = std::atof(mid.c_str());
    if (rate == 0)
        return 0;
    const int32_t decimals = priceMaster->priceDecimals + 1;
    const int64_t scale = PowerOfTen(decimals);
    const std::string rateText = FormatDecimals(rate, decimals);
    const int64_t scaledRate = ScaledRate(rateText, decimals);

    summary->buySpotPl = 0;
    summary->sellSpotPl = 0;
    const std::string conversionPair = summary->quoteCurrency + "/JPY";
    if (currencyPair == summary->currencyPair) {
        summary->valuationRate = rate;
        const tagMASTER_INFO* conversionMaster = master.FindCurrencyInfo(conversionPair);
        const bool convert = !summary->quoteCurrency.empty() && conversionMaster != nullptr;
        // A non-zero rate can still round to zero: 0.0004 at 3 decimals becomes "0.000".
        const bool rateIsZero = std::atof(rateText.c_str()) == 0;
        const int64_t unit = priceMaster->tradeUnitValue;
        summary->buySpotPl = ValueSide(summary->buyPositions, +1, rate, rateIsZero, scaledRate,
                                       decimals, unit, convert, conversionMaster);
        summary->sellSpotPl = ValueSide(summary->sellPositions, -1, rate, rateIsZero, scaledRate,
                                        decimals, unit, convert, conversionMaster);
    } else if (currencyPair == conversionPair) {
        const int64_t scaledMid = ScaledRate(mid, decimals);
        // The own pair's branch sets valuationRate; until it is non-zero, there is no profit to
        // convert and both sides stay 0.
        const bool valued = summary->valuationRate != 0;
        summary->buySpotPl = ConvertSide(summary->buyPositions, mid, valued, scaledMid, scale);
        summary->sellSpotPl = ConvertSide(summary->sellPositions, mid, valued, scaledMid, scale);
    }
    summary->totalSpotPl =
        Saturate(static_cast<__int128>(summary->buySpotPl) + summary->sellSpotPl);
    return summary->totalSpotPl;
}

// The average is truncated, and the decimal point is placed by position in the digits. Zeros are
// padded in front so that one digit remains before the point: an average of 5 with 3 decimals
// becomes "0005", then "0.005".
std::string GetDispYakujoAVGKIN(const std::string& /*currencyPair*/, int64_t priceSum,
                                int32_t quantity, int32_t decimals) {
    if (priceSum <= 0 || quantity <= 0)
        return "-";
    std::string digits = std::to_string(priceSum / quantity);
    if (decimals <= 0)
        return digits;
    if (digits.size() < static_cast<std::size_t>(decimals) + 1)
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    return digits;
}
