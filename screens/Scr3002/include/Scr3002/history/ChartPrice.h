// Chart prices as the chart window takes them: the price text read as a decimal number, times
// 100, truncated toward zero, shown with the divisor 10^(d+2) for a pair of d decimals. The text
// is read digit by digit in exact integers: a single-precision product would turn "150123" into
// 15012299 or "1234567" into 123456704. Qt-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scr3002 {

// The value that marks a missing price.
constexpr int32_t kMissingPrice = 99999999;

// 100 x the price text, truncated toward zero. Blanks around the text are ignored; an optional
// sign, digits and at most one decimal point are read. Empty, malformed or out-of-range texts
// (beyond 32 bits) give nothing.
std::optional<int32_t> ScaleChartPrice(std::string_view text);

// 10^(d+2): the divisor the chart window shows the scaled prices with; d is held in 0 to 7.
int32_t ChartPriceDivisor(int32_t decimals);

}  // namespace scr3002
