// The trend-line information page's arithmetic: point counts, price texts and date steps.

#include "ChartEngineEx/dialogs/TrendPageModel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ChartEngineEx/text/ChartTexts.h"
#include "ChartEngineEx/tools/TrendFile.h"

namespace trendpages {

namespace trend_page_detail {

// The time value that marks a bar without data; FindStamp() passes over such bars.
constexpr int32_t kBlankBar = 99999999;

std::string Without(std::string text, char drop) {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text)
        if (c != drop)
            kept.push_back(c);
    return kept;
}

std::string Stamp(int32_t date, int32_t time) {
    char text[32];
    // The time is padded to six digits, so the text read as a number equals date * 1000000 + time,
    // the value FindStamp() builds for its bars: 20240105 and 93000 give "20240105093000".
    std::snprintf(text, sizeof text, "%d%06d", date, time);
    return text;
}

int64_t StampValue(const std::string& stamp) {
    return std::strtoll(stamp.c_str(), nullptr, 10);
}

// The data index of the nearest bar, from position in the step's direction, whose stamp is
// strictly later (step +1) or earlier (step -1) than stamp; -1 when the search runs off the bars,
// when an array is missing, or when the match is the oldest bar.
int32_t FindStamp(const TrendDateAxis& axis, int32_t position, int32_t step,
                  const std::string& stamp) {
    if (axis.times == nullptr || axis.dates == nullptr)
        return -1;
    const int64_t target = StampValue(stamp);
    // Positions count from the newest bar and data indices from the oldest, so index = count - 1 -
    // position: with 100 bars, position 30 is index 69.
    const int32_t move = step > 0 ? -1 : 1;  // newer bars sit at lower positions
    for (int32_t p = position + move; p >= 0 && p < axis.count; p += move) {
        if (axis.times[p] == kBlankBar)
            continue;
        const int64_t value = static_cast<int64_t>(axis.dates[p]) * 1000000 + axis.times[p];
        if (step > 0 ? value > target : value < target) {
            const int32_t index = axis.count - 1 - p;
            return index == 0 ? -1 : index;
        }
    }
    return -1;
}

// The stamp of the bar at position.
std::string BarStamp(const TrendDateAxis& axis, int32_t position, const std::string& dateText) {
    // Reads axis.times without a check, so the caller must have made sure of the array and of the
    // position. Kind 4 splits a six-digit date, 240105 becoming "240105000000"; the default builds
    // on the shown date, "2024/01/05" becoming "20240105000000".
    switch (axis.timeKind) {
        case 0:
        case 1:
            return Stamp(axis.dates != nullptr ? axis.dates[position] : 0, axis.times[position]);
        case 4: {
            const int32_t v = axis.times[position];
            char text[32];
            std::snprintf(text, sizeof text, "%02d%02d%02d000000", v / 10000, (v % 10000) / 100,
                          v % 100);
            return text;
        }
        default:
            return Without(dateText, '/') + "000000";
    }
}

}  // namespace trend_page_detail

// The page edits the points the trend files count as valid for the kind: one table for both.
int32_t TrendPagePointCount(int32_t kind) {
    return ::GetTrendValidIndex(kind);
}

std::string TrendPriceText(int32_t price, int32_t mask, int32_t decimals) {
    // Tested before the cast below, which would turn a negative mask into a huge unsigned one.
    if (mask < 0 || decimals < 0)
        return "0";
    if (mask == 0)
        mask = 1;
    return Gl_GetMaskedString(price, "", static_cast<uint32_t>(mask), decimals);
}

int32_t TrendPriceData(const std::string& text, int32_t mask) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number, and it also accepts words such as
    // "inf" and "nan", so both cases give 0.
    if (end == text.c_str() || !std::isfinite(value))
        return 0;
    // "12.34" with a mask of 100 becomes 1234. The limits are applied while the value is still a
    // double, because a cast of a larger one to int32 would be undefined.
    const double scaled = value * static_cast<double>(mask < 1 ? 1 : mask);
    if (scaled >= 2147483647.0)
        return 2147483647;
    if (scaled <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(std::llround(scaled));
}

// Steps the last shown decimal by one, working on the digits as a whole number so that no binary
// fraction creeps in: "1.25" with two decimals becomes 125, then 126, then "1.26". Only the sign
// of delta counts, and 0 steps up. A step down stops at 0.
std::string StepDecimalText(const std::string& text, int32_t decimals, int32_t delta) {
    if (decimals < 0)
        decimals = 0;
    const size_t dot = text.find('.');
    std::string digits = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // Pads or cuts to exactly the wanted places: with two decimals "1.2" continues as 120 and
    // "1.259" as 125.
    fraction.resize(static_cast<size_t>(decimals), '0');
    digits += fraction;
    int64_t n = std::strtoll(digits.c_str(), nullptr, 10);
    if (delta >= 0)
        ++n;
    else if (n > 0)
        --n;
    std::string shown = std::to_string(n);
    if (decimals == 0)
        return shown;  // "5" steps to "6", with no point after it
    const size_t places = static_cast<size_t>(decimals);
    if (shown.size() > places)
        return shown.insert(shown.size() - places, ".");
    // Restores the zeros lost in the number: 9 with two decimals gives "0.09".
    return "0." + std::string(places - shown.size(), '0') + shown;
}

std::string TrendPointDateText(const CTrendInfo& info, int32_t point, const TrendDateAxis& axis) {
    const size_t slot = static_cast<size_t>(point < 0 || point > 2 ? 0 : point);
    const std::string& stamp = info.dateTime[slot];
    // Without a stamp the point is known only by its bar index, so the text comes from that bar,
    // or is empty when the index lies outside the axis.
    if (!IsTrendDateTimeSet(stamp)) {
        const int32_t index = info.barIndex[slot];
        if (axis.times == nullptr || index < 0 || index >= axis.count)
            return {};
        return GetDayString(axis.times[axis.count - 1 - index], axis.timeKind);
    }
    if (axis.timeKind == 0 || axis.timeKind == 1) {
        // The last six digits of the stamp are the time, so "20240105093000" passes 93000 on.
        const std::string time = stamp.size() > 6 ? stamp.substr(stamp.size() - 6) : stamp;
        return GetDayString(std::atoi(time.c_str()), axis.timeKind);
    }
    return GetDayString(std::atoi(stamp.substr(0, 8).c_str()), axis.timeKind);
}

// Moves a point by step bars, a positive step toward newer ones. Every refusal returns before info
// is written, so on false the point and dateText are unchanged.
bool StepTrendPoint(CTrendInfo& info, int32_t point, int32_t step, const TrendDateAxis& axis,
                    std::string* dateText) {
    namespace d = trend_page_detail;
    if (point < 0 || point > 2 || axis.times == nullptr || axis.count <= 0)
        return false;
    const size_t slot = static_cast<size_t>(point);
    int32_t index = IsTrendDateTimeSet(info.dateTime[slot])
                        ? GetIndexFromTimeData(point, &info, nullptr, axis.dates, axis.times,
                                               axis.count, axis.timeKind)
                        : info.barIndex[slot];
    // Covers both sources of the index and must come before the step is added, which would hide
    // the special value.
    if (index == kNoBarIndex)
        return false;
    index += step;
    if (index < 0 || index >= axis.count)
        return false;
    int32_t position = axis.count - 1 - index;
    std::string text = GetDayString(axis.times[position], axis.timeKind);
    std::string stamp = d::BarStamp(axis, position, text);
    if (axis.timeKind == 0 && stamp == info.dateTime[slot]) {
        // Several ticks in one second: go on to the next second.
        const int32_t found = d::FindStamp(axis, position, step, stamp);
        // When no later or earlier second is found, the neighbouring bar chosen above stays, even
        // though its stamp is the same.
        if (found >= 0) {
            index = found;
            position = axis.count - 1 - index;
            text = GetDayString(axis.times[position], axis.timeKind);
            stamp = d::BarStamp(axis, position, text);
        }
    }
    // Index and stamp are written together, so both name the same bar. The stamp is the one looked
    // at first on the next step.
    info.barIndex[slot] = index;
    info.dateTime[slot] = stamp;
    if (dateText != nullptr)
        *dateText = text;
    return true;
}

}  // namespace trendpages
