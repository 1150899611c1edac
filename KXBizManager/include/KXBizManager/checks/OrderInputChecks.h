#pragma once
// Checks of what the user typed into an order screen, run before the order is submitted.
//
// Every check returns an empty text when the input is acceptable, otherwise one line per fault,
// each the error code's message (OrderCheckSource) followed by "\n", in the order the checks
// run. Product limits come from the pair's master record (MasterDataLookup); a pair missing
// from the master data is not checked (empty result). Texts are UTF-8; lengths and positions of
// price texts count CP932 bytes.
//
// Labels: a check with a prefix names its field "<prefix>の<field>" (the field alone for an empty
// prefix). The leg-aware checks take the order composition orderKind and name each leg:
//   0 single:  <field>
//   1 IFD:     If注文の<field>, Done注文の<field>
//   3 OCO:     OCO1注文の<field>, OCO2注文の<field>
//   5 IFD-OCO: If注文の<field>, OCO1注文の<field>, OCO2注文の<field>
// Any other orderKind checks nothing.
//
// Codes: "7001" (label) required input empty; "7007" (label, lower, upper) out of range;
// "5003" quantity above the product's or the split-order maximum; "5006" the same for an order
// change; "5004" price or trigger price with too many decimals or a second point; "5015" the
// same for a trail width; "4056" the same for a permitted slippage; "7003" ("8") price text
// longer than 8; "7018" (label) expiry time not a valid HHMM.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>

#pragma GCC visibility push(default)

// The range of a price for a product with `decimals` decimals: 2: 0.01 to 99999.99;
// 3: 0.001 to 9999.999; any other: 0.0001 to 999.9999. Both limits are allowed.
struct PriceRange {
    double lower;
    double upper;
    const char* lowerText;
    const char* upperText;
};
PriceRange PriceRangeForDecimals(int32_t decimals);

// "7001" for each required leg that is empty once trimmed.
std::string InputCheckValueS(int orderKind, std::string fieldName, std::string leg1,
                             std::string leg2, std::string leg3);
// "7007" for each leg outside the product's price range (a value that is not a number is never
// outside).
std::string CheckPriceValueN(int orderKind, std::string fieldName, std::string currencyPair,
                             double leg1, double leg2, double leg3);
// "7007" (fieldName, "1", "99999") when qty is outside 1 to 99999 lots.
std::string CheckQtyValueN(std::string fieldName, int qty);
// "5003" when qty is above the split-order maximum while split ordering is on, else above the
// product's maximum. The second text is not used.
std::string CheckQtyLimitN(std::string currencyPair, std::string unused, int qty);
// "5006" when qty is above the product's maximum (order changes are never split).
std::string CheckQtyLimitN4Change(std::string currencyPair, std::string unused, int qty);
// The result of CheckQtyLimitN / CheckQtyLimitN4Change as "<label> : <lines>".
std::string CheckQtyLimit(const std::string& prefix, std::string currencyPair,
                          std::string fieldName, int qty);
std::string CheckQtyLimit4Change(const std::string& prefix, std::string currencyPair,
                                 std::string fieldName, int qty);
// Decimal places and length of a price text by kind: "価格" and "トリガ価格" check value ("5004",
// then "7003" when longer than 8 bytes); "トレール値幅" checks value ("5015"); "許容値" checks
// allowance ("4056"). Zeros at the end of a text with too many decimals do not count. Other
// kinds give the empty text.
std::string CheckPriceLimitS(std::string kind, std::string currencyPair, std::string value,
                             std::string allowance);
// CheckPriceLimitS as one line: "<label> : <message>, <message>\n" (the kind is the field name).
std::string CheckPriceLimit(const std::string& prefix, std::string kind, std::string currencyPair,
                            std::string value, std::string allowance);
// "7001" when value is empty once trimmed.
std::string CheckInputValueExist(const std::string& prefix, const std::string& fieldName,
                                 std::string value);
// "7007" when value is outside the product's price range.
std::string CheckPriceValue(const std::string& prefix, std::string fieldName,
                            std::string currencyPair, double value);
// The expiry: expiryType required ("7001"); for type "3" (a given date and time) date and time
// required ("7001") and time an HHMM of hours 0 to 24 and minutes 0 to 59 ("7018").
std::string CheckYuukoKigen(const std::string& prefix, const std::string& fieldName,
                            const std::string& expiryType, const std::string& date,
                            const std::string& time);

#pragma GCC visibility pop
