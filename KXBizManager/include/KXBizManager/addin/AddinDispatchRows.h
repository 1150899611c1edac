#pragma once
// The add-in replies the broker writes from the running program's own records (the account
// record, the product master rows) and the route a gateway reply takes back to its request.
// UI thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/prices/CPriceInfo.h"

#pragma GCC visibility push(default)

// Kind 20: the account record (texts cut at their width).
RssAccountRecord MakeRssAccountRecord(const CAccountInfo& account);
// Kinds 21 and 98: one row per product.
tagRSS_MASTER_INFO MakeRssMasterRow(const tagMASTER_INFO& product);
// The count at countOffset and a row per product of the list in order (null entries skipped);
// returns the count written, bounded by the area and the four-digit count.
uint32_t WriteRssMasterList(RssReplyArea& area, std::size_t countOffset,
                            const MasterInfoList& products);

// The latest price of a pair from the main window's price cache, or null.
using RssPriceLookup = std::function<const CPriceInfo*(const std::string& pair)>;
// Kind 23: one position with its valuation in yen. Without a price (or with a bid or ask of
// zero) the valuation field carries the position's own baseSpotPl. A pair not quoted in yen is
// converted at the mid price of its yen pair, which is written at the conversion price; without
// a price for the yen pair the row keeps the position's own texts.
_tag_PositionInfo MakeRssPositionRow(const CPositionData& position, const RssPriceLookup& prices);
uint32_t WriteRssPositionList(RssReplyArea& area,
                              const std::vector<const CPositionData*>& positions,
                              const RssPriceLookup& prices);

// What the broker does with a gateway reply, by the request's path.
enum class RssReplyRoute {
    Ignore,        // the keep-alive request: no request waits for it
    Login,         // the broker's own log-in
    Head,          // settle-all, cancel: the head alone
    ChangeOrder,   // the head
    NewOrder,      // the head and the order number from "cOrderId"
    MasterList,    // kind 21
    LatestPrice,   // kinds 27, 99
    DailyBars,     // kind 28, paged
    Margin,        // kind 26, first of two requests
    LosscutAlert,  // kind 26, second
    SetTarget,     // kind 33
    OrderHistory,  // kind 24, paged
    OrderDetail,   // kind 31
    ChartTicks,    // gateway chart replies
    ChartBars,
    Executions,  // kind 25, paged
    Unknown,     // a path the broker did not send: answered "NG"
};
RssReplyRoute RouteRssReply(std::string_view path);

#pragma GCC visibility pop
