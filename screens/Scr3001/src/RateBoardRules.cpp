/*
 * Picks the products the board shows and derives its cell texts and panel counts, keeping no state
 * between calls. PriceChange writes a difference as text, and TickArrow reads such a text back and
 * keeps only its sign, so "0" or an unreadable change gives no arrow. SwapText and BoardProducts
 * accept null.
 */
#include "RateBoardRules.h"

#include <charconv>

#include "platform/core/LeadingNumber.h"

namespace rateboard {

bool IsExcludedPair(std::string_view currencyPair) {
    return currencyPair == "CNY/JPY" || currencyPair == "KRW/JPY" || currencyPair == "INR/JPY";
}

std::vector<const tagMASTER_INFO*> BoardProducts(const MasterInfoList* userProducts) {
    std::vector<const tagMASTER_INFO*> products;
    if (!userProducts) {
        return products;
    }
    for (const tagMASTER_INFO* info : *userProducts) {
        if (info && !IsExcludedPair(info->currencyPair)) {
            products.push_back(info);
        }
    }
    return products;
}

std::string SwapText(const tagMASTER_INFO* product) {
    if (!product || product->swapPoint.empty()) {
        return "-";
    }
    std::string text = product->swapPoint;
    const std::size_t point = text.find('.');
    // "0.1234" has its point at 1, so it is cut to length 4, "0.12"; "0.12" and "0.1" stay as they
    // are, as does a text without a point.
    if (point != std::string::npos && point + 3 < text.size()) {
        text.resize(point + 3);
    }
    return text;
}

std::string PriceChange(std::string_view oldText, std::string_view newText) {
    const double oldValue = platform::LeadingDouble(oldText);
    if (oldValue == 0.0) {
        return "0";
    }
    // Six decimals, correctly rounded, as "%f" writes them in the C locale (the largest change
    // has 309 digits before the point).
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, platform::LeadingDouble(newText) - oldValue,
                      std::chars_format::fixed, 6);
    return std::string(buffer, written.ptr);
}

std::string TickArrow(std::string_view change) {
    const double value = platform::LeadingDouble(change);
    if (value > 0.0) {
        return "↑";
    }
    if (value < 0.0) {
        return "↓";
    }
    return {};
}

PanelGrid PanelGridOf(int32_t panelCount, int32_t perRow) {
    const int32_t c = perRow < 1 ? 1 : perRow;
    const int32_t n = panelCount < 0 ? 0 : panelCount;
    PanelGrid grid;
    grid.columnsUsed = n >= c ? c : n;
    // 7 panels at 3 to a row give 7 / 3 = 2 full rows plus one for the remainder, so 3; no panels
    // give 0 rows and 0 columns.
    grid.rowsUsed = n / c + (n % c != 0 ? 1 : 0);
    return grid;
}

}  // namespace rateboard
