/*
 * Turns chart bars into the rows of a chart reply. AppendRssChartRows checks that the pending
 * request is a chart request, looks up the pair's decimals once and lets MakeRssChartRow convert
 * each bar; WriteRssChartReply then writes the gathered rows with an OK head. Prices that arrive
 * as plain digits get their point inserted by the pair's decimals. The span helpers give the text
 * for a fetch and the span that follows it.
 */
#include <cstdlib>
#include <string>

#include "KXBizManager/AddinChart.h"
#include "KXBizManager/MasterDataLookup.h"
#include "KXBizManager/RateFormat.h"
#include "KXCommonLib/KXCommonUtil.h"

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsDayOrLonger(std::string_view period) {
    return period == "DY" || period == "WK" || period == "MN";
}

}  // namespace

std::string RssChartFetchText(std::string_view period, std::string_view span) {
    if (period == "TK" || period == "01") {
        return span.empty() ? std::string("4") : std::string(span);
    }
    return {};
}

// Counts down by one: "4" gives "3", while "1" and "0" end the sequence with nullopt.
std::optional<std::string> RssChartNextSpan(std::string_view span) {
    // A span is a small count; anything longer is not one and ends the sequence.
    if (!AllDigits(span) || span.size() > 4) {
        return std::nullopt;
    }
    const int value = std::atoi(std::string(span).c_str());
    if (value <= 1) {
        return std::nullopt;
    }
    return std::to_string(value - 1);
}

// Only kind 0 gets a volume in MakeRssChartRow.
int32_t RssChartPriceKind(const RssChartRequest& request) {
    return GetRssText(request.rateKind) == "0" ? 1 : 0;
}

std::string InsertRssDecimalPoint(std::string_view digits, int32_t decimals) {
    std::string_view sign;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        sign = digits.substr(0, 1);
        digits.remove_prefix(1);
    }
    // Text that is not all digits, such as one that already has a point, is returned unchanged,
    // sign included.
    if (!AllDigits(digits) || decimals <= 0) {
        return std::string(sign) + std::string(digits);
    }
    std::string whole(digits);
    const auto places = static_cast<std::size_t>(decimals);
    // Pads so that one digit stays before the point: "5" with 3 decimals becomes "0005" and then
    // "0.005".
    if (whole.size() <= places) {
        whole.insert(0, places + 1 - whole.size(), '0');
    }
    whole.insert(whole.size() - places, 1, '.');
    return std::string(sign) + whole;
}

int32_t RssChartDecimals(std::string_view pairCode) {
    const std::string pair(pairCode.substr(0, 7));
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(pair);
    return info != nullptr ? info->priceDecimals : kUnknownProductDecimals;
}

// Returns false for a bar that carries marker values instead of data; row is already cleared then
// and must not be appended.
bool MakeRssChartRow(const kxl::ChartHistoricalDataRec& bar, const RssChartRequest& request,
                     int32_t decimals, _tag_HistoricalRateData& row) {
    row = {};
    const std::string date = bar.getDataDate();
    if (date == "ZZZZZZZZ") {
        return false;
    }
    // Both fields must hold the marker; a bar with only one of them is kept.
    const std::string open = bar.getOpenPrice();
    if (open == "99999999" && bar.getVolume() == "99999999") {
        return false;
    }
    const std::string time = bar.getDataTime();
    // A time of "999999" yields the date alone.
    PutRssText(row.barTime,
               time == "999999" ? GetDateString(date) : GetDateTimeString(date + time));
    PutRssText(row.openPrice, InsertRssDecimalPoint(open, decimals));
    PutRssText(row.highPrice, InsertRssDecimalPoint(bar.getHighPrice(), decimals));
    PutRssText(row.lowPrice, InsertRssDecimalPoint(bar.getLowPrice(), decimals));
    PutRssText(row.closePrice, InsertRssDecimalPoint(bar.getClosePrice(), decimals));
    if (RssChartPriceKind(request) == 0) {
        const std::string period = GetRssText(request.period);
        PutRssText(row.volume, IsDayOrLonger(period) ? bar.getVolume() : bar.getCurrVolume());
    }
    return true;
}

bool AppendRssChartRows(RssPendingRequest& pending,
                        const std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& bars) {
    const auto request = pending.request.payloadAs<RssChartRequest>();
    if (pending.request.kind() != RSS_REQ_CHART_BARS || !request) {
        return false;
    }
    const int32_t decimals = RssChartDecimals(GetRssText(request->currencyPair));
    // Set before the loop, so the row size is known even when no bar gives a row.
    pending.rowSize = sizeof(_tag_HistoricalRateData);
    for (const auto& bar : bars) {
        _tag_HistoricalRateData row;
        // Null bars and marker bars are skipped without failing the call.
        if (bar && MakeRssChartRow(*bar, *request, decimals, row)) {
            pending.appendRow(&row, sizeof row);
        }
    }
    return true;
}

uint32_t WriteRssChartReply(RssReplyArea& area, const RssPendingRequest& pending) {
    return WriteRssListReply(area, MakeRssHead("OK", "", ""), &pending);
}
