#pragma once
// Display forms of dates, expiries and prices from the gateway, for the list and detail
// screens. Every function accepts any text.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>

#pragma GCC visibility push(default)

// The trimmed text without any "/" ("2024/01/31" gives "20240131").
std::string toDateCode(std::string text);
// A date or time stamp of digits as "YYYY/MM/DD", "YYYY/MM/DD HH:MM" (12 characters),
// "YYYY/MM/DD HH:MM:SS" (14 or more) and "YYYY/MM/DD HH:MM:SS.mmm" (17). A text shorter than
// 8 or already holding "/" comes back unchanged; characters past what the length shows drop.
std::string toViewDate(const std::string& text);
// The expiry: for type "3" the date and time (toViewDate), otherwise the type's text in the
// code group "有効期限" ("-" when it has none). The three-text form joins date and time.
std::string toViewYuukokigen(const std::string& expiryType, const std::string& dateTime);
std::string toViewYuukokigen(const std::string& expiryType, const std::string& date,
                             const std::string& time);
// The value (commas removed, read as a number) with the decimals of format, a price format
// "%.Nf" (never used as a printf format itself), and with thousands separators when withCommas.
// An empty format, a value "-", or a format of another form gives value unchanged. A value
// reading as 0 shows as 0 with those decimals when it starts with '0', else as "-".
std::string toViewPrice(const std::string& format, const std::string& value, bool withCommas);
// The text cut at its last '.'; exactly "-0" gives "0" (so "-0.5" gives "-0").
std::string TruncDecimalPoint(const std::string& text);

#pragma GCC visibility pop
