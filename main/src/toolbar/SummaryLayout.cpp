/*
 * Widens summary columns in one left-to-right pass, carrying the growth so far into each later
 * column.
 */
#include "toolbar/SummaryLayout.h"

#include <algorithm>

int32_t FitSummaryColumns(std::vector<SummaryColumn>& columns,
                          const std::vector<int32_t>& labelNeeds, int32_t valueNeed) {
    int32_t shift = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SummaryColumn& column = columns[i];
        column.labelX += shift;
        column.valueX += shift;
        const int32_t labelNeed = i < labelNeeds.size() ? labelNeeds[i] : 0;
        // With label 40 wide at 0 and value 60 wide at 45, needs of 50 and 65 give value x 55 and
        // shift 15.
        const int32_t labelGrowth = std::max(0, labelNeed - column.labelWidth);
        column.labelWidth += labelGrowth;
        column.valueX += labelGrowth;
        const int32_t valueGrowth = std::max(0, valueNeed - column.valueWidth);
        column.valueWidth += valueGrowth;
        shift += labelGrowth + valueGrowth;
    }
    return shift;
}
