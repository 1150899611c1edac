/*
 * Turns the records of a reply page into rows, and later each row into the texts of the grid's
 * cells. Prices get their decimals once, while a page is appended; what depends on the business
 * date waits until the cells are built, so stored rows keep their zeros. Nothing is held between
 * calls: the caller owns the rows, and pages append in the order they are passed.
 */
#include "DailyPriceRows.h"

#include <cstdlib>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/text/KXCommonUtil.h"

namespace {

bool IsLeftOutPair3011(const std::string& pair) {
    return pair == "INR/JPY" || pair == "KRW/JPY" || pair == "CNY/JPY";
}

// strtod stops at a comma, so commas go first. Empty or non-numeric text also gives 0 and counts
// as zero.
bool ReadsAsZero3011(const std::string& text) {
    std::string plain;
    for (char c : text) {
        if (c != ',')
            plain += c;
    }
    return std::strtod(plain.c_str(), nullptr) == 0.0;
}

}  // namespace

void AppendDailyBarRows(const kxl::RecordData& page, const DailyPriceFormat& priceFormat,
                        std::vector<CMarketInfoData>& rows) {
    const kxl::ListData* list = ReplyListOf(page, "dailyBarDataList");
    if (!list)
        return;
    ForEachReplyRecord(*list, [&](const kxl::RecordData& record) {
        if (GetStringValue(record, "productName") == "合計")
            return;
        CMarketInfoData row;
        row.currencyPair = GetStringValue(record, "currencyPair");
        if (IsLeftOutPair3011(row.currencyPair))
            return;
        // An empty priceFormat is allowed and gives an empty format; calling it unchecked would
        // throw.
        const std::string format = priceFormat ? priceFormat(row.currencyPair) : std::string();
        const auto price = [&](const char* field) {
            return GetRateFormatData(format, GetStringValue(record, field));
        };
        row.date = GetDateString(GetStringValue(record, "date"));
        row.openingPrice = price("openingPrice");
        row.highPrice = price("highPrice");
        row.lowPrice = price("lowPrice");
        row.latestTradePrice = price("latestTradePrice");
        row.settlementPrice = price("settlementPrice");
        row.swapPoint = GetStringValue(record, "swapPoint");
        row.tradeVolume = GetStringValue(record, "tradeVolume");
        rows.push_back(std::move(row));
    });
}

std::string CutSwapPoint(const std::string& swap) {
    const std::size_t point = swap.find('.');
    // Two decimals need point + 3 characters: "0.125" has its point at 1 and keeps 4, giving
    // "0.12".
    if (point == std::string::npos || swap.size() <= point + 3)
        return swap;
    return swap.substr(0, point + 3);
}

std::vector<std::string> DailyPriceCells(const CMarketInfoData& row,
                                         const std::string& businessDate) {
    const std::string day = row.date.substr(0, 10);
    const bool today = row.date == businessDate;
    const auto price = [today](const std::string& text) {
        return today && ReadsAsZero3011(text) ? std::string("-") : text;
    };
    return {
        day,
        std::string(),
        row.currencyPair,
        price(row.openingPrice),
        price(row.highPrice),
        price(row.lowPrice),
        price(row.latestTradePrice),
        price(row.settlementPrice),
        today && ReadsAsZero3011(row.swapPoint) ? std::string("-") : CutSwapPoint(row.swapPoint),
        row.tradeVolume.empty() ? std::string("-") : row.tradeVolume};
}
