/*
 * Builds and compares the date codes of a list search and formats its time label.
 */
#include "KXCommonLib/kit/ListSearchTexts.h"

#include <cstdio>
#include <cstdlib>

std::string ListDateCode(int year, int month, int day) {
    char text[32];
    // 5 March 2024 becomes "20240305"; the padding makes numeric order match date order.
    std::snprintf(text, sizeof text, "%d%02d%02d", year, month, day);
    return text;
}

bool ListDatesReversed(std::string_view fromCode, std::string_view toCode) {
    const long long from = std::strtoll(std::string(fromCode).c_str(), nullptr, 10);
    const long long to = std::strtoll(std::string(toCode).c_str(), nullptr, 10);
    // Equal dates pass, and an empty code counts as 0.
    return from > to;
}

std::string ListTimeLabelText(const std::tm& time) {
    char text[64];
    // tm counts years from 1900 and months from 0: 124 and 2 print as 2024/03.
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d現在", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}
