#pragma once
// Chart data of the add-in channel (kind 29): the fetch sequence over spans, the conversion of
// the chart service's bars into 110-byte rows and the reply.
//
// A tick or one-minute request fetches spans "4", "3", "2" and "1" in turn and answers once
// with the rows of every fetch in delivery order; other periods fetch once. Prices arrive as
// digit strings; a point is inserted so that the pair's decimals follow it.
// UI thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KXBizManager/addin/AddinDispatch.h"
#include "tradeagent-api/ChartHistoricalDataRec.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

// True for the bar periods the chart service serves: "TK", "01", "05", "15", "30", "60", "2H",
// "4H", "DY", "WK", "MN". A request for any other period is refused when it arrives rather than
// left to the chart service's time-out.
bool IsRssChartPeriod(std::string_view period);
// The third text of a fetch: the span for periods "TK" and "01" ("4" when the span is empty),
// empty for other periods.
std::string RssChartFetchText(std::string_view period, std::string_view span);
// The span of the next fetch after a delivery of `span`: one less while the span is a number
// above 1; nothing when the delivery was the last (empty, "1", or not a plain number).
std::optional<std::string> RssChartNextSpan(std::string_view span);
// The chart service's price kind: 1 (quotes) for rate kind "0", else 0 (trades).
int32_t RssChartPriceKind(const RssChartRequest& request);
// Inserts the point so that `decimals` digits follow it ("150123", 3 gives "150.123"; "5", 3
// gives "0.005"). A text that is not a plain digit string (with an optional sign) is returned
// unchanged.
std::string InsertRssDecimalPoint(std::string_view digits, int32_t decimals);
// The decimals of the pair named by the first seven characters of the code (four when the
// master data lacks it).
int32_t RssChartDecimals(std::string_view pairCode);

// Converts one bar; false when the bar is skipped (date "ZZZZZZZZ", or open and volume both
// "99999999").
bool MakeRssChartRow(const kxl::ChartHistoricalDataRec& bar, const RssChartRequest& request,
                     int32_t decimals, _tag_HistoricalRateData& row);
// Appends the rows of a delivery to the pending request; false when the request carries no
// chart payload. Rows past KX_RSS_MAX_ROWS are dropped.
bool AppendRssChartRows(RssPendingRequest& pending,
                        const std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& bars);
// The final reply: head "OK", the count and the rows.
uint32_t WriteRssChartReply(RssReplyArea& area, const RssPendingRequest& pending);

// Gateway chart replies for a pending request: the head, the count at KX_RSS_REPLY_DATA_OFFSET
// and one row per record, prices printed with the decimals of the first record's pair (four
// when the master data lacks it). A reply without its list answers "NG".
// "tickList": records from the last to the first, the ask price when askSide (else the bid) in
// open, high, low and close alike; records without that price (absent, empty or "-") are
// skipped.
uint32_t WriteRssTickListReply(RssReplyArea& area, const _tag_Response_Data_Info& head,
                               const kxl::VodavoZeverMessage& reply, bool askSide);
// "barDataList": "barType" "DY", "WK" or "MN" gives dates without time; no volume.
uint32_t WriteRssBarListReply(RssReplyArea& area, const _tag_Response_Data_Info& head,
                              const kxl::VodavoZeverMessage& reply);

#pragma GCC visibility pop
