#pragma once
// The chart's key in the saved-trend map that the chart screen keeps while it is open: the pair
// in 9 characters (cut or padded with spaces), the period index in 2 digits (0 tick, 1 minutes,
// 2 day, 3 week, 4 month) and the minutes of a minute chart in 3 digits ("USD/JPY  01005" is
// the five-minute chart of USD/JPY, "USD/JPY  02000" its daily chart). The saved trend-line
// manager reads its rows from keys of this form.
//
// Layer: model. Qt-free, built into Scr3002-base and tested under the sanitizer build.

#include <cstdint>
#include <string>

namespace scr3002 {

// The key of the pair's chart of the period code (200 tick; 1 to 240 minutes; 101 day, 107
// week, 130 month); empty for an unknown period.
std::string ChartTrendKey(const std::string& pair, int32_t data);

}  // namespace scr3002
