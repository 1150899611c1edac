/*
 * Converts order settings between their stored texts and the numbers or list indexes the page
 * uses, and checks the mass order quantity. Quantities go through QuantityValue, which reads
 * unusable text as 0.
 */
#include "KXMainSetup/pages/OrderSettingsRules.h"

#include <cstdlib>

int32_t QuantityValue(std::string_view text) {
    // atoi of the text, kept in 32 bits: at most ten digits are read.
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Leaving at the first value past the limit also keeps the 64-bit sum from overflowing:
        // "2147483648" gives INT32_MAX.
        if (value > INT32_MAX)
            return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

bool IsMassOrderQtyAccepted(bool splitOrdersUsed, std::string_view quantityText) {
    const int32_t quantity = QuantityValue(quantityText);
    // The minimum applies only when split orders are used; the maximum applies either way.
    if (splitOrdersUsed && quantity < kMassOrderMinQty)
        return false;
    return quantity <= kMassOrderMaxQty;
}

std::string SettlementValueOfIndex(int32_t index) {
    return index == 0 ? "1" : "0";
}

int32_t SettlementIndexOfFifo(std::string_view isFifo) {
    // Reverses SettlementValueOfIndex: "0" is index 1, and any other text, blank included, falls
    // back to index 0.
    return isFifo == "0" ? 1 : 0;
}

QtyButtonRow ReadQtyButtonRow(std::string_view useCell, const std::vector<std::string>& cells) {
    QtyButtonRow row;
    row.used = QuantityValue(useCell) != 0;
    row.values.reserve(cells.size());
    for (const std::string& cell : cells)
        row.values.push_back(QuantityValue(cell));
    return row;
}
