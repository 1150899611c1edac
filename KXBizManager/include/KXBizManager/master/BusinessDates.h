#pragma once
// The business (front) dates the server gives as eight-digit texts (yyyymmdd), and the server
// time, in the forms the screens show and request them.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>
#include <string_view>

#include "KXBizManager/master/KXDateTime.h"

#pragma GCC visibility push(default)

// "yyyy/mm/dd" from characters 1-4, 5-6 and 7-8 of the front date (each empty when the text is
// shorter), so an empty front date gives "//".
std::string FormatFrontDate(std::string_view frontDate);

// The front date at 00:00:00; fallback unchanged when the front date is empty. A front date
// that names no real day gives an invalid value.
CKXDateTime FrontDateAt0000(std::string_view frontDate, const CKXDateTime& fallback);

// The server time as "%d/%02d/%02d %02d:%02d" (an invalid value shows -1 in every field).
std::string FormatServerTime(const CKXDateTime& time);

// The start date of news requests: the day before the stored news date (yyyymmdd) as
// "%d%02d%02d"; the previous front date unchanged when no news date is stored, or when the
// stored one names no real day.
std::string NewsFromDate(std::string_view newsFromDate, const std::string& previousFrontDate);

#pragma GCC visibility pop
