/*
 * Turns price history into the fixed-width text rows that the add-in reads from the reply area.
 * Chart bars arrive in several deliveries: AppendRssChartRows collects their rows in the pending
 * request, RssChartNextSpan says whether another fetch follows, and WriteRssChartReply writes the
 * whole list at the end. Tick and bar lists come complete in one gateway message and go straight
 * to the area through a list writer. Both ways take the number of decimals from the master data of
 * the currency pair.
 */
#include <algorithm>
#include <cstdlib>
#include <string>

#include "KXBizManager/addin/AddinChart.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "tradeagent-api/ListData.h"

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A number field of a history record without the spaces that pad it to its width (the records
// keep every field as it arrived, padding included).
std::string Unpadded(std::string text) {
    // For a text of spaces alone the search gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool IsDayOrLonger(std::string_view period) {
    return period == "DY" || period == "WK" || period == "MN";
}

}  // namespace

bool IsRssChartPeriod(std::string_view period) {
    static constexpr std::string_view kPeriods[] = {"TK", "01", "05", "15", "30", "60",
                                                    "2H", "4H", "DY", "WK", "MN"};
    return std::find(std::begin(kPeriods), std::end(kPeriods), period) != std::end(kPeriods);
}

// The minute and tick periods "TK" and "01" are fetched by a span that starts at "4" when none is
// given. Other periods get an empty text whatever span is passed, and RssChartNextSpan takes an
// empty text as the end.
std::string RssChartFetchText(std::string_view period, std::string_view span) {
    if (period == "TK" || period == "01") {
        return span.empty() ? std::string("4") : std::string(span);
    }
    return {};
}

// Counts the span down by one until "1" has been fetched: "4" gives "3", then "2", then "1", and
// "1" gives nothing. An empty or non-numeric span also ends the sequence.
std::optional<std::string> RssChartNextSpan(std::string_view span) {
    // A span is a small count; anything longer is not one and ends the sequence.
    if (!AllDigits(span) || span.size() > 4) {
        return std::nullopt;
    }
    // At most four digits get here, so the value is 9999 or less and fits an int.
    const int value = std::atoi(std::string(span).c_str());
    if (value <= 1) {
        return std::nullopt;
    }
    return std::to_string(value - 1);
}

// A rateKind of "0" gives kind 1 and any other text, an empty one included, gives 0. Only rows of
// kind 0 carry a volume in MakeRssChartRow.
int32_t RssChartPriceKind(const RssChartRequest& request) {
    return GetRssText(request.rateKind) == "0" ? 1 : 0;
}

// Works on the digits as text, so no rounding can occur. With 3 decimals "123456" becomes
// "123.456" and "-5" becomes "-0.005". A text that is not all digits after its sign, or a decimals
// value of 0 or less, comes back as it was.
std::string InsertRssDecimalPoint(std::string_view digits, int32_t decimals) {
    std::string_view sign;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        sign = digits.substr(0, 1);
        digits.remove_prefix(1);
    }
    if (!AllDigits(digits) || decimals <= 0) {
        return std::string(sign) + std::string(digits);
    }
    std::string whole(digits);
    const auto places = static_cast<std::size_t>(decimals);
    if (whole.size() <= places) {
        // Pads until one digit is left before the point: "5" with 3 decimals gets 3 zeros, becomes
        // "0005" and then "0.005".
        whole.insert(0, places + 1 - whole.size(), '0');
    }
    whole.insert(whole.size() - places, 1, '.');
    return std::string(sign) + whole;
}

// Only the first seven characters are looked up, so a longer code still finds its pair. A pair
// without master data falls back to kUnknownProductDecimals.
int32_t RssChartDecimals(std::string_view pairCode) {
    const std::string pair(pairCode.substr(0, 7));
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(pair);
    return info != nullptr ? info->priceDecimals : kUnknownProductDecimals;
}

bool MakeRssChartRow(const kxl::ChartHistoricalDataRec& bar, const RssChartRequest& request,
                     int32_t decimals, _tag_HistoricalRateData& row) {
    // The row is cleared first, so a false return leaves it blank and a volume that is not set
    // below stays empty.
    row = {};
    const std::string date = bar.getDataDate();
    if (date == "ZZZZZZZZ") {
        return false;
    }
    const std::string open = Unpadded(bar.getOpenPrice());
    // Both fields must hold the filler value for the bar to be dropped; an open price of 99999999
    // with another volume still makes a row.
    if (open == "99999999" && Unpadded(bar.getVolume()) == "99999999") {
        return false;
    }
    const std::string time = bar.getDataTime();
    // A time of "999999" marks a bar that has only a date, so the date is formatted without a
    // time.
    PutRssText(row.barTime,
               time == "999999" ? GetDateString(date) : GetDateTimeString(date + time));
    PutRssText(row.openPrice, InsertRssDecimalPoint(open, decimals));
    PutRssText(row.highPrice, InsertRssDecimalPoint(Unpadded(bar.getHighPrice()), decimals));
    PutRssText(row.lowPrice, InsertRssDecimalPoint(Unpadded(bar.getLowPrice()), decimals));
    PutRssText(row.closePrice, InsertRssDecimalPoint(Unpadded(bar.getClosePrice()), decimals));
    // Day, week and month bars take the volume from getVolume, shorter ones from getCurrVolume.
    if (RssChartPriceKind(request) == 0) {
        const std::string period = GetRssText(request.period);
        PutRssText(row.volume,
                   Unpadded(IsDayOrLonger(period) ? bar.getVolume() : bar.getCurrVolume()));
    }
    return true;
}

// False means that the pending request is not a chart request or its payload cannot be read as
// one. Null and filler bars are skipped without failing, so a delivery with no usable bar still
// returns true.
bool AppendRssChartRows(RssPendingRequest& pending,
                        const std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& bars) {
    const auto request = pending.request.payloadAs<RssChartRequest>();
    if (pending.request.kind() != RSS_REQ_CHART_BARS || !request) {
        return false;
    }
    const int32_t decimals = RssChartDecimals(GetRssText(request->currencyPair));
    // Set before the loop so that a chart without any row still has a valid row size when
    // WriteRssListReply sets up its writer.
    pending.rowSize = sizeof(_tag_HistoricalRateData);
    for (const auto& bar : bars) {
        _tag_HistoricalRateData row;
        if (bar && MakeRssChartRow(*bar, *request, decimals, row)) {
            pending.appendRow(&row, sizeof row);
        }
    }
    return true;
}

uint32_t WriteRssChartReply(RssReplyArea& area, const RssPendingRequest& pending) {
    return WriteRssListReply(area, MakeRssHead("OK", "", ""), &pending);
}

namespace {

// The records of a list field, or nothing when the reply lacks the list.
std::optional<std::vector<const kxl::RecordData*>> Records(const kxl::VodavoZeverMessage& reply,
                                                           const char* name) {
    const kxl::RefCountedPtr<kxl::FieldValue> list = reply.getFieldValue(name);
    if (!list || list->getFieldType() != kxl::FIELD_LIST) {
        return std::nullopt;
    }
    // An empty list gives an empty vector, not nullopt, so the callers answer it with a list of no
    // rows instead of an error. The pointers own nothing, so the reply must outlive their use.
    std::vector<const kxl::RecordData*> records;
    const kxl::ListData& elements = list->asList();
    for (int32_t i = 0; i < elements.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = elements.getElement(i);
        if (element && element->getFieldType() == kxl::FIELD_RECORD) {
            records.push_back(&element->asRecord());
        }
    }
    return records;
}

// The text from the given character on (empty when the text is shorter).
std::string From(const std::string& text, std::size_t start,
                 std::size_t count = std::string::npos) {
    // substr throws when the start lies past the end, so a short product id or time becomes an
    // empty text here.
    return start < text.size() ? text.substr(start, count) : std::string();
}

}  // namespace

// Writes the ticks in the reverse of their order in the reply. A tick has a single price, that of
// the side asked for, which fills open, high, low and close alike; the volume stays empty. A reply
// without the list is answered with an error and a count of 0.
uint32_t WriteRssTickListReply(RssReplyArea& area, const _tag_Response_Data_Info& head,
                               const kxl::VodavoZeverMessage& reply, bool askSide) {
    const auto records = Records(reply, "tickList");
    if (!records) {
        WriteRssErrorReply(area);
        return 0;
    }
    area.writeHead(head);
    RssListWriter writer(area, KX_RSS_REPLY_DATA_OFFSET, sizeof(_tag_HistoricalRateData));
    std::string format;
    for (auto it = records->rbegin(); it != records->rend(); ++it) {
        const kxl::RecordData& record = **it;
        // The format is made once, from the first record visited, and used for all rows. The pair
        // code starts after the first five characters of productId.
        if (format.empty()) {
            format = MakePriceFormat(
                RssChartDecimals(From(GetStringValue(record, "productId", true), 5)));
        }
        // A tick without the price of the side: the field is absent, empty (as a list row
        // carries a value it lacks) or "-". Such ticks are left out, never written as rows of
        // "-".
        const std::string price = GetStringValue(record, askSide ? "askPrice" : "bidPrice", true);
        if (price.empty() || price == "-") {
            continue;
        }
        _tag_HistoricalRateData row{};
        PutRssText(row.barTime, GetDateTimeString(GetStringValue(record, "tickTime", true)));
        const std::string text = GetRateFormatData(format, price);
        PutRssText(row.openPrice, text);
        PutRssText(row.highPrice, text);
        PutRssText(row.lowPrice, text);
        PutRssText(row.closePrice, text);
        // A refused row ends the loop, but finish still runs and closes the list with the rows
        // written so far.
        if (!writer.appendRow(row)) {
            break;
        }
    }
    return writer.finish();
}

// Keeps the bars in the order of the reply and formats each of the four prices by itself. Unlike
// MakeRssChartRow it gets prices that already have their decimal point or need none inserted, so
// it only applies the pair's price format.
uint32_t WriteRssBarListReply(RssReplyArea& area, const _tag_Response_Data_Info& head,
                              const kxl::VodavoZeverMessage& reply) {
    const auto records = Records(reply, "barDataList");
    if (!records) {
        WriteRssErrorReply(area);
        return 0;
    }
    area.writeHead(head);
    RssListWriter writer(area, KX_RSS_REPLY_DATA_OFFSET, sizeof(_tag_HistoricalRateData));
    std::string format;
    for (const kxl::RecordData* record : *records) {
        // Here the pair code is the seven characters of chartProductId that follow its first
        // seven.
        if (format.empty()) {
            format = MakePriceFormat(
                RssChartDecimals(From(GetStringValue(*record, "chartProductId", true), 7, 7)));
        }
        const std::string start = GetStringValue(*record, "startTime", true);
        _tag_HistoricalRateData row{};
        // The bar's own type decides the form of the time: day or longer shows only the date,
        // taken from the first eight characters of startTime.
        PutRssText(row.barTime, IsDayOrLonger(GetStringValue(*record, "barType", true))
                                    ? GetDateString(From(start, 0, 8))
                                    : GetDateTimeString(start));
        PutRssText(row.openPrice,
                   GetRateFormatData(format, GetStringValue(*record, "openPrice", true)));
        PutRssText(row.highPrice,
                   GetRateFormatData(format, GetStringValue(*record, "highPrice", true)));
        PutRssText(row.lowPrice,
                   GetRateFormatData(format, GetStringValue(*record, "lowPrice", true)));
        PutRssText(row.closePrice,
                   GetRateFormatData(format, GetStringValue(*record, "closePrice", true)));
        if (!writer.appendRow(row)) {
            break;
        }
    }
    return writer.finish();
}
