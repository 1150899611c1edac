#pragma once
// Notices of the add-in channel: the real-time price record built from a price or trade-price
// notice, the data-changed notices a link item gives, and the delivery of a record to every
// registered window.
//
// Rules
// - The notice is read as the price feed decodes it (kit/PriceTick.h). Prices are printed with
//   the pair's decimals (four for a pair missing from the master data); commas are removed
//   before any number is read, so "1,234.5" reads as 1234.5; a price that is no number stays
//   empty like an absent one.
// - Bid and ask amounts lose their commas and their decimal part ("1,000,000.5" gives
//   "1000000"); the trade volume loses only its decimal part and keeps its thousands separators
//   ("12,345.00" gives "12,345"), as the add-in shows it.
// - The record is rewritten completely for every notice and goes to the windows through the
//   real area as RssNoticeWindows::publish says: nothing waits for a window, each window on
//   time has read the record before the next overwrites it, and a slow window gets the latest
//   record of each pair when it has caught up.
// UI thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/kit/PriceTick.h"
#include "tradeagent-api/RecordData.h"

#pragma GCC visibility push(default)

inline constexpr std::chrono::milliseconds kRssNoticeSendLimit{500};

// A quote tick ("symbolCode", "bidPrice", "bidAmount", "askPrice", "askAmount") as the real
// area's record; fields absent from the notice stay empty, the mid price is filled only when
// bid and ask are both non-zero. False, leaving the record cleared, for a trade tick.
bool BuildRssPriceRecord(const PriceTick& tick, RssRealPriceRecord& record);
// A trade tick. False (nothing to publish) for a quote tick, without "lastPrice" or with a last
// price of zero.
bool BuildRssTradePriceRecord(const PriceTick& tick, RssRealPriceRecord& record);
// The same from the body of a price or trade-price notice, decoded by the feed's rules; false,
// leaving the record cleared, without a pair code.
bool BuildRssPriceRecord(const kxl::RecordData& notice, RssRealPriceRecord& record);
bool BuildRssTradePriceRecord(const kxl::RecordData& notice, RssRealPriceRecord& record);

// The lParams of the data-changed notices (wParam RSS_NOTICE_DATA_CHANGED) a link item gives,
// in order; none for other keys. marginLoaded and positionsLoaded tell whether the position
// manager has its margin data and its first position list.
std::vector<uint32_t> RssLinkNotices(std::string_view linkKey, bool marginLoaded,
                                     bool positionsLoaded);

// Publishes the record to every registered window (RSS_NOTICE_PRICE, lParam) through the real
// area (RssNoticeWindows::publish). Nothing, returning 0, without a real area. Returns the
// windows it went out to at once.
std::size_t PublishRssRealRecord(platform::SharedMemory* real, RssNoticeWindows& windows,
                                 const RssRealPriceRecord& record, uint32_t lParam);

// The trading-session status that asks the add-in to read the latest prices again.
inline constexpr std::string_view kRssSessionReopened = "12";

#pragma GCC visibility pop
