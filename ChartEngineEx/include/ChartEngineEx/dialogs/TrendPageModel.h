#pragma once
// The arithmetic of the trend-line information page (TrendPages.h), apart from its widgets:
//   - which of a tool's points the page edits (TrendPagePointCount);
//   - the price texts: shown from the stored integer, stepped one unit of the last decimal by the
//     price spins, and stored back rounded to the nearest unit (so an unedited text survives);
//   - one step of a date spin: the point moves to the neighbouring bar and takes its date text
//     and stamp; on a tick chart a step passes every bar of the same second.
//
// Points: 0 the start, 1 the end, 2 the middle, the record's slots 0, 1 and 2. Bars are
// addressed by data index, 0 the oldest; the bar with index i sits at position count - 1 - i of
// the time and date arrays.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>

#include "ChartEngineEx/tools/CTrendInfo.h"

#pragma GCC visibility push(default)

namespace trendpages {

// The points the information page edits for a tool kind: 1 for 3, 4, 5, 6, 11, 12, 13, 25 to 28;
// 3 for the pitchfork (15) and any unknown kind; 2 for the rest.
int32_t TrendPagePointCount(int32_t kind);

// The price text of a stored price: the price divided by mask with decimals digits; "0" when
// mask or decimals is below 0 (a mask of 0 counts as 1).
std::string TrendPriceText(int32_t price, int32_t mask, int32_t decimals);

// The stored price of a text: its number times mask rounded to the nearest unit ("1.201" at
// 1000 is 1201, where truncating the double product would give 1200). Text that is no number
// gives 0; a mask below 1 counts as 1.
int32_t TrendPriceData(const std::string& text, int32_t mask);

// One step of a price spin: the text read with decimals digits (cut or padded), plus one unit of
// the last digit for delta >= 0, minus one for delta < 0 but never below 0. With 0 decimals the
// result has no point ("5" steps to "6").
std::string StepDecimalText(const std::string& text, int32_t decimals, int32_t delta);

// The chart's bars as the page sees them (the arrays newest first; dates may be null).
struct TrendDateAxis {
    const int32_t* times = nullptr;
    const int32_t* dates = nullptr;
    int32_t count = 0;
    int32_t timeKind = 2;  // 0 tick, 1 minute, 2 day, 3 week, 4 month
};

// The date text of a point: from its stamp when it has one (tick and minute charts its last six
// digits, others its first eight), else from the bar at its index.
std::string TrendPointDateText(const CTrendInfo& info, int32_t point, const TrendDateAxis& axis);

// Moves the point one bar: step +1 to the next newer bar, -1 to the next older. The point's
// index and stamp change and *dateText takes the new bar's date text. A step off either end
// changes nothing and answers false. On a tick chart a step whose bar has the point's own stamp
// goes on to the nearest bar of another second, unless that bar is the oldest (then it stays one
// bar away).
bool StepTrendPoint(CTrendInfo& info, int32_t point, int32_t step, const TrendDateAxis& axis,
                    std::string* dateText);

}  // namespace trendpages

#pragma GCC visibility pop
