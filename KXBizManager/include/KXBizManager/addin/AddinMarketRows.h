#pragma once
// The add-in channel's account and market answers: the execution history (kind 25), the margin
// status (kind 26), the latest prices (kinds 27 and 99) and the daily bars (kind 28), written as
// fixed rows into the reply area (AddinChannelLayout.h), and the position valuation that the
// position rows (kind 23) use.
//
// Rules as in AddinOrderRows.h: rows zero-filled, texts CP932 cut on a character boundary and
// terminated, counts counting only the rows written, nothing past the reply area.
// UI thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/addin/AddinOrderRows.h"
#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXBizManager/records/CSoundInfo.h"
#include "KXBizManager/records/CYakuJyoHistoryInfo.h"
#include "tradeagent-api/RecordData.h"

#pragma GCC visibility push(default)

// ---- Executions (kind 25) ----

// One execution of "executionList": date-time text, amounts in lots, prices formatted; the
// quote currency and conversion price only for a pair not quoted in yen with a non-zero
// contract price; a settlement P/L with a "." rounded to a whole number.
CYakuJyoHistoryInfo ReadRssExecution(const kxl::RecordData& entry);
RssExecutionRow MakeRssExecutionRow(const CYakuJyoHistoryInfo& execution);
// Appends the executions of one reply page; the next page number or an empty text.
std::string onReplyExecutionHistoryInfo(std::vector<CYakuJyoHistoryInfo>& rows,
                                        const RssReplyMessage& reply);
// The head at 0 and the rows as a list at KX_RSS_REPLY_DATA_OFFSET; the rows are emptied.
uint32_t MakeExecutionHistoryDataList(RssReplyArea& area, const _tag_Response_Data_Info& head,
                                      std::vector<CYakuJyoHistoryInfo>& rows);

// ---- Margin (kind 26) ----

// The margin record being built between the two gateway replies of one request.
struct RssMarginReply {
    RssMarginRecord record{};
    std::vector<std::string> pairs;    // per product with a required margin
    std::vector<std::string> profits;  // integer part of its unsettledPL
    void Clear() { *this = RssMarginReply(); }
};
// From "reference/GetAccountMargin": the account-wide slots and the per-product lists.
void onReplyMarginInfo(RssMarginReply& margin, const RssReplyMessage& reply);
// From "account/GetLosscutAlertBaseList": the loss-cut rate and line of the first selected
// base (empty when none is selected or the list is missing), then the head at 0, the record at
// KX_RSS_REPLY_DATA_OFFSET and the per-product lists at KX_RSS_MARGIN_LISTS_OFFSET, as many
// products as the area holds (the record's count says how many). The margin is cleared.
// Returns the number of products written.
uint32_t onReplyLosscutAlertRate(RssReplyArea& area, const _tag_Response_Data_Info& head,
                                 RssMarginReply& margin, const RssReplyMessage& reply);

// ---- Latest prices (kinds 27 and 99) ----

// One price row of a "priceList" entry.
RssRealPriceRecord MakeRssLatestPriceRow(const kxl::RecordData& entry);
// The head at 0; for product "SPOT_ALL" (kind 99) the rows as a list at
// KX_RSS_REPLY_DATA_OFFSET, else (kind 27) the first row alone there. Returns the number of rows
// written, or -1 when the reply has no "priceList" (head, and "0000" for kind 99, only).
int32_t onReplyMarketInfo(RssReplyArea& area, const std::string& product,
                          const _tag_Response_Data_Info& head, const RssReplyMessage& reply);

// ---- Daily bars (kind 28) ----

CMarketInfoData ReadRssDailyBar(const kxl::RecordData& entry);
RssDailyBarRow MakeRssDailyBarRow(const CMarketInfoData& bar);
// Appends the daily bars of one reply page (without "合計" rows and CNY/JPY, KRW/JPY,
// INR/JPY); the next page number or an empty text.
std::string onReplyDailyMarketInfo(std::vector<CMarketInfoData>& rows,
                                   const RssReplyMessage& reply);
uint32_t MakeGetDailyBarDataList(RssReplyArea& area, const _tag_Response_Data_Info& head,
                                 std::vector<CMarketInfoData>& rows);

// ---- Valuation ----

// The unrealised P/L of a position in its quote currency at the bid (buy) or ask (sell), with
// the product's decimals and trade unit; the position's baseSpotPl when the rate reads as 0, the
// side is unknown, or position or master is null. Computed in 64 bits (saturating), never
// wrapping. The mid price is not used.
int64_t CalcHyokaSonekiKIN(const CPositionData* position, const std::string& bid,
                           const std::string& ask, const std::string& mid,
                           const tagMASTER_INFO* master);
// The integer part of a number text as a number: "-12.5" gives -12, "300" gives 300.
int64_t RemoveDotDecimal(std::string_view text);

#pragma GCC visibility pop
