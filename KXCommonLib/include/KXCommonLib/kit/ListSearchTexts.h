#pragma once
// The texts of a list screen's search row: the date codes its request carries, the check that
// refuses a search whose first date lies after its last, and the label that tells when the list
// was searched. Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <ctime>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

// The error-table code shown when a search's "From" date lies after its "To" date.
inline constexpr const char* kListDateOrderErrorCode = "0016";

// A date as a search request carries it: "%d%02d%02d" (YYYYMMDD).
std::string ListDateCode(int year, int month, int day);

// True when the "From" code, read as a number, is greater than the "To" code: the search is
// refused with kListDateOrderErrorCode and nothing is sent. Codes are read as the gateway's
// numbers are (leading digits; anything else counts as 0).
bool ListDatesReversed(std::string_view fromCode, std::string_view toCode);

// The label beside the search button: "%d/%02d/%02d %02d:%02d:%02d現在" of the time (fields of
// std::tm: years since 1900, months from 0).
std::string ListTimeLabelText(const std::tm& time);

#pragma GCC visibility pop
