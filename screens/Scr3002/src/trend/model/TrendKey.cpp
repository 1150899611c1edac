/*
 * Turns a pair code and a data code into the fixed-width key of a chart's trend lines, or an empty
 * string for an unknown data code.
 */
#include "Scr3002/trend/TrendKey.h"

#include <cstdio>

namespace scr3002 {

std::string ChartTrendKey(const std::string& pair, int32_t data) {
    int32_t period = -1;
    int32_t interval = 0;
    if (data == 200) {
        period = 0;
    } else if (data == 101) {
        period = 2;
    } else if (data == 107) {
        period = 3;
    } else if (data == 130) {
        period = 4;
    } else if (data >= 1 && data <= 240) {
        period = 1;
        interval = data;
    }
    if (period < 0) {
        return "";
    }
    std::string code = pair.substr(0, 9);
    code.resize(9, ' ');
    char tail[8];
    // USDJPY and data 5 give USDJPY, three spaces and 01005.
    std::snprintf(tail, sizeof tail, "%02d%03d", period, interval);
    return code + tail;
}

}  // namespace scr3002
