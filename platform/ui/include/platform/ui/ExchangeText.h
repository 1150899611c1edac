#pragma once
// The text rules of dialog data exchange (DataExchange.h): how an edit's text reads as an integer
// or a real, and the messages a bad entry shows. An entry reads whole: spaces around it are
// allowed, anything else after the number is not, and an empty entry is bad too (the dialog then
// stays open with the focus in the field).
//
// Layer: model (platform-ui-base, no Qt). Any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace platform::ui {

// The messages of a failed exchange: UTF-8, shown in a message box by the exchange.
inline constexpr const char* kIntegerExpectedText = "整数を入力してください。";
inline constexpr const char* kRealExpectedText = "数値を入力してください。";

// The integer of an entry: an optional sign and decimal digits within 32 bits. A failure's
// message is kIntegerExpectedText.
Result<int32_t> ParseExchangeInteger(std::string_view text);
// The real of an entry: decimal with an optional fraction and exponent, finite. A failure's
// message is kRealExpectedText.
Result<double> ParseExchangeReal(std::string_view text);

// The text an integer or real is shown as: "%d", and the shortest "%g"-style text that reads back
// to the same double.
std::string FormatExchangeInteger(int32_t value);
std::string FormatExchangeReal(double value);

}  // namespace platform::ui
