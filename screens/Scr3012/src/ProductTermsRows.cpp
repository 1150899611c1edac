/*
 * Turns broker replies into product rows and the rows into grid texts, in passes that run in
 * order. ReadProductRows builds the rows from the product list, ApplyMarginRows then finds those
 * rows again by pair and adds the two margins, and ProductTermsCells formats one finished row.
 * Currency names are added only in that last pass, so the rows keep the plain numbers. Nothing is
 * kept here between calls.
 */
#include "ProductTermsRows.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/text/KXCommonUtil.h"

namespace {

bool IsLeftOutPair3012(const std::string& pair) {
    return pair == "INR/JPY" || pair == "KRW/JPY" || pair == "CNY/JPY";
}

// Leading decimal digits with an optional sign; anything else reads as 0. Saturates rather than
// overflows.
int64_t ReadInt64(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ')
        ++p;
    char* end = nullptr;
    // Parsing stops at the first character that is not a digit, so "10000" reads as 10000 but
    // "10,000" as 10: pass the reply's ungrouped text.
    const long long value = std::strtoll(p, &end, 10);
    return end == p ? 0 : static_cast<int64_t>(value);
}

// True when the text without its commas reads as the number 0 ("-" and "" included).
bool ReadsAsZero3012(const std::string& text) {
    std::string plain;
    for (char c : text) {
        if (c != ',')
            plain += c;
    }
    return std::strtod(plain.c_str(), nullptr) == 0.0;
}

// "10000" with "USD" becomes "10,000 USD"; a zero or empty value becomes a bare "-" without the
// currency.
std::string WithCurrency(const std::string& value, const std::string& currency) {
    const std::string grouped = GetCommaString(value);
    return ReadsAsZero3012(grouped) ? "-" : grouped + " " + currency;
}

}  // namespace

std::string OrderLimitUnits(const std::string& maxQuantity, const std::string& tradeUnit) {
    const int64_t unit = ReadInt64(tradeUnit);
    if (unit <= 0)
        return "-";
    char text[32];
    // Integer division drops the remainder: 5000000 / 10000 gives "500". A maximum below one unit
    // gives "0", which ProductTermsCells turns into "-".
    std::snprintf(text, sizeof text, "%" PRId64, ReadInt64(maxQuantity) / unit);
    return text;
}

std::vector<CProductInfoData> ReadProductRows(const kxl::RecordData& reply,
                                              const PairPriceFormat& priceFormat, bool* hasList) {
    std::vector<CProductInfoData> rows;
    const kxl::ListData* list = ReplyListOf(reply, "allProductList");
    if (hasList)
        *hasList = list != nullptr;
    if (!list)
        return rows;
    ForEachReplyRecord(*list, [&](const kxl::RecordData& record) {
        CProductInfoData row;
        row.currencyPair = GetStringValue(record, "currencyPair");
        // Skips this record only; the walk goes on with the next one.
        if (IsLeftOutPair3012(row.currencyPair))
            return;
        row.productName = GetStringValue(record, "productName");
        row.tradeUnit = GetStringValue(record, "tradeRuleTradeUnit");
        row.tickPrice = GetStringValue(record, "tickPrice");
        row.orderLimitUnits =
            OrderLimitUnits(GetStringValue(record, "tradeRuleOrderMaxQuantity"), row.tradeUnit);
        // Calling an empty std::function would throw, so without a priceFormat an empty format is
        // passed instead.
        row.priceLimit = GetRateFormatData(priceFormat ? priceFormat(row.currencyPair) : "",
                                           GetStringValue(record, "tradeRulePriceLimit"));
        rows.push_back(std::move(row));
    });
    return rows;
}

bool ApplyMarginRows(const kxl::RecordData& reply, const std::string& marginGroupId,
                     std::vector<CProductInfoData>& rows) {
    const kxl::ListData* margins = ReplyListOf(reply, "marginProductMasterList");
    if (!ReplyListOf(reply, "marginGroupList") || !margins)
        return false;
    // The group is part of the field's name: "MARGIN25" reads "requiredMarginAmount(MARGIN25)".
    const std::string requiredField = "requiredMarginAmount(" + marginGroupId + ")";
    ForEachReplyRecord(*margins, [&](const kxl::RecordData& record) {
        const std::string pair = GetStringValue(record, "currencyPair");
        for (CProductInfoData& row : rows) {
            if (row.currencyPair != pair)
                continue;
            // Rows without a margin record keep their empty texts, and a later record for the same
            // pair overwrites an earlier one.
            row.requiredMargin = GetStringValue(record, requiredField);
            row.baseRequiredMargin = GetStringValue(record, "exRequiredMarginAmount");
            break;
        }
    });
    return true;
}

std::vector<std::string> ProductTermsCells(const CProductInfoData& row) {
    const std::string base = row.currencyPair.substr(0, 3);
    // For a text under three characters size() - 3 would wrap round and substr would throw.
    // "USD/JPY" gives base "USD" and quote "JPY".
    const std::string quote =
        row.currencyPair.size() >= 3 ? row.currencyPair.substr(row.currencyPair.size() - 3) : "";
    return {
        row.currencyPair,
        row.productName.empty() ? "-" : row.productName,
        WithCurrency(row.tradeUnit, base),
        WithCurrency(row.tickPrice, quote),
        row.requiredMargin,
        row.baseRequiredMargin,
        ReadsAsZero3012(row.orderLimitUnits) ? "-" : row.orderLimitUnits,
        WithCurrency(row.priceLimit, quote),
    };
}
