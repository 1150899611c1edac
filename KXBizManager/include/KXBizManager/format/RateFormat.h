#pragma once
// Price and quantity texts: a rate shown with its product's decimals, the mid price of a bid and
// an ask, and the conversion between an amount in currency units (what the gateway carries) and
// a quantity in lots (what records and screens carry).
//
// Every function accepts any text: a text without a number reads as 0, and a product missing from
// the master data (MasterDataLookup.h) falls back as stated. User-interface thread only (the
// master data is read without locks).
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

struct tagMASTER_INFO;

// The price format of a product with `decimals` decimals: "%.3f" for 3. This is the form the
// master data manager hands out; a product missing from the master list has "%.4f".
std::string MakePriceFormat(int32_t decimals);
inline constexpr int32_t kUnknownProductDecimals = 4;

// The value shown with the number of decimals of `format` (the digits after "%." in a price
// format; never used as a printf format itself):
// - an empty value or "-" gives "-";
// - a plain decimal text is cut to that many decimals and rounded half up on its magnitude, the
//   sign kept ("-123.4565" gives "-123.457" with "%.3f"); missing decimals are filled with
//   zeros ("150" gives "150.000"); a result of zero carries no sign;
// - any other number text (an exponent, for example) is read as a double and printed.
std::string GetRateFormatData(std::string_view format, std::string_view value);
// The same with the number of decimals given directly.
std::string FormatRate(int32_t decimals, std::string_view value);
// FormatRate written over `out`, whose storage serves again (a reader of many records formats
// into their fields without a new text each); `value` may be a view of `out` itself.
void FormatRateInto(std::string& out, int32_t decimals, std::string_view value);

// The mid price of bid and ask, with one decimal more than the pair's prices and exact
// (150.123 and 150.126 give "150.1245" for a pair of 3 decimals). A bid that reads as 0 gives
// the ask text unchanged, and else an ask that reads as 0 the bid text unchanged. A pair missing
// from the master list gives (bid + ask) / 2 with five decimals.
std::string CalcMidPrice(std::string_view currencyPair, std::string_view bid, std::string_view ask);

// An amount in currency units as lots: the trimmed amount read as a 64-bit integer and divided
// by the pair's trade unit, the remainder dropped. An empty amount or "-" gives "-"; a pair
// missing from the master list, or with a trade unit that is not above 0, leaves the amount's
// number undivided.
std::string CalcOrderQty(std::string_view currencyPair, std::string_view amount);
// The same for a pair whose master record was looked up already (null: missing from the master
// list), for readers of many records of few pairs.
std::string CalcOrderQty(const tagMASTER_INFO* master, std::string_view amount);
// The number of lots CalcOrderQty shows, as a number: the amount read as a 64-bit integer
// (leading blanks skipped, reading stops at the first character that is not part of it, so an
// empty amount and "-" read as 0) divided by the trade unit as CalcOrderQty divides it.
int64_t AmountInLots(const tagMASTER_INFO* master, std::string_view amount);

// Lots as an amount in currency units: the lots (leading blanks skipped, reading stops at the
// first non-digit, so "-" and "-5" read as 0) times the pair's trade unit, in 64 bits
// (99999 lots of 100000 give "9999900000"). "0" for a pair missing from the master list, and
// for a product that does not fit 64 bits.
std::string CalcOrderAmount(std::string_view currencyPair, std::string_view lots);

#pragma GCC visibility pop
