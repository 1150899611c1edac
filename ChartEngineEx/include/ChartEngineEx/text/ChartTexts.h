#pragma once
// The chart engine's texts of packed dates and times, fixed-point values and price fractions,
// and the count of decimal places of a ratio. The chart window, the drawing styles, the derived
// charts and the settings dialogs share them.
//
// A packed date is the decimal number YYYYMMDD (a month YYYYMM), a packed time HHMMSS; a time
// stamp text is the 14 characters YYYYMMDDHHMMSS. Number formats are printf's, with the "C"
// numeric locale every program keeps. Texts are UTF-8.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>

#pragma GCC visibility push(default)

// Part 0 the year (value / 10000), 1 the month, 2 the day of a packed date (hours, minutes and
// seconds of a packed time); any other part -1.
int32_t GL_GetSubDay(uint32_t value, int32_t part);

// A packed value as the axis of a time kind shows it: kinds 2 and 3 "2024/05/07", kind 4
// "24/05月", kinds 0 and 1 "09:30:15" (an eight-digit value shows its first three pairs); any
// other kind an empty text.
std::string GetDayString(int32_t value, int32_t kind);

// The same from a time stamp text: kinds 2 and 3 "24/05/07", kind 4 "24/05月", kinds 0 and 1
// "09:30:15"; any other kind an empty text. A stamp too short gives its characters that exist.
std::string GetTimeString(const std::string& stamp, int32_t kind);

// A price in eighths or thirty-seconds: "99'16" or "99'16.5" (see the source for the layout);
// "%d" of the value when fraction, width or decimals is negative; an empty text for a fraction
// other than 8 or 32 and for a value the fraction conversion refuses.
std::string Gl_Format32String(int32_t value, int32_t fraction, int32_t width, int32_t decimals,
                              uint32_t divisor);

// The value with that many decimals ("%.2f"), divided by divisor when it is 10 or more, then
// the suffix; an empty text when divisor (as a signed number) or decimals is negative.
std::string Gl_GetMaskedString(int32_t value, const std::string& suffix, uint32_t divisor,
                               int32_t decimals);

// How many times the single-precision ratio value / unit must be multiplied by 10 to exceed 1;
// 0 when either is 0 or negative, or the ratio is 1 or more.
int32_t Gl_GetValidPoint(int32_t value, int32_t unit);

#pragma GCC visibility pop
