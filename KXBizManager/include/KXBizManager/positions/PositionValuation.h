#pragma once
// Valuing open positions at live prices, and the average execution price shown for a pair.
//
// Rates are held as integers scaled by 10^s, where s is the pair's price decimals plus one
// ("110.2235" with s = 4 is 1102235); money is held in signed 64-bit integers. Every product is
// formed in 128 bits and brought back into the 64-bit range (saturating), so a large position or a
// large move never wraps around and flips the sign of a profit.
//
// Master records (decimals, trade unit) come from the registered master data
// (MasterDataLookup.h). User-interface thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>

#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/records/CPositionData.h"

#pragma GCC visibility push(default)

// 10^exponent for 0 <= exponent <= 18; 0 outside that range.
int64_t PowerOfTen(int32_t exponent);

// A decimal rate text as an integer with `decimals` decimals: "110.5" with 4 gives 1105000,
// "110.12345" with 4 gives 1101234 (further digits are cut). Leading blanks and one sign are
// accepted; reading stops at the first other character. A text without digits gives 0.
int64_t ScaledRate(std::string_view text, int32_t decimals);

// amount * part / whole, rounded half away from zero; the amount unchanged when whole is 0.
int64_t MulDivRoundHalfAway(int64_t amount, int64_t part, int64_t whole);

// The profit of one position at a price, in quote-currency units: (price - execution price) x
// lots x trade unit / scale for a buy, (execution price - price) x ... for a sell, truncated
// toward zero. Both prices are integers scaled by the same 10^d and scale is that 10^d. Formed in
// 128 bits and saturated, so a huge position never wraps; 0 when scale is not above 0.
int64_t PositionProfitAt(int64_t scaledPrice, int64_t scaledExecutionPrice, int32_t lots,
                         int32_t tradeUnit, int64_t scale, bool buy);

// a + b, held to the 64-bit range.
int64_t AddSaturating(int64_t a, int64_t b);

// Values the summary's positions at the mid price of `currencyPair` and returns the summary's
// total P/L in yen (also stored in totalSpotPl). Bid and ask are accepted and not used.
// - the summary's own pair: each position's baseSpotPl becomes trade unit x (rate - execution
//   price) x lots in quote-currency units (sells the other way round), truncated toward zero;
//   the side sums add the yen value (converted with conversionPriceToBaseCurrency for pairs not
//   quoted in yen, rounded half away from zero);
// - the pair that converts the quote currency into yen: each position takes the mid as its
//   conversionPriceToBaseCurrency; once the own pair has been valued the side sums add the
//   converted baseSpotPl, before that they stay 0;
// - a pair without master record, or a mid that reads as 0: returns 0 and changes nothing.
int64_t CalcHyokaSonekiKIN(CPositionSumData* summary, const std::string& currencyPair,
                           const std::string& bid, const std::string& ask, const std::string& mid);

// The position's baseSpotPl (quote-currency units) in yen, with its
// conversionPriceToBaseCurrency read at the conversion pair's decimals plus one.
int64_t CalcKessaiTsukaHyokaSonekiKIN_Imp(const CPositionData* position,
                                          const tagMASTER_INFO* conversionMaster);

// A share part/whole of the position's baseSpotPl (of the amount), rounded half away from zero;
// the whole value when whole is 0.
int64_t CalcKessaiTsukaHyokaSonekiKIN2_Imp(const CPositionData* position, int32_t part,
                                           int32_t whole);
int64_t CalcKessaiTsukaHyokaSonekiKIN2_Imp(int64_t amount, int32_t part, int32_t whole);

// The average price of a side as display text: the price sum (lots x price digits) divided by
// the lots, truncated, written with `decimals` decimals ("0" before a leading point: 85000 at 5
// decimals is "0.85000", 85 is "0.00085"). "-" when the sum or the quantity is not above 0.
// The pair is not used.
std::string GetDispYakujoAVGKIN(const std::string& currencyPair, int64_t priceSum, int32_t quantity,
                                int32_t decimals);

#pragma GCC visibility pop
