#pragma once
// One trading day of the trading calendar, its texts as the grid shows them.

#include <cstdint>
#include <string>

class COpeCalendarData {
public:
    std::string productId;
    std::string tradeDay;       // MM/DD
    std::string weekday;        // " (月)", or " (-)" for a date that is no calendar day
    std::string settlementDay;  // MM/DD, or "-" without a settlement date
    std::string swapDayCount;
    std::string swapAmount;
    uint8_t isBusinessDate = 0;  // 1: the trade day is the current business date
};
