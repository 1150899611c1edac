/*
 * Cuts compact yyyymmdd business dates by position and turns them into display text, CKXDateTime
 * values and the start date for news. The text must keep that fixed layout. Where a date is built,
 * the CKXDateTime constructor decides whether it exists; FormatFrontDate only slices and checks
 * nothing.
 */
#include "KXBizManager/master/BusinessDates.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The characters from position first (0-based) on, at most count of them; empty past the end.
std::string Mid(std::string_view text, std::size_t first, std::size_t count) {
    // substr throws when the start lies past the end, so short text becomes empty here, and AtoiOf
    // then reads it as 0.
    return first >= text.size() ? std::string() : std::string(text.substr(first, count));
}

int32_t AtoiOf(std::string_view text, std::size_t first, std::size_t count) {
    return std::atoi(Mid(text, first, count).c_str());
}

CKXDateTime DateOf(std::string_view yyyymmdd) {
    return CKXDateTime(AtoiOf(yyyymmdd, 0, 4), AtoiOf(yyyymmdd, 4, 2), AtoiOf(yyyymmdd, 6, 2), 0, 0,
                       0);
}

}  // namespace

std::string FormatFrontDate(std::string_view frontDate) {
    return Mid(frontDate, 0, 4) + "/" + Mid(frontDate, 4, 2) + "/" + Mid(frontDate, 6, 2);
}

CKXDateTime FrontDateAt0000(std::string_view frontDate, const CKXDateTime& fallback) {
    return frontDate.empty() ? fallback : DateOf(frontDate);
}

std::string FormatServerTime(const CKXDateTime& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d", time.GetYear(), time.GetMonth(),
                  time.GetDay(), time.GetHour(), time.GetMinute());
    return text;
}

std::string NewsFromDate(std::string_view newsFromDate, const std::string& previousFrontDate) {
    if (newsFromDate.empty())
        return previousFrontDate;
    // Going through the calendar crosses month ends: 20240301 gives 20240229. A date that cannot
    // be built falls back to the previous front date, just as empty input does.
    const CKXDateTime dayBefore = DateOf(newsFromDate).AddDays(-1);
    if (!dayBefore.IsValid())
        return previousFrontDate;
    char text[32];
    std::snprintf(text, sizeof text, "%d%02d%02d", dayBefore.GetYear(), dayBefore.GetMonth(),
                  dayBefore.GetDay());
    return text;
}
